// Every write path killed at each of its steps: the folder is always as
// before or as after (kill/kill_fixture.h).
#include <gtest/gtest.h>

#include "common/codes.h"
#include "common/running.h"
#include "common/fileuses.h"
#include "common/opendatafile.h"
#include "data/reference.h"
#include "kill/kill_fixture.h"
#include "club/register.h"
#include "frame/runlog.h"
#include "members/register.h"
#include "numfind/files.h"
#include "numfind/numfind.h"
#include "runtime/db/file.h"
#include "subscriptions/bulkpasses.h"
#include "subscriptions/masstype.h"
#include "subscriptions/rollover.h"
#include "subscriptions/taxinvoices_fixture.h"
#include "letters/register.h"
#include "runtime/base/folder.h"
#include "runtime/base/ini.h"
#include "runtime/base/text.h"
#include "support/printed.h"
#include "support/records.h"
#include "zuvidu/bkpformat.h"
#include "zuvidu/files.h"
#include "zuvidu/zcomp.h"
#include "zuvidu/zuvidu.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qv::killtest {
namespace {

using test::MemberSeed;

void logFile() {
  db::File<LOG> log;
  if (!db::exists(log.name())) {
    ASSERT_EQ(db::create(log), 0);
  }
}

// A member with phones and receipts, another beside it.
void membersWithDependants(KillTest&) {
  test::seedTypes({{.type = "Full", .fee = "50"}});
  test::seedMembers({{.id = 1, .number = 12, .last = "Smith", .first = "Mary"},
                     {.id = 2, .number = 30, .last = "Brown", .first = "Bo"}});
  test::seedPhones({{.memberId = 1, .memberNumber = 12, .number = "555 0101"},
                    {.memberId = 2, .memberNumber = 30, .number = "555 0303"},
                    {.memberId = 1, .memberNumber = 12, .description = "Work", .number = "555 0102"}});
  logFile();
  // The member form's other files, as the program has them.
  db::File<Cats> cats;
  db::File<SubsRC> subs;
  db::File<SundryRC> sundry;
  for (db::FileHandle* f : std::initializer_list<db::FileHandle*>{&cats, &subs, &sundry})
    if (!db::exists(f->name())) {
      ASSERT_EQ(db::create(*f), 0);
    }
}

// Calls the member form as the member browse does.
void memberForm(KillTest& k, int request, int memberId) {
  k.callWith("Update_Members", request, [memberId](fiber::Thread& t) {
    auto& MBR = use<Members2>(t);
    UseDataFile(MBR);
    db::clear(MBR);
    MBR.MemberID = memberId;
    db::watch(MBR);
    ASSERT_EQ(db::get(MBR, Members2::PRIMARYKEY), 0);
  });
}

// Thirty members, every third inactive, some with a fee override, two
// joined in March.
std::vector<MemberSeed> thirtyMembers() {
  std::vector<MemberSeed> ms;
  for (int i = 1; i <= 30; ++i)
    ms.push_back({.id = i,
                  .number = 100 + i,
                  .last = "Member" + std::to_string(i),
                  .type = i % 2 ? "Full" : "Junior",
                  .active = i % 3 ? 1 : 0,
                  .joined = base::makeDate(i % 10 == 0 ? 3 : 5, 1, 2020),
                  .subOverride = i % 4 ? "0" : "12.50",
                  .retain = i == 7 ? 1 : 0});
  return ms;
}

void bulkMembers(KillTest&) {
  test::seedTypes({{.type = "Full", .fee = "50"}, {.type = "Junior", .fee = "20"}});
  test::seedMembers(thirtyMembers());
}

void tick(KillTest& k, std::initializer_list<const char*> boxes) {
  for (const char* id : boxes) ASSERT_TRUE(k.driver().press(id)) << id;
}

void purgeReceipts(KillTest&) {
  std::vector<test::ReceiptSeed> rs;
  for (int i = 1; i <= 3; ++i)
    rs.push_back({.memberId = i, .memberNumber = i, .receipt = i, .paid = base::makeDate(3, 1, 2027), .name = "A",
                  .kind = "Full", .method = "Cash", .amount = "10"});
  test::seedReceipts(rs);
}

// The restore's move: a set staged in a folder of its own replaces the
// data files (one new to the folder).
std::vector<db::SwapPair> stagedSet() {
  std::vector<db::SwapPair> pairs;
  for (const char* n : {"members2.tps", "mphones.tps", "mtypes.tps"})
    pairs.push_back({n, db::findInFolder(std::string("BKP236X7/") + n)});
  return pairs;
}

void stageRestore(KillTest& k) {
  membersWithDependants(k);
  std::filesystem::create_directory("BKP236X7");
  for (const db::SwapPair& p : stagedSet()) {
    ASSERT_EQ(db::copy(p.target, p.source), 0) << p.target;
  }
  db::File<Members2> staged;
  staged.setName("BKP236X7/members2.tps");
  ASSERT_EQ(db::open(staged), 0);
  db::set(staged);
  while (db::next(staged) == 0) {
    staged.LastName = "Restored";
    ASSERT_EQ(db::put(staged), 0);
  }
  db::close(staged);
  ASSERT_EQ(db::remove("mtypes.tps"), 0);
}

// What the free-number register is built from: the member copy and the
// delivered candidates.
void registerSources(KillTest&) {
  test::seedMembers({{.id = 1, .number = 2, .last = "Brown"}, {.id = 2, .number = 5, .last = "Smith"}});
  ASSERT_EQ(db::copy(numfind::kMembersFile, numfind::kCopyFile), 0);
  ASSERT_EQ(numfind::WriteDummyFile(), 0);
}

void buildRegister(KillTest& k) {
  GLO.START = 1;
  GLO.END = 40;
  k.driver().start("ProcessBuildRegister");
  k.settle();
}

// What a file of the folder held before the run.
void oldFile(const char* name, const char* text) { std::ofstream(name, std::ios::binary) << text; }

// The member exports over an older export of each kind.
void membersAndOldExports(KillTest& k) {
  bulkMembers(k);
  for (const char* name : {"export.csv", "merge.csv", "exprtm.csv"}) oldFile(name, "an older export\r\n");
}

// A member export of `kind` as its menu item starts it, to its viewer.
void memberExport(KillTest& k, CsvKind kind) {
  GLO.CSVKind = kind;
  GLO.SelectionAccepted = 1;
  GLO.MEMBERNUMBERCSV = GLO.LASTNAMECSV = GLO.FIRSTNAMECSV = 1;
  k.driver().start("ProcessCreateMembersCSV");
  k.settle();
}

// The export run again after each run of it, killed or not: a writer
// killed half way holds nothing up, and its file beside the name goes.
void exportAgain(KillTest& k, bool) {
  registerCsvExports();
  memberExport(k, CsvKind::MailMerge);
  ASSERT_TRUE(k.driver().find("Win_ViewCSVFile")) << "the export reached its viewer";
  // Closed, so that the export is over before the next run of the path.
  k.driver().window("Win_ViewCSVFile");
  ASSERT_TRUE(k.driver().press("?Close"));
  k.settle({{"File not saved?", "No"}});
  ASSERT_FALSE(k.driver().find("Win_ViewCSVFile"));
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find("-making"), std::string::npos) << e.path();
}

