// Every form of the three programs with a money or number field, found by
// opening each procedure they register over a small folder, as the member
// browse calls its forms: whatever way the secretary leaves such a field and
// comes back (Tab, Enter, a click elsewhere, Cancel or Escape answered No, a
// check that shows the window again), OK saves the value the field shows, or
// the form refuses, naming the field, and saves nothing. What would be saved
// is what the field's variable holds as the form closes after OK. Then every
// window, every kind of control: each key lands or is refused aloud, and
// what is saved is what was shown at OK. A window that opens behind a
// question (a report's option, its preview) is reached by answering it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/halt.h"
#include "common/passticks.h"
#include "common/runtime_setup.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "numfind/numfind.h"
#include "qvale4.h"
#include "runtime/base/decimal.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/db/errors.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/input.h"
#include "runtime/ui/layout.h"
#include "runtime/ui/refusal.h"
#include "runtime/ui/value.h"
#include "runtime/ui/window.h"
#include "support/datafolder.h"
#include "support/qtapp.h"
#include "support/records.h"
#include "zuvidu/zuvidu.h"

namespace qv {
namespace {

struct Halted {};
class FormCase;

// The programs whose procedures are looked through, each registered alone
// (they share names such as "Main").
struct Program {
  const char* name;
  void (*registerAll)();
};
const Program kPrograms[] = {
    {"QVale4", registerQVale4}, {"Numfind", numfind::registerNumfind}, {"zuvidu", zuvidu::registerZuvidu}};

bool numberField(const ui::Control& c) {
  if (c.kind() != ui::ControlKind::Entry && c.kind() != ui::ControlKind::Spin) return false;
  if (!c.binding() || c.readOnly() || c.hidden() || !c.enabled() || !c.takesFocus()) return false;
  return base::Picture(c.picture()).kind() == base::Picture::Kind::Number;
}

// Brings the field's tab to the front, as a click on the tab does: a field
// on a tab not chosen is out of sight until then. False when the field is on
// no tab, or its tab cannot be chosen.
bool showTabOf(ui::Window& w, const std::string& field) {
  for (ui::Control* c = w.find(field); c && !c->parent().empty(); c = w.find(c->parent())) {
    if (c->kind() != ui::ControlKind::Tab) continue;
    ui::Control* sheet = w.find(c->parent());
    if (!sheet) return false;
    const auto& tabs = sheet->tabs();
    const auto at = std::find(tabs.begin(), tabs.end(), c);
    return at != tabs.end() && ui::input::chooseTab(w, sheet->id(), static_cast<int>(at - tabs.begin()) + 1);
  }
  return false;
}

// What the form's field holds as its window closes: what would be saved.
struct Closing : ui::Observer {
  std::string procedure, field;
  std::optional<ui::Value> held;
  void closed(ui::Window& w) override {
    if (w.procedure() != procedure) return;
    if (ui::Control* c = w.find(field)) held = c->binding().get();
  }
};

enum class Way { Tab, Enter, ClickElsewhere, CancelNo, EscapeNo, Redisplay };
const char* wayName(Way w) {
  static const char* names[] = {"Tab", "Enter", "click elsewhere", "Cancel, No", "Escape, No", "redisplay"};
  return names[static_cast<int>(w)];
}

class AllForms : public ::testing::Test {
 public:
  void SetUp() override {
    test::qtApplication();  // the reports a procedure may open lay out text
    InstallRuntimeHooks();
    setStepTicks(true);
    setProgramEnd([](std::string_view) { throw Halted{}; });
    makeSeed();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(seeded, ignored);
    setProgramEnd(nullptr);
    registerOnly(nullptr);
  }

  static void registerOnly(void (*registerAll)()) {
    for (const std::string& name : fiber::procedureNames()) fiber::unregisterProcedure(name);
    if (registerAll) registerAll();
  }

