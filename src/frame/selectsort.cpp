// The select and sort dialog: which members a print or export run takes
// (status, member types, month joined) and in which order, the letters and
// labels overrides, and an optional page or member-number range.
//
// The run reads its choice from the shared defaults record afterwards: the
// key and filter are written there only when the user completes the
// dialog, so a cancelled dialog leaves the previous choice as it was.
#include "frame/selectsort.h"

#include <array>
#include <string>

#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/typenames.h"
#include "common/warnings.h"
#include "data/control.h"
#include "data/reference.h"
#include "data/use.h"
#include "frame/preferences_window.h"
#include "frame/selectsort_rules.h"
#include "runtime/db/errors.h"
#include "runtime/db/view.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

using ui::Window;

constexpr const char* kTypeList = "?TYP:MEMBERTYPE";
constexpr const char* kRangePages = "?GLO:PRINTPAGERANGEYN";
constexpr const char* kRangeNumbers = "?GLO:PRINTMEMNUMRANGEYN";
constexpr const char* kMonthOn = "?LOC:BYMEMJOINONOFF";
constexpr const char* kMonths = "?LOC:BYMEMJOIN";
constexpr const char* kOverrides[] = {"?GLO:FORCEIGNOREALTNAME", "?GLO:FORCEIGNOREEXCLUFROMLETTERS",
                                      "?GLO:FORCEIGNOREEXCLUFROMLABELS"};
// What a tagged, highlighted or category sort leaves out of the user's hands.
constexpr const char* kTypeChoice[] = {"?Active", "?Inactive", "?TYPEPROMPT", kTypeList};
constexpr int kWidth = 356, kHeight = 254;

struct SelectLocals {
  std::string LOCALMEMBERFILTER;    // the status choice
  std::uint8_t BYMEMJOINONOFF = 0;  // the month option
  std::uint8_t BYMEMJOIN = 0;       // 1..12 while the month option is on
  base::FixedText<20> key;          // the Sort by choice, written out on OK
  bool specialSort = false;         // the last sort choice focused was tagged, highlighted or a category
};

ui::Control& radio(Window& w, const char* option, std::string_view text, std::string_view value,
                   std::string_view status) {
  return w.radio(option, idOfText(text), text, value).statusText(status);
}

// The window in two columns: what to include at the left (status, types,
// month joined), the order at the right with the overrides under it; the
// range boxes and the buttons across the foot.
constexpr int kLeft = 8, kLeftWidth = 152, kRight = 168, kRightWidth = 180;

void selectionControls(Window& w, SelectLocals& loc) {
  const int inner = kLeft + 6, innerWidth = kLeftWidth - 12;
  w.group("?SELECTGROUP", " Select ").at(kLeft, 6, kLeftWidth, 124);
  w.option("?LOCALMEMBERFILTER", loc.LOCALMEMBERFILTER, "Status")
      .parent("?SELECTGROUP")
      .statusText("Include Active, Inactive, or Both.")
      .at(inner, 18, innerWidth, 26);
  radio(w, "?LOCALMEMBERFILTER", " &Active", kActiveOnly, "Include Active members only.").at(inner + 6, 30, 42, 10);
  radio(w, "?LOCALMEMBERFILTER", " &Inactive", kInactiveOnly, "Include Inactive members only.")
      .at(inner + 50, 30, 44, 10);
  radio(w, "?LOCALMEMBERFILTER", " &Both", kBothStatuses, "Include Both Active and Inactive members.")
      .at(inner + 96, 30, 40, 10);
  w.prompt("?TYPEPROMPT", "Highlight M/Types to include.").parent("?SELECTGROUP").at(inner, 50, innerWidth, 10);
  w.list(kTypeList, "60L(2)@s15@")
      .multiMark(true)
      .parent("?SELECTGROUP")
      .statusText("Highlight the types to include. (none for all)")
      .tip("Select or de-select as required.\n (To include ALL select none)")
      .at(inner, 62, innerWidth, 62);
  // Sort by: name, number, type, tagged and highlighted in the first column,
  // the twelve categories in two columns under their heading.
  w.option("?REPORTKEY", loc.key, " Sort by ")
      .statusText("Sort by Name or Type or include only tagged members or those assigned to a catergory.")
      .at(kRight, 6, kRightWidth, 102);
  int plain = 0, category = 0;
  for (const SortChoice& c : sortChoices()) {
    ui::Control& r = radio(w, "?REPORTKEY", c.text, c.key, c.status);
    if (std::string_view(c.key).starts_with("MBR:CatKey")) {
      r.at(kRight + 62 + category / 6 * 58, 30 + category % 6 * 12, 56, 10);
      ++category;
    } else {
      r.at(kRight + 6, 18 + plain++ * 12, 58, 10);
    }
  }
  w.prompt("?PROMPT2", "...or by categories").at(kRight + 62, 18, 110, 10);
  ui::Binding note([] { return ui::Value(std::string("Firstly will be sorted by Street/Area code then your selection")); },
                   [](const ui::Value&) {});
  w.string("?STREETCODESTRG", std::move(note)).hide().at(kRight, 112, kRightWidth, 20);
  w.option(kMonths, loc.BYMEMJOIN, " Month Joined ").at(kLeft, 136, kLeftWidth, 52);
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 1; m <= 12; ++m)
    radio(w, kMonths, months[m - 1], std::to_string(m), {})
        .at(kLeft + 6 + (m - 1) % 4 * 36, 148 + (m - 1) / 4 * 12, 34, 10);
  w.check(kMonthOn, " Members who joined for a selected month only.", loc.BYMEMJOINONOFF)
      .at(kLeft, 192, kLeftWidth + 20, 10);
}

