// The restore as the user runs it: the frame, the restore form, the run and
// the next-disk window on the headless desktop, reading sets made by the
// backup run or written here with the set writer.
#include "zuvidu/restore.h"


#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include "common/globals.h"
#include "common/runtime_setup.h"
#include "data/use.h"
#include "restoring.h"
#include "runtime/base/filefault.h"
#include "runtime/base/ini.h"
#include "runtime/ui/driver.h"
#include "zuvidu/files.h"
#include "zuvidu/zuvidu.h"

namespace qv::zuvidu {
namespace {

using testing::Files;
using testing::Restoring;
using testing::RestoreFault;

// ---- round trips ---------------------------------------------------------------

TEST_F(Restoring, ASetComesBackByteForByteToEitherPlaceCompressedOrNot) {
  for (const bool compress : {false, true}) {
    for (const bool elsewhere : {false, true}) {
      SCOPED_TRACE(std::string(compress ? "compressed" : "plain") + (elsewhere ? ", other location" : ""));
      std::filesystem::remove_all("other");
      std::filesystem::create_directory("other");
      const Files files = originals();
      putAll(files);
      start();
      backup(compress);
      const Files changed{{"MEMBERS2.TPS", bytes(9000, 9)}, {"SMALL.TPS", "x"}, {"EXPORT.CSV", ""}};
      putAll(changed);
      restore("E", elsewhere ? (dir() / "other").string() : "");
      done();
      EXPECT_EQ(getAll(files, elsewhere ? "other" : "."), digest(files));
      if (elsewhere) {
        EXPECT_EQ(getAll(changed), digest(changed));
        // Files the folder did not have come back under the names the
        // programs open them by, not the backup's upper-case ones.
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator("other")) names.insert(e.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"export.csv", "export.csv-lock", "members2.tps", "members2.tps-lock",
                                                "small.tps", "small.tps-lock"}))
            << "each beside the lock file the programs take";
      }
      // The staging folder, made afresh for the run, goes with it.
      EXPECT_EQ(stageLeft(), "");
      EXPECT_EQ(stageLeft("other"), "");
    }
  }
  const auto log = restLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].RDATE, base::makeDate(3, 1, 2024));
  EXPECT_EQ(log[0].RTime, base::makeTime(9, 30));
  EXPECT_EQ(log[0].FIRSTFILE.str(), "export.csv");
  EXPECT_EQ(log[0].RESTOREDTO.str(), base::lower(GLO.COMMANDSTRING.str()));
  EXPECT_EQ(log[1].RESTOREDTO.str(), base::lower((dir() / "other").string() + "\\"));
  EXPECT_EQ(log[1].TAGIFPATHDIFF, 1);
}

// A fresh install: no drive table until the first start writes one in the
// station's settings, and a home folder of the test's own.
class FreshInstall : public Restoring {
 protected:
  void SetUp() override {
    Restoring::SetUp();
    std::filesystem::remove(driveTableFile());
    std::filesystem::create_directory("home");
    if (const char* h = std::getenv("HOME")) home_ = h;
    ::setenv("HOME", (dir() / "home").c_str(), 1);
  }
  void TearDown() override {
    if (home_)
      ::setenv("HOME", home_->c_str(), 1);
    else
      ::unsetenv("HOME");
    Restoring::TearDown();
  }
  std::optional<std::string> home_;
};