  // A folder with a member type, a member of it, a revenue item and a receipt
  // of each kind: what the forms read as they open. Seeded once; each run
  // starts from a copy in a folder of its own.
  static inline std::filesystem::path seeded;
  static void makeSeed() {
    seeded = std::filesystem::temp_directory_path() / ("qvforms" + std::to_string(::getpid()));
    test::TempDataFolder folder;
    test::seedTypes({{.type = "Full", .fee = "60"}});
    test::seedMembers({{.id = 1, .number = 40, .last = "Adams", .first = "Ann", .type = "Full"}});
    test::seedRevenueItems({"Dinner"});
    test::seedReceipts({{.memberId = 1,
                         .memberNumber = 40,
                         .receipt = 1,
                         .paid = test::testToday() - 10,
                         .name = "Adams",
                         .kind = "Full",
                         .method = "Cash",
                         .amount = "60"}});
    db::releaseIdleConnections();
    std::filesystem::copy(folder.path(), seeded);
  }
  static void seed() { std::filesystem::copy(seeded, db::dataFolder()); }

  // Calls the procedure for a new record as a browse calls its form: its
  // own browse (nothing in the buffers) or, with `member`, the member browse
  // (the member and its type in the thread's buffers, the globals set).
  static void callAsBrowse(ui::Driver& d, const std::string& procedure, bool member) {
    d.start(
        [procedure, member](fiber::Thread& t) {
          auto& MBR = use<Members2>(t);
          auto& TYP = use<MTypes>(t);
          auto& REC = use<SubsRC>(t);
          auto& REC2 = use<SundryRC>(t);
          FileUses uses(TYP, MBR, REC, REC2);
          t.CallRequest = InsertRecord;
          t.CallNavRequest = 0;
          if (!member) {
            call(procedure, t);
            return;
          }
          db::clear(MBR);
          MBR.MemberID = 1;
          if (db::get(MBR, Members2::PRIMARYKEY) != 0) return;
          TYP.MemberType = MBR.MemberType.str();
          if (db::get(TYP, MTypes::MEMBERTYPEKEY) != 0) db::clear(TYP);
          GLO.SelMemberID = MBR.MemberID;
          GLO.SelMemberNumber = MBR.MemberNumber;
          GLO.TYPEFEE = TYP.SUBSCRIPTIONFEE.value();
          db::clear(REC);
          db::clear(REC2);
          REC.MemberID = REC2.Members2ID = 1;
          call(procedure, t);
        },
        "Test");
  }
  // Calls the procedure as a browse calls it, then answers what it asks
  // before `window` opens (Yes where offered, else the question's own
  // button; a dialog is cancelled), so that a window behind a question (a
  // report's option, its preview) is reached too; with no window named,
  // until nothing more is asked. The windows open after each answer, in
  // the order met.
  static std::vector<std::string> reach(ui::Driver& d, const std::string& procedure, bool member,
                                        const std::string& window = {}) {
    callAsBrowse(d, procedure, member);
    std::vector<std::string> met;
    for (int n = 0;; ++n) {
      for (ui::Window* w : d.windows())
        if (std::find(met.begin(), met.end(), w->procedure()) == met.end()) met.push_back(w->procedure());
      if (!window.empty() && d.find(window)) break;
      ui::Question* q = d.question();
      if (!q || n == 12) break;
      if (q->kind != ui::Question::Kind::Message) {
        d.dialog("", false);
        continue;
      }
      int button = q->defaultButton > 0 ? q->defaultButton : 1;
      for (std::size_t i = 0; i < q->buttons.size(); ++i)
        if (plainText(q->buttons[i]) == "Yes") button = static_cast<int>(i) + 1;
      d.answer(std::to_string(button));
    }
    return met;
  }
  static std::string plainText(std::string s) {
    std::erase(s, '&');
    return s;
  }
  static void call(const std::string& procedure, fiber::Thread& t) {
    try {
      fiber::call(procedure, t);
    } catch (const Halted&) {
    }
  }

