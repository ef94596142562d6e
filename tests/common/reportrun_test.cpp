// The shared report run over a small data file: progress by timer ticks,
// cancel, nothing to print, the view warning, preview and printing.
#include "common/reportrun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "common/codes.h"
#include "common/placement.h"
#include "common/printing.h"
#include "runtime/base/ini.h"
#include "data/control.h"
#include "data/use.h"
#include "runtime/base/date.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/engine.h"
#include "runtime/report/metrics.h"
#include "runtime/report/text_render.h"
#include "runtime/ui/driver.h"

namespace qv {
namespace {

// The report's primary file. Its prefix is how filters name the fields, as in "THG:Active = 1",
// and its one key sets the order in which records are printed.
struct Things {
  QV_DB_RECORD(Things, "THG", "things.tps");
  QV_FIELD(Number, std::int32_t);
  QV_FIELD(Name, base::FixedText<20>);
  QV_FIELD(Active, std::uint8_t);
  QV_KEY(NumberKey, db::Unique, "Number");
};

// A second file of the report, read beside the primary one.
struct Others {
  QV_DB_RECORD(Others, "OTH", "others.tps");
  QV_FIELD(Flag, std::uint8_t);
};

struct Printed {
  std::string printer;
  int pages = 0;
  std::string text;
};

// Starts reports on threads of the driver, plays the user at their windows, and keeps what each
// run left behind in the fields at the end of the class.
class ReportRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qvrunXXXXXX";
    // mkdtemp writes the generated name over the X's, so the template has to be a writable array
    // and dir_ is taken from it only afterwards.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    db::setDataFolder(dir_);
    // A fixed date and time, so that no result depends on when the tests run.
    base::Clock::set(base::makeDate(3, 14, 2026), base::makeTime(10, 30));
    defaults().USERNOTWANTPREVIEW = 0;
    // Takes the place of the printer. It calls `between` once for each gap between pages, six
    // times for seven pages, and returns true to say that the pages were taken.
    setPrinterOutput([this](const report::PageQueue& q, const std::string& printer, const report::BetweenPages& between) {
      for (int i = 1; i < q.size(); ++i) between();
      printed.push_back({printer, q.size(), report::renderText(q)});
      return true;
    });
  }
  void TearDown() override {
    // The printer function set in SetUp holds `this`, so it has to go before the fixture does.
    setPrinterOutput(nullptr);
    defaults().USERNOTWANTPREVIEW = 0;
    base::Clock::reset();
    // Idle connections still hold files in the folder, so they are released before it is removed.
    db::releaseIdleConnections();
    db::setDataFolder("");
    std::filesystem::remove_all(dir_);
  }

  // `count` things numbered 1.., every third one inactive.
  void seed(int count) {
    db::File<Things> f;
    // Tests that seed more than once rely on starting from an empty file here; rows left from
    // before would make the unique number 1 fail.
    ASSERT_EQ(db::create(f), 0);
    ASSERT_EQ(db::open(f), 0);
    // One transaction around all the adds, so the rows are stored together at the commit.
    ASSERT_EQ(db::begin({&f}), 0);
    for (int i = 1; i <= count; ++i) {
      f.Number = i;
      f.Name = "Thing " + std::to_string(i);
      // 3, 6, 9 and so on are inactive: of 30 things 20 are active, and the last active one is 29.
      f.Active = i % 3 != 0;
      ASSERT_EQ(db::add(f), 0);
    }
    ASSERT_EQ(db::commit(), 0);
    db::close(f);
  }