// The invoice run's club, template and members, and the list of an
// earlier run.
void invoiceRun(KillTest& k) {
  bulkMembers(k);
  k.add<ClubData>([](ClubData& r) {
    r.RecordNumber = base::Decimal(1);
    r.POSTALADD1 = "PO Box 12";
    r.POSTTOWN = "Tessmere";
    r.GST = "123-456-789";
  });
  k.add<Letters>([](Letters& r) {
    r.LetterType = "Subscription";
    r.LetterBody = "Annual subscription 2027/28";
  });
  oldFile("InvEmail.csv", "an older run's list\r\n");
}

// A session under way as its start left it: the run log says "NOT OK!",
// the folder has data files for the close's copies.
void sessionUnderWay(KillTest& k) {
  membersWithDependants(k);
  GLO.UserID = "MARY";
  GLO.LogOnTime = base::makeTime(9, 15);
  MarkRunUnderWay();
}

// The next start after a close, killed or not: the session is in the
// audit log once, as "OK" when its record got there, else as cut off with
// the warning.
void nextStart(KillTest& k, bool) {
  int warned = 0;
  fiber::registerProcedure("Win_WarnShutDownError", [&warned](fiber::Thread&) { ++warned; });
  k.start([](fiber::Thread& t) {
    ProgramRunning running;
    RecordCutOffRun(t, running);
  });
  fiber::unregisterProcedure("Win_WarnShutDownError");
  int ok = 0, cutOff = 0;
  db::File<LOG> log;
  ASSERT_EQ(db::open(log), 0);
  db::set(log);
  while (db::next(log) == 0) {
    if (log.CLOSEOK.str() == "OK") ++ok;
    if (log.CLOSEOK.str() == "NOT OK!") ++cutOff;
  }
  db::close(log);
  EXPECT_EQ(ok + cutOff, 1) << ok << " OK, " << cutOff << " NOT OK!";
  EXPECT_EQ(warned, cutOff);
}