TEST_F(FreshInstall, TheFirstStartMapsCToTheHomeFolderWhereABackupIsMadeAndRestored) {
  const std::string home = (dir() / "home").string();
  const Files files = originals();
  putAll(files);
  start();
  const std::string station = driveTableFile();
  EXPECT_EQ(base::readIni(station, "drives", "C"), home);
  EXPECT_EQ(base::readIni(station, "drives", "A"), "");
  EXPECT_EQ(base::readIni(station, "drives", "B"), "");
  EXPECT_NE(get(station).find("\n;   A=/media/"), std::string::npos) << get(station);

  // The form offers Other Drive C: and leaves the unmapped disk drives out.
  driver().window("Main");
  ASSERT_TRUE(driver().press("?BackupData"));
  ui::Window& form = driver().window("backform");
  EXPECT_EQ(form["?L:DRIVE"].screen(), "3");
  EXPECT_EQ(form["?OTHERDRIVE"].screen(), "C");
  EXPECT_EQ(form["?DriveFolder"].screen(), "C: stands for " + home);
  EXPECT_FALSE(form["?DriveA"].enabled());
  EXPECT_FALSE(form["?DriveB"].enabled());
  ASSERT_TRUE(driver().press("?Cancel"));
  ASSERT_TRUE(driver().answer("OK"));
  ASSERT_TRUE(driver().answer("Stay"));

  backup(true, "C");
  EXPECT_TRUE(std::filesystem::exists("home/1.BKP"));
  putAll({{"MEMBERS2.TPS", bytes(9000, 9)}, {"SMALL.TPS", "x"}, {"EXPORT.CSV", ""}});
  restore("C");
  done();
  EXPECT_EQ(getAll(files), digest(files));

  // A second start leaves the table as the user keeps it.
  mapDrive("A", "/media/stick");
  const std::string table = get(station);
  start();
  EXPECT_EQ(get(station), table);
  // A folder chosen on no drive: the message names the file and the line that maps it.
  EXPECT_EQ(unknownFolderMessage("/srv/club"),
            "The folder chosen is on no drive of the drive table.||To use it, add the line|     D=/srv/club|to the "
            "section [drives] of " + station +
                "|(A= or B= for a removable disk), then open this window again.");
}

TEST_F(Restoring, ASetAcrossDisksComesBackWhereverTheDiskChangeFalls) {
  // 5500 bytes a disk: the first file's last slice ends the first disk, so
  // disk two starts with the next header; the big file spans disks.
  const std::vector<std::pair<std::string, std::string>> files{
      {"A.TPS", bytes(2000, 1)}, {"B.TPS", bytes(9000, 2)}, {"C.TPS", bytes(1024, 3)}};
  const auto disks = writeSet(files, {.set = 1, .diskSpace = 5500});
  ASSERT_GE(disks.size(), 3u);
  EXPECT_EQ(get(disks[1]).substr(kRecordSize, 5), "MKHDR");
  insert("disk1", 'B');
  insert("elsewhere", 'A');
  // Disk 3's file under the name of disk 2: the right set, the wrong disk.
  std::filesystem::create_directory("wrong");
  std::filesystem::copy_file("disk3/3.BKP", "wrong/2.BKP");
  restoreFromA(2, "B");
  // Drive B asks for every disk there; a disk out of order is refused.
  for (std::size_t d = 2; d <= disks.size(); ++d) {
    driver().window("getnext2");
    EXPECT_EQ(driver().window("getnext2")["?InsertPrompt"].screen(), "Please insert disk " + std::to_string(d));
    if (d == 2) {
      insert("wrong", 'B');
      ASSERT_TRUE(driver().press("?Continue"));
      EXPECT_EQ(question(), ": Error: 0: Incorrect disk - please insert disk  2");
      ASSERT_TRUE(driver().answer("OK"));
    }
    insert("disk" + std::to_string(d), 'B');
    ASSERT_TRUE(driver().press("?Continue"));
  }
  done();
  for (const auto& [n, d] : files) EXPECT_TRUE(get(base::resolveName(n)) == d) << n;
}

TEST_F(Restoring, GetNextTellsWhatTheNewDiskGoesOnWith) {
  const auto disks = writeSet({{"A.TPS", bytes(2000, 1)}, {"B.TPS", bytes(9000, 2)}}, {.set = 1, .diskSpace = 5500});
  ASSERT_GE(disks.size(), 3u);
  GLO.PATH = "";
  int result = -1;
  auto probe = [&](int disk) {
    return [&result, disk](fiber::Thread& th) {
      use<CFG>(th).DRIVE = "1";
      result = getnext2(th, disk, 1);
    };
  };
  insert("disk2");
  driver().start(probe(2), "probe");
  ASSERT_TRUE(driver().press("?Continue"));
  EXPECT_EQ(result, 3);  // the change fell right after A.TPS: the next header
  insert("disk3");
  driver().start(probe(3), "probe");
  ASSERT_TRUE(driver().press("?Continue"));
  EXPECT_EQ(result, 1);  // B.TPS goes on
  driver().start(probe(3), "probe");
  ASSERT_TRUE(driver().close());
  EXPECT_EQ(result, 0);
}