  // Ten detail lines to a page.
  static report::ReportLayout layout(const db::File<Things>& thing) {
    using namespace report;
    ReportLayout l;
    // The body is 2000 high and a detail line takes 200, which makes the ten lines to a page.
    l.body = {250, 650, 3500, 2000};
    l.addBand("header", BandKind::PageHeader, {250, 250, 3500, 400}).add(fixedText({0, 0, 2000, 200}, "Things"));
    l.addBand("detail", BandKind::Detail, {0, 0, 0, 200}).add(textField({0, 0, 2000, 200}, bound(thing.Name), "@s20"));
    // The summary needs the room of one more line. After 35 records it fits on the fourth page,
    // but 60 records fill six pages exactly and push it to a seventh.
    l.addBand("DETAIL2", BandKind::Summary, {0, 0, 0, 200}).add(fixedText({0, 0, 2000, 200}, "End of the list"));
    return l;
  }

  // Starts the report "Rpt_Things" over things.tps with `filter`;
  // `configure` changes the settings before it runs.
  void start(std::string filter, std::function<void(ReportRun&)> configure = {}, std::string name = "Rpt_Things") {
    d.start(
        [this, filter, configure, name](fiber::Thread& t) {
          // Each thread gets a file buffer of its own, so two reports running at once do not move
          // each other's position.
          auto& THG = t.local<db::File<Things>>();
          ReportRun run(t, name, THG);
          run.title = "Listing things ...";
          run.metrics = &metrics;
          run.printerCaption = "Choose Print Device";
          run.layout = [&] {
            ++layouts;
            return layout(THG);
          };
          run.order = {.key = &Things::NumberKey, .filter = filter};
          run.record = [&] { ++computed; };
          run.tickTime = 0;  // one step of 25 records a tick, so that ticks can be counted
          // Comes after the presets, so a test can replace or clear any of them, and before run,
          // which uses them.
          if (configure) configure(run);
          run.run();
          // Reached only when the run has ended, preview and printing included. `response` holds
          // the run that ended last; with two reports at once, read `responses` by name.
          responses[name] = t.CallResponse;
          response = t.CallResponse;
          detailCount = run.printed();
          finalPercent = run.percent();
          openAfter = THG.isOpen();
          printerCancelled = run.printerCancelled();
        },
        "Thread");
  }
  // Null once the run has closed its progress window.
  ui::Window* progress() { return d.find("Rpt_Things"); }
  std::string pctText() { return d.window("Rpt_Things")["?PROGRESS:PCTTEXT"].screen(); }

  std::string dir_;
  report::FixedMetrics metrics;
  ui::Driver d;
  std::vector<Printed> printed;
  std::map<std::string, int> responses;
  // -1 marks a result that no run has filled in yet.
  int response = -1, detailCount = -1, finalPercent = -1, layouts = 0, computed = 0;
  // Starts as true, so a test that expects the file closed cannot pass without a run having ended.
  bool openAfter = true;
  bool printerCancelled = false;
};

TEST_F(ReportRunTest, SixtyRecordsTakeThreeTicksThenPreviewAndPrint) {
  seed(60);
  // Keeps the ticks from coming by themselves, so each one happens when the test calls timer.
  d.holdTimers("Rpt_Things");
  start("");
  ui::Window& w = d.window("Rpt_Things");
  EXPECT_EQ(w.title(), "Listing things ...");
  EXPECT_EQ(w["?PROGRESS:CANCEL"].text(), "Cancel");
  EXPECT_EQ(pctText(), "  1% Completed") << "the first record is read when the window opens";
  // A tick handles 25 records and reads the one after them, so 26 are read and 25 printed. 26 of
  // 60 is 43.3 percent, shown as 43.
  EXPECT_EQ(d.timer(1), 1);
  EXPECT_EQ(pctText(), " 43% Completed") << "26 of 60 read";
  EXPECT_EQ(w["?PROGRESS:THERMOMETER"].progress(), 43);
  EXPECT_EQ(d.timer(1), 1);
  // 51 of 60 read is 85 percent.
  EXPECT_EQ(pctText(), " 85% Completed");
  // Fifty records are handled by now, so the last ten fit in this tick and the run moves on to the
  // preview.
  EXPECT_EQ(d.timer(1), 1);
  EXPECT_EQ(progress(), nullptr);
  ASSERT_NE(d.find("PreviewReport"), nullptr);
  EXPECT_EQ(computed, 60);
  ASSERT_TRUE(d.press("?Print"));
  ASSERT_NE(d.question(), nullptr);
  EXPECT_EQ(d.question()->caption, "Choose Print Device");
  ASSERT_TRUE(d.dialog("Office"));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].printer, "Office");
  EXPECT_EQ(printed[0].pages, 7) << "six pages of ten lines, the summary on the seventh";
  std::string text = printed[0].text;
  EXPECT_LT(text.find("Thing 60"), text.find("End of the list"));
  EXPECT_EQ(response, 1);
  EXPECT_EQ(detailCount, 60);
  EXPECT_FALSE(openAfter) << "the run's use of the file ends with it";
}