  // The windows the procedure opened that hold money or number fields, and
  // whether they opened only for a member.
  struct Form {
    std::vector<std::string> fields;
    bool member = false;
  };
  static std::map<std::string, Form> formsOf(const std::string& procedure) {
    std::map<std::string, Form> forms;
    for (bool member : {false, true}) {
      test::TempDataFolder folder;
      resetGlobals();
      seed();
      ui::Driver d;
      d.scheduler().log = [](const std::string&) {};
      for (const std::string& name : reach(d, procedure, member)) {
        ui::Window* w = d.find(name);
        if (!w || forms.contains(name)) continue;
        Form f{{}, member};
        for (auto& c : w->controls()) {
          showTabOf(*w, c->id());
          if (numberField(*c)) f.fields.push_back(c->id());
        }
        if (!f.fields.empty()) forms[w->procedure()] = f;
      }
    }
    return forms;
  }
};

struct Case {
  std::string procedure, window, field, typed;
  Way way;
  bool member;
};

std::string plain(std::string s) {
  std::erase(s, '&');
  return s;
}

// The field's name as its refusal gives it.
std::string nameOf(const ui::Control& c) {
  const std::string text = ui::refusalText(c);
  return text.substr(0, text.find(" must be "));
}

// Another field of the window to click on, blank when there is none.
std::string elsewhere(ui::Window& w, const std::string& field) {
  for (auto& c : w.controls())
    if (c->id() != field && c->isField() && c->takesFocus() && !c->readOnly() && !c->hidden() && c->enabled() &&
        c->kind() == ui::ControlKind::Entry)
      return c->id();
  return {};
}

// The button that leaves without saving; the one that acts: the default
// button, else OK, else the first one that neither leaves nor helps.
std::string buttonOf(ui::Window& w, bool cancel) {
  std::string first;
  for (auto& c : w.controls()) {
    if (c->kind() != ui::ControlKind::Button || c->hidden() || !c->enabled()) continue;
    const std::string text = plain(c->text());
    const bool leaves = c->abandons() || text == "Cancel" || text == "Close";
    if (cancel && leaves) return c->id();
    if (cancel) continue;
    if (c->isDefault() || text == "OK") return c->id();
    if (first.empty() && !leaves && text != "Help" && c->helpTopic().empty()) first = c->id();
  }
  return first;
}

// Every question is answered: No where the form asks before it is left
// and where the kit's form offers to add another record, else Yes where the
// form asks to confirm, else the button the question proposes; a dialog is
// cancelled. What each said is kept.
void answerEvery(ui::Driver& d, bool leaving, std::vector<std::string>& said) {
  for (int n = 0; ui::Question* q = d.question(); ++n) {
    if (n > 20) return;
    said.push_back(q->caption + ": " + q->text);
    if (q->kind != ui::Question::Kind::Message) {
      d.dialog("", false);
      continue;
    }
    int button = q->defaultButton > 0 ? q->defaultButton : 1;
    const bool no = leaving || q->caption == "Record Added";
    for (std::size_t i = 0; i < q->buttons.size(); ++i)
      if (plain(q->buttons[i]) == (no ? "No" : "Yes")) button = static_cast<int>(i) + 1;
    d.answer(std::to_string(button));
  }
}

class FormCase {
 public:
  explicit FormCase(const Case& k) : k_(k) {
    resetGlobals();
    AllForms::seed();
    d_.scheduler().log = [](const std::string&) {};
    closing_.procedure = k.window;
    closing_.field = k.field;
    d_.show(&closing_);
  }
  ~FormCase() { d_.show(nullptr); }

