// The backup log: its browse (sets above, the highlighted set's files
// below), the two reports printed from it, and the purge of whole sets.
#include <climits>

#include "common/browse.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/passrun.h"
#include "common/reportrun.h"
#include "common/warnings.h"
#include "data/use.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/db/transaction.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/layout.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "zuvidu/files.h"
#include "zuvidu/logs.h"
#include "zuvidu/restore.h"

namespace qv::zuvidu {

using fiber::Thread;
using namespace report;

namespace {

ui::Window browseLogWindow(std::int32_t& locator) {
  ui::Window w("BrowseLog", "Browse the Backup Log File", ui::WindowKind::MdiChild);
  w.icon("USB.ico");
  w.list("?BROWSE:1",
         "43R(2)|M~Set ID~C(0)@n_14@49R(2)|M~Backup Date~C(0)@D5@44R(2)|M~Time~C(0)@T1@30R(2)|M~Version~L(2)@s5@"
         "37R(2)|M~Total Files~C(0)@n-7@39R(2)|M~Total "
         "Bytes~C(0)@n-12@30R(1)|M~Disks~C(0)@n-3@280L(1)|~Destination~C(0)@s70@");
  w.list("?LIST", "195L(2)|M~File Name~@s90@40R(1)|~File Date~@D5@27R(1)|~Time~@T1@32R(2)~File Size~@n12@");
  w.button("?BUTTON2", "Print &Log").tip("Print Log by Set#");
  w.button("?BUTTON3", "Print &Files").tip("Print files for the selected Set#");
  w.button("?HELP", "   &Help").icon("AA_XPHelp.ICO").helpTopic("Browse Log");
  w.button("?CLOSEBUTTON", "&Close");
  w.sheet("?CURRENTTAB");
  w.tab("?CURRENTTAB", "?TAB:2", "By Set #");
  w.prompt("?STRING1", "Locate Set #").parent("?TAB:2");
  w.entry("?BFL1:SETID", locator, "@N_14B").parent("?TAB:2");
  w.prompt("?STRING2", "Enter set # and press TAB to locate").parent("?TAB:2");
  w.tab("?CURRENTTAB", "?TAB:3", "By Date/Time");
  // The tabs and the locator on top, the sets, their files, the buttons
  // in a row under them; narrow enough for the frame's area on a 1024 by
  // 768 screen (the lists scroll sideways to their last columns).
  w["?CURRENTTAB"].at(4, 4, 392, 40);
  w["?STRING1"].at(12, 24, 50, 10);
  w["?BFL1:SETID"].at(64, 22, 50, 12);
  w["?STRING2"].at(122, 24, 200, 10);
  w["?BROWSE:1"].at(4, 48, 392, 86);
  w["?LIST"].at(4, 138, 392, 96);
  w["?BUTTON2"].at(4, 240, 56, 15);
  w["?BUTTON3"].at(64, 240, 56, 15);
  w["?HELP"].at(284, 240, 54, 15);
  w["?CLOSEBUTTON"].at(342, 240, 54, 15);
  w.helpTopic("BrowseLog");
  return w;
}

// The thumb stops of the file list: letter pairs through the alphabet,
// fewer where names are few (Q, Z). File names are spread too unevenly for
// stops computed between the first and the last one.
std::vector<std::string> shortNameStops() {
  std::vector<std::string> stops = {"  ", "AF", "AN", "AT"};
  for (char c = 'B'; c <= 'Z'; ++c) {
    const bool few = c == 'Q' || c == 'Z';
    for (const char* second : {" ", "F", "N", "T"})
      if (!few || *second == ' ' || *second == 'N') stops.push_back(std::string(1, c) + second);
  }
  return stops;
}

// The two reports differ in their file, key and lines; both print a page
// header with the title and the run date, and show the preview always.
Font title() { return {"Arial", 18, true, false, false, false, rgb(0, 0, 128)}; }

}  // namespace

void BrowseLog(Thread& t) {
  auto& BFL1 = use<BFLOGM>(t);
  auto& BFL2 = use<BFLOGI>(t);
  FileUses uses(BFL2, BFL1);
  std::int32_t locator = 0, shown = -1;
  ui::Window w = browseLogWindow(locator);
  Browse<BFLOGM> sets(t, w, "?BROWSE:1", BFL1);
  Browse<BFLOGI> files(t, w, "?LIST", BFL2);
  for (BrowseCore* b : {static_cast<BrowseCore*>(&sets), static_cast<BrowseCore*>(&files)}) b->popupItems.clear();
  sets.fileLabel = "BFLOGM";
  files.fileLabel = "BFLOGI";
  sets.row = [&](ui::Row& r) {
    for (ui::Value v : {ui::Value(std::int64_t(BFL1.SetID)), ui::Value(std::int64_t(BFL1.DATE)),
                        ui::Value(std::int64_t(BFL1.Time)), ui::Value(std::string(BFL1.VERSION.str())),
                        ui::Value(std::int64_t(BFL1.TOTALFILES)), ui::Value(std::int64_t(BFL1.TOTALBYTES)),
                        ui::Value(std::int64_t(BFL1.TOTALDISKS)), ui::Value(shownDestination(BFL1))})
      r.cell(v);
  };
  files.row = [&](ui::Row& r) {
    for (ui::Value v : {ui::Value(std::string(BFL2.FILENAME.str())), ui::Value(std::int64_t(BFL2.DATE)),
                        ui::Value(std::int64_t(BFL2.TIME)), ui::Value(std::int64_t(BFL2.FILESIZE))})
      r.cell(v);
  };
  // Within the set: the thumb and the step locator work on the short name.
  const ViewOrder filesOrder{.key = &BFLOGI::K_NAME,
                             .rangeEquals = {expr::Ref::of(&shown)},
                             .thumb = ThumbStops::Fixed,
                             .stops = shortNameStops()};
  // The lower list follows the highlighted set; the set number is kept
  // whole (a set above 32767 prints itself, not another).
  sets.selected = [&] {
    const std::int32_t set = sets.empty() ? 0 : BFL1.SetID;
    GLO.RetainSetNum = set;
    if (set != shown) {
      shown = set;
      files.setOrder(filesOrder);
    }
  };
  // In the set-number order the list's typed keys are the procedure's own
  // (a digit starts the locator entry below).
  auto bySet = [] { return ViewOrder{.key = &BFLOGM::K_SETID, .thumb = ThumbStops::Numbers}; };
  auto byDate = [] { return ViewOrder{.key = &BFLOGM::K_DATE, .thumb = ThumbStops::Numbers}; };
  sets.setOrder(bySet());
  files.setOrder(filesOrder);
  if (!w.open()) return;
  sets.start();
  files.start();
  // It opens on the newest set.
  ui::Event bottom{ui::EventKind::Scroll, "?BROWSE:1"};
  bottom.scroll = ui::Scroll::Bottom;
  sets.take(bottom);
  w.select("?BROWSE:1");
  auto locatorState = [&] { w["?BFL1:SETID"].enable(!sets.empty()); };
  locatorState();
  while (auto e = w.accept()) {
    if (e.accepted("?BFL1:SETID")) {
      if (locator != 0) {
        // The first set at or above the number; past the last, the last.
        db::Position at;
        db::View v(BFL1);
        v.order(BFLOGM::K_SETID);
        if (v.open() == 0) {
          BFL1.SetID = locator;
          v.setFromBuffer();
          if (v.next() == 0 || (v.set() == 0 && v.previous() == 0)) at = v.position();
        }
        if (!at.empty()) sets.showRecord(at);
        w.select("?BROWSE:1");
      }
      locator = 0;
      w.display("?BFL1:SETID");
      continue;
    }
    // In the set-number order a digit typed in the list goes to the locator entry.
    if (e.is(ui::EventKind::Locate, "?BROWSE:1") && w["?CURRENTTAB"].choice() == 1 && !sets.empty()) {
      if (e.character >= '0' && e.character <= '9') {
        locator = e.character - '0';
        w.display("?BFL1:SETID");
        w.select("?BFL1:SETID");
      } else {
        w.refuseKey("The list: type a set number");
      }
      continue;
    }
    if (sets.take(e) || files.take(e)) {
      locatorState();
      continue;
    }
    if (e.newSelection("?CURRENTTAB") || e.accepted("?CURRENTTAB")) {
      const db::Position keep = sets.selectedPosition();
      sets.setOrder(w["?CURRENTTAB"].choice() == 2 ? byDate() : bySet());
      if (!keep.empty()) sets.showRecord(keep);
    } else if (e.accepted("?BUTTON2")) {
      fiber::start("PrintLog", 25000);
    } else if (e.accepted("?BUTTON3")) {
      fiber::start("PrintSetFiles", 25000);
    } else if (e.accepted("?CLOSEBUTTON") || e.closing()) {
      w.close();
    }
  }
  GLO.BrowseLogThread = 0;
}

// ---- reports ----------------------------------------------------------------

namespace {

ReportLayout printLogLayout(const BFLOGM& BFL1, const base::Date& runDate) {
  ReportLayout l;
  l.title = "Quorvale - Backup Log";
  l.setMargins(mm(10), mm(10), mm(10), mm(10));
  auto& h = l.addBand("header", BandKind::PageHeader, {mm(10), mm(10), mm(190), mm(22)});
  h.add(fixedText({mm(5), 0, mm(120), mm(9)}, "Quorvale - Backup Log").withFont(title()));
  h.add(textField({mm(149), 0, mm(40), mm(5)}, {[&runDate] { return Value{std::int64_t(runDate)}; }}, "@D18"));
  const std::pair<double, const char*> heads[] = {{5, "Set ID"}, {19, "Date"},  {40, "Time"},        {54, "Files"},
                                                  {72, "Bytes"}, {87, "Disks"}, {100, "Destination"}};
  for (auto [x, text] : heads) h.add(fixedText({mm(x), mm(15), mm(25), mm(5)}, text));
  h.add(lineControl({0, mm(21), mm(190), 0}));
  l.setMargins(mm(10), mm(33), mm(10), mm(20));
  auto& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, mm(5)});
  // A long destination or file name takes a smaller size, then goes on
  // over further lines.
  d.fit = Fit::Shrink;
  auto num = [](const auto& f) { return Source{[&f] { return Value{std::int64_t(f)}; }}; };
  d.add(textField({mm(3), 0, mm(12), mm(5)}, num(BFL1.SetID), "@N_5"));
  d.add(textField({mm(19), 0, mm(20), mm(5)}, num(BFL1.DATE), "@D06"));
  d.add(textField({mm(40), 0, mm(14), mm(5)}, num(BFL1.Time), "@T1."));
  d.add(textField({mm(52), 0, mm(16), mm(5)}, num(BFL1.TOTALFILES), "@n_7"));
  d.add(textField({mm(69), 0, mm(18), mm(5)}, num(BFL1.TOTALBYTES), "@n_8"));
  d.add(textField({mm(89), 0, mm(9), mm(5)}, num(BFL1.TOTALDISKS), "@n-4"));
  d.add(textField({mm(100), 0, mm(90), mm(5)}, {[&BFL1] { return Value{shownDestination(BFL1)}; }}, "@s70"));
  auto& f = l.addBand("footer", BandKind::PageFooter, {mm(10), mm(277), mm(190), mm(10)});
  f.add(lineControl({0, 0, mm(190), 0}));
  f.add(pageNumberField({mm(160), mm(2), mm(30), mm(5)}, "@pPage <<<#p").aligned(Align::Right));
  return l;
}

