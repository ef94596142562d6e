// The register on paper: a large report with one line per number and a
// small one with many numbers to a page, each for every number or for the
// free ones only; and the window that explains and starts them.
#include "common/browse.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/reportrun.h"
#include "data/use.h"
#include "numfind/files.h"
#include "numfind/numfind.h"
#include "numfind/reports.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/engine.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/value.h"
#include "runtime/ui/window.h"

namespace qv::numfind {

using fiber::Thread;
using namespace report;

namespace {

// Lays out the number register on paper in two forms, one row per number or a grid of small cells,
// and runs four reports from them by way of a free-only flag and a small flag. The selection
// window starts a report by its registered name; the procedure passes its flags to one shared
// routine, which sets up the run and its callbacks. Layout controls are bound to the file's record
// buffer and to variables of that run, so they print what these hold at that moment. "Free" in
// ClipName is the only mark of a free number here, in this filter and in the star test alike.
constexpr const char* kFreeFilter = "CLIP(UNU:ClipName)='Free'";
constexpr std::uint32_t kGrey = rgb(128, 128, 128);
constexpr std::uint32_t kLightGrey = 12632256;

}  // namespace

// The references are bound into the controls, so the record buffer, date and time must live as
// long as the layout is used. freeOnly changes nothing but the title; which records arrive is
// decided by the filter in runRegisterReport.
ReportLayout largeLayout(const UNUSED& UNU, const base::Date& date, const base::Time& time, bool freeOnly) {
  ReportLayout l;
  l.title = freeOnly ? "Member Number Register   (Free numbers only)" : "Member Number Register   (Free and used numbers)";
  l.font = {"Arial", 9};
  l.setMargins(250, 250, 0, 250);
  Band& header = l.addBand("header", BandKind::PageHeader, {250, 250, 8000, 900});
  header.add(fixedText({1229, 0, 5300, 250}, l.title).withFont({"Arial", 12, true, false, false, false, rgb(0, 0, 128)}));
  header.add(fixedText({6515, 100, 700, 200}, "File created:"));
  header.add(textField({7250, 100, 750, 200}, bound(UNU.FILECREATED), "@D06B"));
  header.add(fixedText({1229, 550, 480, 200}, "Number"));
  header.add(fixedText({1729, 550, 1300, 200}, "Free or Used"));
  header.add(fixedText({3146, 550, 900, 200}, "Active YN"));
  header.add(fixedText({5094, 550, 1500, 200}, "Comments/Actioned"));
  header.add(lineControl({1208, 800, 6750, 0}));

  // At 240 a row, the body of 9900 holds 41 rows (9900 / 240 = 41.25), the "approx. 40 per page"
  // of the selection window. Names that run over further lines reduce that.
  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, 240});
  // A long name takes a smaller size, then goes on over further lines.
  detail.fit = Fit::Shrink;
  detail.add(textField({1031, 20, 469, 200}, bound(UNU.MemberNumber), "@s7"));
  detail.add(textField({1719, 20, 1656, 200}, bound(UNU.ClipName), "@s50"));
  detail.add(checkBox({3406, 40, 150, 150}, bound(UNU.ACTIVEYN)));
  // These boxes are bound to no field and print empty, for marking by hand. The last one ends at
  // 7854 + 115 = 7969, flush with the grey rule below (1375 + 6594 = 7969), so move them together.
  for (int x : {7438, 7646, 7854}) {
    Control box = boxControl({x, 40, 115, 115});
    box.color = kGrey;
    detail.add(box);
  }
  detail.add(lineControl({0, 0, 0, 240}));
  Control rule = lineControl({1375, 230, 6594, 0});
  rule.color = kLightGrey;
  detail.add(rule);

  // The vertical places depend on one another: the header ends at 250 + 900 = 1150, where the body
  // starts, and the body ends at 1150 + 9900 = 11050, just above this footer at 11100.
  Band& footer = l.addBand("footer", BandKind::PageFooter, {250, 11100, 8000, 300});
  footer.add(fixedText({1229, 0, 600, 200}, "Printed:"));
  footer.add(textField({1850, 0, 1500, 200}, bound(date), "@D17"));
  footer.add(fixedText({3600, 0, 400, 200}, "Time:"));
  footer.add(textField({4050, 0, 900, 200}, bound(time), "@T7"));
  footer.add(pageNumberField({6600, 0, 1300, 200}, "@pPage <<#p"));
  // Bands at their own place; the body lies between header and footer.
  l.body = {250, 1150, 8000, 9900};
  return l;
}

