// The safety copies of a clean close: a copy whose file nobody changed since
// it was taken is left as it is, and every other is made again: a file
// changed through the program, one changed by another program behind its
// back (its size, header and modification time kept), and a copy removed or
// damaged in datacopy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "frame/runlog.h"
#include "frame_fixture.h"
#include "support/records.h"

namespace qv::frametest {
namespace {

namespace fs = std::filesystem;

// What tells a file rewritten or replaced from one left alone.
struct Stamp {
  ino_t ino = 0;
  std::int64_t mtime = 0, ctime = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec,
          st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec};
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A copy is its file's bytes with the change counter moved on (bytes 24 to
// 27, and 92 to 95 beside it).
bool holdsItsFile(const std::string& name) {
  std::string file = bytesOf(name), copy = bytesOf("datacopy/" + name);
  if (file.size() != copy.size() || file.size() < 100) return false;
  for (std::string* s : {&file, &copy}) {
    s->replace(24, 4, 4, '\0');
    s->replace(92, 4, 4, '\0');
  }
  return file == copy;
}

// Another program writes one byte of the file in place and sets its
// modification time back: its size and header are as they were.
void changeBehindItsBack(const std::string& path) {
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  char c = 0;
  ASSERT_EQ(::pread(fd, &c, 1, st.st_size - 1), 1);
  c ^= 1;
  ASSERT_EQ(::pwrite(fd, &c, 1, st.st_size - 1), 1);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
}

class SafetyCopies : public FrameTest {
 protected:
  // Closes and says which copies were made anew.
  std::map<std::string, bool> close() {
    std::map<std::string, Stamp> before;
    for (const char* name : {"members2.tps", "mtypes.tps"}) before[name] = stampOf(std::string("datacopy/") + name);
    run([] { MakeSafetyCopies(); });
    std::map<std::string, bool> made;
    for (const auto& [name, stamp] : before) {
      made[name] = stampOf("datacopy/" + name) != stamp;
      EXPECT_TRUE(holdsItsFile(name)) << name;
    }
    return made;
  }
  // The close's copies are taken a clock tick after the files' last change.
  static void aTickLater() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }
};

TEST_F(SafetyCopies, OnlyCopiesOfChangedFilesAreMadeAgain) {
  test::seedTypes({{.type = "Full", .fee = "50"}});
  test::seedMembers({{.id = 1, .number = 10, .last = "Adams"}});
  aTickLater();
  using Made = std::map<std::string, bool>;
  EXPECT_EQ(close(), (Made{{"members2.tps", true}, {"mtypes.tps", true}}));
  EXPECT_EQ(close(), (Made{{"members2.tps", false}, {"mtypes.tps", false}})) << "nothing changed";

  test::seedMembers({{.id = 2, .number = 11, .last = "Brown"}});
  aTickLater();
  EXPECT_EQ(close(), (Made{{"members2.tps", true}, {"mtypes.tps", false}})) << "a member added";

  changeBehindItsBack("mtypes.tps");
  aTickLater();
  EXPECT_EQ(close(), (Made{{"members2.tps", false}, {"mtypes.tps", true}})) << "changed by another program";

  changeBehindItsBack("datacopy/members2.tps");
  EXPECT_EQ(close(), (Made{{"members2.tps", true}, {"mtypes.tps", false}})) << "a copy damaged";

  fs::remove("datacopy/mtypes.tps");
  EXPECT_EQ(close(), (Made{{"members2.tps", false}, {"mtypes.tps", true}})) << "a copy removed";

  // Without the notes nothing is known: every copy is made.
  fs::remove("datacopy/copied-from");
  EXPECT_EQ(close(), (Made{{"members2.tps", true}, {"mtypes.tps", true}})) << "the notes removed";
  EXPECT_EQ(close(), (Made{{"members2.tps", false}, {"mtypes.tps", false}}));
}

}  // namespace
}  // namespace qv::frametest
