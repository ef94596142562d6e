// Two writers of one whole text file, in two processes (two stations):
// one at a time makes the file, each keeps what it wrote, and a writer
// killed on the way leaves nothing that stays in the way.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/base/textfile.h"
#include "runtime/base/wholetext.h"
#include "work_folder.h"

namespace qv::base {
namespace {

using WholeTextTest = testing::WorkFolderTest;

// A second station: runs `body` in a child process, which reports to the
// parent and waits for it over two pipes.
class Station {
 public:
  template <class Body>
  explicit Station(Body body) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      out_ = up[1];
      in_ = down[0];
      body(*this);
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    in_ = up[0];
    out_ = down[1];
  }
  ~Station() {
    if (pid_ > 0) finish();
    ::close(in_);
    ::close(out_);
  }
  // Either side: one byte to the other, or the next byte from it.
  void tell(char c) { (void)!::write(out_, &c, 1); }
  char hear() {
    char c = 0;
    return ::read(in_, &c, 1) == 1 ? c : '\0';
  }
  // The child's exit status (-1 when killed).
  int finish() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void kill() { ::kill(pid_, SIGKILL); }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
};

std::vector<std::string> lines(int fd) {
  TextReader r;
  std::vector<std::string> out;
  if (r.open(fd)) return out;
  std::string l;
  while (r.readLine(l)) out.push_back(l);
  return out;
}

std::vector<std::string> makingFiles(const std::string& name) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string().rfind(name + "-making", 0) == 0) out.push_back(e.path().filename().string());
  return out;
}

// Station B is told while A writes; A's file takes the name whole; B's file,
// written while A still holds what it wrote, takes the name in its turn and
// A's copy goes on reading A's lines; A's removal leaves B's file alone.
TEST_F(WholeTextTest, TwoStationsWritingOneFileNeverMix) {
  WholeTextWriter a;
  ASSERT_FALSE(a.open("merge.csv"));
  ASSERT_FALSE(a.writeLine("A1"));
  {
    Station b([](Station& s) {
      WholeTextWriter w;
      s.tell(w.open("MERGE.CSV").code == 32 ? 'y' : 'n');
    });
    EXPECT_EQ(b.hear(), 'y') << "a second writer is told the file is being written";
    EXPECT_EQ(b.finish(), 0);
  }
  ASSERT_FALSE(a.writeLine("A2"));
  ASSERT_FALSE(a.close());
  const int mine = a.takeWritten();
  ASSERT_GE(mine, 0);
  EXPECT_EQ(get("merge.csv"), "A1\r\nA2\r\n");

  Station b([](Station& s) {
    WholeTextWriter w;
    if (w.open("merge.csv") || w.writeLine("B1")) ::_exit(1);
    s.tell('h');  // half written
    s.hear();     // slowed here until the other station has looked
    if (w.writeLine("B2") || w.close()) ::_exit(2);
    s.tell('d');
  });
  ASSERT_EQ(b.hear(), 'h');
  WholeTextWriter again;
  EXPECT_EQ(again.open("merge.csv").code, 32);
  EXPECT_EQ(get("merge.csv"), "A1\r\nA2\r\n");
  b.tell('g');
  ASSERT_EQ(b.hear(), 'd');
  EXPECT_EQ(b.finish(), 0);
  EXPECT_EQ(get("merge.csv"), "B1\r\nB2\r\n");
  EXPECT_EQ(lines(mine), (std::vector<std::string>{"A1", "A2"}));
  WholeTextWriter::removeIfStill("merge.csv", mine);
  EXPECT_EQ(get("merge.csv"), "B1\r\nB2\r\n");
  ::close(mine);
  EXPECT_TRUE(makingFiles("merge.csv").empty());
}

// A writer killed half way: its lock dies with it, the next writer sweeps
// its file and writes; a live writer's file is never swept.
TEST_F(WholeTextTest, AKilledWritersFileGoesAndItsLockWithIt) {
  put("export.csv", "old\r\n");
  Station b([](Station& s) {
    WholeTextWriter w;
    if (w.open("export.csv") || w.writeLine("cut")) ::_exit(1);
    s.tell('h');
    for (;;) ::pause();
  });
  ASSERT_EQ(b.hear(), 'h');
  WholeTextWriter w;
  EXPECT_EQ(w.open("export.csv").code, 32);
  EXPECT_EQ(makingFiles("export.csv").size(), 1u) << "the live writer's file stays";
  b.kill();
  EXPECT_EQ(b.finish(), -1);
  EXPECT_EQ(makingFiles("export.csv").size(), 1u);
  ASSERT_FALSE(w.open("export.csv"));
  EXPECT_EQ(makingFiles("export.csv").size(), 1u) << "only this writer's own";
  ASSERT_FALSE(w.writeLine("new"));
  ASSERT_FALSE(w.close());
  EXPECT_EQ(get("export.csv"), "new\r\n");
  EXPECT_TRUE(makingFiles("export.csv").empty());
}

// A lock file of another account's, which this one may not open, is said as
// it is: no writer is at work, and waiting would never help.
TEST_F(WholeTextTest, ALockFileThisAccountCannotOpenIsSaidAsSuch) {
  put("merge.csv-lock", "");
  ASSERT_EQ(::chmod("merge.csv-lock", 0), 0);
  Station b([](Station& s) {
    // Root opens any file: the station is another account then.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    WholeTextWriter w;
    const FileError e = w.open("merge.csv");
    const bool said = e.describe().find("merge.csv-lock cannot be opened by this account") != std::string::npos;
    if (e.code == 32)
      s.tell('w');
    else
      s.tell(e.code == 90 && said ? 'y' : 'n');
  });
  EXPECT_EQ(b.hear(), 'y') << "w: taken for another writer at work";
  EXPECT_EQ(b.finish(), 0);
  EXPECT_FALSE(std::filesystem::exists("merge.csv"));
}

// Removing the file once written goes only while it is still this writer's.
TEST_F(WholeTextTest, RemovingTheWrittenFileTakesOnlyItsOwn) {
  WholeTextWriter w;
  ASSERT_FALSE(w.open("subcsv.csv"));
  ASSERT_FALSE(w.close());
  const int mine = w.takeWritten();
  WholeTextWriter::removeIfStill("SUBCSV.CSV", mine);
  EXPECT_FALSE(std::filesystem::exists("subcsv.csv"));
  put("subcsv.csv", "another station's\r\n");
  WholeTextWriter::removeIfStill("subcsv.csv", mine);
  EXPECT_EQ(get("subcsv.csv"), "another station's\r\n");
  ::close(mine);
}

}  // namespace
}  // namespace qv::base