ReportLayout printSetFilesLayout(const BFLOGI& BFL2, const base::Date& runDate) {
  ReportLayout l;
  const int filesTotal = l.addTotal(Total::count());
  l.title = "Quorvale - Backup Log";
  auto& h = l.addBand("header", BandKind::PageHeader, {mm(10), mm(10), mm(190), mm(28)});
  h.add(fixedText({mm(-2), 0, mm(120), mm(9)}, "Quorvale - Backup Log").withFont(title()));
  h.add(textField({mm(148), 0, mm(40), mm(5)}, {[&runDate] { return Value{std::int64_t(runDate)}; }}, "@D18"));
  // A long command line takes a smaller size, then a second line.
  h.add(textField({mm(-1), mm(10), mm(150), mm(5)}, {[] { return Value{std::string(GLO.COMMANDSTRING.str())}; }},
                  "@s80")
            .shrinks());
  h.add(fixedText({mm(158), mm(10), mm(11), mm(5)}, "Set ID"));
  h.add(textField({mm(169), mm(10), mm(16), mm(5)}, {[&BFL2] { return Value{std::int64_t(BFL2.SetID)}; }}, "@n_7"));
  const std::pair<double, const char*> heads[] = {
      {-2, "Set ID"}, {13, "Date"}, {31, "Time"}, {47, "Bytes"}, {64, "File"}};
  for (auto [x, text] : heads) h.add(fixedText({mm(x), mm(18), mm(17), mm(5)}, text));
  h.add(lineControl({0, mm(24), mm(190), 0}));
  l.setMargins(mm(10), mm(40), mm(10), mm(20));
  auto& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, mm(5)});
  // A long destination or file name takes a smaller size, then goes on
  // over further lines.
  d.fit = Fit::Shrink;
  auto num = [](const auto& fld) { return Source{[&fld] { return Value{std::int64_t(fld)}; }}; };
  d.add(textField({mm(-6), 0, mm(14), mm(5)}, num(BFL2.SetID), "@n_7"));
  d.add(textField({mm(9), 0, mm(20), mm(5)}, num(BFL2.DATE), "@D6"));
  d.add(textField({mm(31), 0, mm(14), mm(5)}, num(BFL2.TIME), "@t1"));
  d.add(textField({mm(45), 0, mm(18), mm(5)}, num(BFL2.FILESIZE), "@n-8"));
  d.add(textField({mm(64), 0, mm(126), mm(5)}, bound(BFL2.FILENAME), "@s90"));
  auto& f = l.addBand("footer", BandKind::PageFooter, {mm(10), mm(272), mm(190), mm(15)});
  // The files listed so far in the whole report: the last page's footer
  // gives the number of files of the set.
  f.add(totalField({mm(-6), 0, mm(14), mm(5)}, filesTotal, "@n_7"));
  f.add(fixedText({mm(12), 0, mm(30), mm(5)}, "Files total."));
  f.add(lineControl({0, mm(6), mm(190), 0}));
  f.add(pageNumberField({mm(160), mm(8), mm(30), mm(5)}, "@pPage <<<#p").aligned(Align::Right));
  return l;
}