// With star set, a mark column of 100 stands before the number. The number keeps its place at 100
// without it too, so both variants have the same grid, and USEDORFREE is then not bound at all.
ReportLayout smallLayout(const UNUSED& UNU, const std::string& USEDORFREE, bool star) {
  ReportLayout l;
  l.title = star ? "Member Number Register" : "Member Number Register (Free numbers only)";
  l.font = {"Arial", 8};
  // Cells of 597 x 167 on an A4 body of 7768 x 11193: 13 across and 67
  // down, 871 to a page.
  l.body = {250, 250, 7768, 11193};
  // The cell size leaves almost no slack: 13 x 597 = 7761 of 7768 across and 67 x 167 = 11189 of
  // 11193 down. One unit more in width would cost a column, one more in height a row.
  Band& cell = l.addBand("detail", BandKind::Detail, {0, 0, kCellWidth, kCellHeight});
  if (star) cell.add(textField({0, 0, 100, 150}, bound(USEDORFREE), "@s1").withFont({"Arial", 8, true}));
  cell.add(textField({100, 0, 450, 150}, bound(UNU.MemberNumber), "@s5"));
  return l;
}

namespace {

// The two flags are independent, and their four combinations are the four reports.
struct RegisterReport {
  const char* procedure;
  bool freeOnly;
  bool small;
};

// Everything before run.run() only configures the run. The callbacks capture locals by reference,
// which holds because run.run() is called before this function returns.
void runRegisterReport(Thread& t, const RegisterReport& r) {
  auto& UNU = use<UNUSED>(t);
  FileUses uses(UNU);
  // An empty register can well occur, since the wizard creates an empty file when none exists. It
  // is turned away before a run is set up, and the frame is still told so that it resets its
  // buttons.
  if (db::records(UNU) <= 0) {
    ui::message("Please [Close] the report selection window then |click on the [Create Register File] button.",
                "No records to print!", ui::Icon::Exclamation);
    ChildWindowClosed();
    return;
  }
  // Declared ahead of run, and so destroyed after it: the layout is bound to this string and the
  // record callback writes to it.
  std::string USEDORFREE;
  bool noted = false;
  ReportRun run(t, r.procedure, UNU);
  run.recordsPerTick = 25;
  if (r.freeOnly) {
    // How many are free is not known before the end: the bar counts to 500.
    run.progressBase = ProgressBase::Fixed;
    run.fixedBase = 500;
  }
  run.nothingToPrint.clear();
  run.printerCaption = "Choose Printer";
  run.previewStart = {PreviewZoom::Percent100, 1, 1};
  run.metrics = reportMetrics();
  // star is the opposite of freeOnly, because a list of nothing but free numbers has no used ones
  // to tell apart.
  run.layout = [&] {
    return r.small ? smallLayout(UNU, USEDORFREE, !r.freeOnly) : largeLayout(UNU, run.RPTDATE, run.RPTTIME, r.freeOnly);
  };
  run.order = {.key = &UNUSED::MEMNUMKEY, .filter = r.freeOnly ? kFreeFilter : ""};
  run.record = [&] {
    // A ClipName of "Free" leaves the mark empty and prints 1234; a member's name there prints
    // *1234.
    if (r.small && !r.freeOnly) USEDORFREE = UNU.ClipName.str() != "Free" ? "*" : "";
    // The note waits for the first record because the creation date is a field of the record, not
    // known before one is read. The flag keeps it from coming up again for later records.
    if (!noted) {
      noted = true;
      ui::message("The numbers will relate to the date the file was |created NOT the date printed if different.||The "
                  "file was created on " +
                      ui::format(ui::Value(std::int64_t(UNU.FILECREATED)), "@D6"),
                  "Please note...", ui::Icon::Information);
    }
  };
  run.run();
  ChildWindowClosed();
}

}  // namespace

