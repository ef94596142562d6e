// A copy of a data file (a safety copy, the copies a close leaves) is
// synced to the disk once its read lock on the file has ended: a station
// waiting to write to the file writes while the copy's bytes go to the
// disk, and the copy is still the file as it stood when it was read.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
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
void stationWrites(int fd) {
  if (gStationWrite != -1 || !isCopyBeingMade(fd)) return;
  sqlite3* c = nullptr;
  gStationWrite = sqlite3_open_v2(db::findInFolder("members2.tps").c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
  if (gStationWrite == SQLITE_OK) {
    const std::string table = db::tableSql(db::layoutOf<Members2>(), "main").table;
    gStationWrite = sqlite3_exec(
        c, ("UPDATE " + table + " SET LastName = 'Later', rowver = rowver + 1 WHERE MemberID = 1").c_str(), nullptr,
        nullptr, nullptr);
  }
  sqlite3_close(c);
}

std::string lastNameIn(const std::string& file) {
  db::File<Members2> m;
  m.setName(file);
  if (db::open(m) != 0) return "(no file)";
  m.MemberID = 1;
  const std::string name = db::get(m, Members2::PRIMARYKEY) == 0 ? std::string(m.LastName.str()) : "(no member)";
  db::close(m);
  return name;
}

class CopySync : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    test::seedMembers({{.id = 1, .number = 10, .last = "Adams", .first = "John"}});
    gStationWrite = -1;
    onSync(stationWrites);
  }
  void TearDown() override {
    onSync(nullptr);
    DataFolderTest::TearDown();
  }
};

TEST_F(CopySync, AStationWritesWhileTheCopyIsSynced) {
  struct Way {
    const char* name;
    int (*copy)(const std::string& folder);
  };
  const Way ways[] = {
      {"copy", [](const std::string&) { return db::copy("members2.tps", "copied.tps"); }},
      {"copyInto",
       [](const std::string& folder) {
         const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         const int rc = db::copyInto("members2.tps", dir, "copied.tps", "copied.tps");
         ::close(dir);
         return rc;
       }},
      {"refreshCopyInto",
       [](const std::string& folder) {
         const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         db::CopyTaken taken;
         const int rc = db::refreshCopyInto("members2.tps", dir, "copied.tps", "copied.tps", taken);
         ::close(dir);
         return rc;
       }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    sql("members2.tps", "UPDATE " + db::tableSql(db::layoutOf<Members2>(), "main").table + " SET LastName = 'Adams' WHERE MemberID = 1");
    gStationWrite = -1;
    ASSERT_EQ(w.copy(dir_), 0);
    EXPECT_EQ(gStationWrite, SQLITE_OK) << "the copy's sync kept the station out";
    EXPECT_EQ(lastNameIn("copied.tps"), "Adams");
    EXPECT_EQ(lastNameIn("members2.tps"), "Later");
  }
}

}  // namespace
}  // namespace qv::killtest