  // What went wrong, blank when the rule held (or the case does not apply).
  std::string run() {
    AllForms::reach(d_, k_.procedure, k_.member, k_.window);
    ui::Window* w = d_.find(k_.window);
    if (!w) return "the form did not open";
    d_.window(k_.window);
    showTabOf(*w, k_.field);
    const std::string name = nameOf((*w)[k_.field]);
    picture_ = (*w)[k_.field].picture();
    // A slip: no number, or wider than the field takes.
    const auto most = (*w)[k_.field].largest();
    slip_ = !std::isdigit(static_cast<unsigned char>(k_.typed[0])) || (most && *base::Decimal::parse(k_.typed) > *most);
    const std::string ok = buttonOf(*w, false);
    if (ok.empty()) return "the form has no OK button";
    fillOthers(*w);
    // Clicked into, its primed text selected and typed over.
    if (!d_.focus(k_.field) || !ui::input::type(*w, k_.field, k_.typed)) return "the field took no typing";
    beeps_ = d_.beeps();
    shown_ = (*w)[k_.field].screen();  // Enter may save at once
    if (std::string wrong = leave(*w); !wrong.empty()) return wrong;
    answerAll(!okPressed_);
    if ((w = d_.find(k_.window))) {
      d_.window(k_.window);
      shown_ = (*w)[k_.field].screen();
      okPressed_ = true;
      d_.press(ok);
      answerAll(false);
    }
    return judge(name);
  }

 private:
  // The form's other empty fields given a value, and a spin below its range
  // its lowest, so that the form's own checks (a name required, a range's
  // start) let a good value through.
  void fillOthers(ui::Window& w) {
    for (auto& c : w.controls()) {
      if (c->id() == k_.field || (!numberField(*c) && c->kind() != ui::ControlKind::Entry) || !c->binding() ||
          c->readOnly() || c->hidden() || !c->enabled() || !c->takesFocus())
        continue;
      const base::Picture p(c->picture());
      std::string shown(base::clip(c->screen()));
      shown.erase(0, shown.find_first_not_of(' '));
      if (p.kind() == base::Picture::Kind::Text && shown.empty()) ui::input::type(w, c->id(), "Zed");
      const bool belowRange = c->kind() == ui::ControlKind::Spin && ui::Binding::asReal(c->binding().get()) < c->low();
      if (p.kind() == base::Picture::Kind::Number && (shown.empty() || belowRange)) ui::input::type(w, c->id(), "1");
    }
  }

  std::string leave(ui::Window& w) {
    switch (k_.way) {
      case Way::Tab:
        d_.key(k_.field, ui::Key::Tab);
        break;
      case Way::Enter:
        okPressed_ = true;
        d_.key(k_.field, ui::Key::Enter);
        break;
      case Way::ClickElsewhere: {
        const std::string other = elsewhere(w, k_.field);
        if (other.empty())
          d_.key(k_.field, ui::Key::Tab);
        else
          d_.focus(other);
        break;
      }
      case Way::CancelNo: {
        const std::string cancel = buttonOf(w, true);
        if (cancel.empty()) return "the form has no Cancel button";
        d_.press(cancel);
        break;
      }
      case Way::EscapeNo:
        d_.key(k_.field, ui::Key::Escape);
        break;
      case Way::Redisplay:
        w.display();
        d_.run();
        break;
    }
    return {};
  }

  void answerAll(bool leaving) { answerEvery(d_, leaving, said_); }