// ---- the checks on disk one and later disks ----------------------------------

TEST_F(Restoring, TheChecksOfTheFirstDisk) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
    std::int32_t next;  // the set counter
    std::vector<const char*> answers;
    const char* expect;  // the first question
    bool restored;
  };
  const std::vector<Case> cases{
      {"version 4.5", hdr::VERSION, "4.5  ", 2, {}, "Done...", true},
      {"version 4.4", hdr::VERSION, "4.4  ", 2, {}, "Done...", true},
      {"version 4.3",
       hdr::VERSION,
       "4.3  ",
       2,
       {"Cancel"},
       "Incorrect Version!: These files have been backed up using version 4.3 of the back up program.  ||The current "
       "version of the program is 4.5|",
       false},
      {"blank identity", hdr::BKPID, std::string(40, ' '), 2, {}, "Done...", true},
      {"foreign identity", hdr::BKPID, padded("SOMEONE", 40), 2, {"Abort"}, "Security IDs Do Not Match!", false},
      {"compression type 2",
       hdr::COMPRESSIONTYPE,
       std::string(1, '\2'),
       2,
       {"Abort"},
       "Incompatible Compression Format!: The data file being restored has been compressed with LSPack and the "
       "compression method currently being used is ZLIB.||",
       false},
      {"disk two first", hdr::ID, "MKBLK", 2, {"Cancel"}, "Disk out of Sequence!: Please Insert Disk ONE", false},
      {"older set, Cancel", 0, "", 9, {"Cancel"}, "Disk Set older than current Data!   WARNING!", false},
      {"older set, Abort", 0, "", 9, {"OK", "Abort"}, "Disk Set older than current Data!   WARNING!", false},
      {"older set, Help then No", 0, "", 9, {"OK", "Help", "#SyncHelp", "No"}, "Disk Set older", true},
      {"older set, Yes", 0, "", 9, {"OK", "Yes"}, "Disk Set older", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put("a.tps", "old");
    writeSet({{"A.TPS", bytes(3000, 1)}}, {.set = 1});
    if (!c.bytes.empty()) patch("disk1/1.BKP", 1, c.offset, c.bytes);
    restoreFromA(c.next);
    EXPECT_EQ(question().substr(0, std::strlen(c.expect)), c.expect);
    for (const char* a : c.answers) {
      if (a[0] == '#') {
        driver().window(a + 1);
        ASSERT_TRUE(driver().press("?OK"));
      } else {
        ASSERT_TRUE(driver().answer(a)) << a;
      }
    }
    done();
    EXPECT_EQ(get("a.tps") == bytes(3000, 1), c.restored);
    db::File<CFG> f;
    ASSERT_EQ(db::open(f), 0);
    db::set(f, CFG::K_SYSID);
    ASSERT_EQ(db::next(f), 0);
    EXPECT_EQ(f.SPARE11, std::string(c.what) == "older set, Yes" ? 2 : c.next);
    db::close(f);
  }
}

TEST_F(Restoring, ANewerSetAsksAboutTheSetOnEveryLaterDisk) {
  writeSet({{"B.TPS", bytes(9000, 2)}}, {.set = 7, .diskSpace = 5500});
  restoreFromA(3);  // last set 2: no question on disk one
  driver().window("getnext2");
  insert("disk2");
  ASSERT_TRUE(driver().press("?Continue"));
  EXPECT_EQ(question().substr(0, 15), "Incorrect Set?:");
  ASSERT_TRUE(driver().answer("Abort"));  // the window stays
  ASSERT_TRUE(driver().press("?Continue"));
  ASSERT_TRUE(driver().answer("OK"));
  while (driver().find("getnext2")) {
    insert("disk" + std::to_string(std::stoi(driver().window("getnext2")["?InsertPrompt"].screen().substr(19))));
    ASSERT_TRUE(driver().press("?Continue"));
    ASSERT_TRUE(driver().answer("OK"));
  }
  done();
  EXPECT_TRUE(get(base::resolveName("b.tps")) == bytes(9000, 2));
}

