// A backup keeps every file's bytes, and a restore is all or nothing:
// damaged sets, folder names and damaged record files refuse the restore
// with the data folder as it was, a crash in the swap is finished at the
// next start, and a backup taken while another process writes restores to
// a state that existed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "restoring.h"
#include "runtime/db/file.h"

namespace qv::zuvidu {
namespace {

using testing::Files;
using testing::Restoring;
using testing::RestoreFault;

// A small record file of this system, for the checks of record files.
struct Member {
  QV_DB_RECORD(Member, "MEM", "members2.tps");
  QV_FIELD(Number, std::int32_t);
  QV_FIELD(Name, base::FixedText<60>);
  QV_KEY(K_NUMBER, db::Unique, "Number");
};

// Makes `name` a member file of members 1..n.
void makeMembers(const std::string& name, int n) {
  db::File<Member> m;
  m.setName(name);
  ASSERT_EQ(db::create(m), 0);
  ASSERT_EQ(db::open(m), 0);
  ASSERT_EQ(db::begin({&m}), 0);
  for (int i = 1; i <= n; ++i) {
    db::clear(m);
    m.Number = i;
    m.Name = "Member " + std::to_string(i) + std::string(40, '.');
    ASSERT_EQ(db::add(m), 0);
  }
  ASSERT_EQ(db::commit(), 0);
  db::close(m);
  db::releaseIdleConnections();
}

// The member numbers a member file holds, in order (empty when it cannot be read).
std::vector<int> numbers(const std::string& name) {
  std::vector<int> out;
  db::File<Member> m;
  m.setName(name);
  if (db::open(m) != 0) return out;
  db::set(m, Member::K_NUMBER);
  while (db::next(m) == 0) out.push_back(m.Number);
  db::close(m);
  db::releaseIdleConnections();
  return out;
}

// The names in the working folder (not below it) that a restore may not
// add: the program's own files and its staging folder are made by any run.
std::set<std::string> dataFolder() {
  static const std::set<std::string> own{"cfg.tps", "cfg.tps-lock", "RestLog.tps", "RestLog.tps-lock", "BFLOG.TPS",
                                         "BFLOG.TPS-lock", "BFLSels.tps", "BFLSels.tps-lock", "mkdat.tps",
                                         "zuvidu.ini", "bup.ini", "BKP236X7", "running-lock"};
  std::set<std::string> out;
  for (auto& e : std::filesystem::directory_iterator("."))
    if (!own.count(e.path().filename().string())) out.insert(e.path().filename().string());
  return out;
}

class Integrity : public RestoreFault {
 protected:
  // The restore's end after its message: the answer, "Done...", and the
  // data folder byte for byte and name for name as before.
  void refused(const std::string& expect, const char* answer, const std::set<std::string>& before) {
    EXPECT_EQ(question().substr(0, expect.size()), expect);
    ASSERT_TRUE(driver().answer(answer)) << question();
    done();
    expectUnchanged();
    EXPECT_EQ(dataFolder(), before);
  }
};

// ---- damaged sets --------------------------------------------------------------

TEST_F(Integrity, ADamagedSetIsRefusedWithTheDataFolderAsItWas) {
  // Records: 1 MKHDR A.TPS, 2-4 its slices (3000 bytes), 5 MKHDR B.TPS,
  // 6-14 its slices, 15 MKEND.
  struct Case {
    const char* what;
    int record;
    std::size_t offset;
    std::string bytes;  // put there; "" cuts the file at that place instead
    std::string expect;
  };
  const std::string damaged = "Restore Aborting!: Disk 1 of the backup set is damaged (record ";
  const std::vector<Case> cases{
      {"a byte flipped in a slice", 3, 100, "\x01", damaged + "5)."},
      {"a byte flipped in a last slice's slack", 4, 1000, "\x01", damaged + "5)."},
      {"a byte flipped in the first header", 1, 10, "X", damaged + "1)."},
      {"a header's name changed", 5, hdr::FNAME, "C", damaged + "5)."},
      {"the compressed flag turned on", 5, hdr::LETTERS, "YES", damaged + "5)."},
      {"the size changed", 5, hdr::FSIZE, "\x10", damaged + "5)."},
      {"a byte flipped in the end record", 15, 300, "\x01", damaged + "15)."},
      {"cut inside a record", 7, 100, "", ": Error reading from floppy 33. Restore ABORTED"},
      {"cut inside the end record", 15, 5, "", ": Error reading from floppy 33. Restore ABORTED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeSet({{"A.TPS", bytes(3000, 1)}, {"B.TPS", bytes(9000, 2)}}, {.set = 1});
    const std::string file = "disk1/1.BKP";
    ASSERT_EQ(get(file).size(), 15 * kRecordSize);
    if (c.bytes.empty()) {
      put(file, get(file).substr(0, std::size_t(c.record - 1) * kRecordSize + c.offset));
    } else {
      std::string s = get(file);
      for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        char& b = s[std::size_t(c.record - 1) * kRecordSize + c.offset + i];
        b = c.bytes.size() == 1 && c.bytes[0] == '\x01' ? char(b ^ 1) : c.bytes[i];
      }
      put(file, s);
    }
    const auto before = dataFolder();
    restoreFromA();
    refused(c.expect, "OK", before);
  }
}

TEST_F(Integrity, AHeaderNamingAFolderOfTheDataFolderSwapsNothing) {
  for (const char* name : {"E2", "BKP236X7"}) std::filesystem::create_directory(name);
  for (const char* name : {"E2", "BKP236X7"}) {
    SCOPED_TRACE(name);
    writeSet({{"A.TPS", bytes(3000, 1)}, {name, bytes(2000, 2)}, {"B.TPS", bytes(100, 3)}}, {.set = 1});
    const auto before = dataFolder();
    restoreFromA();
    refused("Restore Aborting!: The restore could not put " + std::string(name) +
                " in place: a folder of this name is in the way.||NO FILES HAVE BEEN RESTORED",
            "Abort", before);
  }
}

TEST_F(Integrity, ADiskOfAnotherSetIsRefused) {
  // Two sets of the same number and files, over two disks each: disk two of
  // the other one is not this set's.
  writeSet({{"A.TPS", bytes(2000, 7)}, {"B.TPS", bytes(9000, 8)}}, {.set = 1, .diskSpace = 5500});
  std::filesystem::rename("disk2", "otherdisk2");
  std::filesystem::remove_all("disk3");
  writeSet({{"A.TPS", bytes(2000, 1)}, {"B.TPS", bytes(9000, 2)}}, {.set = 1, .diskSpace = 5500});
  const auto before = dataFolder();
  restoreFromA();
  driver().window("getnext2");
  insert("otherdisk2");
  ASSERT_TRUE(driver().press("?Continue"));
  refused("Restore Aborting!: This disk is not the next disk of the backup set.", "OK", before);
}

// ---- record files checked before the swap --------------------------------------

TEST_F(Integrity, ADamagedOrForeignCopyOfARecordFileRefusesTheWholeRestore) {
  makeMembers("REC.TPS", 300);
  makeMembers("source.tps", 300);
  std::string broken = get("source.tps");
  for (std::size_t i = 4096 + 16; i < 8192; ++i) broken[i] = char(0x77);  // a page of the table overwritten
  ASSERT_TRUE(compressToBkx("source.tps", "source.bkx"));
  const std::string chunkFile = get("source.bkx");
  const std::string rec = get("REC.TPS");
  for (const auto& [what, copy] : std::vector<std::pair<std::string, std::string>>{{"damaged", broken},
                                                                                   {"a chunk file", chunkFile}}) {
    SCOPED_TRACE(what);
    writeSet({{"A.TPS", bytes(3000, 1)}, {"REC.TPS", copy}}, {.set = 1});
    const auto before = dataFolder();
    restoreFromA();
    refused("Restore Aborting!: The backup's copy of REC.TPS is damaged: ", "Abort", before);
    EXPECT_TRUE(get("REC.TPS") == rec);
  }
}

// ---- files as their bytes ---------------------------------------------------------

TEST_F(Restoring, EveryFileGoesAsItsBytesDatabaseOrNot) {
  makeMembers("members2.tps", 2000);
  put("onebyte.tps", "x");
  put("empty.tps", "");
  put("foreign.tps", bytes(7000, 5));  // compressed when compression is on
  const std::string members = get("members2.tps");
  start();
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    backup(compress);
    auto set = readSet(folderDisks("E"));
    EXPECT_TRUE(set["MEMBERS2.TPS"] == members);  // byte for byte, no copy made in between
    EXPECT_EQ(set["ONEBYTE.TPS"], "x");
    EXPECT_TRUE(set["FOREIGN.TPS"] == bytes(7000, 5));
    EXPECT_EQ(set.count("EMPTY.TPS"), 0u);  // an empty file is not listed
  }
  put("onebyte.tps", "yy");
  put("foreign.tps", "changed");
  restore("E");
  done();
  EXPECT_EQ(get("onebyte.tps"), "x");
  EXPECT_EQ(get("empty.tps"), "");
  EXPECT_TRUE(get("foreign.tps") == bytes(7000, 5));
  EXPECT_TRUE(get("members2.tps") == members);
}

// ---- a crash in the swap ---------------------------------------------------------

TEST_F(Restoring, TheNextStartFinishesARestoreCutOffInItsSwap) {
  putAll({{"A.TPS", "old a"}, {"B.TPS", "old b"}});
  std::filesystem::create_directory("BKP236X7");
  std::vector<db::SwapPair> pairs;
  for (const char* n : {"A.TPS", "B.TPS", "C.TPS"}) {
    put(std::string("BKP236X7/") + n, std::string("new ") + n);
    pairs.push_back({n, (dir() / "BKP236X7" / n).string()});
  }
  db::setSwapSeam({.stopAfter = 1});
  EXPECT_NE(db::swapIn(pairs), 0);
  db::setSwapSeam({});
  EXPECT_EQ(get("a.tps"), "new A.TPS");
  EXPECT_EQ(get("b.tps"), "old b");
  start();
  EXPECT_EQ(get("a.tps"), "new A.TPS");
  EXPECT_EQ(get("b.tps"), "new B.TPS");
  EXPECT_EQ(get("C.TPS"), "new C.TPS");
  EXPECT_FALSE(std::filesystem::exists(".swap-intent"));
  EXPECT_TRUE(std::filesystem::is_empty("BKP236X7"));
}

// Neither the restored copy still to come nor the old file already replaced
// is there: the start says which restore was cut off and goes on, so that
// the data can be restored again.
TEST_F(Restoring, AStartAfterARestoreInDoubtSaysSoAndGoesOn) {
  putAll({{"A.TPS", "old a"}, {"B.TPS", "old b"}});
  std::filesystem::create_directory("BKP236X7");
  std::vector<db::SwapPair> pairs;
  for (const char* n : {"A.TPS", "B.TPS"}) {
    put(std::string("BKP236X7/") + n, std::string("new ") + n);
    pairs.push_back({n, (dir() / "BKP236X7" / n).string()});
  }
  db::setSwapSeam({.stopAfter = 1});
  EXPECT_NE(db::swapIn(pairs), 0);
  db::setSwapSeam({});
  // The restored copy of B.TPS and the old A.TPS kept in the folder go.
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (const std::string n = base::lower(e.path().filename().string());
        n.rfind("b.tps-restored", 0) == 0 || n.rfind("a.tps-kept", 0) == 0)
      std::filesystem::remove(e.path());
  fresh();
  driver().start([](fiber::Thread& t) { zuviduProgram(t, {}); }, "Main");
  EXPECT_EQ(question().rfind("Restore Aborting!: A restore cut off in ", 0), 0u) << question();
  ASSERT_TRUE(driver().answer("OK"));
  ASSERT_TRUE(driver().answer("Yes"));  // the first start's set-up
  EXPECT_NE(driver().find("Main"), nullptr);
  EXPECT_EQ(get("a.tps"), "new A.TPS");  // left as it stands
  EXPECT_EQ(get("b.tps"), "old b");
}

// ---- a backup while another process writes ------------------------------------------

TEST_F(Restoring, ABackupTakenWhileMembersAreWrittenRestoresAStateThatExisted) {
  makeMembers("members2.tps", 3000);
  start();
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    // Another station adds members one transaction at a time: every
    // committed state holds members 1..k.
    const pid_t writer = fork();
    if (writer == 0) {
      db::File<Member> m;
      if (db::open(m) != 0) _exit(2);
      for (int i = 0;; ++i) {
        db::begin({&m});
        db::set(m, Member::K_NUMBER);
        int last = 0;
        while (db::previous(m) == 0) {
          last = m.Number;
          break;
        }
        for (int j = 1; j <= 20; ++j) {
          db::clear(m);
          m.Number = last + j;
          m.Name = "Added " + std::to_string(last + j) + std::string(40, '+');
          db::add(m);
        }
        db::commit();
        ::usleep(2000);  // a station's pace: readers get their turn
      }
    }
    ::usleep(50000);
    backup(compress);
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    std::filesystem::remove_all("other");
    std::filesystem::create_directory("other");
    const auto set = readSet(folderDisks("E"));
    ASSERT_EQ(set.count("MEMBERS2.TPS"), 1u);
    put("other/members2.tps", set.at("MEMBERS2.TPS"));
    EXPECT_EQ(db::checkDatabase((dir() / "other/members2.tps").string(), "members2.tps"), 0)
        << db::lastError().systemText;
    const auto got = numbers((dir() / "other/members2.tps").string());
    ASSERT_GE(got.size(), 3000u);
    EXPECT_EQ(got.back(), int(got.size()));  // members 1..k, nothing torn
    EXPECT_EQ((got.size() - 3000) % 20, 0u);
  }
}

}  // namespace
}  // namespace qv::zuvidu