  std::string judge(const std::string& name) {
    if (!d_.find(k_.window)) {
      if (!okPressed_) return {};  // left without OK: nothing to judge
      if (!closing_.held) return "closed without the field";
      ui::Value out;
      if (!ui::deformat(shown_, picture_, *closing_.held, out))
        return "saved " + ui::format(*closing_.held, "@n-20.4") + " while the field showed \"" + shown_ +
               "\", no value";
      if (ui::Binding::asDecimal(out) != ui::Binding::asDecimal(*closing_.held))
        return "saved " + ui::format(*closing_.held, "@n-20.4") + " while the field showed \"" + shown_ + "\"";
      ++saves;
      return {};
    }
    for (const std::string& s : said_)
      if (s.starts_with(std::string(ui::kRefusalCaption) + ": " + name + " must be ")) return {};
    ui::Window& w = d_.window(k_.window);
    if (!said_.empty() && w.focus() != k_.field) {
      ++otherChecks;  // the form's own check on another field: nothing saved
      return {};
    }
    if (d_.beeps() > beeps_ && w.focus() == k_.field) return {};  // a spin's value before, shown again
    if (!said_.empty()) {
      if (!slip_) return {};  // the form's own check of the value
      return "refused without naming " + name + ": \"" + said_.back() + "\"";
    }
    // Nothing said and the window open (a form that acts and stays): the
    // field's variable must hold what it shows.
    ui::Value out;
    const ui::Value held = w[k_.field].binding().get();
    if (!ui::deformat(shown_, picture_, held, out) || ui::Binding::asDecimal(out) != ui::Binding::asDecimal(held))
      return "acted on " + ui::format(held, "@n-20.4") + " while the field showed \"" + shown_ + "\"";
    ++saves;
    return {};
  }

 public:
  static inline int otherChecks = 0;  // cases a check on another field ended
  static inline int saves = 0;        // cases that saved what was shown