// ---- the backup utility ----------------------------------------------------------

namespace fs = std::filesystem;

void startBackupUtility(KillTest& k) {
  zuvidu::registerZuvidu();
  k.driver().start([](fiber::Thread& t) { zuvidu::zuviduProgram(t, {}); }, "Main");
}

// Backup Data, the form filled in for the folder \BACKUP\ of drive E:, and
// Start: the check window waits for Continue.
void backupForm(KillTest& k, bool compress) {
  ui::Driver& d = k.driver();
  d.window("Main");
  ASSERT_TRUE(d.press("?BackupData"));
  d.window("backform");
  ASSERT_TRUE(d.press("?OtherDrive"));
  ASSERT_TRUE(d.set("?OTHERDRIVE", "E"));
  ASSERT_TRUE(d.set("?GLO:PATH", "backup"));
  if ((GLO.CompressYN == 1) != compress) {
    ASSERT_TRUE(d.press("?GLO:CompressYN"));
  }
  ASSERT_TRUE(d.press("?Start"));
  d.window("BackupProcess");
}

void continueBackup(KillTest& k) {
  ASSERT_TRUE(k.driver().press("?Continue"));
  k.settle({{"Folder Not Found!", "Yes"}, {"What would you like to do next?", "Exit"}});
}

// The members, the utility's first start and a backup before the one the
// path makes: set 1, complete, in E:\BACKUP\.
void earlierBackup(KillTest& k, bool compress) {
  bulkMembers(k);
  fs::create_directory("E");
  fs::create_directories(fs::path(zuvidu::driveTableFile()).parent_path());
  base::writeIni(zuvidu::driveTableFile(), "drives", "E", (fs::current_path() / "E").string());
  startBackupUtility(k);
  ASSERT_TRUE(k.answer("Yes"));  // the first start makes cfg.tps
  backupForm(k, compress);
  continueBackup(k);
  ASSERT_EQ(k.driver().find("Main"), nullptr);
}

// A file of the folder, or a set's file expanded, as its bytes.
std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The restore of the set on E:\BACKUP\ as the user runs it, to its end:
// the set number the disk information shows.
int restoreFromTheDrive(KillTest& k) {
  ui::Driver& d = k.driver();
  startBackupUtility(k);
  d.window("Main");
  EXPECT_TRUE(d.press("?RestoreData"));
  k.settle();
  d.window("restform");
  EXPECT_TRUE(d.press("?OtherDrive"));
  EXPECT_TRUE(d.set("?OTHERDRIVE", "E"));
  EXPECT_TRUE(d.set("?GLO:PATH", "\\BACKUP\\"));
  EXPECT_TRUE(d.press("?DiskInfoContinue"));
  d.window("Win_InformUser");
  EXPECT_TRUE(d.press("?LOC:USERCONFIRM"));
  EXPECT_TRUE(d.press("?Continue"));
  if (!d.find("diskinfo")) {
    ADD_FAILURE() << "no set on the drive: " << (d.question() ? d.question()->caption : std::string());
    k.settle();
    if (d.find("restform")) d.window("restform").close();
    k.settle();
    return 0;
  }
  const int shown = std::stoi(d.window("diskinfo")["?INF:SYSID"].screen());
  EXPECT_TRUE(d.press("?Continue"));
  d.window("restform");
  EXPECT_TRUE(d.press("?Start"));
  EXPECT_NE(d.question(), nullptr);
  // A set older than the counter is restored all the same, the counter left.
  k.settle({{"Disk Set older than current Data!   WARNING!", "OK"}, {"Bring Set Numbers into Sync?", "No"}});
  EXPECT_EQ(d.find("Main"), nullptr) << "the restore ended the program";
  return shown;
}

