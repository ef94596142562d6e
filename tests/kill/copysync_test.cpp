// A copy of a data file (a safety copy, the copies a close leaves) is
// synced to the disk once its read lock on the file has ended: a station
// waiting to write to the file writes while the copy's bytes go to the
// disk, and the copy is still the file as it stood when it was read.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/members.h"
#include "kill/killpoints.h"
#include "runtime/db/copies.h"
#include "runtime/db/file.h"
#include "runtime/db/internal.h"
#include "support/desktop.h"
#include "support/records.h"

namespace qv::killtest {
namespace {

// What another station's write to the member file came to during the
// sync of the copy's bytes (-1: no sync of a copy was seen).
int gStationWrite = -1;

bool isCopyBeingMade(int fd) {
  char link[32], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n > 0 && std::string(target, std::size_t(n)).find("-making") != std::string::npos;
}

// Another station renames the first member, without waiting for the file.
int stationWrites(int fd) {
  if (gStationWrite != -1 || !isCopyBeingMade(fd)) return 0;
  sqlite3* c = nullptr;
  gStationWrite = sqlite3_open_v2(db::findInFolder("members2.tps").c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
  if (gStationWrite == SQLITE_OK) {
    const std::string table = db::tableSql(db::layoutOf<Members2>(), "main").table;
    gStationWrite = sqlite3_exec(
        c, ("UPDATE " + table + " SET LastName = 'Later', rowver = rowver + 1 WHERE MemberID = 1").c_str(), nullptr,
        nullptr, nullptr);
  }
  sqlite3_close(c);
  return 0;
}

// The disk cannot take the copy's bytes.
int copyCannotBeSynced(int fd) { return isCopyBeingMade(fd) ? EIO : 0; }

std::string lastNameIn(const std::string& file) {
  db::File<Members2> m;
  m.setName(file);
  if (db::open(m) != 0) return "(no file)";
  m.MemberID = 1;
  const std::string name = db::get(m, Members2::PRIMARYKEY) == 0 ? std::string(m.LastName.str()) : "(no member)";
  db::close(m);
  return name;
}

struct Way {
  const char* name;
  int (*copy)(int folder);  // the data folder, held by descriptor
};

class CopySync : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    test::seedMembers({{.id = 1, .number = 10, .last = "Adams", .first = "John"}});
    gStationWrite = -1;
  }
  void TearDown() override {
    onSync(nullptr);
    DataFolderTest::TearDown();
  }
  static const Way kWays[3];
};

const Way CopySync::kWays[3] = {
    {"copy", [](int) { return db::copy("members2.tps", "copied.tps"); }},
    {"copyInto", [](int folder) { return db::copyInto("members2.tps", folder, "copied.tps", "copied.tps"); }},
    {"refreshCopyInto",
     [](int folder) {
       db::CopyTaken taken;
       return db::refreshCopyInto("members2.tps", folder, "copied.tps", "copied.tps", taken);
     }},
};

// Each way with the data folder held open, as the close holds its copies' folder.
int copyBy(const Way& w, const std::string& dir) {
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int rc = w.copy(folder);
  ::close(folder);
  return rc;
}

TEST_F(CopySync, AStationWritesWhileTheCopyIsSynced) {
  onSync(stationWrites);
  for (const Way& w : kWays) {
    SCOPED_TRACE(w.name);
    sql("members2.tps", "UPDATE " + db::tableSql(db::layoutOf<Members2>(), "main").table + " SET LastName = 'Adams' WHERE MemberID = 1");
    gStationWrite = -1;
    ASSERT_EQ(copyBy(w, dir_), 0);
    EXPECT_EQ(gStationWrite, SQLITE_OK) << "the copy's sync kept the station out";
    EXPECT_EQ(lastNameIn("copied.tps"), "Adams");
    EXPECT_EQ(lastNameIn("members2.tps"), "Later");
  }
}

// A copy whose sync fails is no copy: the call fails, an older copy stays
// as it was, nothing is left under a making name, and the file itself is
// written to as before.
TEST_F(CopySync, ACopyWhoseSyncFailsLeavesTheOldCopy) {
  ASSERT_EQ(db::copy("members2.tps", "copied.tps"), 0);
  sql("members2.tps", "UPDATE " + db::tableSql(db::layoutOf<Members2>(), "main").table +
                          " SET LastName = 'Newer' WHERE MemberID = 1");
  onSync(copyCannotBeSynced);
  for (const Way& w : kWays) {
    SCOPED_TRACE(w.name);
    EXPECT_NE(copyBy(w, dir_), 0);
    EXPECT_EQ(lastNameIn("copied.tps"), "Adams");
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().find("-making"), std::string::npos) << e.path();
  }
  onSync(nullptr);
  EXPECT_EQ(lastNameIn("members2.tps"), "Newer");
  ASSERT_EQ(db::copy("members2.tps", "copied.tps"), 0);
  EXPECT_EQ(lastNameIn("copied.tps"), "Newer");
}

}  // namespace
}  // namespace qv::killtest