void overrideAndRangeControls(Window& w) {
  w.group("?GROUP2", " Letters/Labels - Override")
      .statusText("For details select the 'Help' button.")
      .at(kRight, 136, kRightWidth, 52);
  w.check(kOverrides[0], " Disallow use of  'Alternative Address Name'.", GLO.FORCEIGNOREALTNAME)
      .parent("?GROUP2")
      .tip("If ticked any Alternative Address Names will be ignored.\n"
           "Otherwise if an Alt. Address Name exists it is used by default.")
      .at(kRight + 6, 148, kRightWidth - 10, 10);
  w.check(kOverrides[1], " Include members set as Excluded from Letters.", GLO.FORCEIGNOREEXCLUFROMLETTERS)
      .parent("?GROUP2")
      .tip("Tick to include members that would\nnormally be excluded.")
      .at(kRight + 6, 160, kRightWidth - 10, 10);
  w.check(kOverrides[2], " Include members set as Excluded from Labels.", GLO.FORCEIGNOREEXCLUFROMLABELS)
      .parent("?GROUP2")
      .at(kRight + 6, 172, kRightWidth - 10, 10);
  w.check(kRangePages, "  &Print a selected Page Number range only.", GLO.PRINTPAGERANGEYN)
      .statusText("All letters and invoices have a page number. Use the Report Preview to identify the page range "
                  "to print.")
      .tip("You can use the Report Preview to identify the page \nor page numbers to print (page numbers appear on "
           "the \nprinted forms also).\n...or\nIf tagging is not in use you can Tag the member(s) \nthen use the "
           "Sort by > Tagged option.")
      .at(kLeft, 210, 190, 10);
  w.button("?OK", "&OK").makeDefault().at(kRight + kRightWidth - 128, 232, 50, 14);
  w.button("?CANCEL", "&Cancel").at(kRight + kRightWidth - 74, 232, 50, 14);
  w.button("?HELP", "").icon("help.ico").tip("Help").at(kRight + kRightWidth - 20, 232, 20, 14);
  w.check(kRangeNumbers, "  &Print a selected Member Number range only.", GLO.PRINTMEMNUMRANGEYN)
      .tip("      Requires Sort By Number.\nRefer to the Help file for details on use.")
      .at(kLeft, 222, 190, 10);
}