// Whatever a backup run leaves, killed anywhere: the newest set the log
// shows complete is restored from the drive, and is there whole, with
// every data file as it was and the log listing its files. A run that
// ended leaves its set complete and alone in the folder.
void judgeBackup(KillTest& k, bool finished) {
  ui::Driver& d = k.driver();
  d.start("BrowseLog");
  const std::vector<std::string> sets = k.shown("BrowseLog", "?BROWSE:1");
  d.window("BrowseLog");
  ASSERT_TRUE(d.press("?CLOSEBUTTON"));
  ASSERT_FALSE(sets.empty());
  auto cutOff = [](const std::string& s) { return s.find(zuvidu::kCutOffWords) != std::string::npos; };
  if (finished) {
    EXPECT_FALSE(cutOff(sets.back())) << sets.back();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator("E/backup")) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"1.BKP"});
  }
  const auto newest = std::find_if(sets.rbegin(), sets.rend(), [&](const std::string& s) { return !cutOff(s); });
  ASSERT_NE(newest, sets.rend()) << "the set before is shown complete";
  const int setNumber = std::stoi(*newest);
  SCOPED_TRACE("newest shown complete: " + *newest);

  std::map<std::string, std::string> data;
  for (const auto& e : fs::directory_iterator("."))
    if (e.is_regular_file()) data[e.path().filename().string()] = bytesOf(e.path());
  EXPECT_EQ(restoreFromTheDrive(k), setNumber);

  zuvidu::SetReader set([](int disk) {
    const std::string p = "E/backup/" + std::to_string(disk) + ".BKP";
    return fs::exists(p) ? p : std::string();
  });
  ASSERT_TRUE(set.open()) << set.errorText();
  EXPECT_EQ(set.setNumber(), setNumber);
  const fs::path scratch = fs::temp_directory_path() / ("qvkilljudge" + std::to_string(::getpid()));
  zuvidu::BackupHeader h;
  std::size_t count = 0;
  while (set.next(h) && h.kind == zuvidu::RecordKind::FileHeader) {
    std::string bytes;
    set.readFile([&](const unsigned char* p, std::size_t n) {
      bytes.append(reinterpret_cast<const char*>(p), n);
      return true;
    });
    if (h.compressed()) {
      std::ofstream(scratch.string() + ".bkx", std::ios::binary) << bytes;
      EXPECT_TRUE(zuvidu::expandBkx(scratch.string() + ".bkx", scratch.string()));
      bytes = bytesOf(scratch);
    }
    const std::string name = fs::path(base::resolveName(base::lower(h.FNAME))).filename().string();
    EXPECT_TRUE(bytes == data[name]) << h.FNAME << " in the set";
    EXPECT_TRUE(bytesOf(name) == data[name]) << h.FNAME << " restored";
    ++count;
  }
  fs::remove(scratch.string() + ".bkx");
  fs::remove(scratch);
  EXPECT_EQ(set.errorText(), "");
  EXPECT_EQ(h.kind, zuvidu::RecordKind::SetEnd);
  db::File<zuvidu::BFLOGI> log;
  ASSERT_EQ(db::open(log), 0);
  std::size_t listed = 0;
  db::set(log);
  while (db::next(log) == 0) listed += log.SetID == setNumber;
  db::close(log);
  EXPECT_EQ(listed, count);
}