// A set of A.TPS and B.TPS on drive A, logged, and the choice of files
// started on it; the restore runs when the choice goes on.
class Selective : public Restoring {
 protected:
  void SetUp() override {
    Restoring::SetUp();
    writeSet({{"A.TPS", bytes(3000, 1)}, {"B.TPS", bytes(2000, 2)}}, {.set = 1});
    put("a.tps", "kept");
    put("b.tps", "replaced");
    db::File<BFLOGM> m;
    db::File<BFLOGI> i;
    ASSERT_EQ(db::create(m), 0);
    ASSERT_EQ(db::create(i), 0);
    ASSERT_EQ(db::open(m), 0);
    ASSERT_EQ(db::open(i), 0);
    m.SetID = 1;
    ASSERT_EQ(db::add(m), 0);
    for (const char* n : {"A.TPS", "B.TPS"}) {
      db::clear(i);
      i.SetID = 1;
      i.FILENAME = n;
      i.ShortName = n;
      ASSERT_EQ(db::add(i), 0);
    }
    db::close(i);
    db::close(m);
    GLO.PATH = "";
    GLO.BackupID = kBackupIdentity;
    GLO.CompressMethod = 1;
    GLO.OVERRIDEOPTION = 1;
    GLO.SELECTIVERESTORE = 1;
    GLO.DatePicture = "@D5";
    GLO.TimePicture = "@T1";
    driver().start(
        [this](fiber::Thread& t) {
          use<CFG>(t).DRIVE = "1";
          if ((result = PickRestoreFiles(t)) == 1) RestProc(t);
        },
        "selective");
  }
  void TearDown() override {
    GLO.SELECTIVERESTORE = 0;
    Restoring::TearDown();
  }
  // Only B.TPS was restored, and nothing was asked.
  void onlyB() {
    EXPECT_EQ(result, 1);
    EXPECT_EQ(question(), "");
    EXPECT_EQ(driver().find("RestProc"), nullptr);
    EXPECT_EQ(get("a.tps"), "kept");
    EXPECT_TRUE(get(base::resolveName("b.tps")) == bytes(2000, 2));
  }
  int result = -1;
};

TEST_F(Selective, OnlyTheFilesLeftTaggedAreRestored) {
  driver().window("PickRestoreFiles");
  ASSERT_TRUE(driver().press("?UntagAll"));
  ASSERT_TRUE(driver().row("?List", 2));
  ASSERT_TRUE(driver().press("?Tag"));
  ASSERT_TRUE(driver().press("?Continue"));
  onlyB();
}

TEST_F(Selective, TheTagPictureTagsAndTheCloseBoxGoesOnWithTheChoice) {
  ui::Window& w = driver().window("PickRestoreFiles");
  EXPECT_EQ(w["?TagAll"].text(), "Tag &All");
  EXPECT_EQ(w["?UntagAll"].text(), "Unta&g All");
  EXPECT_EQ(w["?Continue"].text(), "C&ontinue");
  EXPECT_EQ(w["?Cancel"].text(), "&Cancel");
  EXPECT_EQ(w["?HelpLine"].text(), "Only tagged files will be restored. Clicking on the tag icon will tag/untag");
  EXPECT_EQ(w["?List"].statusText(), "Browsing Records");
  ASSERT_TRUE(driver().press("?UntagAll"));
  EXPECT_EQ(w["?Tag"].text(), "&Tag");
  ASSERT_TRUE(driver().click("?List", 2, 2, 3));  // on the name: only selects
  EXPECT_EQ(w["?Tag"].text(), "&Tag");
  ASSERT_TRUE(driver().click("?List", 2, 1, 3));  // on the tag picture's place
  EXPECT_EQ(w["?Tag"].text(), "&Untag");
  ASSERT_TRUE(driver().close());  // the close box keeps the choice
  onlyB();
}

// ---- faults: the data stays as it was ------------------------------------------