 private:
  Case k_;
  ui::Driver d_;
  Closing closing_;
  std::vector<std::string> said_;
  std::string shown_, picture_;
  int beeps_ = 0;
  bool okPressed_ = false, slip_ = false;
};

TEST_F(AllForms, WhatANumberFieldShowsAtOkIsWhatIsSavedOrTheFormRefusesNamingIt) {
  // Two good values (a form may take only one), then the slips.
  const char* typed[] = {"5", "1", "6o", "1000000000"};
  const Way ways[] = {Way::Tab, Way::Enter, Way::ClickElsewhere, Way::CancelNo, Way::EscapeNo, Way::Redisplay};
  std::set<std::string> seen;  // a window opened by several procedures is tried once
  int cases = 0, registered = 0, called = 0;
  for (const Program& program : kPrograms) {
    registerOnly(program.registerAll);
    const std::vector<std::string> names = fiber::procedureNames();
    registered += static_cast<int>(names.size());
    for (const std::string& procedure : names) {
      if (procedure == program.name) {  // the whole program: its windows come from their own procedures
        ++called;
        continue;
      }
      const std::map<std::string, Form> forms = formsOf(procedure);
      ++called;
      for (const auto& [window, form] : forms) {
        const std::vector<std::string>& fields = form.fields;
        if (!seen.insert(window).second) continue;
        FormCase::saves = FormCase::otherChecks = 0;
        for (const std::string& field : fields)
          for (const char* text : typed)
            for (Way way : ways) {
              const Case k{procedure, window, field, text, way, form.member};
              SCOPED_TRACE(program.name + std::string(" ") + window + " " + field + " \"" + text + "\" " +
                           wayName(way));
              test::TempDataFolder folder;
              std::string wrong;
              {
                FormCase run(k);
                wrong = run.run();
              }
              EXPECT_EQ(wrong, "");
              ++cases;
            }
        std::cout << program.name << " " << window << " (" << procedure << (form.member ? ", for a member" : "")
                  << "):";
        for (const std::string& field : fields) std::cout << ' ' << field;
        std::cout << "; saved as shown " << FormCase::saves << ", ended by a check on another field "
                  << FormCase::otherChecks << '\n';
      }
    }
  }
  // Every procedure the registry holds was looked through.
  EXPECT_EQ(called, registered);
  EXPECT_GT(cases, 0);
}

// ---- Every window, every kind of control ------------------------------------

// The kind of control a key meets, as the table names it.
std::string kindOf(const ui::Control& c) {
  switch (c.kind()) {
    case ui::ControlKind::Entry:
      switch (base::Picture(c.picture()).kind()) {
        case base::Picture::Kind::Date: return "date";
        case base::Picture::Kind::Time: return "time";
        case base::Picture::Kind::Number: return "number";
        case base::Picture::Kind::Pattern: return "pattern";
        default: return "text";
      }
    case ui::ControlKind::Spin: return "spin";
    case ui::ControlKind::Text: return "text box";
    case ui::ControlKind::RichText: return "rich text";
    case ui::ControlKind::Radio: return "radio group";
    case ui::ControlKind::Check: return "check box";
    case ui::ControlKind::List: return "list";
    case ui::ControlKind::DropList: return "drop list";
    case ui::ControlKind::Combo: return "combo";
    case ui::ControlKind::Button: return "button";
    case ui::ControlKind::Sheet: return "tabs";
    default: return "other";
  }
}

// A one-line text field the user types into, with a width.
bool widthField(const ui::Control& c) {
  return (c.kind() == ui::ControlKind::Entry || c.kind() == ui::ControlKind::Combo) && c.textWidth() > 0 &&
         !c.readOnly() && c.binding();
}

// A control whose value the user gives and the window saves: a field, a
// box or an option group, bound, open to change and hidden by nothing.
bool judged(ui::Window& w, const ui::Control& c) {
  switch (c.kind()) {
    case ui::ControlKind::Entry: case ui::ControlKind::Spin: case ui::ControlKind::Combo: case ui::ControlKind::Text:
    case ui::ControlKind::Check: case ui::ControlKind::Option:
      break;
    default:
      return false;
  }
  if (!c.binding() || c.readOnly() || !c.enabled()) return false;
  for (const ui::Control* x = &c; x; x = x->parent().empty() ? nullptr : w.find(x->parent()))
    if (x->hidden()) return false;
  return true;
}

// What a judged control showed at OK.
struct Shown {
  ui::ControlKind kind;
  std::string picture, screen;
};

// Whether the value held is the one the control showed: a text as shown,
// a box or a group the value it showed chosen, a number, date or time the
// value its text gives.
bool savedAsShown(const Shown& s, const ui::Value& held) {
  const std::string heldText(base::clip(ui::toText(held)));
  if (s.kind == ui::ControlKind::Check || s.kind == ui::ControlKind::Option)
    return base::textEquals(base::clip(s.screen), heldText);
  if (s.picture.empty() || base::Picture(s.picture).kind() == base::Picture::Kind::Text) return base::clip(s.screen) == heldText;
  ui::Value out;
  return ui::deformat(s.screen, s.picture, held, out) && ui::format(out, s.picture) == ui::format(held, s.picture);
}

// What the window's controls hold as it closes: what would be saved.
struct HeldValues : ui::Observer {
  std::string procedure;
  std::optional<std::map<std::string, ui::Value>> held;
  void closed(ui::Window& w) override {
    if (w.procedure() != procedure || held) return;
    held.emplace();
    for (auto& c : w.controls())
      if (c->binding()) (*held)[c->id()] = c->binding().get();
  }
};

struct KeysFound {
  std::set<std::string> kinds;  // the kinds of control met
  int saved = 0;                // windows closed by OK with their texts judged
};

// One window: its text fields' widths against their variables', then each
// control of its Tab chain given printable keys (a text field typed to its
// width, one key past it and a paste that does not fit), left by Tab and
// clicked back into, the window shown again; then OK. (Escape and Cancel
// close most of these windows unasked; a number field's table above takes
// them with No.) A key that lands changes the control; one that does not
// is refused with the beep and a line; what every field, box and group
// holds as the window closes is what it showed at OK.
class KeysCase {
 public:
  KeysCase(std::string procedure, std::string window, bool member)
      : procedure_(std::move(procedure)), window_(std::move(window)), member_(member) {
    resetGlobals();
    AllForms::seed();
    d_.scheduler().log = [](const std::string&) {};
    held_.procedure = window_;
    d_.show(&held_);
  }
  ~KeysCase() { d_.show(nullptr); }