void logReport(Thread& t, std::string procedure, db::FileHandle& file, std::function<ReportLayout(ReportRun&)> layout,
               ViewOrder order) {
  ReportRun run(t, procedure, file);
  FileUses uses(file);
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.nothingToPrint = "";
  run.printerCaption = "";
  run.layout = [&] { return layout(run); };
  run.order = std::move(order);
  run.run();
}

}  // namespace

void PrintLog(Thread& t) {
  auto& BFL1 = use<BFLOGM>(t);
  logReport(t, "PrintLog", BFL1, [&](ReportRun& run) { return printLogLayout(BFL1, run.RPTDATE); },
            {.key = &BFLOGM::K_SETID});
}

void PrintSetFiles(Thread& t) {
  auto& BFL2 = use<BFLOGI>(t);
  const std::int32_t set = GLO.RetainSetNum;
  logReport(t, "PrintSetFiles", BFL2, [&](ReportRun& run) { return printSetFilesLayout(BFL2, run.RPTDATE); },
            {.key = &BFLOGI::K_SETID, .rangeEquals = {expr::Ref::of(&set)}});
  GLO.RetainSetNum = 0;
}

// ---- purge --------------------------------------------------------------------

int PurgeCheck(Thread&) {
  ui::Window w("PurgeCheck", "Deletion Check", ui::WindowKind::Modal);
  w.group("?Box");
  w.prompt("?WARNING", "WARNING").parent("?Box");
  w.prompt("?Text",
           "You are about to start deleting entries from the backup log. If this is not what you intended press "
           "CANCEL now")
      .parent("?Box");
  w.button("?Cancel", "&Cancel").icon("KBCROSS.ICO");
  w.button("?StartDeleting", "Start Deleting").icon("W3ICO089.ICO");
  w["?Box"].at(8, 6, 214, 52);
  w["?WARNING"].at(16, 16, 100, 10);
  w["?Text"].at(16, 28, 198, 26);
  w["?Cancel"].at(64, 64, 72, 16);
  w["?StartDeleting"].at(142, 64, 80, 16);
  w.helpTopic("Contents");
  if (!w.open()) return 0;
  int result = 0;
  while (auto e = w.accept()) {
    if (e.accepted("?StartDeleting")) {
      result = 1;
      w.close();
    } else if (e.accepted("?Cancel") || e.closing()) {
      w.close();
    }
  }
  return result;
}