KillPath backupPath(const char* name, bool compress) {
  return {.name = name,
          .seed = [compress](KillTest& k) { earlierBackup(k, compress); },
          .prepare =
              [compress](KillTest& k) {
                startBackupUtility(k);
                backupForm(k, compress);
              },
          .act = continueBackup,
          .judge = judgeBackup};
}

// A folder's first files, on a file system that refuses to rename without
// replacing: the log made, then its first safety copy.
void firstFiles(KillTest& k) {
  logFile();
  k.start([](fiber::Thread&) { MakeSafetyCopies(); });
}

// The restore's move, as the next path names it.
const auto kStagedSwap = [](KillTest&) { ASSERT_EQ(db::swapIn(stagedSet()), 0) << db::lastError().systemText; };

const KillPath kPaths[] = {
    {.name = "ReceiptSettlingTheFee",
     .seed =
         [](KillTest& k) {
           k.addType("Full", "50");
           k.addMember(1, 40, 0);
         },
     .prepare = [](KillTest& k) { k.call("Update_SubscriptionReceipts", 1, InsertRecord); },
     .act =
         [](KillTest& k) {
           ASSERT_TRUE(k.driver().press("?OK"));
           k.settle();
         }},
    {.name = "ReceiptCancellation",
     .seed =
         [](KillTest& k) {
           k.addType("Full", "50");
           k.addMember(1, 40, 1);
           k.addSub(1, 40, 7, "50");
         },
     .prepare = [](KillTest& k) { k.call("Update_CancelSubscriptionRC", 1, ChangeRecord, 7); },
     .act = [](KillTest& k) { ASSERT_TRUE(k.driver().press("?Yescancel")); }},
    {.name = "MemberNumberChange",
     .seed =
         [](KillTest& k) {
           membersWithDependants(k);
           test::seedReceipts({{.memberId = 1, .memberNumber = 12, .receipt = 100, .paid = base::makeDate(2, 1, 2024)},
                               {.memberId = 2, .memberNumber = 30, .receipt = 101, .paid = base::makeDate(2, 1, 2024)}});
         },
     .prepare =
         [](KillTest& k) {
           GLO.MemberHasReceipts = 1;
           memberForm(k, ChangeRecord, 1);
           ASSERT_TRUE(k.driver().set("?MBR:MemberNumber", "15"));
         },
     .act =
         [](KillTest& k) {
           ASSERT_TRUE(k.driver().press("?OK"));
           k.settle({{"Please confirm...", "Yes"}});
         }},
    {.name = "MemberDelete",
     .seed = membersWithDependants,
     .act =
         [](KillTest& k) {
           k.driver().script("OK");
           memberForm(k, DeleteRecord, 1);
           k.settle();
         }},
    {.name = "SubscriptionReceiptPurge",
     .seed = purgeReceipts,
     .act =
         [](KillTest& k) {
           k.driver().holdTimers("Win_RolloverLoadingStep3");
           k.start(Win_WarnDelSubs);
           tick(k, {"?HasalistofALLSubscriptionReceiptsbeenprinted", "?HasalistofALLInactivemembersbeenprinted",
                    "?DoyouhaveacurrentdataBackup"});
           ASSERT_TRUE(k.driver().press("?PURGESUBSCRIPTIONRECEIPTS"));
           k.settle();
         },
     .copies = {"OldSubRC.tps"}},
    {.name = "SundryReceiptPurge",
     .seed = purgeReceipts,
     .act =
         [](KillTest& k) {
           k.start(Win_WarnDelSundry);
           tick(k, {"?HasalistofAllSundryReceiptsbeenprinted", "?HavetheprintedReportsbeenchecked",
                    "?DoyouhaveacurrentdataBackup"});
           ASSERT_TRUE(k.driver().press("?PURGESUNDRYRECEIPTS"));
           k.settle();
         },
     .copies = {"OldSunRC.tps"}},
    {.name = "ActiveToInactivePass",
     .seed = bulkMembers,
     .act =
         [](KillTest& k) {
           k.start(Win_WarnToInactiveStatus);
           tick(k, {"?HasPart1oftheRolloverbeenCompleted", "?Allreportsbeenprinted", "?Allreportsbeenchecked"});
           ASSERT_TRUE(k.driver().press("?MakeMembersNonActive"));
           k.settle({{"New Subscription Period...", "No"}, {"Step 4 (Purge Sundry receipts)", "Do Later"}});
         },
     .ticks = true},
    {.name = "MonthlyInactivePass",
     .seed = bulkMembers,
     .act =
         [](KillTest& k) {
           k.start([](fiber::Thread& t) {
             t.local<RunMonth>().month = 3;
             ProcessMonthlyInactive(t);
           });
           k.settle({{"Please choose carefully...", "No"}, {"Print 'After' report?", "No"}});
         },
     .ticks = true},
    {.name = "MassTypeUpdate",
     .seed = bulkMembers,
     .act =
         [](KillTest& k) {
           k.start([](fiber::Thread& t) {
             t.local<MassTypeChoice>() = {.method = "1", .from = "Full", .to = "Junior", .given = true};
             ProcessMassTypeConversion(t);
           });
           k.settle();
         },
     .ticks = true},
    {.name = "ZeroOverrides",
     .seed = bulkMembers,
     .act =
         [](KillTest& k) {
           k.start(ProcessZeroOverrides);
           k.settle({{"Remove (zero) all subscription overrides", "Yes"}, {"Please confirm...", "Remove"}});
         },
     .ticks = true},
    {.name = "ContactAddedBeforeItsForm",
     .seed = [](KillTest&) {},
     .prepare =
         [](KillTest& k) {
           registerClub();
           k.driver().start("BrowseContacts");
           ASSERT_TRUE(k.driver().find("BrowseContacts"));
         },
     .act =
         [](KillTest& k) {
           ASSERT_TRUE(k.driver().press("?Insert"));
           ASSERT_TRUE(k.driver().find("UpdateContacts"));
         }},
    {.name = "NumfindRegisterBuild",
     .seed =
         [](KillTest& k) {
           registerSources(k);
           // The register of an earlier build.
           db::File<numfind::UNUSED> registerFile;
           ASSERT_EQ(db::create(registerFile), 0);
         },
     .prepare = [](KillTest&) { numfind::registerNumfind(); },
     .act = buildRegister,
     // A build cut off is thrown away, and the register it was replacing
     // with it: the next build makes one again.
     .thrownAway = {"unused.tps"}},
    {.name = "NumfindFirstRegisterBuild",
     .seed = registerSources,
     .prepare = [](KillTest&) { numfind::registerNumfind(); },
     .act = buildRegister},
    {.name = "MemberCsvExport",
     .seed = membersAndOldExports,
     .prepare = [](KillTest&) { registerCsvExports(); },
     .act = [](KillTest& k) { memberExport(k, CsvKind::Export); },
     .eachFile = true},
    {.name = "MailMergeExport",
     .seed = membersAndOldExports,
     .prepare = [](KillTest&) { registerCsvExports(); },
     .act = [](KillTest& k) { memberExport(k, CsvKind::MailMerge); },
     .eachFile = true,
     .next = exportAgain},
    {.name = "EmailExport",
     .seed = membersAndOldExports,
     .prepare = [](KillTest&) { registerCsvExports(); },
     .act = [](KillTest& k) { memberExport(k, CsvKind::Email); },
     .eachFile = true},
    {.name = "SubscriptionReceiptsExport",
     .seed =
         [](KillTest& k) {
           purgeReceipts(k);
           oldFile("export.csv", "an older member export\r\n");
         },
     .prepare = [](KillTest&) { registerCsvExports(); },
     .act =
         [](KillTest& k) {
           GLO.CSVKind = CsvKind::SubsReceipts;
           GLO.SelectionAccepted = 1;
           k.driver().start("ProcessSubReceiptsCSV");
           k.settle();
         },
     .eachFile = true},
    {.name = "InvoiceEmailList",
     .seed = invoiceRun,
     .prepare =
         [](KillTest&) {
           // Printed to nowhere: the pages are not what is proven here.
           static test::PrintedReports* printed = new test::PrintedReports;
           (void)printed;
           receiptstest::letters = {};
           receiptstest::selection = {};
           defaults().USERNOTWANTPREVIEW = 1;
           GLO.ClubName = "Tessmere Bowling Club";
           GLO.GST = *base::Decimal::parse("15.0");
           fiber::registerProcedure("BrowseLetters", receiptstest::LettersDouble);
           fiber::registerProcedure("Win_SelectNSort", receiptstest::SelectDouble);
           fiber::registerProcedure("Rpt_LabelsMailing", receiptstest::LabelsDouble);
         },
     .act =
         [](KillTest& k) {
           k.driver().start("Rpt_Tax_InvoicesPlus");
           k.settle({{"Choose Printer", "Office"}, {"LABELS", "No"}});
         },
     .eachFile = true},
    {.name = "SafetyCopiesAtClose",
     .seed =
         [](KillTest& k) {
           logFile();
           k.start([](fiber::Thread&) { MakeSafetyCopies(); });
           test::seedMembers({{.id = 3, .number = 31, .last = "Since"}});
         },
     .act = [](KillTest& k) { k.start([](fiber::Thread&) { MakeSafetyCopies(); }); },
     .eachFile = true},
    {.name = "FirstFilesWithoutTheFlag",
     .seed = [](KillTest&) {},
     .act = firstFiles,
     .eachFile = true,
     .renames = Refusal::Flags},
    {.name = "FirstFilesWithoutLinks",
     .seed = [](KillTest&) {},
     .act = firstFiles,
     .eachFile = true,
     .renames = Refusal::FlagsAndLinks},
    {.name = "NumfindFirstRegisterBuildWithoutTheFlag",
     .seed = registerSources,
     .prepare = [](KillTest&) { numfind::registerNumfind(); },
     .act = buildRegister,
     .renames = Refusal::Flags},
    {.name = "NumfindFirstRegisterBuildWithoutLinks",
     .seed = registerSources,
     .prepare = [](KillTest&) { numfind::registerNumfind(); },
     .act = buildRegister,
     .renames = Refusal::FlagsAndLinks},
    {.name = "CleanClose",
     .seed = sessionUnderWay,
     .act =
         [](KillTest& k) {
           k.start([](fiber::Thread& t) {
             RecordCleanEnd(t, "Correctly shut down");
             MakeSafetyCopies();
           });
         },
     .eachFile = true,
     .judged = {"tessmere.ini"},
     .next = nextStart},
    {.name = "RestoreSwap", .seed = stageRestore, .act = kStagedSwap, .outside = {"BKP236X7"}},
    {.name = "RestoreSwapFinishedElsewhere",
     .seed = stageRestore,
     .act = kStagedSwap,
     .outside = {"BKP236X7"},
     .elsewhere = true},
    backupPath("BackupToAFolder", false),
    backupPath("CompressedBackupToAFolder", true),
    {.name = "UnattendedBackupOverAnOlderSet",
     .seed =
         [](KillTest& k) {
           earlierBackup(k, true);
           oldFile("E/backup/7.BKP", "a disk of an older set");
         },
     .act =
         [](KillTest& k) {
           zuvidu::registerZuvidu();
           k.driver().start([](fiber::Thread& t) { zuvidu::zuviduProgram(t, {"/PATH=E:\\BACKUP\\"}); }, "Main");
           k.settle();
         },
     .judge = judgeBackup},
};

class WritePath : public KillTest, public ::testing::WithParamInterface<KillPath> {
 protected:
  void SetUp() override {
    KillTest::SetUp();
    registerMemberForm();
    auto& CTRL = defaults();
    CTRL.DEFAULTCITY = "Ashby";
    CTRL.DEFAULTTYPE = "Full";
  }
  void TearDown() override {
    for (const char* p : {"Update_Members", "UpdateMPhones", "Win_ViewMemNotes", "Win_PhotoDisplay"})
      fiber::unregisterProcedure(p);
    KillTest::TearDown();
  }
};

TEST_P(WritePath, HoldsUnderAKillAtEachStep) { proves(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Kill, WritePath, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<KillPath>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qv::killtest