  std::vector<std::string> run(KeysFound& found) {
    AllForms::reach(d_, procedure_, member_, window_);
    ui::Window* w = d_.find(window_);
    if (!w) return {"the window did not open"};
    d_.window(window_);
    for (auto& c : w->controls())
      if (widthField(*c) && c->binding().width() > 0 && base::Picture(c->picture()).width() > c->binding().width())
        wrong("shows " + std::to_string(base::Picture(c->picture()).width()) + " characters, its variable holds " +
                  std::to_string(c->binding().width()),
              *c);
    std::vector<std::string> stops;
    for (ui::Control* c : ui::tabStops(*w)) stops.push_back(c->id());
    for (const std::string& id : stops) {
      if (!(w = d_.find(window_))) return wrongs_;  // a key or a focus closed it: nothing to judge
      if (!w->takesInput()) break;
      showTabOf(*w, id);
      ui::Control* c = w->find(id);
      if (!c || !c->visible() || !c->enabled() || !d_.focus(id)) continue;
      answerEvery(d_, true, said_);
      if (!(w = d_.find(window_)) || w->focus() != id) continue;
      found.kinds.insert(kindOf(*c));
      keysOn(*w, *c);
      answerEvery(d_, true, said_);
      if (!(w = d_.find(window_)) || !w->takesInput()) continue;
      outAndBack(*w, id);
    }
    if (!(w = d_.find(window_)) || !w->takesInput()) return wrongs_;
    const std::string ok = buttonOf(*w, false);
    if (ok.empty()) return wrongs_;
    for (auto& c : w->controls())
      if (judged(*w, *c)) shown_[c->id()] = {c->kind(), c->picture(), c->screen()};
    d_.press(ok);
    answerEvery(d_, false, said_);
    if (d_.find(window_) || !held_.held) return wrongs_;  // a check of the form's own held it open
    ++found.saved;
    for (const auto& [id, shown] : shown_)
      if (auto it = held_.held->find(id); it != held_.held->end() && !savedAsShown(shown, it->second))
        wrongs_.push_back(id + ": saved \"" + ui::toText(it->second) + "\" while it showed \"" + shown.screen + "\"");
    return wrongs_;
  }

 private:
  void wrong(const std::string& what, const ui::Control& c) { wrongs_.push_back(c.id() + " (" + kindOf(c) + "): " + what); }

  // The key was refused: it must have beeped and said why.
  void refusedAloud(ui::Window& w, const ui::Control& c, int beeps, const std::string& what) {
    if (d_.beeps() <= beeps) wrong(what + " was refused without the beep", c);
    if (w.refusedLine().empty()) wrong(what + " was refused without a line", c);
  }

  void keysOn(ui::Window& w, ui::Control& c) {
    const int beeps = d_.beeps();
    if (widthField(c)) {
      const int width = c.textWidth();
      const std::string full(static_cast<std::size_t>(width), 'W');
      // Cleared, as the secretary selects the text and deletes it, then typed.
      if (!ui::input::type(w, c.id(), "")) return wrong("could not be cleared", c);
      if (!d_.typeKeys(full) || base::clip(c.screen()) != full) return wrong("typed to its width, shows \"" + c.screen() + "\"", c);
      int before = d_.beeps();
      if (d_.typeKeys("W")) return wrong("took a key past its width", c);
      refusedAloud(w, c, before, "a key past its width");
      if (w.refusedLine().find(std::to_string(width)) == std::string::npos)
        wrong("the line \"" + w.refusedLine() + "\" gives no width", c);
      before = d_.beeps();
      if (d_.typeKeys("WWW")) return wrong("took a paste past its width", c);
      refusedAloud(w, c, before, "a paste past its width");
      if (base::clip(c.screen()) != full) return wrong("cut to \"" + c.screen() + "\"", c);
      return;
    }
    switch (c.kind()) {
      case ui::ControlKind::Entry: case ui::ControlKind::Spin: case ui::ControlKind::Text: case ui::ControlKind::Combo:
      case ui::ControlKind::RichText: {
        if (c.readOnly()) {
          if (d_.typeKeys("7")) return wrong("a read-only field took a key", c);
          return refusedAloud(w, c, beeps, "a key on a read-only field");
        }
        // Its own text typed again: every key lands as typed.
        std::string text(base::clip(c.screen()));
        text.erase(0, text.find_first_not_of(' '));
        if (text.empty() || c.multiLine() || !ui::input::type(w, c.id(), "")) return;
        if (!d_.typeKeys(text)) return refusedAloud(w, c, beeps, "its own text typed again");
        return;
      }
      default: {
        if (d_.typeKeys("7")) return;  // a list that chose an entry by it
        refusedAloud(w, c, beeps, "a typed key");
      }
    }
  }