void PurgeProcess(Thread& t) {
  auto& BFL1 = use<BFLOGM>(t);
  auto& BFL2 = use<BFLOGI>(t);
  PassRun pass(t, "PurgeProcess", BFL1);
  pass.title = "Processing Records";
  pass.userText = "Deleting";
  pass.files = {&BFL2, &BFL1};
  pass.watchWrites = false;
  pass.fileLabel = "BFLOGM";
  const std::int32_t from = GLO.Purgestart, last = INT32_MAX;
  pass.order = {.key = &BFLOGM::K_SETID, .rangeFrom = {expr::Ref::of(&from)}, .rangeTo = {expr::Ref::of(&last)}};
  bool failed = false;
  // A set's files and its record go in one transaction: never half a set.
  pass.record = [&] {
    if (failed) return PassStep::skip().andStop();
    if (BFL1.SetID < GLO.Purgestart || BFL1.SetID > GLO.PurgeEnd) return PassStep::skip();
    return PassStep::save();
  };
  pass.write = [&] {
    const std::int32_t set = BFL1.SetID;
    const db::Position here = db::position(BFL1);
    db::Transaction tx({&BFL1, &BFL2});
    int rc = tx.begun();
    std::vector<db::Position> doomed;
    if (rc == 0) {
      db::clear(BFL2);
      BFL2.SetID = set;
      db::set(BFL2, BFLOGI::K_SETID, db::At::Values);
      while (db::next(BFL2) == 0 && BFL2.SetID == set) doomed.push_back(db::position(BFL2));
      for (std::size_t i = 0; rc == 0 && i < doomed.size(); ++i)
        if ((rc = db::reget(BFL2, doomed[i])) == 0) rc = db::erase(BFL2);
      if (rc == 0 && (rc = db::reget(BFL1, here)) == 0) rc = db::erase(BFL1);
      if (rc == 0) rc = tx.commit();
    }
    return rc;
  };
  pass.writeFailed = [&](int) {
    ShowFileWarning(17, "BFLOGM");
    failed = true;  // the pass stops at the first set that could not be deleted
  };
  pass.run();
}

