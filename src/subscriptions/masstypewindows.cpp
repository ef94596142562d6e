// The two windows before the mass member-type update: the check list
// Win_WarnConvertmemType, then the method window Win_MassTypeUpdate, where
// the user picks the method and the FROM and TO types, confirms the choice
// (which locks it) and starts the pass with Convert. Only inactive members
// are ever converted; nothing is written until Convert.
#include <algorithm>
#include <string>
#include <vector>

#include "common/authorised.h"
#include "common/checklist.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/typenames.h"
#include "data/lookups.h"
#include "data/use.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/list.h"
#include "runtime/ui/window.h"
#include "subscriptions/bulkpasses.h"
#include "subscriptions/masstype.h"

namespace qv {

using fiber::Thread;
using ui::Window;

namespace {

constexpr std::size_t kWindowStack = 25000;
constexpr std::size_t kPassStack = 50000;
constexpr const char* kHelpTopic = "Mass change of member types";

constexpr const char* kGoOn = "?Continue";  // of both windows

// ---- the method window ------------------------------------------------------

constexpr const char* kMethod = "?GLO:MASSUPDATEMETHOD";
constexpr const char* kFromList = "?FromList";
constexpr const char* kToList = "?ToList";
constexpr const char* kFromPrompt = "?FromPrompt";
constexpr const char* kToPrompt = "?ToPrompt";
constexpr const char* kTaggedPrompt = "?TaggedPrompt";
constexpr const char* kAllPrompt = "?AllPrompt";
constexpr const char* kConvert = "?Convert";

Window methodWindow() {
  Window w("Win_MassTypeUpdate", "Mass Update of Member Types   (INACTIVE members only)", ui::WindowKind::Window);
  w.role(ui::WindowRole::Form);
  w.layout(ui::Layout::Placed);
  w.helpTopic(kHelpTopic);
  w.option(kMethod, GLO.MASSUPDATEMETHOD, "Method").at(6, 4, 318, 50);
  struct Method {
    const char *id, *text, *value;
  };
  constexpr Method kMethods[] = {
      {"?ChangeaSingleMemberTypetoanotherType", "Change a Single Member Type to another Type:", "1"},
      {"?TaggedmembersonlytoanotherMemberType", "Tagged members only to another Member Type:", "2"},
      {"?ALLInactivememberstoanotherMemberType", "ALL Inactive members to another Member Type:", "3"}};
  int y = 16;
  for (const Method& m : kMethods) {
    w.radio(kMethod, m.id, m.text, m.value).tip("Inactive members only").at(14, y, 200, 10);
    y += 12;
  }
  // FROM at the left, TO at the right; the TO list's prompt says what the
  // chosen method does.
  w.prompt(kFromPrompt, "Convert Inactive members FROM this Type").at(8, 60, 150, 10);
  w.list(kFromList, "60L(2)@s15@").noSelection(true).tip("Convert FROM this type").at(8, 72, 150, 92);
  w.prompt(kToPrompt, "...TO this Type.").at(170, 60, 154, 10);
  w.prompt(kTaggedPrompt, "All Tagged Inactive members to this Type:").at(170, 60, 154, 10);
  w.prompt(kAllPrompt, "All Inactive members to this Type:").at(170, 60, 154, 10);
  w.list(kToList, "60L(2)@s15@").noSelection(true).tip("Convert TO this type").at(170, 72, 154, 92);
  w.button(kGoOn, "&Continue...").at(8, 172, 60, 16);
  w.button(kConvert, "C&onvert").tip("Proceed with the conversion").disable().at(72, 172, 60, 16);
  w.button("?Cancel", "Cancel").tip("Abort").at(250, 172, 54, 16);
  helpButton(w, 308, 173).tip("Please view this first!");
  return w;
}

// The prompts of the method chosen.
void showMethod(Window& w) {
  const std::string method(GLO.MASSUPDATEMETHOD.str());
  for (const char* id : {kFromPrompt, kFromList, kToPrompt}) w[id].hide(method != "1");
  w[kTaggedPrompt].hide(method != "2");
  w[kAllPrompt].hide(method != "3");
}

// Fills a list with the type names and selects the one the global names.
void fillList(ui::List& list, const std::vector<std::string>& names, std::string_view chosen) {
  list.clear();
  int at = 0;
  for (const std::string& name : names) {
    list.add({name});
    if (!chosen.empty() && name == chosen) at = list.count();
  }
  // With no match no row is highlighted: the global stays blank until a
  // row is picked.
  list.select(at);
  list.changedRows();
}

// The first check the choice fails, with its message; empty when it passes.
std::string refusal(const MassTypeChoice& c) {
  if (c.method == "1" && c.from.empty()) return " Can not proceed!|| 'FROM' Member Type can not be blank.";
  if (c.method == "1" && c.to.empty()) return " Can not proceed!|| 'TO' Member Type can not be blank.";
  if ((c.method == "2" || c.method == "3") && c.to.empty()) return " Can not proceed!|| Member Type can not be blank.";
  if (c.method == "1" && c.to == c.from) return " Can not proceed!|| Member Type is the same.";
  return {};
}

// The checks, with their message on the first failure.
bool choiceHolds(const MassTypeChoice& c) {
  const std::string why = refusal(c);
  if (why.empty()) return true;
  ui::message(why, "Error...", ui::Icon::Exclamation);
  return false;
}

std::string confirmation(const MassTypeChoice& c) {
  if (c.method == "1") return "All '" + c.from + "' Inactive members to '" + c.to + "'.";
  if (c.method == "2") return "All Inactive 'Tagged' members to '" + c.to + "'.";
  return "All Inactive members to '" + c.to + "'.";
}

void blankTypes() {
  GLO.MASSTYPEUPDATE.clear();
  GLO.TESTEXISTMEMBERTYPE.clear();
}

std::string selectedName(Window& w, const char* list) {
  ui::List& l = w.list(list);
  return l.selected() > 0 ? l.shown(l.selected(), 1) : std::string();
}

// Continue: the checks, then the question; Continue there locks the choice.
// False when the window is to close (Abort).
bool confirmChoice(Window& w) {
  const MassTypeChoice c = MassTypeChoiceOfGlobals();
  if (!choiceHolds(c)) return true;
  if (ui::message(confirmation(c), "Please confirm...", ui::Icon::Question, "&Continue|&Abort", 2) != 1) {
    blankTypes();
    return false;
  }
  for (const char* id : {kGoOn, kMethod, kFromList, kToList}) w[id].disable();
  w[kConvert].enable();
  w.select(kConvert);
  return true;
}

// Convert: the checks once more, then the pass on a thread of its own with
// the choice as it stands now. False when it started.
bool convert(Window& w) {
  MassTypeChoice c = MassTypeChoiceOfGlobals();
  if (!choiceHolds(c)) {
    w.select(kFromList);
    return true;
  }
  const int n = fiber::start("ProcessMassTypeConversion", kPassStack);
  if (n == 0) return true;
  c.given = true;
  if (Thread* pass = ui::Desktop::current().scheduler().thread(n)) pass->local<MassTypeChoice>() = c;
  return false;
}

}  // namespace

MassTypeChoice MassTypeChoiceOfGlobals() {
  return {.method = GLO.MASSUPDATEMETHOD.str(),
          .from = std::string(GLO.TESTEXISTMEMBERTYPE.str()),
          .to = std::string(GLO.MASSTYPEUPDATE.str())};
}

void Win_WarnConvertmemType(Thread& t) {
  // A view-only user can make no changes.
  if (RefusedAtLevel(2.0)) return;
  auto& TYP = use<MTypes>(t);
  FileUses uses(TYP);
  if (db::records(TYP) == 0) {
    ui::message("There are no 'Member Types' defined.||To insert see 'Maintenance' then 'Member Types'.",
                "Nothing to convert...", ui::Icon::Information);
    return;
  }
  ConfirmationWindow c("Win_WarnConvertmemType", "Mass Member Type Update", {kGoOn, "           &Continue...", ""},
                       kHelpTopic);
  c.line("?ConvertsINACTIVEmembers", "Converts INACTIVE members of one type to another.");
  c.checkListHeading();
  c.box("?DoyouhaveacurrentdataBackup", "Do you have a current data &Backup ?    ");
  c.box("?ArebothfromtoMemberTypesdefinedunderMaintenance",
        "Are both (from/to) 'Member Types' defined under 'Maintenance' ?");
  c.box("?IamawarethatonlyINACTIVEmemberscanbeconverted", "I am aware that only INACTIVE members can be converted.");
  // The notes stand apart from the boxes.
  c.line("?BoththeFromandToTypesmustexist", "Both the 'From' and 'To' Types must exist in the 'Member Types' file.")
      .at(12, 114, 270, 10);
  c.line("?Formoredetails", "For more details select the 'Help' button below.").at(12, 126, 270, 10);
  c.w[kGoOn].tip("Go to next step. (Type selection)").procedure("Win_MassTypeUpdate");
  c.w["?Cancel"].tip("Abort");
  c.apply();
  if (!c.w.open()) return;
  while (auto e = c.w.accept()) {
    if (e.accepted(kGoOn)) {
      fiber::start("Win_MassTypeUpdate", kWindowStack);
      c.w.close();
    } else if (e.accepted("?Cancel")) {
      c.w.close();
    }
    c.apply();
  }
}

void Win_MassTypeUpdate(Thread& t) {
  GLO.MASSUPDATEMETHOD = "1";
  auto& TYP = use<MTypes>(t);
  FileUses uses(TYP);
  Window w = methodWindow();
  showMethod(w);
  if (!w.open()) return;
  while (auto e = w.accept()) {
    if (e.is(ui::EventKind::OpenedWindow)) {
      std::vector<std::string> names;
      const TypesRead read = ReadMemberTypeNames(TYP, names);
      std::sort(names.begin(), names.end());
      fillList(w.list(kFromList), names, GLO.TESTEXISTMEMBERTYPE.str());
      fillList(w.list(kToList), names, GLO.MASSTYPEUPDATE.str());
      if (read == TypesRead::Failed) w.close();
    } else if (e.accepted(kMethod)) {
      showMethod(w);
    } else if (e.newSelection(kFromList)) {
      GLO.TESTEXISTMEMBERTYPE = selectedName(w, kFromList);
    } else if (e.newSelection(kToList)) {
      GLO.MASSTYPEUPDATE = selectedName(w, kToList);
    } else if (e.accepted(kGoOn)) {
      if (!confirmChoice(w)) w.close();
    } else if (e.accepted(kConvert)) {
      if (!convert(w)) w.close();
    } else if (e.accepted("?Cancel")) {
      blankTypes();
      w.close();
    }
  }
}

}  // namespace qv
