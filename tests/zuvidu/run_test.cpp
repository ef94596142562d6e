// The backup as the user runs it: the frame, the form, the run and the
// next-disk window on the headless desktop, in a working folder of its own.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>

#include "common/globals.h"
#include "common/halt.h"
#include "common/runtime_setup.h"
#include "runtime/base/filefault.h"
#include "runtime/base/ini.h"
#include "runtime/db/errors.h"
#include "runtime/ui/driver.h"
#include "zuvidu/files.h"
#include "zuvidu/zuvidu.h"
#include "zuvidu_fixture.h"

namespace qv::zuvidu {
namespace {

class BackupRun : public testing::WorkFolder {
 protected:
  void SetUp() override {
    WorkFolder::SetUp();
    InstallRuntimeHooks();
    base::Clock::set(base::makeDate(3, 1, 2024), base::makeTime(9, 30));
    base::clearFileWriteFaults();
    std::filesystem::create_directory("E");
    mapDrive("E", (dir() / "E").string());
  }
  void TearDown() override {
    db::clearFaults();
    base::clearFileWriteFaults();
    base::Clock::reset();
    WorkFolder::TearDown();
  }
  // The program's start; a first start creates cfg.tps.
  void start(std::vector<std::string> args = {}) {
    const bool first = !std::filesystem::exists("cfg.tps");
    driver_.start([args](fiber::Thread& t) { zuviduProgram(t, args); }, "Main");
    if (first) {
      ASSERT_TRUE(driver_.answer("Yes"));
    }
  }
  std::string question() const {
    auto* q = driver_.question();
    return q ? q->caption + ": " + q->text : std::string();
  }
  // Backup Data, the form filled in for drive `drive` and `path`, Start.
  void startBackup(const std::string& drive, const std::string& path, bool compress) {
    driver_.window("Main");
    ASSERT_TRUE(driver_.press("?BackupData"));
    driver_.window("backform");
    if (drive == "A") {
      ASSERT_TRUE(driver_.press("?DriveA"));
    } else {
      ASSERT_TRUE(driver_.press("?OtherDrive"));
      ASSERT_TRUE(driver_.set("?OTHERDRIVE", drive));
    }
    ASSERT_TRUE(driver_.set("?GLO:PATH", path));
    if ((GLO.CompressYN == 1) != compress) {
      ASSERT_TRUE(driver_.press("?GLO:CompressYN"));
    }
    ASSERT_TRUE(driver_.press("?Start"));
  }
  void pressContinue() {
    driver_.window("BackupProcess");
    ASSERT_TRUE(driver_.press("?Continue"));
  }
  // A backup to the root of drive E: run to its end, back at the frame.
  void backupToE() {
    startBackup("E", "", false);
    pressContinue();
    ASSERT_EQ(question(), "Done...: The Backup Process is complete.");
    ASSERT_TRUE(driver_.answer("OK"));
    ASSERT_TRUE(driver_.answer("Stay"));
  }
  CFG config() {
    db::File<CFG> f;
    EXPECT_EQ(db::open(f), 0);
    db::set(f, CFG::K_SYSID);
    EXPECT_EQ(db::next(f), 0);
    db::close(f);
    return static_cast<CFG&>(f);
  }
  std::vector<BFLOGM> sets() { return records<BFLOGM>(); }
  bool asked(std::string_view what) const {
    const auto& a = driver_.asked();
    return std::any_of(a.begin(), a.end(), [&](const std::string& s) { return s.find(what) != std::string::npos; });
  }
  std::map<std::string, std::string> dataFiles() {
    std::map<std::string, std::string> files{
        {"MEMBERS2.TPS", bytes(130000, 2)}, {"SMALL.TPS", bytes(5000, 3)}, {"EXPORT.CSV", bytes(5001, 4)},
        {"NOTES.TXT", "one line\n"}};
    for (const auto& [n, d] : files) put(base::lower(n), d);
    put("empty.tps", "");
    put("zuvidu.exe.dll", "x");
    return files;
  }

