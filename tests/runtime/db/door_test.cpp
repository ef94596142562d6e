// SQLite reaches the data folder through one door: no name it is given,
// nor any a journal holds, leads outside the folder however a link on the
// way is switched; and no statement on a data file runs past the bound.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "hotjournal.h"
#include "fixture.h"
#include "records.h"
#include "runtime/db/door.h"
#include "runtime/db/file.h"

namespace qv::dbtest {
namespace {

using dbtest::crashMidTransaction;
using dbtest::nameCommitJournal;

using db::File;
using Door = DbTest;
namespace fs = std::filesystem;

std::string bytesOf(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of the user's own beside the data folder, removed at the end.
struct Outside {
  std::string dir;
  Outside() {
    std::string tmpl = fs::temp_directory_path().string() + "/qvoutXXXXXX";
    dir = mkdtemp(tmpl.data());
  }
  ~Outside() { fs::remove_all(dir); }
  std::string put(const std::string& name, const std::string& text) const {
    std::ofstream(dir + "/" + name) << text;
    return dir + "/" + name;
  }
};

void madeWith(File<Members>& m, int from, int to) {
  createOpen(m);
  ASSERT_EQ(db::begin({&m}), 0);
  for (int i = from; i <= to; ++i) {
    db::clear(m);
    m.MemberID = i;
    m.MemberNumber = i;
    m.LastName = "Sound";
    m.Notes = std::string(300, 'n');
    ASSERT_EQ(db::add(m), 0);
  }
  ASSERT_EQ(db::commit(), 0);
  db::close(m);
  db::releaseIdleConnections();
}



// The link `link` of the folder, switched between `a` and `b` at every
// open of a file of the folder another account watches for (inotify).
class SwitchedLink {
 public:
  SwitchedLink(std::string folder, std::string link, std::string a, std::string b)
      : folder_(std::move(folder)), link_(folder_ + "/" + link), a_(std::move(a)), b_(std::move(b)) {
    point(a_);
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(fd_, folder_.c_str(), IN_OPEN);
    thread_ = std::thread([this] { run(); });
  }
  ~SwitchedLink() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  int switches() const { return switches_; }

 private:
  void point(const std::string& to) {
    const std::string fresh = link_ + ".new";
    ::unlink(fresh.c_str());
    if (::symlink(to.c_str(), fresh.c_str()) == 0) ::rename(fresh.c_str(), link_.c_str());
  }
  void run() {
    bool atA = true;
    alignas(inotify_event) char buf[4096];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      for (ssize_t at = 0; at < n;) {
        auto* e = reinterpret_cast<inotify_event*>(buf + at);
        at += ssize_t(sizeof(inotify_event) + e->len);
        const std::string name = e->len ? e->name : "";
        if (name.rfind("members2.tps", 0) != 0) continue;
        atA = !atA;
        point(atA ? a_ : b_);
        ++switches_;
      }
    }
  }
  std::string folder_, link_, a_, b_;
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> switches_{0};
};

// Another account's journal names a commit journal through a link of the
// folder it switches at each open between the folder itself and a folder
// of the user's: neither the layer's open nor any connection SQLite makes
// in this process reads or removes the user's file, whichever way the link
// points when.
TEST_F(Door, ACommitJournalNamedThroughASwitchedLinkNeverReachesTheUsersFile) {
  File<Members> m;
  madeWith(m, 1, 40);
  Outside user;
  const std::string mj = "members2.tps-mj0123456789";
  const std::string theirs = user.put(mj, "another club's members"), notes = user.put("notes.txt", "private");
  const std::string sound = bytesOf(path("members2.tps"));
  SwitchedLink link(dir_, "sub", dir_, user.dir);
  int refusedNamed = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // Each round from the file as it was: a journal taken for committed
    // leaves the file as the crash cut it.
    std::ofstream(path("members2.tps"), std::ios::binary | std::ios::trunc) << sound;
    crashMidTransaction(path("members2.tps"), "UPDATE records SET LastName = 'Torn'");
    nameCommitJournal(path("members2.tps-journal"), dir_ + "/sub/" + (round % 3 == 2 ? "notes.txt" : mj));
    if (round % 2 == 0) {
      // Through the layer's open.
      const int rc = db::open(m);
      if (rc == 0) {
        db::close(m);
      } else {
        EXPECT_EQ(rc, db::FileSystemError);
        EXPECT_NE(db::lastError().systemText.find(dir_ + "/sub/"), std::string::npos) << db::lastError().systemText;
        ++refusedNamed;
      }
    } else {
      // A connection of its own, as any other part of the program might make.
      sqlite3* raw = nullptr;
      sqlite3_open_v2(path("members2.tps").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
      sqlite3_exec(raw, "SELECT count(*) FROM records", nullptr, nullptr, nullptr);
      sqlite3_close(raw);
    }
    db::releaseIdleConnections();
    fs::remove(path("members2.tps-journal"));
    ASSERT_EQ(bytesOf(theirs), "another club's members");
    ASSERT_EQ(bytesOf(notes), "private");
  }
  EXPECT_GT(link.switches(), 0);
  // A journal naming anything but a commit journal is never played.
  EXPECT_GT(refusedNamed, 0);
}

// The door itself, as SQLite calls it: a name outside the folder, through
// a link of the folder, or up out of it, is neither opened, found nor
// removed; a journal of the folder is.
TEST_F(Door, SqliteReachesNothingOutsideTheFolder) {
  File<Members> m;
  madeWith(m, 1, 2);
  Outside user;
  const std::string target = user.put("x.tps-journal", "private");
  fs::create_directory_symlink(user.dir, path("link"));
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  ASSERT_STREQ(vfs->zName, "qv-gated");
  const std::string up = dir_ + "/../" + fs::path(user.dir).filename().string() + "/x.tps-journal";
  for (const std::string& name : {target, path("link/x.tps-journal"), up}) {
    SCOPED_TRACE(name);
    int there = 1;
    vfs->xAccess(vfs, name.c_str(), SQLITE_ACCESS_EXISTS, &there);
    EXPECT_EQ(there, 0);
    EXPECT_NE(vfs->xDelete(vfs, name.c_str(), 1), SQLITE_OK);
    std::vector<char> file(std::size_t(vfs->szOsFile));
    int out = 0;
    const int rc = vfs->xOpen(vfs, name.c_str(), reinterpret_cast<sqlite3_file*>(file.data()),
                              SQLITE_OPEN_READONLY | SQLITE_OPEN_SUPER_JOURNAL, &out);
    if (rc == SQLITE_OK) reinterpret_cast<sqlite3_file*>(file.data())->pMethods->xClose(
        reinterpret_cast<sqlite3_file*>(file.data()));
    EXPECT_NE(rc, SQLITE_OK);
    EXPECT_EQ(bytesOf(target), "private");
  }
  // SQLite removes its journals of the folder, and nothing else there.
  std::ofstream(path("x.tps-journal")) << "j";
  EXPECT_EQ(vfs->xDelete(vfs, path("x.tps-journal").c_str(), 1), SQLITE_OK);
  EXPECT_FALSE(fs::exists(path("x.tps-journal")));
  EXPECT_NE(vfs->xDelete(vfs, path("members2.tps").c_str(), 0), SQLITE_OK);
  EXPECT_TRUE(fs::exists(path("members2.tps")));
}

// Another account adds a trigger with a query that never ends to a file
// open here: the next write is ended by the bound, naming the file, and
// the file is left as it was.
TEST_F(Door, AStatementThatNeverEndsIsEndedByTheBound) {
  File<Members> m;
  madeWith(m, 1, 3);
  ASSERT_EQ(db::open(m), 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path("members2.tps").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "CREATE TRIGGER endless AFTER INSERT ON records BEGIN SELECT (WITH RECURSIVE n(x) AS "
                         "(SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(other);
  sqlite3_close(other);
  db::setStatementBound(300);
  db::clear(m);
  m.MemberID = 9;
  m.MemberNumber = 9;
  const auto began = std::chrono::steady_clock::now();
  const int rc = db::add(m);
  const auto took = std::chrono::steady_clock::now() - began;
  db::setStatementBound(0);
  EXPECT_EQ(rc, db::FileSystemError);
  EXPECT_EQ(db::lastError().file, "members2.tps");
  EXPECT_NE(db::lastError().systemText.find("members2.tps"), std::string::npos) << db::lastError().systemText;
  EXPECT_LT(took, std::chrono::seconds(20));
  EXPECT_EQ(db::records(m), 3);
  db::close(m);
}

}  // namespace
}  // namespace qv::dbtest