TEST_F(ReportRunTest, ThePrintJobIsNamedAfterTheReportsTitle) {
  std::vector<std::string> jobs;
  setPrintJobOutput([&](const report::PageQueue&, const std::string&, const std::string& job,
                        const report::BetweenPages&) {
    jobs.push_back(job);
    return true;
  });
  defaults().USERNOTWANTPREVIEW = 1;
  for (const char* title : {"Smith_123", ""}) {
    seed(5);
    start("", [title](ReportRun& r) {
      r.printerCaption.clear();
      auto& THG = r.thread().local<db::File<Things>>();
      r.layout = [&THG, title] {
        report::ReportLayout l = layout(THG);
        // An empty title makes the run fall back on the text of the page header, "Things".
        l.title = title;
        return l;
      };
    });
    EXPECT_EQ(response, 1);
  }
  // TearDown resets only the plain printer output, and this function refers to the local `jobs`,
  // so it is taken away here.
  setPrintJobOutput(nullptr);
  // A report without a title of its own goes by its heading.
  EXPECT_EQ(jobs, (std::vector<std::string>{"Smith_123", "Things"}));
}

TEST_F(ReportRunTest, TheCopiesAndPagesChosenInThePrinterDialogArePrinted) {
  seed(35);  // four pages: ten lines to a page, the summary on the fourth
  struct Case {
    const char* answer;
    std::vector<int> sheets;  // page numbers in the order they print
  };
  // The answer gives the printer, the copies and the pages. Copies come as whole sets, 2, 3, 2, 3
  // and not 2, 2, 3, 3, and a list of pages prints in the order it is given: "4;1-2" becomes 4, 1,
  // 2.
  const Case cases[] = {
      {"Office", {1, 2, 3, 4}},
      {"Office,2,", {1, 2, 3, 4, 1, 2, 3, 4}},
      {"Office,2,2-3", {2, 3, 2, 3}},
      {"Office,1,4;1-2", {4, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case expects exactly one job, so the job of the previous case is dropped.
    printed.clear();
    start("");
    ASSERT_TRUE(d.press("?Print"));
    ASSERT_NE(d.question(), nullptr);
    EXPECT_EQ(d.question()->pageCount, 4) << "the dialog offers every page of the report";
    EXPECT_EQ(d.question()->value, ",1,,native,") << "one copy of every page of the default printer is proposed";
    ASSERT_TRUE(d.dialog(c.answer));
    ASSERT_EQ(printed.size(), 1u);
    std::vector<int> sheets;
    // The rendered text has one header line to a page, starting with the page number, so these
    // lines give the sheets in the order they were printed.
    std::istringstream lines(printed[0].text);
    for (std::string line; std::getline(lines, line);)
      if (line.find(" header ") != std::string::npos) sheets.push_back(std::stoi(line));
    EXPECT_EQ(sheets, c.sheets) << printed[0].text.substr(0, 400);
    EXPECT_EQ(response, 1);
  }
}

// A print the set-up sends to a file that cannot be made says why and is
// no Cancel. (A file written through
// the dialog: tests/runtime/qtui/print_test.cpp.)
TEST_F(ReportRunTest, APrintToAFileThatCannotBeMadeSaysWhyAndIsNoCancel) {
  setPrinterOutput(nullptr);
  seed(35);
  defaults().USERNOTWANTPREVIEW = 1;
  // The comma is on purpose: the file name comes last in the dialog's answer and has to survive
  // whole, as the full path in the message shows. The folder does not exist, so the file cannot be
  // made.
  const std::string missing = dir_ + "/missing/things, listed.pdf";
  start("");
  ASSERT_TRUE(d.dialog("Office,1,,pdf," + missing));
  ASSERT_NE(d.question(), nullptr) << "a print that failed says so";
  EXPECT_EQ(d.question()->caption, "Not printed");
  EXPECT_EQ(d.question()->text,
            "Things was not printed:|" + missing + " cannot be made: No such file or directory.");
  ASSERT_TRUE(d.answer("OK"));
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_FALSE(printerCancelled) << "a failure is never taken for a Cancel";
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
}

TEST_F(ReportRunTest, APrinterThatDoesNotTakeThePagesIsSaidAndIsNoCancel) {
  // False means that the pages were not taken, which the run reports as a failure.
  setPrinterOutput([](const report::PageQueue&, const std::string&, const report::BetweenPages&) { return false; });
  seed(5);
  defaults().USERNOTWANTPREVIEW = 1;
  start("");
  ASSERT_TRUE(d.dialog("Office"));
  ASSERT_NE(d.question(), nullptr);
  EXPECT_EQ(d.question()->text, "Things was not printed:|the printer Office did not take the pages.");
  ASSERT_TRUE(d.answer("OK"));
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_FALSE(printerCancelled);
  // The same report again, now with the dialog itself cancelled. The response is cancelled both
  // times, and only printerCancelled tells the two apart.
  start("");
  ASSERT_TRUE(d.dialog("", false));
  EXPECT_EQ(d.question(), nullptr);
  EXPECT_TRUE(printerCancelled) << "a dialog cancelled is the one Cancel";
}

TEST_F(ReportRunTest, AHiddenProgressWindowStillRunsTheReport) {
  seed(30);
  d.holdTimers("Rpt_Things");
  start("", [](ReportRun& r) { r.hidden = true; });
  EXPECT_TRUE(d.window("Rpt_Things").hidden());
  // Thirty records take two ticks, 25 and then 5; a hidden window gets its timer ticks all the
  // same.
  d.timer(2);
  ASSERT_NE(d.find("PreviewReport"), nullptr);
  ASSERT_TRUE(d.press("?Exit"));
  EXPECT_EQ(detailCount, 30);
}

TEST_F(ReportRunTest, LeavingThePreviewPrintsNothing) {
  seed(5);
  start("");
  ASSERT_NE(d.find("PreviewReport"), nullptr);
  ASSERT_TRUE(d.press("?Exit"));
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(d.question(), nullptr) << "no printer dialog";
  // The pages were all made, but the answer is about printing, and nothing was printed.
  EXPECT_EQ(response, 2);
}

TEST_F(ReportRunTest, PrinterDialogCancelledPrintsNothing) {
  seed(5);
  defaults().USERNOTWANTPREVIEW = 1;
  start("");
  EXPECT_EQ(d.find("PreviewReport"), nullptr) << "no preview when the defaults ask for none";
  ASSERT_NE(d.question(), nullptr);
  EXPECT_EQ(d.question()->caption, "Choose Print Device");
  ASSERT_TRUE(d.dialog("", false));
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(response, 2);
}

TEST_F(ReportRunTest, WithoutACaptionThePagesGoToTheDefaultPrinter) {
  seed(5);
  defaults().USERNOTWANTPREVIEW = 1;
  start("", [](ReportRun& r) { r.printerCaption.clear(); });
  EXPECT_EQ(d.question(), nullptr);
  ASSERT_EQ(printed.size(), 1u);
  // An empty name stands for the default printer, as no dialog was there to choose another.
  EXPECT_EQ(printed[0].printer, "");
  EXPECT_EQ(response, 1);
}

TEST_F(ReportRunTest, CancelAfterSomePagesShowsAndPrintsNothing) {
  seed(60);
  d.holdTimers("Rpt_Things");
  start("");
  d.timer(1);
  ASSERT_TRUE(d.press("?PROGRESS:CANCEL"));
  EXPECT_EQ(progress(), nullptr);
  EXPECT_EQ(d.find("PreviewReport"), nullptr);
  EXPECT_EQ(d.question(), nullptr) << "neither a message nor a printer dialog";
  EXPECT_TRUE(printed.empty());
  // The 26th record had been read but not yet handled when Cancel came, so it does not count.
  EXPECT_EQ(detailCount, 25);
  EXPECT_EQ(response, 2);
}

// The members-listed line names the file as the run opened it: records
// another station adds while the pages print are not in the total.
TEST_F(ReportRunTest, TheMembersListedTotalIsTakenWhenTheFileIsOpened) {
  seed(30);
  std::string line;
  defaults().USERNOTWANTPREVIEW = 1;
  d.holdTimers("Rpt_Things");
  start("THG:Active=1", [&line](ReportRun& run) {
    run.membersListed = true;
    run.printerCaption.clear();
    run.beforePages = [&run, &line] { line = run.GRANDTOTALSTRING; };
  });
  // Holds the run in the middle of its records while the other station adds its own.
  d.timer(1);
  {
    db::File<Things> other;
    ASSERT_EQ(db::open(other), 0);
    for (int i = 31; i <= 40; ++i) {
      other.Number = i;
      other.Name = "Late " + std::to_string(i);
      // Inactive, so the filter leaves the late records out and the listed count stays at 20. Only
      // a total taken too late would give them away, with 40 instead of 30.
      other.Active = 0;
      ASSERT_EQ(db::add(other), 0);
    }
    db::close(other);
  }
  // Lets the timers go again, and run carries the report to its end.
  d.holdTimers("Rpt_Things", false);
  d.run();
  EXPECT_EQ(line, "20 members listed from a total membership of 30");
  EXPECT_EQ(printed.size(), 1u);
}

TEST_F(ReportRunTest, NothingPrintedSaysSo) {
  struct Case {
    const char* name;
    const char* filter;
    bool cancelFirst;
  };
  for (Case c : {Case{"empty selection", "THG:Number > 100", false}, Case{"cancel before the first tick", "", true}}) {
    SCOPED_TRACE(c.name);
    seed(10);
    d.holdTimers("Rpt_Things");
    start(c.filter);
    if (c.cancelFirst) {
      EXPECT_EQ(pctText(), " 10% Completed");
      ASSERT_TRUE(d.press("?PROGRESS:CANCEL"));
    }
    ASSERT_NE(d.question(), nullptr);
    EXPECT_EQ(d.question()->caption, "Nothing to print...");
    EXPECT_EQ(d.question()->text, "There are no records to print.");
    EXPECT_EQ(d.question()->icon, ui::Icon::Exclamation);
    ASSERT_TRUE(d.answer("OK"));
    EXPECT_EQ(d.find("PreviewReport"), nullptr);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(response, 2);
    // The cancelled run had read 1 of 10 records but handled none, so it stands at 10 percent and
    // still counts as nothing printed. The empty selection never leaves 0.
    EXPECT_EQ(finalPercent, c.cancelFirst ? 10 : 0);
    d.holdTimers("Rpt_Things", false);
  }
}

TEST_F(ReportRunTest, AViewThatCannotBeSetUpEndsTheRunWithWarning36) {
  seed(10);
  // One filter names a field that does not exist and the other stops before its value; both must
  // end the run before any record is handled.
  for (const char* filter : {"THG:NoSuchField = 1", "THG:Number = "}) {
    SCOPED_TRACE(filter);
    layouts = computed = 0;
    start(filter);
    ASSERT_NE(d.question(), nullptr);
    EXPECT_EQ(d.question()->caption, "View Open Error");
    ASSERT_TRUE(d.answer("OK"));
    EXPECT_EQ(d.question(), nullptr) << "no nothing-to-print message after the warning";
    EXPECT_EQ(d.find("PreviewReport"), nullptr);
    EXPECT_EQ(layouts + computed, 0) << "not one record is handled without its filter";
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(response, 2);
    EXPECT_FALSE(openAfter);
  }
}

// With a fixed base the 26 records read are set against that number: 26 of 500 is 5.2 percent,
// shown as 5; 26 of 20 would be 130 and is held at 100; a base of 0 stays at 0.
TEST_F(ReportRunTest, PercentageBases) {
  struct Case {
    ProgressBase base;
    std::int64_t fixed;
    int afterOneTick;
  };
  // 26 of 60 records read after one tick of 25.
  for (Case c : {Case{ProgressBase::Records, 0, 43}, Case{ProgressBase::Bytes, 0, 43},
                 Case{ProgressBase::Fixed, 500, 5}, Case{ProgressBase::Fixed, 20, 100},
                 Case{ProgressBase::Fixed, 0, 0}}) {
    // Makes one number of base and fixed value, so that a failure shows which case it was.
    SCOPED_TRACE(static_cast<int>(c.base) * 1000 + c.fixed);
    seed(60);
    d.holdTimers("Rpt_Things");
    start("", [c](ReportRun& r) {
      r.progressBase = c.base;
      r.fixedBase = c.fixed;
    });
    d.timer(1);
    EXPECT_EQ(d.window("Rpt_Things")["?PROGRESS:THERMOMETER"].progress(), c.afterOneTick);
    // Ends this round's run. With 25 lines already printed no message follows, so the next round
    // can start at once.
    ASSERT_TRUE(d.press("?PROGRESS:CANCEL"));
    d.holdTimers("Rpt_Things", false);
  }
}

TEST_F(ReportRunTest, SelectAndSortCancelledEndsBeforeAnyWindow) {
  seed(10);
  int calls = 0;
  // Stands in for the selection window, which the run calls by this name; a response of 2 is its
  // cancel.
  fiber::registerProcedure("Win_SelectNSort", [&](fiber::Thread& t) {
    ++calls;
    t.CallResponse = 2;
  });
  start("", [](ReportRun& r) { r.selectAndSort = true; });
  fiber::unregisterProcedure("Win_SelectNSort");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(progress(), nullptr);
  EXPECT_TRUE(d.asked().empty());
  EXPECT_EQ(response, 2);
  EXPECT_FALSE(openAfter);
}

TEST_F(ReportRunTest, APassWithoutAReportRunsItsHooks) {
  seed(30);
  std::vector<int> numbers;
  int finishedCalls = 0;
  start("THG:Active = 1", [&](ReportRun& r) {
    // Without a layout there are no pages, so neither preview nor printer follows. The run only
    // walks the records and calls the hooks.
    r.layout = nullptr;
    auto* file = &r.primary();
    // primary() gives the file by its general type, so it is cast back to reach Number. This
    // replaces the hook that start had set.
    r.record = [&numbers, file] { numbers.push_back(static_cast<db::File<Things>*>(file)->Number); };
    r.finished = [&] { ++finishedCalls; };
  });
  EXPECT_EQ(numbers.size(), 20u);
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(numbers.back(), 29);
  EXPECT_EQ(finishedCalls, 1);
  EXPECT_EQ(d.find("PreviewReport"), nullptr);
  EXPECT_EQ(response, 1);
}

TEST_F(ReportRunTest, TheFieldsOfEveryFileOfTheReportAreNamesForTheFilter) {
  seed(9);
  start("THG:Active = 1 AND OTH:Flag = 0", [](ReportRun& r) {
    // A name from a file not listed here would be unknown to the filter. This test stores nothing
    // in others.tps, so Flag is 0 and the filter comes down to the 6 active things of 9.
    r.files = {&r.thread().local<db::File<Others>>(), &r.primary()};
  });
  EXPECT_TRUE(d.asked().empty()) << "no view warning";
  ASSERT_TRUE(d.press("?Exit"));
  EXPECT_EQ(detailCount, 6);
}

TEST_F(ReportRunTest, PrintingLetsOtherThreadsRunBetweenPages) {
  // Another thread waits in its window; before each pause between pages it
  // gets an event, which it can only take while the printing thread yields.
  int handled = 0;
  d.start(
      [&](fiber::Thread&) {
        ui::Window w("Other", "Other");
        w.open();
        while (auto e = w.accept())
          if (e.kind == ui::EventKind::Posted) ++handled;
      },
      "Other");
  std::vector<int> seenBetweenPages;
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages& between) {
    for (int i = 1; i < q.size(); ++i) {
      // Queued before each pause, so the count can rise only if `between` really lets the other
      // thread run.
      d.window("Other").queue({ui::EventKind::Posted});
      between();
      seenBetweenPages.push_back(handled);
    }
    return true;
  });
  seed(40);
  defaults().USERNOTWANTPREVIEW = 1;
  start("", [](ReportRun& r) { r.printerCaption.clear(); });
  EXPECT_EQ(response, 1);
  // 40 records fill four pages and the summary takes a fifth, which leaves four gaps. Each shows
  // one more event handled.
  EXPECT_EQ(seenBetweenPages, (std::vector<int>{1, 2, 3, 4}));
  // Turns the driver to the waiting window, and closing it ends that thread's loop.
  d.window("Other");
  d.close();
}