void PurgeForm(Thread& t) {
  ui::Window w("PurgeForm", "Purge Backup Log", ui::WindowKind::Modal);
  w.group("?Panel");
  w.prompt("?StartPrompt", "Start at set#").parent("?Panel");
  w.entry("?glo:Purgestart", GLO.Purgestart, "@n_8").parent("?Panel");
  w.prompt("?EndPrompt", "Finish at set#").parent("?Panel");
  w.entry("?glo:PurgeEnd", GLO.PurgeEnd, "@n_8").parent("?Panel");
  w.button("?StartDeleting", "Start Deleting").icon("W3ICO089.ICO");
  w.button("?Cancel", "&Cancel").icon("KBCROSS.ICO");
  w.button("?Help", "").icon("AA_XPHelp.ICO").helpTopic("Purge Log");
  w["?Panel"].at(8, 6, 184, 42);
  w["?StartPrompt"].at(16, 16, 60, 10);
  w["?glo:Purgestart"].at(80, 14, 50, 12);
  w["?EndPrompt"].at(16, 30, 60, 10);
  w["?glo:PurgeEnd"].at(80, 28, 50, 12);
  w["?StartDeleting"].at(36, 54, 76, 16);
  w["?Cancel"].at(116, 54, 54, 16);
  w["?Help"].at(174, 54, 18, 16);
  w.helpTopic("Contents");
  if (!w.open()) return;
  while (auto e = w.accept()) {
    if (e.accepted("?StartDeleting")) {
      if (GLO.Purgestart == 0) {
        w.select("?glo:Purgestart");
      } else if (GLO.PurgeEnd == 0 || GLO.PurgeEnd < GLO.Purgestart) {
        w.select("?glo:PurgeEnd");
      } else {
        if (PurgeCheck(t) == 1) PurgeProcess(t);
        w.close();
      }
    } else if (e.accepted("?Cancel") || e.closing()) {
      w.close();
    }
  }
}

}  // namespace qv::zuvidu
