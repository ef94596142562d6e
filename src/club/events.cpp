// The club's events: the list BrowseEvents in three orders, with the notes
// of the selected event under it, and the form UpdateEvents.
#include <string>

#include "club/club.h"
#include "common/browse.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/ordertabs.h"
#include "common/recordform.h"
#include "data/club.h"
#include "data/use.h"
#include "runtime/base/date.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

// The level handed to RefusedAbove in BrowseEvents for inserting, changing and deleting alike; the
// form itself makes no such check.
constexpr double kMaintainLevel = 2.0;

// The window keeps hold of the caller's notes string, so that string must outlive it. The heights
// are worked out by hand: the list ends at 22 + 120 = 142, the notes run from 157 to 197, and the
// buttons start at 206.
ui::Window eventsBrowseWindow(std::string& notes) {
  ui::Window w("BrowseEvents", "Browse Events", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.layout(ui::Layout::Placed);
  w.resizable(true);
  w.icon("DAZOZ3.ICO");
  w.helpTopic("Browse Club Events");
  // The five columns here must stay in step, in number and order, with the cells that the row hook
  // in BrowseEvents adds.
  w.list("?Browse:1",
         "108L(2)|M~Event~@s25@44L(2)|M~Date~@D017B@35C|M~Start~L(2)@T3-B@33C|M~Finish~L(2)@T3-B@"
         "80L(2)|M~Venue~@s30@")
      .vcr(true)
      .statusText("Browsing Records")
      .at(8, 22, 312, 120);
  w.prompt("?Notes:Prompt", "Notes").at(8, 146, 40, 10);
  // The box shows a copy of the notes, so typing into it leaves the event's record alone.
  w.text("?Notes", notes).at(8, 157, 312, 40);
  // OrderTabs is given the sheet but no tab names, so these tabs must stand in the same sequence
  // as its list of orders.
  w.sheet("?CurrentTab").at(4, 4, 320, 16);
  w.tab("?CurrentTab", "?ByDate", "&By Date");
  w.tab("?CurrentTab", "?ByEvent", "By &Event");
  w.tab("?CurrentTab", "?ByVenue", "By &Venue");
  // Close stands at the right of the row but is the first button the Tab
  // key reaches.
  w.button("?Close", "Cl&ose").at(242, 206, 42, 14);
  ButtonRow buttons(w, 4, 206);
  buttons.add("?Insert", "&Insert").tip("Add a new event");
  buttons.add("?Change", "Ch&ange").tip("Change the selected event");
  buttons.add("?Delete", "&Delete").tip("Delete the selected event");
  helpButton(w, 310, 206);
  return w;
}

ui::Window eventFormWindow(Events& EVT) {
  ui::Window w("UpdateEvents", "Update Events", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.layout(ui::Layout::Placed);
  w.helpTopic("Update events");
  FieldRows rows(w, {.labelX = 8, .labelWidth = 50, .fieldX = 60, .top = 8});
  rows.label("?EVT:Event:Prompt", "&Event:");
  rows.field(w.entry("?EVT:Event", EVT.Event, "@s25"), 110)
      .statusText("Name of event. (Required)")
      .tip("Name of event (Required)");
  rows.label("?EVT:STARTTIME:Prompt", "&Start Time:");
  rows.field(w.entry("?EVT:STARTTIME", EVT.STARTTIME, "@T3-B"), 50)
      .statusText("Start time of event. (Optional)")
      .tip("Optional");
  rows.label("?EVT:FINISHTIME:Prompt", "&Finish Time:");
  rows.field(w.entry("?EVT:FINISHTIME", EVT.FINISHTIME, "@T3-B"), 50)
      .statusText("Finish time of Event: eg Key 8p for 8:00PM, #a for AM")
      .tip("Optional");
  rows.label("?EVT:Date:Prompt", "&Date:");
  rows.field(w.entry("?EVT:Date", EVT.Date, "@D017B"), 50).statusText("Date of Event");
  rows.beside(w.button("?Calendar", "...").tip("Calendar"), 112, 14);
  rows.label("?EVT:Venue:Prompt", "&Venue:");
  rows.field(w.entry("?EVT:Venue", EVT.Venue, "@s30"), 130)
      .statusText("Place where event is to be held.")
      .tip("Venue of event.");
  rows.label("?EVT:Notes:Prompt", "Notes:");
  rows.field(w.text("?EVT:Notes", EVT.Notes), 180);
  // Replaces the place that the row helper gave the box with one 50 high. The buttons go 56 below
  // the same y, which leaves a gap of 6: with y at 88 the box ends at 138 and the buttons start at
  // 144.
  w["?EVT:Notes"].at(60, rows.y(), 180, 50);
  ButtonRow buttons(w, 60, rows.y() + 56);
  buttons.add("?OK", "&OK").statusText("Save").makeDefault();
  buttons.add("?Cancel", "&Cancel").statusText("Abort");
  helpButton(w, 226, rows.y() + 56);
  return w;
}

}  // namespace

void BrowseEvents(fiber::Thread& t) {
  SingleInstance single(GLO.BrowseEventsThread, t);
  // A second call leaves here, before it touches the file or builds a window.
  if (!single.first()) return;
  auto& EVT = use<Events>(t);
  FileUses uses(EVT);
  // Declared before the window so that it is destroyed after it.
  std::string notes;
  ui::Window w = eventsBrowseWindow(notes);
  Browse<Events> browse(t, w, "?Browse:1", EVT);
  browse.formProcedure = "UpdateEvents";
  browse.fileLabel = "Events";
  browse.onResize = BrowseCore::OnFocus::Rebuild;
  OrderTabs tabs(w, browse, "?CurrentTab",
                 {{.key = &Events::DISPLAY_EVENTDATE, .thumb = ThumbStops::Numbers},
                  {.key = &Events::DISPLAY_EVENT, .thumb = ThumbStops::Keys},
                  {.key = &Events::DISPLAY_LOCATION, .thumb = ThumbStops::Keys}});
  browse.row = [&](ui::Row& r) {
    r.cell(EVT.Event).cell(EVT.Date).cell(EVT.STARTTIME).cell(EVT.FINISHTIME).cell(EVT.Venue);
  };
  browse.allowed = RefusedAbove(kMaintainLevel, {BrowseAction::Insert, BrowseAction::Change, BrowseAction::Delete});
  browse.offered = [](BrowseAction a) { return a != BrowseAction::View; };
  // Copies the notes out of the record just selected and redraws that one box; the list needs no
  // redraw.
  browse.selected = [&] {
    notes = EVT.Notes.str();
    w.display("?Notes");
  };
  browse.afterForm = [&](BrowseAction, int) { w.select("?Browse:1"); };
  // The order is set before start, so that the first rows already come in the order of the current
  // tab.
  browse.setOrder(tabs.order());
  if (!w.open()) return;
  // The opening size becomes the smallest allowed, so this can only follow a successful open.
  w.minSize(w.placement().width, w.placement().height);
  browse.start();
  while (auto e = w.accept()) {
    // Tabs get each event first, then the browse; only what both decline reaches the closing test.
    if (tabs.take(e) || browse.take(e)) continue;
    if (e.closing()) w.close();
  }
}

void UpdateEvents(fiber::Thread& t) {
  auto& EVT = use<Events>(t);
  FileUses uses(EVT);
  RecordForm<Events> form(t);
  ui::Window w = eventFormWindow(EVT);
  form.insertCaption = "Add Event";
  form.changeCaption = "Change Event";
  form.firstField = "?EVT:Event";
  // A new event starts with today's date, because one without a date would be missing from the
  // date order.
  form.prime = [&] { EVT.Date = base::Clock::today(); };
  // The first message answers a name already on file, the second an empty one.
  form.uniqueField("?EVT:Event", Events::DISPLAY_EVENT,
                   "Please rename, event already exists.||Duplicates are disallowed.",
                   "Please enter a name for the event.||Events are listed by their name.");
  form.duplicateKey = [](std::string_view) { return std::string("By Event"); };
  // Five fields can be repeated by ditto; the notes are left out.
  form.ditto("?EVT:Event", &Events::Event);
  form.ditto("?EVT:STARTTIME", &Events::STARTTIME);
  form.ditto("?EVT:FINISHTIME", &Events::FINISHTIME);
  form.ditto("?EVT:Date", &Events::Date);
  form.ditto("?EVT:Venue", &Events::Venue);
  form.calendar("?Calendar", "?EVT:Date", EVT.Date);
  // Runs last, once every hook is set; the hooks refer to locals of this function, which live
  // until it returns.
  form.run(w);
}

}  // namespace qv
