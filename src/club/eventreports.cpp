// The printed lists of the club's events in date order: one line per event,
// or the line with the event's notes under it. Events without a date are in
// no date order and so on neither list.
#include "club/club.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/club.h"
#include "data/use.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/engine.h"

namespace qv {

namespace {

using report::Band;
using report::bound;
using report::fixedText;
using report::textField;

constexpr std::uint32_t kNavy = report::rgb(0, 0, 128);

report::ReportLayout eventsLayout(ReportRun& run, const Events& EVT, bool withNotes) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, withNotes ? "Club Events in detail" : "List Club Events");
  const int width = f.width();
  Band& head = f.header(1000);
  f.created(head);
  f.clubName(head, {3400, 0, width - 3400, 200});
  f.title(head, {0, 250, 3000, 320}, "Events", {.size = 14, .color = kNavy});
  struct Column {
    int x, w;
    const char* heading;
  };
  constexpr Column kColumns[] = {
      {0, 2500, "Event"}, {2550, 1000, "Date"}, {3600, 900, "Start"}, {4550, 900, "Finish"}, {5500, 1768, "Venue"}};
  const report::Font bold{.size = 8, .bold = true};
  for (const Column& c : kColumns) head.add(fixedText({c.x, 650, c.w, 200}, c.heading).withFont(bold));
  f.rule(head, 900);
  Band& foot = f.footer(350);
  foot.add(fixedText({0, 100, 3000, 200}, "Sorted by date.").withFont({.size = 8}));
  f.pageNumber(foot, {width - 1300, 100, 1300, 200}, "@pPage <<<#p");
  f.body(1500);
  Band& d = l.addBand("detail", report::BandKind::Detail, {0, 0, 0, withNotes ? 420 : 220});
  // A long entry takes a smaller size, then goes on over further lines.
  d.fit = report::Fit::Shrink;
  d.font = report::Font{.size = 8};
  d.add(textField({kColumns[0].x, 0, kColumns[0].w, 180}, bound(EVT.Event), "@s25"));
  d.add(textField({kColumns[1].x, 0, kColumns[1].w, 180}, bound(EVT.Date), "@D017B"));
  d.add(textField({kColumns[2].x, 0, kColumns[2].w, 180}, bound(EVT.STARTTIME), "@T3-B"));
  d.add(textField({kColumns[3].x, 0, kColumns[3].w, 180}, bound(EVT.FINISHTIME), "@T3-B"));
  d.add(textField({kColumns[4].x, 0, kColumns[4].w, 180}, bound(EVT.Venue), "@s30"));
  if (withNotes) {
    // The notes grow their band to hold them whole; the rule's own band
    // follows, under them.
    d.add(report::memoField({0, 220, width, 180}, report::compute([&EVT] { return std::string(EVT.Notes.str()); })));
    l.addBand("rule", report::BandKind::Detail, {0, 0, 0, 80}).add(report::lineControl({0, 40, width, 0}));
  }
  return l;
}

void runEventsReport(fiber::Thread& t, const char* procedure, bool withNotes) {
  auto& EVT = use<Events>(t);
  ReportRun run(t, procedure, EVT);
  run.fileLabel = "Events";
  run.nothingToPrint = "There are no Events on file.||To insert see 'Members' then 'Browse Events'.";
  run.order = {.key = &Events::DISPLAY_EVENTDATE};
  run.summaryBand.clear();
  run.layout = [&] { return eventsLayout(run, EVT, withNotes); };
  if (withNotes)
    run.printDetail = [](report::Report& r) {
      r.print("detail");
      r.print("rule");
    };
  run.run();
}

}  // namespace

void Rpt_EventsShort(fiber::Thread& t) { runEventsReport(t, "Rpt_EventsShort", false); }

void Rpt_EventsLong(fiber::Thread& t) { runEventsReport(t, "Rpt_EventsLong", true); }

}  // namespace qv
