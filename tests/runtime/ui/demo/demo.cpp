/*
 * Runs a small window demo in which a frame starts browses, and a browse calls a modal form to add
 * or change entries of one in-memory list. Procedures are started and called by name, so
 * registerDemo has to run first. Browse and form share a per-thread buffer; CallRequest carries 1
 * for add or 2 for change, and CallResponse comes back as 1 when saved and 2 otherwise.
 */
#include "demo.h"

#include "runtime/fiber/scheduler.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/script.h"
#include "runtime/ui/window.h"

namespace qv::demo {

using fiber::Thread;
using namespace qv::ui;

// One list for the whole process, shared by all threads. Adding or erasing can invalidate
// references to its elements, so the browse and form keep positions instead.
std::vector<Thing>& things() {
  static std::vector<Thing> list;
  return list;
}

namespace {

// The thing the browse and its form share on one thread.
struct ThingBuffer {
  Thing thing;
  int index = 0;  // 1-based position in things(); 0 for a new one
};

// Rebuilds all rows in vector order, so row n is things()[n - 1]; edit and remove depend on that
// match.
void fill(List& list) {
  list.clear();
  int pos = 0;
  for (auto& t : things()) {
    Row& r = list.add({t.name, static_cast<std::int64_t>(t.number)}, std::to_string(++pos));
    if (t.number == 0) r.cells[1].colours.text = 255;
  }
}

void BrowseThings(Thread& t) {
  auto& buf = t.local<ThingBuffer>();
  Window w("BrowseThings", "Browse Things", WindowKind::MdiChild);
  List& list = w.list("?Browse:1", "120L(2)|M~Name~@s30@30C|M*~No.~@n04@");
  w.button("?Insert", "&Insert");
  w.button("?Change", "&Change");
  w.button("?Delete", "&Delete");
  w.button("?Close", "Cl&ose");
  for (Key k : {Key::Insert, Key::Delete, Key::CtrlEnter, Key::MouseLeft2}) w.alert("?Browse:1", k);
  if (!w.open()) return;
  fill(list);

  auto edit = [&](int request) {
    // Index 0 tells the form to append. For a change with row 2 selected, index is 2 and
    // things()[1] is copied into the buffer.
    buf.index = request == 1 ? 0 : list.selected();
    buf.thing = buf.index ? things()[buf.index - 1] : Thing{};
    t.CallRequest = request;
    fiber::call("UpdateThing", t);
    t.CallRequest = 0;
    if (t.CallResponse == 1) {
      fill(list);
      // A new entry was appended, so it is the last row and its number equals the count.
      list.select(buf.index ? buf.index : list.count());
    }
  };
  auto remove = [&] {
    int n = list.selected();
    // With no row selected, n - 1 would be -1 and point before the start of the list.
    if (n == 0) return;
    if (message("Delete " + things()[n - 1].name + "?", "Confirm Delete", Icon::Question, Yes | No, No) != Yes)
      return;
    things().erase(things().begin() + (n - 1));
    fill(list);
    // The next entry has moved up into the gap: deleting row 2 of 3 leaves the old third entry at
    // row 2.
    list.select(n);
  };

  while (auto e = w.accept()) {
    if (e.accepted("?Insert") || e.alert("?Browse:1", Key::Insert)) edit(1);
    else if (e.accepted("?Change") || e.alert("?Browse:1", Key::CtrlEnter) || e.alert("?Browse:1", Key::MouseLeft2))
      edit(2);
    else if (e.accepted("?Delete") || e.alert("?Browse:1", Key::Delete)) remove();
    else if (e.accepted("?Close")) w.close();
    else if (e.posted(posted::Refresh)) fill(list);
    // Checked after each event because an insert, delete or refresh may have emptied or filled the
    // list.
    if (list.count() == 0) {
      w["?Change"].disable();
      w["?Delete"].disable();
    } else {
      w["?Change"].enable();
      w["?Delete"].enable();
    }
  }
  t.CallResponse = 2;
}

void UpdateThing(Thread& t) {
  auto& buf = t.local<ThingBuffer>();
  // Edits go to a local copy, so leaving without saving changes neither the buffer nor the list.
  Thing thing = buf.thing;
  // Set before the window opens, so each exit except a save reports 2.
  t.CallResponse = 2;
  Window w("UpdateThing", t.CallRequest == 1 ? "Adding a Thing" : "Changing a Thing", WindowKind::Modal);
  w.prompt("?Name:Prompt", "&Name:");
  w.entry("?Name", thing.name, "@s30");
  w.prompt("?Number:Prompt", "N&umber:");
  w.spin("?Number", thing.number, "@n4", 0, 9999);
  w.button("?OK", "&OK").makeDefault();
  w.button("?Cancel", "Cancel");
  if (!w.open()) return;

  while (auto e = w.accept()) {
    // OK does not save by itself; it starts a pass over the fields, and the Completed branch
    // saves.
    if (e.accepted("?OK")) {
      w.acceptAll();  // every field once more before saving
    } else if (e.accepted("?Name") && w.acceptingAll() && thing.name.empty()) {
      message("A thing needs a name.", "Update Thing", Icon::Exclamation);
      w.select("?Name");  // stops the pass
    } else if (e.is(EventKind::Completed)) {
      // Cancel matches neither branch below, so the form stays open with its edits.
      Button b = message("Save this thing?", "Update Thing", Icon::Question, Yes | No | Cancel, Yes);
      if (b == Yes) {
        if (buf.index) things()[buf.index - 1] = thing;
        else things().push_back(thing);
        buf.thing = thing;
        t.CallResponse = 1;
        w.close();
      } else if (b == No) {
        w.close();
      }
    } else if (e.accepted("?Cancel")) {
      w.close();
    } else if (e.is(EventKind::CloseWindow)) {
      if (message("Close without saving?", "Update Thing", Icon::Question, Yes | No) != Yes) w.cancelClose();
    }
  }
}

void DemoMain(Thread& t) {
  Window w("DemoMain", "Quorvale Demo", WindowKind::Frame);
  w.menu("?FileMenu", "&File");
  w.item("?FileMenu", "?BrowseThings", "Browse &Things").procedure("BrowseThings").statusText("Browse the things");
  w.item("?FileMenu", "?BrowseOther", "Browse &Others").procedure("BrowseOthers");
  w.separator("?FileMenu");
  w.item("?FileMenu", "?Exit", "E&xit").accelerator("Alt+X");
  w.button("?TbThings", "").icon("things.ico").tip("Browse Things").procedure("BrowseThings").parent(kToolbar);
  w.statusSections({-1, 80});
  if (!w.open()) return;
  while (auto e = w.accept()) {
    if (e.is(EventKind::OpenedWindow)) w.status(2, "ready");
    else if (e.accepted("?BrowseThings") || e.accepted("?TbThings")) fiber::start("BrowseThings", 25000);
    else if (e.accepted("?Exit")) w.close();
    if (e.closing() || e.accepted("?Exit")) Desktop::current().closeDown();
  }
  t.CallResponse = 2;
}

}  // namespace

void registerDemo() {
  fiber::registerProcedure("BrowseThings", BrowseThings);
  fiber::registerProcedure("UpdateThing", UpdateThing);
  fiber::registerProcedure("DemoMain", DemoMain);
  ui::registerProgram("Demo", [](Thread& t, const std::vector<std::string>& args) {
    // Assignment replaces the list, so each program start begins with these three. Names from the
    // arguments follow with number 0, which fill shows in colour 255.
    things() = {{"Apple", 1}, {"Banana", 2}, {"Cherry", 3}};
    for (auto& a : args) things().push_back({a, 0});
    DemoMain(t);
  });
}

}  // namespace qv::demo