TEST_F(ReportRunTest, TwoReportsAtOnceKeepTheirOwnFilesWindowsAndPlacements) {
  seed(60);
  std::string ini = dir_ + "/QVal.ini";
  // Installed before the reports open their windows, so that both placements are kept in this
  // file.
  InstallWindowPlacement(d.desktop(), ini);
  d.holdTimers("Rpt_A");
  d.holdTimers("Rpt_B");
  start("", {}, "Rpt_A");
  start("THG:Active = 1", {}, "Rpt_B");
  ui::Window& a = d.window("Rpt_A");
  ui::Window& b = d.window("Rpt_B");
  EXPECT_NE(a.thread(), b.thread());
  a.placement({40, 50, 200, 80});
  b.placement({300, 60, 200, 80});
  // Picks the window that the next timer or press acts on; without this the tick would go to the
  // report opened last.
  d.window("Rpt_A");
  d.timer(1);
  EXPECT_EQ(a["?PROGRESS:PCTTEXT"].screen(), " 43% Completed");
  EXPECT_EQ(b["?PROGRESS:PCTTEXT"].screen(), "  1% Completed") << "the other run has not moved";
  d.window("Rpt_B");
  ASSERT_TRUE(d.press("?PROGRESS:CANCEL"));
  ASSERT_TRUE(d.answer("OK")) << "nothing printed yet";
  EXPECT_EQ(responses["Rpt_B"], 2);
  d.window("Rpt_A");
  // Two ticks are enough for the 35 records left after the first 25, and then the preview takes
  // over.
  d.timer(3);
  ASSERT_NE(d.find("PreviewReport"), nullptr);
  ASSERT_TRUE(d.press("?Exit"));
  EXPECT_EQ(responses["Rpt_A"], 2);
  // Each position is stored under its window's own name, so the two reports do not overwrite each
  // other's.
  EXPECT_EQ(base::readIni(ini, "Rpt_A", "XPosit"), "40");
  EXPECT_EQ(base::readIni(ini, "Rpt_B", "XPosit"), "300");
}

}  // namespace
}  // namespace qv
