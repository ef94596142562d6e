// The backup log's purge, browse and reports, the restore log's browse and
// report, and the choice of files to restore, on the headless desktop.
#include "zuvidu/logs.h"


#include <gmock/gmock.h>

#include <algorithm>
#include <initializer_list>

#include "common/globals.h"
#include "common/printing.h"
#include "common/runtime_setup.h"
#include "data/use.h"
#include "runtime/base/ini.h"
#include "runtime/base/text.h"
#include "runtime/db/errors.h"
#include "runtime/report/text_render.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/input.h"
#include "support/golden.h"
#include "support/printed.h"
#include "support/widest.h"
#include "zuvidu/files.h"
#include "zuvidu/restore.h"
#include "zuvidu/zuvidu.h"
#include "zuvidu_fixture.h"

namespace qv::zuvidu {
namespace {

class Logs : public testing::WorkFolder {
 protected:
  void SetUp() override {
    WorkFolder::SetUp();
    InstallRuntimeHooks();
    registerRestore();
    resetGlobals();
    GLO.COMMANDSTRING = "/data/club/*.tps";
    base::Clock::set(base::makeDate(3, 1, 2024), base::makeTime(9, 30));
  }
  void TearDown() override {
    db::clearFaults();
    base::Clock::reset();
    WorkFolder::TearDown();
  }
  // Sets `numbers`, each with `files` files (A.TPS, B.TPS ...), dated a day apart.
  static void seed(const std::vector<std::int32_t>& numbers, int files = 2) {
    db::File<BFLOGM> m;
    db::File<BFLOGI> i;
    ASSERT_EQ(db::create(m), 0);
    ASSERT_EQ(db::create(i), 0);
    ASSERT_EQ(db::open(m), 0);
    ASSERT_EQ(db::open(i), 0);
    for (std::int32_t n : numbers) {
      db::clear(m);
      m.SetID = n;
      m.DATE = base::makeDate(1, 1, 2024) + n;
      m.Time = base::makeTime(17, 0);
      m.VERSION = "4.5";
      m.TOTALFILES = files;
      m.TOTALBYTES = 1000 * n;
      m.TOTALDISKS = 1;
      m.DESTINATION = "E:\\BACKUP\\";
      ASSERT_EQ(db::add(m), 0);
      addFiles(i, n, files);
    }
    db::close(i);
    db::close(m);
  }
  static void addFiles(db::File<BFLOGI>& i, std::int32_t set, int files) {
    for (int f = 0; f < files; ++f) {
      db::clear(i);
      i.SetID = set;
      i.FILENAME = std::string(1, char('A' + f % 26)) + std::to_string(f / 26) + ".TPS";
      i.ShortName = i.FILENAME.str();
      i.DATE = base::makeDate(12, 31, 2023);
      i.TIME = base::makeTime(8, 15);
      i.FILESIZE = 100 * (f + 1);
      ASSERT_EQ(db::add(i), 0);
    }
  }
  // Marks the first record of set `n` as a run leaves a set it never completed.
  static void cutOff(std::int32_t n) {
    db::File<BFLOGM> m;
    ASSERT_EQ(db::open(m), 0);
    m.SetID = n;
    ASSERT_EQ(db::get(m, BFLOGM::K_SETID), 0);
    m.USER1 = kSetCutOff;
    ASSERT_EQ(db::put(m), 0);
    db::close(m);
  }
  // Set numbers left, and how many file records each has.
  static std::map<std::int32_t, int> log() {
    std::map<std::int32_t, int> out;
    db::File<BFLOGM> m;
    db::File<BFLOGI> i;
    if (db::open(m) != 0 || db::open(i) != 0) return out;
    db::set(m);
    while (db::next(m) == 0) out[m.SetID] += 0;
    db::set(i);
    while (db::next(i) == 0) out[i.SetID] += 1;
    db::close(i);
    db::close(m);
    return out;
  }
  void purge(std::int32_t from, std::int32_t to, const char* confirm = "?StartDeleting") {
    d.start([](fiber::Thread& t) { PurgeForm(t); }, "purge");
    d.window("PurgeForm");
    ASSERT_TRUE(d.set("?glo:Purgestart", std::to_string(from)));
    ASSERT_TRUE(d.set("?glo:PurgeEnd", std::to_string(to)));
    ASSERT_TRUE(d.press("?StartDeleting"));
    if (!d.find("PurgeCheck")) return;
    d.window("PurgeCheck");
    ASSERT_TRUE(d.press(confirm));
  }