  // Left by Tab, clicked back into, the window shown again: what the
  // control shows once taken (a number laid out, an address in small
  // letters) stands.
  void outAndBack(ui::Window& w, const std::string& id) {
    d_.key(id, ui::Key::Tab);
    answerEvery(d_, true, said_);
    if (!d_.find(window_) || !w.takesInput()) return;
    if (w.focus() != id) d_.focus(id);
    answerEvery(d_, true, said_);
    if (!d_.find(window_) || !w.takesInput()) return;
    const std::string before = w[id].screen();
    w.display();
    d_.run();
    if (d_.find(window_) && w[id].screen() != before)
      wrong("showed \"" + before + "\", and \"" + w[id].screen() + "\" once the window was shown again", w[id]);
  }

  std::string procedure_, window_;
  bool member_;
  ui::Driver d_;
  HeldValues held_;
  std::vector<std::string> said_, wrongs_;
  std::map<std::string, Shown> shown_;
};

TEST_F(AllForms, EveryKeyOnEveryWindowLandsOrIsRefusedAloudAndTextIsSavedAsShown) {
  KeysFound found;
  int registered = 0, tried = 0, windows = 0, tested = 0;
  std::set<std::string> seen;
  for (const Program& program : kPrograms) {
    registerOnly(program.registerAll);
    const std::vector<std::string> names = fiber::procedureNames();
    registered += static_cast<int>(names.size());
    for (const std::string& procedure : names) {
      ++tried;
      if (procedure == program.name) continue;  // the whole program: its windows come from their own procedures
      for (bool member : {false, true}) {
        std::vector<std::string> opened;
        {
          test::TempDataFolder folder;
          resetGlobals();
          seed();
          ui::Driver d;
          d.scheduler().log = [](const std::string&) {};
          opened = reach(d, procedure, member);
        }
        for (const std::string& window : opened) {
          if (!seen.insert(window).second) continue;
          ++windows;
          SCOPED_TRACE(program.name + std::string(" ") + window + " (" + procedure + (member ? ", for a member)" : ")"));
          test::TempDataFolder folder;
          std::vector<std::string> wrongs;
          {
            KeysCase run(procedure, window, member);
            wrongs = run.run(found);
          }
          ++tested;
          for (const std::string& w : wrongs) ADD_FAILURE() << w;
        }
      }
    }
  }
  std::cout << "procedures " << tried << " of " << registered << ", windows " << tested << " of " << windows
            << ", closed by OK and judged " << found.saved << "; kinds:";
  for (const std::string& k : found.kinds) std::cout << ' ' << k;
  std::cout << '\n';
  // Every procedure the registry holds was called, every window found was
  // tried, and each kind of control was met (no window shows a drop list:
  // the member form's salutation is hidden; the window model's own tests
  // give one keys).
  EXPECT_EQ(tried, registered);
  EXPECT_EQ(tested, windows);
  for (const char* kind : {"text", "date", "time", "number", "spin", "radio group", "check box", "list", "button"})
    EXPECT_TRUE(found.kinds.contains(kind)) << "no " << kind << " was met";
}

}  // namespace
}  // namespace qv