  ui::Driver driver_;
};

TEST_F(BackupRun, AFolderOnAFixedDriveGetsTheWholeSetCompressedOrNot) {
  start();
  const auto files = dataFiles();
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    const int set = config().SPARE11;
    startBackup("E", "backup", compress);
    EXPECT_TRUE(driver_.window("BackupProcess")["?L:DISKS"].hidden());
    pressContinue();
    if (!compress) {  // the folder is made when asked the first time
      EXPECT_EQ(question().substr(0, 18), "Folder Not Found!:");
      ASSERT_TRUE(driver_.answer("Yes"));
    }
    EXPECT_EQ(question(), "Done...: The Backup Process is complete.");
    ASSERT_TRUE(driver_.answer("OK"));
    ASSERT_TRUE(driver_.answer("Stay"));

    EXPECT_EQ(readSet(folderDisks("E/backup")), files);
    EXPECT_FALSE(std::filesystem::exists("E/backup/2.BKP"));
    EXPECT_EQ(config().SPARE11, set + 1);
    EXPECT_EQ(config().LASTDATE, base::Clock::today());
    EXPECT_EQ(base::readIni("zuvidu.ini", "setup", "Last Date"), "000000000" + std::to_string(base::Clock::today()));
    EXPECT_EQ(base::readIni("zuvidu.ini", "setup", "path"), "\\backup\\");
    const BFLOGM last = sets().back();
    EXPECT_EQ(last.SetID, set);
    EXPECT_EQ(last.TOTALFILES, 4);
    EXPECT_EQ(last.TOTALDISKS, 1);
    EXPECT_EQ(last.DESTINATION.str(), "E:\\BACKUP\\");
    EXPECT_FALSE(setCutOff(last));
  }
  // The chunk files were only the way into the set.
  for (const char* bkx : {"MEMBERS2.BKX", "EXPORT.BKX", "SMALL.BKX"}) EXPECT_FALSE(std::filesystem::exists(bkx)) << bkx;
}

TEST_F(BackupRun, ALiveDatabaseGoesFromAConsistentCopy) {
  start();
  sqlite3* c = nullptr;
  ASSERT_EQ(sqlite3_open("club.tps", &c), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(c, "CREATE TABLE t(x); INSERT INTO t VALUES (1),(2),(3);", nullptr, nullptr, nullptr), SQLITE_OK);
  // A writer that holds its transaction open while the backup runs.
  ASSERT_EQ(sqlite3_exec(c, "BEGIN; INSERT INTO t VALUES (4);", nullptr, nullptr, nullptr), SQLITE_OK);
  startBackup("E", "", false);
  pressContinue();
  ASSERT_TRUE(driver_.answer("OK"));
  sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(c);
  auto back = readSet(folderDisks("E"));
  ASSERT_EQ(back.count("CLUB.TPS"), 1u);
  put("restored.db", back["CLUB.TPS"]);
  ASSERT_EQ(sqlite3_open("restored.db", &c), SQLITE_OK);
  int rows = -1;
  sqlite3_exec(c, "SELECT count(*) FROM t", [](void* p, int, char** v, char**) {
    *static_cast<int*>(p) = std::atoi(v[0]);
    return 0;
  }, &rows, nullptr);
  sqlite3_close(c);
  EXPECT_EQ(rows, 3);
}

class DiskRun : public BackupRun {
 protected:
  void SetUp() override {
    BackupRun::SetUp();
    for (auto d : {"disk1", "disk2", "disk3"}) std::filesystem::create_directory(d);
    insert("disk1");
    mapDrive("A.Removable", "1");
    mapDrive("A.Capacity", "20000");
  }
  void insert(const std::string& disk) { mapDrive("A", (dir() / disk).string()); }
  SetReader::DiskSource disks() {
    return [](int n) {
      std::string p = "disk" + std::to_string(n) + "/" + std::to_string(n) + ".BKP";
      return std::filesystem::exists(p) ? p : std::string();
    };
  }
};

// The next file is compressed while the one before is written: a file
// whose compression fails stops the run at its own turn, after the file
// before it went into the set and into the log. A disk that may not hold a
// file whole takes it from its chunk file, which here cannot be made.
TEST_F(DiskRun, AFileCompressedAheadThatFailsStopsTheRunAtItsTurn) {
  start();
  dataFiles();
  std::filesystem::create_directory("MEMBERS2.BKX");  // no chunk file can take its name
  const int set = config().SPARE11;
  startBackup("A", "", true);
  pressContinue();
  EXPECT_EQ(question().substr(0, 25), ": Error closing ZlibOut: ");
  ASSERT_TRUE(driver_.answer("OK"));
  EXPECT_EQ(question(), "Unable to carry out compression!: An error has occurred when trying to compress a data file.");
  ASSERT_TRUE(driver_.answer("Abort"));
  EXPECT_FALSE(asked("Done..."));
  EXPECT_EQ(config().SPARE11, set + 1);  // abandoned: the set keeps its number

  std::vector<std::string> logged;
  db::File<BFLOGI> log;
  ASSERT_EQ(db::open(log), 0);
  db::set(log);
  while (db::next(log) == 0)
    if (log.SetID == set) logged.push_back(log.FILENAME.str());
  db::close(log);
  EXPECT_EQ(logged, std::vector<std::string>{"EXPORT.CSV"});
  EXPECT_TRUE(setCutOff(sets().back()));
  EXPECT_FALSE(std::filesystem::exists("EXPORT.BKX"));
}

TEST_F(DiskRun, ASetSpreadsOverDisksAndTheFullOneIsNeverTakenForTheNext) {
  start();
  std::map<std::string, std::string> files{{"A.TPS", bytes(20000, 5)}, {"B.TPS", bytes(20000, 6)}};
  for (const auto& [n, d] : files) put(n, d);
  put("disk2/1.BKP", "an old set");  // erased when the disk is taken
  startBackup("A", "", false);
  ASSERT_EQ(question(), "");
  EXPECT_EQ(driver_.window("BackupProcess")["?L:DISKS"].screen(), "  1");
  pressContinue();
  ASSERT_EQ(question(), "");
  driver_.window("getnext");
  EXPECT_EQ(driver_.window("getnext")["?InsertPrompt"].screen(), "Please insert disk 2");
  // The full disk put back is refused, and nothing on it is erased.
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_EQ(question(), "Data Back Up: This disk holds part of the backup being written.|Please insert disk 2.");
  ASSERT_TRUE(driver_.answer("OK"));
  EXPECT_TRUE(std::filesystem::exists("disk1/1.BKP"));
  insert("disk2");
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_FALSE(std::filesystem::exists("disk2/1.BKP"));
  driver_.window("getnext");
  insert("disk3");
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_EQ(question(), "Done...: The Backup Process is complete.");
  ASSERT_TRUE(driver_.answer("OK"));

  EXPECT_EQ(readSet(disks()), files);
  const std::string d2 = get("disk2/2.BKP");
  EXPECT_EQ(d2.substr(0, 5), "MKBLK");
  EXPECT_EQ(sets().back().TOTALDISKS, 3);
  EXPECT_EQ(config().SPARE11, 2);
}

TEST_F(DiskRun, ANextDiskNeeds5000BytesAndCancelThereAbandonsTheSet) {
  start();
  put("A.TPS", bytes(40000, 7));
  startBackup("A", "", false);
  pressContinue();
  driver_.window("getnext");
  insert("disk2");
  put("disk2/filler", std::string(20000 - 4999, 'f'));  // 4999 bytes free
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_FALSE(driver_.window("getnext")["?DiskFull"].hidden());
  put("disk2/filler", std::string(20000 - 5000, 'f'));  // 5000 bytes free
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_TRUE(std::filesystem::exists("disk2/2.BKP"));
  driver_.window("getnext");
  ASSERT_TRUE(driver_.press("?Cancel"));
  EXPECT_FALSE(asked("Done..."));
  EXPECT_EQ(config().SPARE11, 2);  // the abandoned set keeps its number
  EXPECT_EQ(config().LASTDATE, 0);
  ASSERT_EQ(sets().size(), 1u);
  EXPECT_TRUE(setCutOff(sets().back()));
  EXPECT_EQ(sets().back().TOTALDISKS, 2);
}

// The set before stays on the drive until the new one is in the log.
TEST_F(BackupRun, ASetThatCannotGoIntoTheLogLeavesTheOneBeforeOnTheDrive) {
  start();
  dataFiles();
  backupToE();
  const std::string before = get("E/1.BKP");
  db::failNext(db::FaultOp::Add, 5, "BFLOGM");
  startBackup("E", "", false);
  pressContinue();
  EXPECT_EQ(question().substr(0, 26), "Error adding to log file!:");
  ASSERT_TRUE(driver_.answer("Abort"));
  EXPECT_EQ(question().substr(0, 31), "What would you like to do next?") << "no Done... first";
  EXPECT_TRUE(get("E/1.BKP") == before);
  EXPECT_EQ(config().SPARE11, 2);
  EXPECT_EQ(sets().size(), 1u);
}

// Names in the destination folder, in order.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A fixed drive keeps the set before, with all its disk files, until the
// new one is complete: a run that stops half way leaves it as it was.
TEST_F(BackupRun, AFixedDriveKeepsTheSetBeforeUntilTheNewOneIsComplete) {
  start();
  const auto files = dataFiles();
  backupToE();
  put("E/2.BKP", "a disk of the set before");
  const std::string before = get("E/1.BKP");

  put("small.tps", bytes(5000, 9));
  startBackup("E", "", false);
  base::failNextFileWrites(1);
  pressContinue();
  EXPECT_EQ(question().substr(0, 20), "Error Writing File!:");
  ASSERT_TRUE(driver_.answer("Abort"));
  ASSERT_TRUE(driver_.answer("Stay"));
  EXPECT_TRUE(get("E/1.BKP") == before);
  EXPECT_EQ(namesIn("E"), (std::vector<std::string>{"1.BKP", "2.BKP"}));
  EXPECT_TRUE(setCutOff(sets().back()));

  backupToE();
  EXPECT_EQ(namesIn("E"), std::vector<std::string>{"1.BKP"});
  auto now = files;
  now["SMALL.TPS"] = bytes(5000, 9);
  EXPECT_EQ(readSet(folderDisks("E")), now);
}

// Where the drive cannot hold the new set beside the old one, the user is
// asked before the old one goes: No writes nothing, Yes erases it first.
TEST_F(BackupRun, WhereTheDriveCannotHoldBothTheOldSetGoesOnlyWhenTheUserSaysSo) {
  start();
  const auto files = dataFiles();
  backupToE();
  const std::string before = get("E/1.BKP");
  // Room for one set and a half.
  mapDrive("E.Capacity", std::to_string(before.size() * 3 / 2));
  const int set = config().SPARE11;

  startBackup("E", "", false);
  pressContinue();
  EXPECT_EQ(question().substr(0, 23), "Not Enough Free Space!:");
  ASSERT_TRUE(driver_.answer("No"));
  EXPECT_EQ(question().substr(0, 31), "What would you like to do next?") << "no Done... first";
  EXPECT_TRUE(get("E/1.BKP") == before);
  EXPECT_EQ(namesIn("E"), std::vector<std::string>{"1.BKP"});
  EXPECT_EQ(config().SPARE11, set);
  ASSERT_TRUE(driver_.answer("Stay"));

  startBackup("E", "", false);
  pressContinue();
  ASSERT_TRUE(driver_.answer("Yes"));
  EXPECT_EQ(question(), "Done...: The Backup Process is complete.");
  ASSERT_TRUE(driver_.answer("OK"));
  EXPECT_EQ(readSet(folderDisks("E")), files);
  EXPECT_EQ(namesIn("E"), std::vector<std::string>{"1.BKP"});
  EXPECT_EQ(config().SPARE11, set + 1);
}

TEST_F(BackupRun, AFullFixedDiskAbandonsTheRunWithoutDone) {
  start();
  dataFiles();
  startBackup("E", "", false);
  base::failNextFileWrites(1);
  pressContinue();
  EXPECT_EQ(question().substr(0, 20), "Error Writing File!:");
  EXPECT_NE(question().find("No space left on device"), std::string::npos);
  ASSERT_TRUE(driver_.answer("Abort"));
  EXPECT_FALSE(asked("Done..."));
  EXPECT_EQ(config().SPARE11, 2);
  EXPECT_EQ(config().LASTDATE, 0);
  EXPECT_EQ(base::readIni("zuvidu.ini", "setup", "Last Date"), "");
}

// Nobody is at the screen of an unattended run: whatever stops it is said on
// standard error, no box waits for an answer, the run ends with status 1,
// and no part of its set is left on the drive.
TEST_F(BackupRun, AnUnattendedRunThatFailsSaysWhyOnStandardErrorAndEndsWithStatus1) {
  start();
  ASSERT_TRUE(driver_.press("?Exit"));
  dataFiles();
  struct Case {
    const char* what;
    std::function<void()> fault;
    const char* said;
  };
  for (const Case& c : {
           Case{"a full disk", [] { base::failNextFileWrites(1); }, "Error Writing File!: Cannot Write File"},
           Case{"the log cannot be written", [] { db::failNext(db::FaultOp::Add, 5, "BFLOGM"); },
                "Error adding to log file!"},
       }) {
    SCOPED_TRACE(c.what);
    c.fault();
    exitStatus() = 0;
    const std::size_t asked = driver_.asked().size();
    ::testing::internal::CaptureStderr();
    driver_.start([](fiber::Thread& t) { zuviduProgram(t, {"/PATH=E:\\"}); }, "Main");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(driver_.asked().size(), asked) << driver_.asked().back();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_FALSE(driver_.find("Main"));
    EXPECT_EQ(exitStatus(), 1);
    for (const auto& name : namesIn("E")) EXPECT_EQ(name.find("-set"), std::string::npos) << name;
    db::clearFaults();
    base::clearFileWriteFaults();
  }
}

TEST_F(BackupRun, AnUnwritableDestinationIsReported) {
  start();
  dataFiles();
  if (::geteuid() == 0) {
    // Permissions do not stop root: the drive's folder is a file instead.
    std::filesystem::remove("E");
    put("E", "not a folder");
  } else {
    std::filesystem::permissions("E", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  startBackup("E", "", false);
  pressContinue();
  // The drive's folder is named: it could not be reached at all.
  EXPECT_EQ(question().substr(0, 55), "Error Creating File!: Cannot Create File: E:\\1.BKP|E: (");
  EXPECT_NE(question().find("/E) "), std::string::npos) << question();
  ASSERT_TRUE(driver_.answer("Cancel"));
  EXPECT_FALSE(asked("Done..."));
  EXPECT_EQ(config().SPARE11, 2);
}

TEST_F(BackupRun, AnUnmappedDriveCannotGetItsFolder) {
  start();
  dataFiles();
  startBackup("Q", "\\BACKUP\\", false);
  pressContinue();
  ASSERT_TRUE(driver_.answer("Yes"));
  EXPECT_EQ(question().substr(0, 23), "Error creating folder!:");
  ASSERT_TRUE(driver_.answer("Abort"));
  EXPECT_EQ(config().SPARE11, 1);  // nothing was written
  EXPECT_TRUE(sets().empty());
}

TEST_F(BackupRun, FirstStartCreatesTheConfigurationAndTheSettings) {
  start();
  EXPECT_EQ(config().SPARE11, 1);
  EXPECT_EQ(config().DRIVE.str(), "1");
  EXPECT_EQ(base::readIni("zuvidu.ini", "setup", "valid"), "valid");
  ui::Window& main = driver_.window("Main");
  EXPECT_EQ(main.title(), "Quorvale - Backup & Restore Utility - V4.5");
  EXPECT_EQ(ui::Desktop::current().focusHighlight.colour, 11795963);
  EXPECT_FALSE(ui::Desktop::current().focusHighlight.frame);
}

TEST_F(BackupRun, TheTitleShowsTheLastBackup) {
  base::writeIni("zuvidu.ini", "setup", "Last Date", "00000000080000");
  base::writeIni("zuvidu.ini", "setup", "Last Time", "00000003600001");
  start();
  EXPECT_EQ(driver_.window("Main").title(),
            "Quorvale - Backup & Restore Utility - V4.5      Last Backup: 10:00AM on " +
                ui::format(ui::Value(std::int64_t(80000)), "@d5"));
}

class ConfigCheck : public BackupRun {};

TEST_F(ConfigCheck, ASecondCopyIsNeverGivenANewConfiguration) {
  start();
  const std::string before = get("cfg.tps");
  // Another copy holds the file open, as the running frame does.
  db::File<CFG> other;
  ASSERT_EQ(db::open(other), 0);
  ui::Driver second;
  second.start([](fiber::Thread& t) { zuviduProgram(t, {}); }, "Main");
  ASSERT_NE(second.question(), nullptr);
  EXPECT_EQ(second.question()->caption, "Cannot Find CFG.TPS!");
  ASSERT_TRUE(second.answer("Yes"));
  ASSERT_NE(second.question(), nullptr);
  EXPECT_EQ(second.question()->caption, "Error creating CFG.TPS!");
  ASSERT_TRUE(second.answer("Cancel"));
  EXPECT_EQ(second.find("Main"), nullptr);
  db::close(other);
  EXPECT_EQ(get("cfg.tps"), before);
}

TEST_F(ConfigCheck, AConfigurationWithoutItsRecordStopsTheProgram) {
  db::File<CFG> f;
  ASSERT_EQ(db::create(f), 0);
  driver_.start([](fiber::Thread& t) { zuviduProgram(t, {}); }, "Main");
  EXPECT_EQ(question().substr(0, 26), "Backup Utility - ERROR 33:");
  ASSERT_TRUE(driver_.answer("OK"));
  EXPECT_EQ(driver_.find("Main"), nullptr);
}

TEST_F(ConfigCheck, NoStopsTheProgramAtOnce) {
  driver_.start([](fiber::Thread& t) { zuviduProgram(t, {}); }, "Main");
  ASSERT_TRUE(driver_.answer("No"));
  EXPECT_EQ(driver_.find("Main"), nullptr);
  EXPECT_FALSE(std::filesystem::exists("cfg.tps"));
}

}  // namespace
}  // namespace qv::zuvidu