  ui::Driver d;
  test::PrintedReports printed;
};

// ---- purge -----------------------------------------------------------------------

TEST_F(Logs, PurgeRemovesWholeSetsInTheRangeOnly) {
  struct Case {
    std::int32_t from, to;
    std::vector<std::int32_t> gone;
  };
  const std::vector<Case> cases{
      {5, 5, {5}}, {3, 7, {3, 4, 5, 6, 7}}, {100, 200, {}}, {1, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    std::filesystem::remove("BFLOG.TPS");
    seed({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    purge(c.from, c.to);
    EXPECT_EQ(d.find("PurgeForm"), nullptr);
    const auto left = log();
    for (std::int32_t n = 1; n <= 10; ++n) {
      const bool gone = std::count(c.gone.begin(), c.gone.end(), n) > 0;
      EXPECT_EQ(left.count(n) == 0, gone) << n;
      if (!gone) {
        EXPECT_EQ(left.at(n), 2) << n;
      }
    }
  }
  EXPECT_EQ(GLO.Purgestart, 1);  // the last range stays for the next purge
  EXPECT_EQ(GLO.PurgeEnd, 10);
}

TEST_F(Logs, AnInvalidRangeOrCancelDeletesNothing) {
  seed({1, 2, 3});
  const auto before = log();
  d.start([](fiber::Thread& t) { PurgeForm(t); }, "purge");
  d.window("PurgeForm");
  ASSERT_TRUE(d.set("?glo:Purgestart", "0"));
  ASSERT_TRUE(d.set("?glo:PurgeEnd", "3"));
  ASSERT_TRUE(d.press("?StartDeleting"));
  EXPECT_EQ(d.window("PurgeForm").focus(), "?glo:Purgestart");
  ASSERT_TRUE(d.set("?glo:Purgestart", "3"));
  ASSERT_TRUE(d.set("?glo:PurgeEnd", "2"));
  ASSERT_TRUE(d.press("?StartDeleting"));
  EXPECT_EQ(d.window("PurgeForm").focus(), "?glo:PurgeEnd");
  ASSERT_TRUE(d.set("?glo:PurgeEnd", "3"));
  ASSERT_TRUE(d.press("?StartDeleting"));
  d.window("PurgeCheck");
  ASSERT_TRUE(d.press("?Cancel"));
  EXPECT_EQ(d.find("PurgeForm"), nullptr) << "Cancel in the check closes the form too";
  EXPECT_EQ(log(), before);
}

TEST_F(Logs, FilesWithoutTheirSetRecordAreLeftAndAFailedDeleteStopsWithTheSetWhole) {
  seed({1, 2, 3, 4});
  {
    db::File<BFLOGI> i;
    ASSERT_EQ(db::open(i), 0);
    addFiles(i, 9, 3);  // no set record 9
    db::close(i);
  }
  db::failNext(db::FaultOp::Delete, 5, "BFLOGI");
  purge(1, 9);
  EXPECT_NE(d.question(), nullptr);
  EXPECT_NE(d.question()->text.find("delete a record from the file BFLOGM"), std::string::npos) << d.question()->text;
  ASSERT_TRUE(d.answer("OK"));
  // Set 1 could not be deleted: it is whole, and nothing after it went.
  EXPECT_EQ(log(), (std::map<std::int32_t, int>{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {9, 3}}));
  db::clearFaults();
  purge(1, 9);
  EXPECT_EQ(log(), (std::map<std::int32_t, int>{{9, 3}}));
}

// ---- backup log browse and reports -------------------------------------------------

TEST_F(Logs, TheBrowseOpensOnTheNewestSetAndItsFilesFollowTheHighlight) {
  seed({1, 2, 3, 4, 5, 6, 8, 9, 10}, 3);
  d.start("BrowseLog");
  ui::Window& w = d.window("BrowseLog");
  const auto& sets = w.list("?BROWSE:1");
  ASSERT_GT(sets.count(), 0);
  EXPECT_EQ(std::get<std::int64_t>(sets.rows()[std::size_t(sets.selected() - 1)].cells[0].value), 10);
  EXPECT_EQ(GLO.RetainSetNum, 10);
  EXPECT_EQ(w.list("?LIST").count(), 3);
  // The locator: 7 was purged, so set 8 is highlighted.
  ASSERT_TRUE(d.set("?BFL1:SETID", "7"));
  EXPECT_EQ(GLO.RetainSetNum, 8);
  EXPECT_EQ(std::get<std::int64_t>(sets.rows()[std::size_t(sets.selected() - 1)].cells[0].value), 8);
  // In the list, a digit starts the locator; a letter is refused aloud.
  ASSERT_EQ(w.focus(), "?BROWSE:1");
  const int beeps = d.beeps();
  d.typeKeys("x");
  EXPECT_EQ(d.beeps(), beeps + 1);
  EXPECT_EQ(w.refusedLine(), "The list: type a set number");
  ASSERT_TRUE(d.typeKeys("9"));
  EXPECT_EQ(w.focus(), "?BFL1:SETID");
  EXPECT_EQ(base::leftTrim(w["?BFL1:SETID"].screen()), "9");
  ASSERT_TRUE(d.key("?BFL1:SETID", ui::Key::Enter));
  EXPECT_EQ(GLO.RetainSetNum, 9);
  // The date order keeps the set highlighted.
  ASSERT_TRUE(d.tab("?CURRENTTAB", 2));
  EXPECT_EQ(GLO.RetainSetNum, 9);
  ASSERT_TRUE(d.press("?CLOSEBUTTON"));
  EXPECT_EQ(GLO.BrowseLogThread, 0);
}

TEST_F(Logs, TheFileListStepsOnTheShortNameAndItsThumbStandsOnLetterPairs) {
  seed({1, 2}, 60);  // A0.TPS .. Z0.TPS, A1.TPS .. Z1.TPS, A2.TPS .. H2.TPS
  d.start("BrowseLog");
  ui::Window& w = d.window("BrowseLog");
  const auto& files = w.list("?LIST");
  auto highlighted = [&] { return files.shown(files.selected(), 1); };
  ASSERT_EQ(highlighted(), "A0.TPS");
  EXPECT_EQ(files.thumb(), 2) << "\"AF\" is the first stop not below A0.TPS";
  struct Step {
    char typed;  // or 0: drag the thumb
    int thumb;
    const char* file;
    int thumbAfter;
  } steps[] = {
      {'m', 0, "M0.TPS", 50},  // stops "M " then "MF": the first not below M0.TPS
      {'M', 0, "M1.TPS", 50},  // begins with M: one row down
      {'M', 0, "M0.TPS", 50},  // N0.TPS does not: back to the first at or after M
      {0, 65, "Q0.TPS", 66},   // Q has two stops, "Q " and "QN"
      {0, 67, "R0.TPS", 68},   // "R " follows them; R0.TPS is above it, "RF" is not
      {'z', 0, "Z0.TPS", 100}, // Z: "Z " and "ZN", the last two
      {0, 2, "B0.TPS", 6},     // "AF": past A0 .. A2
      {0, 1, "A0.TPS", 2},     // the top
  };
  for (const Step& s : steps) {
    if (s.typed) {
      ASSERT_TRUE(ui::input::locate(w, "?LIST", s.typed));
    } else {
      ASSERT_TRUE(ui::input::scroll(w, "?LIST", ui::Scroll::Drag, s.thumb));
    }
    d.run();
    EXPECT_EQ(highlighted(), s.file) << s.typed << s.thumb;
    EXPECT_EQ(files.thumb(), s.thumbAfter) << s.typed << s.thumb;
  }
  ASSERT_TRUE(d.press("?CLOSEBUTTON"));
}

TEST_F(Logs, TheReportsListTheSetsAndTheFilesOfASetAbove32767) {
  seed({1, 2, 40000}, 3);
  GLO.RetainSetNum = 40000;
  for (const char* procedure : {"PrintLog", "PrintSetFiles"}) {
    SCOPED_TRACE(procedure);
    printed.clear();
    d.start(procedure);
    ASSERT_NE(d.find("PreviewReport"), nullptr);
    d.window("PreviewReport");
    ASSERT_TRUE(d.press("?Print"));
    ASSERT_EQ(printed.size(), 1u);
    test::expectGolden(procedure, printed[0].text);
  }
  EXPECT_EQ(GLO.RetainSetNum, 0);
}

// A run that never got to the commit after its last sync leaves its set
// marked; records written before there was a mark read as complete.
TEST_F(Logs, ASetThatNeverCompletedIsShownCutOffInTheBrowseAndThePrintedLog) {
  seed({1, 2, 3});
  cutOff(2);
  d.start("BrowseLog");
  const auto& sets = d.window("BrowseLog").list("?BROWSE:1");
  ASSERT_EQ(sets.count(), 3);
  EXPECT_EQ(sets.shown(1, 8), "E:\\BACKUP\\");
  EXPECT_EQ(sets.shown(2, 8), "INCOMPLETE (cut off) E:\\BACKUP\\");
  EXPECT_EQ(sets.shown(3, 8), "E:\\BACKUP\\");
  ASSERT_TRUE(d.press("?CLOSEBUTTON"));
  d.start("PrintLog");
  d.window("PreviewReport");
  ASSERT_TRUE(d.press("?Print"));
  ASSERT_EQ(printed.size(), 1u);
  const std::string& text = printed[0].text;
  const auto at = text.find("INCOMPLETE (cut off) E:\\BACKUP\\");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find("INCOMPLETE", at + 1), std::string::npos) << "set 2 only";
}

TEST_F(Logs, ThePrintsOfAnEmptyLogShowNothing) {
  d.start("PrintLog");
  EXPECT_EQ(d.find("PreviewReport"), nullptr);
  EXPECT_EQ(d.question(), nullptr);
  d.start("BrowseRestoreLog");
  d.window("BrowseRestoreLog");
  ASSERT_TRUE(d.press("?Print"));
  ASSERT_NE(d.question(), nullptr);
  EXPECT_EQ(d.question()->caption + ": " + d.question()->text, "Log file empty...: No Records to Print!");
  ASSERT_TRUE(d.answer("OK"));
  EXPECT_EQ(d.find("PreviewReport"), nullptr);
}

TEST_F(Logs, TheRestoreLogListsAndPrintsEarliestFirst) {
  {
    db::File<RESTLOG> r;
    ASSERT_EQ(db::create(r), 0);
    ASSERT_EQ(db::open(r), 0);
    const std::tuple<int, int, const char*> rows[] = {
        {5, 8, "later day, earlier time"}, {4, 20, "first"}, {4, 20, "same moment"}};
    for (auto [day, hour, first] : rows) {
      db::clear(r);
      r.RDATE = base::makeDate(2, day, 2024);
      r.RTime = base::makeTime(hour, 0);
      r.RESTOREDTO = "/data/club/*.tps";
      r.FIRSTFILE = first;
      r.TAGIFPATHDIFF = 1;
      ASSERT_EQ(db::add(r), 0);
    }
    db::close(r);
  }
  d.start("BrowseRestoreLog");
  ui::Window& w = d.window("BrowseRestoreLog");
  const auto& rows = w.list("?Browse:1").rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(std::get<std::string>(rows[2].cells[3].value), "later day, earlier time");
  ASSERT_TRUE(d.press("?Print"));
  d.window("PreviewReport");
  ASSERT_TRUE(d.press("?Print"));
  ASSERT_EQ(printed.size(), 1u);
  test::expectGolden("Rpt_PrintRestoreLog", printed[0].text);
}

// The backup log's two reports and the restore log's over the longest
// names and paths their fields hold, the widest numbers their pictures
// take and the largest counts: the fit check (support/layoutcheck.h) finds
// no text that runs out of its box or into another.
TEST_F(Logs, EveryLogReportFitsTheLongestData) {
  printed.keepFaults();
  GLO.COMMANDSTRING = "/" + std::string(79, 'W');
  {
    db::File<BFLOGM> m;
    db::File<BFLOGI> i;
    db::File<RESTLOG> r;
    for (db::FileHandle* f : std::initializer_list<db::FileHandle*>{&m, &i, &r}) {
      ASSERT_EQ(db::create(*f), 0);
      ASSERT_EQ(db::open(*f), 0);
    }
    for (std::int32_t set : {99998, 99999}) {
      db::clear(m);
      test::fillWidest(m);
      m.SetID = set;
      m.DATE = base::makeDate(12, 28, 2023);
      m.Time = base::makeTime(23, 59);
      m.TOTALFILES = 9999999;
      m.TOTALBYTES = 99999999;
      m.TOTALDISKS = -999;
      if (set == 99999) m.USER1 = kSetCutOff;
      ASSERT_EQ(db::add(m), 0);
      db::clear(i);
      test::fillWidest(i);
      i.SetID = set;
      i.DATE = base::makeDate(12, 28, 2023);
      i.TIME = base::makeTime(23, 59);
      i.FILESIZE = -9999999;
      ASSERT_EQ(db::add(i), 0);
      db::clear(r);
      test::fillWidest(r);
      r.RDATE = base::makeDate(12, 28, 2023);
      r.RTime = base::makeTime(23, 59);
      ASSERT_EQ(db::add(r), 0);
    }
  }
  GLO.RetainSetNum = 99999;
  for (const char* procedure : {"PrintLog", "PrintSetFiles", "Rpt_PrintRestoreLog"}) {
    d.start(procedure);
    ASSERT_NE(d.find("PreviewReport"), nullptr) << procedure;
    d.window("PreviewReport");
    ASSERT_TRUE(d.press("?Print")) << procedure;
  }
  EXPECT_EQ(printed.size(), 3u);
  EXPECT_THAT(printed.faults(), ::testing::IsEmpty());
}

// ---- the choice of files to restore -------------------------------------------------

class Pick : public Logs {
 protected:
  void SetUp() override {
    Logs::SetUp();
    std::filesystem::create_directory("E");
    mapDrive("E", (dir() / "E").string());
    // The source's first backup file carries set 4.
    BackupHeader h;
    h.FNAME = "A0.TPS";
    h.SYSID = 4;
    unsigned char r[kRecordSize];
    encodeHeader(h, r);
    put("E/1.BKP", std::string(reinterpret_cast<char*>(r), kRecordSize));
    GLO.PATH = "";
  }
  // Opens the choice on a thread of its own, which waits in it after this
  // returns: what the thread writes lives in the fixture, not in this frame.
  void pick() {
    result_ = -1;
    d.start(
        [this](fiber::Thread& t) {
          use<CFG>(t).DRIVE = "E";
          result_ = PickRestoreFiles(t);
        },
        "pick");
  }
  static std::map<std::string, std::string> tags() {
    std::map<std::string, std::string> out;
    db::File<BFLSels> s;
    if (db::open(s) != 0) return out;
    db::set(s);
    while (db::next(s) == 0) out[std::string(s.Filename.str())] = s.TAGFIELD.str();
    db::close(s);
    return out;
  }
  int result_ = -1;
};

TEST_F(Pick, UntagAllThenTagOneLeavesOnlyThatFile) {
  seed({3, 4}, 3);
  int result = -1;
  d.start(
      [&result](fiber::Thread& t) {
        use<CFG>(t).DRIVE = "E";
        result = PickRestoreFiles(t);
      },
      "pick");
  d.window("PickRestoreFiles");
  EXPECT_EQ(d.window("PickRestoreFiles").list("?List").count(), 3);
  ASSERT_TRUE(d.press("?UntagAll"));
  EXPECT_EQ(d.window("PickRestoreFiles")["?Tag"].text(), "&Tag");
  ASSERT_TRUE(d.row("?List", 2));
  ASSERT_TRUE(d.press("?Tag"));
  EXPECT_EQ(d.window("PickRestoreFiles")["?Tag"].text(), "&Untag");
  ASSERT_TRUE(d.press("?Continue"));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(tags(), (std::map<std::string, std::string>{{"A0.TPS", ""}, {"B0.TPS", "1"}, {"C0.TPS", ""}}));
}

TEST_F(Pick, NothingTaggedCancelsTheCloseBoxGoesOnAndAPurgedSetRestoresAll) {
  seed({4}, 2);
  int result = -1;
  auto start = [&] {
    d.start(
        [&result](fiber::Thread& t) {
          use<CFG>(t).DRIVE = "E";
          result = PickRestoreFiles(t);
        },
        "pick");
  };
  start();
  d.window("PickRestoreFiles");
  ASSERT_TRUE(d.close());
  EXPECT_EQ(result, 1);  // the choice as it stands
  start();
  d.window("PickRestoreFiles");
  ASSERT_TRUE(d.press("?UntagAll"));
  ASSERT_TRUE(d.press("?Continue"));
  EXPECT_EQ(d.question()->caption, "Restore Canceled");
  ASSERT_TRUE(d.answer("OK"));
  EXPECT_EQ(result, 0);
  // The set's log entries purged: every file is restored.
  std::filesystem::remove("BFLOG.TPS");
  seed({3});
  start();
  ASSERT_NE(d.question(), nullptr);
  EXPECT_EQ(d.question()->caption, "No Log File Entry Found!");
  ASSERT_TRUE(d.answer("OK"));
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(tags().empty());
}

TEST_F(Pick, ASetCutOffIsShownSoAndOfTwoWithItsNumberTheCompleteOneIsTaken) {
  seed({4}, 2);
  cutOff(4);
  pick();
  ui::Window& w = d.window("PickRestoreFiles");
  ASSERT_NE(w.find("?CutOff"), nullptr);
  EXPECT_EQ(w["?CutOff"].text(),
            "Set 4 is INCOMPLETE (cut off): its backup never completed, and a restore takes only a whole set.");
  ASSERT_TRUE(d.press("?Cancel"));
  // The run after it took the number again, before the counter moved on,
  // and completed: that set is the one on the disk.
  {
    db::File<BFLOGM> m;
    ASSERT_EQ(db::open(m), 0);
    db::clear(m);
    m.SetID = 4;
    m.DATE = base::makeDate(1, 9, 2024);
    m.DESTINATION = "E:\\";
    ASSERT_EQ(db::add(m), 0);
    db::close(m);
  }
  pick();
  EXPECT_EQ(d.window("PickRestoreFiles").find("?CutOff"), nullptr);
  EXPECT_EQ(d.window("PickRestoreFiles").list("?List").count(), 2);
  ASSERT_TRUE(d.press("?Cancel"));
}

}  // namespace
}  // namespace qv::zuvidu