Window selectWindow(SelectLocals& loc) {
  Window w("Win_SelectNSort", selectTitle(GLO.SelectRunKind), ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.helpTopic("Select & Sort");
  w.resizable(true);
  w.minSize(kWidth, kHeight);
  selectionControls(w, loc);
  overrideAndRangeControls(w);
  return w;
}

class SelectNSort {
 public:
  SelectNSort(fiber::Thread& t, base::FixedText<3000>& filter, base::FixedText<20>& key)
      : t_(t), filter_(filter), key_(key), CTRL(use<DEFAULTS>(t)), TYP(use<MTypes>(t)) {}

  void run() {
    GLO.PRINTPAGERANGEYN = 0;
    GLO.PRINTMEMNUMRANGEYN = 0;
    loc_.LOCALMEMBERFILTER =
        GLO.SelectRunKind == SelectRun::SubscriptionValuation ? std::string(kBothStatuses) : openingStatus();
    TakeRequest(t_);
    GLO.FORCEIGNOREALTNAME = GLO.FORCEIGNOREEXCLUFROMLETTERS = GLO.FORCEIGNOREEXCLUFROMLABELS = 0;
    {
      FileUses uses(CTRL, TYP);
      Window w = selectWindow(loc_);
      w[kMonths].hide();
      w["?STREETCODESTRG"].hide(GLO.SelectRunKind != SelectRun::StreetCode);
      loc_.key = openingKey(key_.str());
      showRangeBoxes(w);
      enableOverrides(w);
      if (w.open()) loop(w);
    }
    t_.CallResponse = response_;
  }

 private:
  // The status choice the previous selection's filter was built from.
  std::string openingStatus() const {
    std::string status = statusChoiceOf(filter_.str());
    // Only the three choices are written back into a filter: anything
    // else found there (a type named after the status field) counts as
    // no status restriction.
    if (status != kActiveOnly && status != kInactiveOnly) status = std::string(kBothStatuses);
    return status;
  }

  void showRangeBoxes(Window& w) {
    bool shown = GLO.AllowRangeOptions != 0;
    w[kRangePages].hide(!shown);
    w[kRangeNumbers].hide(!shown && GLO.NoMemNumRange != 1);
  }

  void enableOverrides(Window& w) {
    std::array<bool, 3> on;
    on.fill(GLO.ShowOverrideOptions == 1);
    if (GLO.SelectRunKind == SelectRun::NameBadges) on = {false, false, false};
    if (GLO.SelectRunKind == SelectRun::Labels) on = {true, false, true};
    if (GLO.SelectRunKind == SelectRun::Invoices) {
      on = {true, true, true};
      GLO.FORCEIGNOREALTNAME = GLO.FORCEIGNOREEXCLUFROMLETTERS = GLO.FORCEIGNOREEXCLUFROMLABELS = 1;
    }
    for (std::size_t n = 0; n < on.size(); ++n) w[kOverrides[n]].enable(on[n]);
  }

  void loop(Window& w) {
    bool typesRead = fillTypes(w);
    w.select("?Active");
    if (!typesRead) {
      w.close();
      return;
    }
    while (auto e = w.accept()) {
      if (e.closing()) {
        GLO.SelectionAccepted = 0;
        response_ = RequestCancelled;
      } else if (const SortChoice* c = sortChoiceSelected(e)) {
        c->special ? limitToSubset(w) : freeTypeChoice(w);
      } else if (e.accepted(kMonthOn)) {
        loc_.BYMEMJOIN = loc_.BYMEMJOINONOFF == 1 ? 1 : 0;
        w[kMonths].hide(loc_.BYMEMJOINONOFF != 1);
        w.display(kMonths);
      } else if (e.accepted(kRangePages)) {
        if (GLO.PRINTPAGERANGEYN == 1) GLO.PRINTMEMNUMRANGEYN = 0;
        w.display();
      } else if (e.accepted(kRangeNumbers)) {
        memberNumberRange(w);
      } else if (e.accepted("?OK")) {
        ok(w);
      } else if (e.accepted("?CANCEL")) {
        GLO.SelectionAccepted = 0;
        GLO.PRINTPAGERANGEYN = GLO.PRINTMEMNUMRANGEYN = 0;
        response_ = RequestCancelled;
        w.close();
      } else if (e.accepted("?HELP")) {
        ui::help("Select & Sort");
      }
    }
  }

  // The member types in name order, the previous selection's types marked.
  // False when a type could not be read: the dialog then ends.
  bool fillTypes(Window& w) {
    ui::List& list = w.list(kTypeList);
    const std::string current = TYP.MemberType.str();
    std::vector<std::string> names;
    const TypesRead read = ReadMemberTypeNames(TYP, names);
    if (read == TypesRead::NotStarted) return true;
    for (const std::string& name : names) {
      ui::Row& row = list.add({name});
      row.marked = typeNamedIn(filter_.str(), name);
      if (base::textEquals(name, current)) list.select(list.count());
    }
    TYP.MemberType = list.count() == 0 ? std::string() : current;
    list.changedRows();
    return read == TypesRead::Read;
  }

  const SortChoice* sortChoiceSelected(const ui::Event& e) const {
    if (e.kind != ui::EventKind::Selected) return nullptr;
    for (const SortChoice& c : sortChoices())
      if (e.control == idOfText(c.text)) return &c;
    return nullptr;
  }

  // Name, Type or Number: the status and the types are the user's again.
  void freeTypeChoice(Window& w) {
    for (const char* id : kTypeChoice) w[id].enable();
    loc_.specialSort = false;
  }

  // Tagged, highlighted or a category: the report takes every member so
  // flagged, of any status and type.
  void limitToSubset(Window& w) {
    loc_.LOCALMEMBERFILTER = std::string(kBothStatuses);
    loc_.specialSort = true;
    for (const char* id : kTypeChoice) w[id].disable();
    w.display("?LOCALMEMBERFILTER");
  }

  void memberNumberRange(Window& w) {
    if (GLO.PRINTMEMNUMRANGEYN == 1) {
      GLO.PRINTPAGERANGEYN = 0;
      GLO.FORCEIGNOREEXCLUFROMLABELS = 1;
      loc_.key = std::string(kMemberKey);
    }
    freeTypeChoice(w);
    w.display();
    if (GLO.PRINTMEMNUMRANGEYN == 1) w.select("?Both");
  }

  void ok(Window& w) {
    if (GLO.PRINTMEMNUMRANGEYN == 1 && loc_.key.str() != kMemberKey) {
      ui::message("  Sort by... Number is required if using this option!||  Click OK to change 'Sort by' to Number.",
                  "Member Number Range Selected!", ui::Icon::Exclamation);
      freeTypeChoice(w);
      loc_.key = std::string(kMemberKey);
      w.display();
      w.select("?Both");
      return;
    }
    w.close();
    bool ranged = GLO.PRINTPAGERANGEYN == 1 || GLO.PRINTMEMNUMRANGEYN == 1;
    if (ranged) {
      Win_SelectPagesToPrint(t_);
      if (GLO.PrintFromPage < 1) {
        GLO.PRINTPAGERANGEYN = GLO.PRINTMEMNUMRANGEYN = 0;
        GLO.SelectionAccepted = 0;
        response_ = RequestCancelled;
        return;
      }
    }
    store(w);
    GLO.SelectionAccepted = 1;
    response_ = RequestCompleted;
  }

  // The completed selection into the caller's key and filter and the two
  // description lines; the key first, as everything after reads it.
  void store(Window& w) {
    key_ = loc_.key.str();
    std::vector<MarkedType> types;
    ui::List& list = w.list(kTypeList);
    for (int n = 1; n <= list.count(); ++n) types.push_back({list.shown(n, 1), list.row(n).marked});
    std::string condition = loc_.specialSort ? std::string() : memberTypesCondition(types);
    filter_ = selectionFilter(loc_.LOCALMEMBERFILTER, loc_.BYMEMJOINONOFF == 1 ? loc_.BYMEMJOIN : 0, condition);
    GLO.REPORTSORTMSG1 = GLO.PRINTMEMNUMRANGEYN == 1
                             ? rangeLine(GLO.PrintFromPage, GLO.PrintToPage)
                             : statusLine(loc_.LOCALMEMBERFILTER, loc_.BYMEMJOINONOFF == 1);
    GLO.REPORTSORTMSG2 = sortLine(key_.str());
  }

  fiber::Thread& t_;
  base::FixedText<3000>& filter_;
  base::FixedText<20>& key_;
  db::File<DEFAULTS>& CTRL;
  db::File<MTypes>& TYP;
  SelectLocals loc_;
  int response_ = RequestCancelled;
};

}  // namespace

void Win_SelectNSort(fiber::Thread& t, base::FixedText<3000>& filter, base::FixedText<20>& key) {
  SelectNSort(t, filter, key).run();
}

}  // namespace qv
