/*
 * Builds a small windowed program over one file of things. The frame's loop starts the browse and
 * the numbering pass as threads, and the browse names the procedure of the form for its records.
 * Browse, form and pass each get the file through use<Things> and work on its record buffer. A
 * number of 0 marks a thing not numbered yet: seeding and the form can leave it, the browse
 * colours it and the pass replaces it.
 */
#include "demo.h"

#include <cstdint>
#include <string>
#include <vector>

#include "common/audit.h"
#include "common/browse.h"
#include "common/codes.h"
#include "common/fileuses.h"
#include "common/passrun.h"
#include "common/recordform.h"
#include "data/control.h"
#include "data/use.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/db/transaction.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/script.h"
#include "runtime/ui/window.h"
#include "things.h"

namespace qv::demo {

using fiber::Thread;
using namespace qv::ui;

namespace {

constexpr std::size_t kStack = 25000;

// ---- BrowseThings ----------------------------------------------------------

Window browseWindow() {
  Window w("BrowseThings", "Browse Things", WindowKind::MdiChild);
  w.list("?Browse:1", "120L(2)|M~Name~@s30@30C|M*~No.~@n04@");
  w.button("?Insert", "&Insert");
  w.button("?Change", "&Change");
  w.button("?Delete", "&Delete");
  w.button("?Close", "Cl&ose");
  return w;
}

void BrowseThings(Thread& t) {
  auto& THG = use<Things>(t);
  FileUses uses(THG);
  Window w = browseWindow();
  Browse<Things> browse(t, w, "?Browse:1", THG);
  // The same name registerDemo registers the form under; the two strings have to change together.
  browse.formProcedure = "UpdateThing";
  browse.row = [&](Row& r) {
    r.cells.resize(2);
    r.cells[0].value = std::string(base::clip(THG.Name.str()));
    r.cells[1].value = static_cast<std::int64_t>(THG.Number);
    if (THG.Number == 0) r.cells[1].colours.text = 255;  // not numbered yet
  };
  browse.setOrder({.key = &Things::NameKey, .thumb = ThumbStops::Keys});
  if (!w.open()) return;
  browse.start();
  while (auto e = w.accept()) {
    // Events the browse takes for itself go no further, so ?Close is looked at only for the rest.
    if (browse.take(e)) continue;
    if (e.accepted("?Close")) w.close();
  }
}

// ---- UpdateThing -------------------------------------------------------------

Window thingWindow(db::File<Things>& THG) {
  Window w("UpdateThing", "Update Thing", WindowKind::Modal);
  w.prompt("?Name:Prompt", "&Name:");
  w.entry("?Name", THG.Name, "@s30");
  w.prompt("?Number:Prompt", "N&umber:");
  // 0 is in range, so a thing can be saved unnumbered and get its number from a later run of
  // ProcessThings.
  w.spin("?Number", THG.Number, "@n4", 0, 9999);
  w.button("?OK", "&OK").makeDefault();
  w.button("?Cancel", "Cancel");
  return w;
}

void UpdateThing(Thread& t) {
  auto& THG = use<Things>(t);
  FileUses uses(THG);
  RecordForm<Things> form(t, RecordForm<Things>::plainIntegrity());
  Window w = thingWindow(THG);
  form.insertCaption = "Adding a Thing";
  form.changeCaption = "Changing a Thing";
  form.firstField = "?Name";
  form.event = [&](const Event& e) {
    // Checked only in the pass over all the fields: leaving a blank name by itself brings no
    // message.
    if (e.accepted("?Name") && w.acceptingAll() && base::clip(THG.Name.str()).empty()) {
      message("A thing needs a name.", "Update Thing", Icon::Exclamation);
      w.select("?Name");  // stops OK's pass over the fields
    }
    return false;
  };
  // The user confirms the save; No leaves without saving and without the
  // cancel question, which would only ask the same again.
  form.beforeSave = [&] {
    // Yes returns true and lets the save go on. No turns the cancel question off before it calls
    // cancel(), then returns false. Cancel returns false without calling cancel().
    Button b = message("Save this thing?", "Update Thing", Icon::Question, Yes | No | Cancel, Yes);
    if (b == No) {
      form.askBeforeCancel = false;
      form.cancel();
    }
    return b == Yes;
  };
  form.run(w);
}

// ---- ProcessThings -------------------------------------------------------------

// The highest number any thing has, read through the pass's buffer before
// the pass reads the file.
std::int32_t highestNumber(db::File<Things>& THG) {
  // Starting at 0 makes an empty file give 0, so the first number handed out is then 1.
  std::int32_t highest = 0;
  db::set(THG);
  while (db::next(THG) == 0)
    if (THG.Number > highest) highest = THG.Number;
  return highest;
}

// Gives every thing without a number the next free one, in name order.
void ProcessThings(Thread& t) {
  auto& THG = use<Things>(t);
  auto& LG = use<LOG>(t);  // used with the pass, so that the audit record has its file
  std::int32_t next = 0;
  PassRun pass(t, "ProcessThings", THG);
  pass.userText = "Numbering things...";
  pass.files = {&THG, &LG};
  pass.transaction = {&THG};
  pass.before = [&] {
    // Has to run before the first record, because the scan reads into the same THG buffer the pass
    // works on. With Apple 1, Banana 2 and Cherry 3 in the file, next becomes 4.
    next = highestNumber(THG) + 1;
    return true;
  };
  pass.order = {.key = &Things::NameKey};
  pass.record = [&] {
    // A thing that has a number keeps it and uses up none. With next at 4, unnumbered Fig and Plum
    // get 4 and 5.
    if (THG.Number != 0) return PassStep::skip();
    THG.Number = next++;
    return PassStep::save();
  };
  pass.end = [&](const PassCounts& c) {
    // A pass that did not start leaves no message and no audit record.
    if (c.end == PassCounts::End::NotStarted) return;
    std::string count = std::to_string(c.written) + (c.written == 1 ? " thing" : " things") + " numbered";
    message(count + ".", "Number Things", Icon::Information);
    WriteAuditRecord(count);
  };
  pass.run();
}

// ---- DemoMain ----------------------------------------------------------------------

void DemoMain(Thread& t) {
  Window w("DemoMain", "Quorvale Demo", WindowKind::Frame);
  w.menu("?FileMenu", "&File");
  w.item("?FileMenu", "?BrowseThings", "Browse &Things").procedure("BrowseThings").statusText("Browse the things");
  w.item("?FileMenu", "?NumberThings", "&Number Things")
      .procedure("ProcessThings")
      .statusText("Number the things without a number");
  w.item("?FileMenu", "?BrowseOther", "Browse &Others").procedure("BrowseOthers");
  w.separator("?FileMenu");
  w.item("?FileMenu", "?Exit", "E&xit").accelerator("Alt+X");
  w.button("?TbThings", "").icon("things.ico").tip("Browse Things").procedure("BrowseThings").parent(kToolbar);
  w.statusSections({-1, 80});
  if (!w.open()) return;
  while (auto e = w.accept()) {
    if (e.is(EventKind::OpenedWindow)) w.status(2, "ready");
    else if (e.accepted("?BrowseThings") || e.accepted("?TbThings")) fiber::start("BrowseThings", kStack);
    else if (e.accepted("?NumberThings")) fiber::start("ProcessThings", kStack);
    else if (e.accepted("?Exit")) w.close();
    // A test of its own, not a branch of the chain above, so that Exit both closes the frame and
    // closes the desktop down.
    if (e.closing() || e.accepted("?Exit")) Desktop::current().closeDown();
  }
  t.CallResponse = RequestCancelled;
}

// A new folder gets three numbered things and the names given, unnumbered;
// a folder that has the file keeps it as it is.
void seed(Thread& t, const std::vector<std::string>& names) {
  // Tested before anything here uses the file, so names given on a later run add nothing.
  if (db::exists(db::layoutOf<Things>().diskName)) return;
  auto& THG = use<Things>(t);
  FileUses uses(THG);
  db::Transaction tx({&THG});
  auto add = [&](const std::string& name, std::int32_t number) {
    db::clear(THG);
    THG.Name = name;
    THG.Number = number;
    db::add(THG);
  };
  add("Apple", 1);
  add("Banana", 2);
  add("Cherry", 3);
  for (const std::string& name : names) add(name, 0);
  tx.commit();
}

}  // namespace

void registerDemo() {
  fiber::registerProcedure("BrowseThings", BrowseThings);
  fiber::registerProcedure("UpdateThing", UpdateThing);
  fiber::registerProcedure("ProcessThings", ProcessThings);
  fiber::registerProcedure("DemoMain", DemoMain);
  ui::registerProgram("Demo", [](Thread& t, const std::vector<std::string>& args) {
    seed(t, args);
    // A plain call on the program's own thread, after the seeding, not a start by the registered
    // name.
    DemoMain(t);
  });
}

}  // namespace qv::demo