// Returns a reference to the pointer itself, so a caller can assign through it. runRegisterReport
// takes the value when it sets up a run, so a change counts for later runs; the object pointed to
// is not owned here.
const FontMetrics*& reportMetrics() {
  static const FontMetrics* metrics = nullptr;
  return metrics;
}

// The two bools follow the field order of RegisterReport, freeOnly then small: {true, false} is
// the large report of free numbers.
void Rpt_RegisterLarge(Thread& t) { runRegisterReport(t, {"Rpt_RegisterLarge", false, false}); }
void Rpt_RegisterLargeFree(Thread& t) { runRegisterReport(t, {"Rpt_RegisterLargeFree", true, false}); }
void Rpt_RegisterSmall(Thread& t) { runRegisterReport(t, {"Rpt_RegisterSmall", false, true}); }
void Rpt_RegisterSmallFree(Thread& t) { runRegisterReport(t, {"Rpt_RegisterSmallFree", true, true}); }

// Reports are started on threads of their own, so this window stays open for another choice. A
// second instance returns without telling the frame, as the first is still there; otherwise the
// frame is told at the end, even if the window did not open.
void RptSelection(Thread& t) {
  SingleInstance single(GLO.RptSelectionThread, t);
  if (!single.first()) return;
  ui::Window w("RptSelection", "Report Selection window", ui::WindowKind::MdiChild);
  w.icon("Tools.ico");
  w.group("?LargePanel", " Large Report  -  approx. 40 per page");
  int n = 0;
  for (const char* line : {"Large Report: Lists each number in a single line.",
                           "Used numbers will have the members name beside it.", "and has provision to add comments etc.",
                           "This report will show if the member is Active or not",
                           "The number of pages generated will show at the ", "bottom of the Report Preview screen."})
    w.prompt("?Large" + std::to_string(++n), line).parent("?LargePanel");
  w.button("?LargeUsedAndFree", "Used and Free Numbers").parent("?LargePanel");
  w.button("?LargeFreeOnly", "List Free Numbers Only").parent("?LargePanel");
  w.group("?SmallPanel", " Small Report  -  approx. 871 per page");
  n = 0;
  for (const char* line : {"Small Report: Lists the numbers only in multiple", "columns across the page.",
                           "If printing both used and free numbers used are",
                           "identified by a star (ie  *1234 ). Not applicable if", "printing free numbers only."})
    w.prompt("?Small" + std::to_string(++n), line).parent("?SmallPanel");
  w.button("?SmallUsedAndFree", "Used and Free Numbers").parent("?SmallPanel");
  w.button("?SmallFreeOnly", "List Free Numbers Only").parent("?SmallPanel");
  w.button("?OK", "&OK").icon("KBtick.ico");
  w.button("?Close", "&Close");
  w.button("?Help", "&Help");
  w.helpTopic("RptSelection");
  if (w.open()) {
    while (auto e = w.accept()) {
      if (e.accepted("?LargeUsedAndFree")) fiber::start("Rpt_RegisterLarge", kStack);
      else if (e.accepted("?LargeFreeOnly")) fiber::start("Rpt_RegisterLargeFree", kStack);
      else if (e.accepted("?SmallUsedAndFree")) fiber::start("Rpt_RegisterSmall", kStack);
      else if (e.accepted("?SmallFreeOnly")) fiber::start("Rpt_RegisterSmallFree", kStack);
      else if (e.accepted("?Help")) {
        ui::help("RptSelection");
        ui::help(kHelpKeyword, "Not found");
      } else if (e.accepted("?OK") || e.accepted("?Close") || e.closing()) {
        w.close();
      }
    }
  }
  ChildWindowClosed();
}

}  // namespace qv::numfind
