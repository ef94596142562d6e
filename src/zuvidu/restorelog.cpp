// The restore log: a browse of the restores done, earliest first, and its
// printed list.
#include "common/browse.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/reportrun.h"
#include "data/use.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/layout.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "zuvidu/files.h"
#include "zuvidu/logs.h"

namespace qv::zuvidu {

using fiber::Thread;
using namespace report;

// Lists the log in a child window and starts the report from its Print button. Both ways out set
// GLO.RestoreLogThread back to 0; a further return would have to do the same.
void BrowseRestoreLog(Thread& t) {
  auto& RES = use<RESTLOG>(t);
  FileUses uses(RES);
  ui::Window w("BrowseRestoreLog", "Browse the Restore Log File", ui::WindowKind::MdiChild);
  w.icon("USB.ico");
  w.sheet("?CurrentTab");
  w.tab("?CurrentTab", "?Tab1", "");
  w.list("?Browse:1", "48C|M~Date~L(2)@D06@37C|M~Time~L(2)@T07@201L(2)|M~Restored To~@s80@320L(2)|M~First File~@s80@")
      .parent("?Tab1");
  w.button("?Print", "&Print").tip("Print information");
  w.button("?Close", "Close");
  w.button("?Help", "Help").hide();
  w["?CurrentTab"].at(4, 4, 392, 156);
  w["?Browse:1"].at(8, 22, 384, 134);
  w["?Print"].at(4, 166, 50, 15);
  w["?Help"].at(290, 166, 50, 15);
  w["?Close"].at(346, 166, 50, 15);
  w.helpTopic("BrowseRestoreLog");
  Browse<RESTLOG> browse(t, w, "?Browse:1", RES);
  browse.popupItems.clear();
  browse.fileLabel = "RestLog";
  // The cells must come in the order of the list's format string: date, time, restored to, first
  // file. They are read from RES's record buffer, which the browse fills for each row.
  browse.row = [&](ui::Row& r) {
    r.cell(RES.RDATE).cell(RES.RTime).cell(RES.RESTOREDTO).cell(RES.FIRSTFILE);
  };
  browse.setOrder({.key = &RESTLOG::DATEKEY, .thumb = ThumbStops::Numbers});
  if (!w.open()) {
    GLO.RestoreLogThread = 0;
    return;
  }
  browse.start();
  w.select("?Browse:1");
  while (auto e = w.accept()) {
    // The browse gets each event first; only what it does not take reaches the window's own
    // buttons.
    if (browse.take(e)) continue;
    if (e.accepted("?Print")) {
      // Started by name on a thread of its own, so the name must match the one registerRestore
      // registers. The browse stays usable meanwhile.
      fiber::start("Rpt_PrintRestoreLog", 25000);
      browse.refresh();
      if (db::records(RES) <= 0) ui::message("No Records to Print!", "Log file empty...", ui::Icon::Exclamation);
    } else if (e.selected("?CurrentTab") || e.newSelection("?CurrentTab")) {
      browse.refresh();
    } else if (e.closing()) {
      w.close();
    }
  }
  GLO.RestoreLogThread = 0;
}

// Prints the log in the same key order as the browse. The layout's fields read RES and run through
// references while the report runs, so both must stay alive until run.run() returns.
void Rpt_PrintRestoreLog(Thread& t) {
  auto& RES = use<RESTLOG>(t);
  FileUses uses(RES);
  ReportRun run(t, "Rpt_PrintRestoreLog", RES);
  // Left empty here; the browse's Print branch shows its own message when the log has no records.
  run.nothingToPrint = "";
  run.printerCaption = "";
  run.order = {.key = &RESTLOG::DATEKEY};
  run.layout = [&] {
    ReportLayout l;
    l.title = "Quorvale - Restore Log";
    auto& h = l.addBand("header", BandKind::PageHeader, {mm(10), mm(10), mm(277), mm(16)});
    h.add(fixedText({0, 0, mm(120), mm(7)}, "Quorvale - Restore Log")
              .withFont({"Arial", 14, true, false, false, false, rgb(0, 0, 128)}));
    // These offsets must match the left edges of the detail fields below, or the headings no
    // longer stand over their columns.
    const std::pair<double, const char*> heads[] = {
        {0, "Date"}, {24, "Time"}, {44, "Restored To"}, {150, "First File"}};
    for (auto [x, text] : heads) h.add(fixedText({mm(x), mm(9), mm(40), mm(5)}, text));
    h.add(lineControl({0, mm(15), mm(277), 0}));
    auto& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, mm(5)});
    // A long path or file name takes a smaller size, then goes on over
    // further lines.
    d.fit = Fit::Shrink;
    d.add(textField({0, 0, mm(22), mm(5)}, {[&RES] { return Value{std::int64_t(RES.RDATE)}; }}, "@D06"));
    d.add(textField({mm(24), 0, mm(18), mm(5)}, {[&RES] { return Value{std::int64_t(RES.RTime)}; }}, "@T07"));
    // Starts at 44 mm and is 104 wide, ending at 148, which leaves 2 mm before the next column.
    d.add(textField({mm(44), 0, mm(104), mm(5)}, bound(RES.RESTOREDTO), "@s80"));
    // 150 plus 127 makes 277 mm, the width of the header and footer lines.
    d.add(textField({mm(150), 0, mm(127), mm(5)}, bound(RES.FIRSTFILE), "@s80"));
    auto& f = l.addBand("footer", BandKind::PageFooter, {mm(10), mm(190), mm(277), mm(10)});
    f.add(lineControl({0, 0, mm(277), 0}));
    f.add(fixedText({0, mm(2), mm(25), mm(5)}, "Report Time:"));
    f.add(textField({mm(25), mm(2), mm(25), mm(5)}, {[&run] { return Value{std::int64_t(run.RPTTIME)}; }}, "@T7"));
    f.add(fixedText({mm(60), mm(2), mm(25), mm(5)}, "Report Date:"));
    f.add(textField({mm(85), mm(2), mm(60), mm(5)}, {[&run] { return Value{std::int64_t(run.RPTDATE)}; }}, "@D17"));
    f.add(pageNumberField({mm(240), mm(2), mm(37), mm(5)}, "@pPage <<<#p").aligned(Align::Right));
    l.landscape = true;
    // The header band ends at 10 plus 16, or 26 mm, so the 28 mm top margin starts the records 2
    // mm below it.
    l.setMargins(mm(10), mm(28), mm(10), mm(22));
    return l;
  };
  run.run();
}

}  // namespace qv::zuvidu