TEST_F(RestoreFault, ATruncatedSetChangesNothing) {
  // Ends mid-file: the run asks for a disk that never comes.
  writeSet({{"A.TPS", bytes(3000, 1)}, {"B.TPS", bytes(9000, 2)}}, {.set = 1});
  std::string s = get("disk1/1.BKP");
  put("disk1/1.BKP", s.substr(0, 6 * kRecordSize));
  restoreFromA();
  driver().window("getnext2");
  ASSERT_TRUE(driver().press("?Cancel"));
  EXPECT_EQ(question().substr(0, 9), "CAUTION!:");
  ASSERT_TRUE(driver().answer("No"));
  ASSERT_TRUE(driver().press("?Cancel"));
  ASSERT_TRUE(driver().answer("Yes"));
  done();
  expectUnchanged();
  // Ends inside a record: damaged.
  put("disk1/1.BKP", s.substr(0, 6 * kRecordSize + 100));
  restoreFromA();
  EXPECT_EQ(question(), ": Error reading from floppy 33. Restore ABORTED");
  ASSERT_TRUE(driver().answer("OK"));
  done();
  expectUnchanged();
}

TEST_F(RestoreFault, NamesThatLeadOutOfTheFolderStopTheRun) {
  for (const char* name : {"..\\MEMBERS2.TPS", "C:\\X\\Y.TPS", "/etc/x", "SUB\\A.TPS"}) {
    SCOPED_TRACE(name);
    writeSet({{"A.TPS", bytes(3000, 1)}, {name, bytes(2000, 2)}}, {.set = 1});
    restoreFromA();
    EXPECT_EQ(question(), "Restore Aborting!: The backup names a file outside the data folder: " + std::string(name) +
                              "||NO FILES HAVE BEEN RESTORED");
    ASSERT_TRUE(driver().answer("Abort"));
    done();
    expectUnchanged();
  }
}

TEST_F(RestoreFault, ACorruptedChunkStopsTheRunWithNothingRestored) {
  writeSet({{"A.TPS", bytes(3000, 1)}, {"B.TPS", bytes(90000, 2)}}, {.set = 1, .compressed = true});
  // The second file's chunk bytes: somewhere in the middle of its slices.
  std::string s = get("disk1/1.BKP");
  const std::size_t at = s.rfind("MKHDR");
  ASSERT_NE(at, std::string::npos);
  for (std::size_t i = at + kRecordSize + 200; i < at + kRecordSize + 400; ++i) s[i] = char(s[i] ^ 0x5A);
  put("disk1/1.BKP", s);
  restoreFromA();
  EXPECT_EQ(question(), ": Input Data Corrupted");
  ASSERT_TRUE(driver().answer("OK"));
  EXPECT_EQ(question(), "Error Uncompressing Files!: An error has occurred while uncompressing : B");
  ASSERT_TRUE(driver().answer("Abort"));
  done();
  expectUnchanged();
}

TEST_F(RestoreFault, ATargetInUseElsewhereSwapsNothing) {
  writeSet({{"A.TPS", bytes(3000, 1)}, {"B.TPS", bytes(2000, 2)}}, {.set = 1});
  // Another station holds B.TPS open (its "in use" lock on the side file).
  const int fd = ::open("b.tps-lock", O_RDWR | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  struct flock l {};
  l.l_type = F_RDLCK;
  l.l_whence = SEEK_SET;
  l.l_start = 0;
  l.l_len = 1;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &l), 0);
  restoreFromA();
  EXPECT_EQ(question().substr(0, 18), "Restore Aborting!:");
  EXPECT_NE(question().find("A file is already open."), std::string::npos);
  ASSERT_TRUE(driver().answer("OK"));
  done();
  ::close(fd);
  expectUnchanged();
}

TEST_F(RestoreFault, ClosingTheProgressWindowStopsTheRunWithNothingSwapped) {
  writeSet({{"A.TPS", bytes(3000, 1)}, {"B.TPS", bytes(40000, 2)}}, {.set = 1});
  restoreFromA(2, "A", true);
  driver().window("RestProc");
  driver().timer(3);
  ASSERT_TRUE(driver().close());
  done();
  expectUnchanged();
}

}  // namespace
}  // namespace qv::zuvidu
