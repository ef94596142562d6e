// The select and sort dialog and the number-range window under the driver:
// what a run gets back (key, filter, both description lines, response) for
// the cases users meet, and that every filter it can build compiles.
#include "frame/selectsort.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "common/codes.h"
#include "data/members.h"
#include "frame/selectsort_rules.h"
#include "frame/settings_fixture.h"
#include "runtime/db/view.h"
#include "runtime/ui/input.h"

namespace qv::settingstest {
namespace {

// Runs each window procedure on a thread of the test driver, presses its controls by id and then
// compares what the procedure left behind. SelectNSortTest puts a filter and key into the defaults
// record, hands both to the dialog and later reads the same two fields back, so they serve as
// input and as result. The rest of a run's outcome is read from the GLO globals and from the
// thread's response, copied out once the procedure returns. Tests that loop over cases share one
// fixture, so each pass sets up what it depends on and ends its window before the next starts. The
// last test needs no window and feeds the filter-building functions straight to a view.
constexpr const char* kDialog = "Win_SelectNSort";
constexpr const char* kRange = "Win_SelectPagesToPrint";

class SelectNSortTest : public SettingsTest {
 protected:
  void TearDown() override {
    defaults().REPORTFILTER = "";
    defaults().REPORTKEY = "";
    SettingsTest::TearDown();
  }

  ui::Window& open(std::string filter = "", std::string key = "") {
    defaults().REPORTFILTER = filter;
    defaults().REPORTKEY = key;
    // A run that has not returned leaves -1 here, so the response of an earlier run in the same
    // test cannot pass for its own.
    response = -1;
    driver_.start(
        [this](fiber::Thread& t) {
          auto& CTRL = defaults();
          // The dialog gets the fields of the defaults record themselves, which is why filter()
          // and key() show the caller's side: the old values while the dialog is open, the new
          // ones after an accepted OK.
          Win_SelectNSort(t, CTRL.REPORTFILTER, CTRL.REPORTKEY);
          response = t.CallResponse;
        },
        "Caller");
    return driver_.window(kDialog);
  }
  bool isOpen(const char* procedure = kDialog) const { return driver_.find(procedure) != nullptr; }

 public:
  // What a case does in the dialog before its OK.
  bool press(const char* id) { return driver_.press(id); }
  // Rows count from 1, so mark(1) marks the first type of the list. The mark goes in through
  // ui::input and not through the driver, so driver_.run() has to follow to let the dialog's
  // thread deal with it.
  void mark(int row) {
    ASSERT_TRUE(ui::input::mark(driver_.window(kDialog), "?TYP:MEMBERTYPE", row, true));
    driver_.run();
  }

 protected:
  // One entry for each row in list order, marked or not. Entry 0 is the row that mark() calls 1.
  std::vector<bool> marks() {
    std::vector<bool> out;
    for (const ui::Row& r : driver_.window(kDialog).list("?TYP:MEMBERTYPE").rows()) out.push_back(r.marked);
    return out;
  }
  // The range window's two numbers, then its OK.
  void range(const char* from, const char* to) {
    // set and press name a control but no window, so the range window is asked for first; the
    // reference it returns is not needed.
    driver_.window(kRange);
    ASSERT_TRUE(driver_.set("?GLO:PRINTFROMPAGE", from));
    ASSERT_TRUE(driver_.set("?GLO:PRINTTOPAGE", to));
    ASSERT_TRUE(driver_.press("?CLOSE"));
  }
  std::string filter() const { return defaults().REPORTFILTER.str(); }
  std::string key() const { return defaults().REPORTKEY.str(); }

  int response = -1;
};

// One run of the dialog: the type file and the filter, key and run kind it starts from, what the
// user does, then the four texts expected after OK. The entries are filled by position, so a new
// field must go into every case at the same place.
struct Case {
  const char* name;
  std::vector<const char*> types;
  const char* filterBefore;
  const char* keyBefore;
  int runKind;
  std::function<void(SelectNSortTest&)> act;  // after the dialog opened, before OK
  const char* filter;
  const char* key;
  const char* line1;
  const char* line2;
};

TEST_F(SelectNSortTest, OkGivesTheSelectionAndItsDescription) {
  auto none = [](SelectNSortTest&) {};
  const std::vector<Case> cases = {
      {"first use", {"Junior", "Senior"}, "", "", 4, none, "", "MBR:NameKey", "Both Active & Inactive Members",
       "Member Name."},
      {"a category sort is not carried over", {}, "", "MBR:CatKey3", 4, none, "", "MBR:NameKey",
       "Both Active & Inactive Members", "Member Name."},
      {"number order is carried over", {}, "MBR:Active=1", "MBR:MemberKey", 4, none, "MBR:Active=1",
       "MBR:MemberKey", "Active Members Only", "Member Number."},
      {"inactive and a type come back, not the type whose name begins it",
       {"Jun", "Junior", "Senior"}, "MBR:Active=0 AND (MBR:MemberType='Junior')", "MBR:TypeKey", 4, none,
       "MBR:Active=0 AND (MBR:MemberType='Junior')", "MBR:TypeKey", "Inactive Members Only", "Member Type."},
      {"tagged after marking types and Active", {"Junior", "Senior"}, "", "", 4,
       [](SelectNSortTest& s) {
         // Status and type are chosen before Tagged on purpose: the tagged sort has to drop both,
         // which is why the expected filter is empty and not "MBR:Active=1 AND ...".
         ASSERT_TRUE(s.press("?Active"));
         s.mark(1);
         ASSERT_TRUE(s.press("?Tagged"));
       },
       "", "MBR:TagKey", "Both Active & Inactive Members", "Tagged Members"},
      {"month with a category sort", {"Junior"}, "MBR:Active=1", "", 4,
       [](SelectNSortTest& s) {
         // The run starts from MBR:Active=1, and the category sort takes that away, but the month
         // stays: only MONTH(MBR:DateJoin)=3 is left, and the first line says "Both".
         ASSERT_TRUE(s.press("?LOC:BYMEMJOINONOFF"));
         ASSERT_TRUE(s.press("?Mar"));
         ASSERT_TRUE(s.press("?Category10"));
       },
       "MONTH(MBR:DateJoin)=3", "MBR:CatKey10", "Both - With a Date Joined.", "Category 10"},
      {"active, month and two types", {"A", "B", "C"}, "", "", 4,
       [](SelectNSortTest& s) {
         ASSERT_TRUE(s.press("?Active"));
         ASSERT_TRUE(s.press("?LOC:BYMEMJOINONOFF"));
         ASSERT_TRUE(s.press("?Dec"));
         // Row 3 is marked before row 1, yet the filter names 'A' before 'C': the conditions
         // follow the order of the list, not the order of marking.
         s.mark(3);
         s.mark(1);
       },
       "MBR:Active=1 AND MONTH(MBR:DateJoin)=12 AND (MBR:MemberType='A' OR MBR:MemberType='C')", "MBR:NameKey",
       "Active - With a Date Joined.", "Member Name."},
      {"every type marked is no type condition", {"A", "B"}, "", "", 4,
       [](SelectNSortTest& s) {
         s.mark(1);
         s.mark(2);
       },
       "", "MBR:NameKey", "Both Active & Inactive Members", "Member Name."},
      {"run kind 12 opens at Both", {}, "MBR:Active=1", "", 12, none, "", "MBR:NameKey",
       "Both Active & Inactive Members", "Member Name."},
      {"a quote in a type name is doubled", {"O'Brien's", "Senior"}, "", "", 4,
       [](SelectNSortTest& s) {
         // Each of the two quotes inside the name is doubled, so the text in the filter ends only
         // at its real closing quote. Senior is there to stay unmarked; with O'Brien's as the only
         // type, every type would be marked and no condition written.
         ASSERT_TRUE(s.press("?Inactive"));
         s.mark(1);
       },
       "MBR:Active=0 AND (MBR:MemberType='O''Brien''s')", "MBR:NameKey", "Inactive Members Only", "Member Name."},
      {"an unknown key stays", {}, "", "MBR:Odd", 4, none, "", "MBR:Odd", "Both Active & Inactive Members",
       "Unable to determine sort used."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLO.SelectRunKind = static_cast<SelectRun>(c.runKind);
    // A type file of the case's own.
    run([] {
      auto& TYP = use<MTypes>(fiber::currentThread());
      OpenDataFile(TYP, true);
      // Types left from the case before would shift the rows mark() counts. They would also spoil
      // the case with every type marked: a C left over beside A and B would be unmarked, and a
      // type condition would appear.
      EXPECT_EQ(db::empty(TYP), 0);
      db::close(TYP);
    });
    // addTypes takes an initializer list, which cannot be made from a vector at run time, so the
    // names go in one at a time.
    for (const char* t : c.types) addTypes({t});
    open(c.filterBefore, c.keyBefore);
    c.act(*this);
    ASSERT_TRUE(driver_.press("?OK"));
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(GLO.SelectionAccepted, 1);
    EXPECT_EQ(filter(), c.filter);
    EXPECT_EQ(key(), c.key);
    EXPECT_EQ(GLO.REPORTSORTMSG1.str(), c.line1);
    EXPECT_EQ(GLO.REPORTSORTMSG2.str(), c.line2);
  }
}

TEST_F(SelectNSortTest, ThePreviousSelectionComesBackOnOpening) {
  addTypes({"Jun", "Junior", "Senior"});
  // MBR:HLKey is not offered again and the dialog falls back to name order, as it does for a
  // category key. MBR:MemberKey and MBR:TypeKey, by contrast, are kept in the cases above.
  ui::Window& w = open("MBR:Active=0 AND (MBR:MemberType='Junior')", "MBR:HLKey");
  EXPECT_EQ(w["?LOCALMEMBERFILTER"].screen(), "MBR:Active=0");
  EXPECT_EQ(w["?REPORTKEY"].screen(), "MBR:NameKey");
  // "Jun" begins "Junior" but has no condition of its own.
  EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));
  // This test sets no run kind; the title is the one kind 0 gets in
  // RunKindsSetTitleNoteAndOverrides.
  EXPECT_EQ(w.title(), "Select & Sort - Mailing Labels");
  EXPECT_TRUE(w["?LOC:BYMEMJOIN"].hidden());
  EXPECT_TRUE(w["?STREETCODESTRG"].hidden());
  ASSERT_TRUE(driver_.press("?CANCEL"));
}

// A type comes back marked only under its own condition, the whole name
// compared as the filter compares it.
TEST_F(SelectNSortTest, ATypeIsMarkedOnlyByItsOwnCondition) {
  addTypes({"A", "B", "Full", "FullTime", "O'Brien's"});
  // The flags stand for A, B, Full, FullTime and O'Brien's in that order. 'FullTime' must not mark
  // Full, nor 'Full' mark FullTime. The case of a type's name counts ('full' marks nothing), while
  // the field's name may be in small letters and blanks at the end of a value are ignored ('B  '
  // marks B). A <> condition marks nothing, and neither does text that only looks like a condition
  // because it stands inside another field's quoted value.
  const struct {
    const char* filter;
    std::vector<bool> marked;
  } cases[] = {
      {"", {false, false, false, false, false}},
      {"MBR:Active=1", {false, false, false, false, false}},
      {"MBR:Active=0 AND MONTH(MBR:DateJoin)=2", {false, false, false, false, false}},
      {"MBR:Active=1 AND (MBR:MemberType='FullTime')", {false, false, false, true, false}},
      {"(MBR:MemberType='Full' OR MBR:MemberType='B')", {false, true, true, false, false}},
      {"MBR:Active=1 AND (MBR:MemberType='A')", {true, false, false, false, false}},
      {"(MBR:MemberType='O''Brien''s')", {false, false, false, false, true}},
      {"(MBR:MemberType='full')", {false, false, false, false, false}},
      {"(mbr:membertype = 'B  ')", {false, true, false, false, false}},
      {"(MBR:MemberType<>'A')", {false, false, false, false, false}},
      {"CLIP(MBR:LastName)='MBR:MemberType=''A'''", {false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    open(c.filter);
    EXPECT_EQ(marks(), c.marked) << c.filter;
    ASSERT_TRUE(driver_.press("?CANCEL"));
  }
}

TEST_F(SelectNSortTest, ASubsetSortTakesTheStatusAndTypesOutOfTheUsersHands) {
  addTypes({"Junior", "Senior"});
  ui::Window& w = open("MBR:Active=1");
  ASSERT_TRUE(driver_.press("?Category2"));
  // With no status condition the option holds the word Both; otherwise it holds the condition
  // itself, such as MBR:Active=0.
  EXPECT_EQ(w["?LOCALMEMBERFILTER"].screen(), "Both");
  for (const char* id : {"?Active", "?Inactive", "?TYPEPROMPT", "?TYP:MEMBERTYPE"}) EXPECT_FALSE(w[id].enabled()) << id;
  ASSERT_TRUE(driver_.press("?Number"));
  for (const char* id : {"?Active", "?Inactive", "?TYPEPROMPT", "?TYP:MEMBERTYPE"}) EXPECT_TRUE(w[id].enabled()) << id;
  EXPECT_EQ(w["?LOCALMEMBERFILTER"].screen(), "Both");  // the status stays as the subset left it
  mark(1);
  ASSERT_TRUE(driver_.press("?OK"));
  // The MBR:Active=1 the run came with was lost to the category sort and did not return with
  // number order, so the type condition stands alone, with no AND before it.
  EXPECT_EQ(filter(), "(MBR:MemberType='Junior')");
  EXPECT_EQ(key(), "MBR:MemberKey");
}

TEST_F(SelectNSortTest, CancelAndTheCloseBoxLeaveTheChoiceAsItWas) {
  addTypes({"Junior"});
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "cancel");
    // Set to 1 beforehand so that the 0 expected below can only come from the dialog.
    GLO.SelectionAccepted = 1;
    // A category key is not carried over on opening, so the dialog itself works with another sort
    // here. The caller must still find MBR:CatKey4 afterwards, which shows that nothing is written
    // back before an accepted OK.
    open("MBR:Active=1", "MBR:CatKey4");
    mark(1);
    ASSERT_TRUE(driver_.press("?Tagged"));
    ASSERT_TRUE(closeBox ? driver_.close() : driver_.press("?CANCEL"));
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(response, RequestCancelled);
    EXPECT_EQ(GLO.SelectionAccepted, 0);
    EXPECT_EQ(filter(), "MBR:Active=1");
    EXPECT_EQ(key(), "MBR:CatKey4");
  }
}

TEST_F(SelectNSortTest, RunKindsSetTitleNoteAndOverrides) {
  // What one run kind shows on opening. The three flags alt, letters and labels say which override
  // boxes can be used; ticked says whether the letters box keeps the tick it had before the dialog
  // opened.
  struct Kind {
    int kind;
    std::uint8_t showOverrides;
    const char* title;
    bool alt, letters, labels;  // enabled
    bool ticked;
  };
  for (Kind k : {Kind{0, 0, "Select & Sort - Mailing Labels", true, false, true, false},
                 Kind{1, 1, "Select & Sort - Name Badges", false, false, false, false},
                 Kind{3, 0, "Select & Sort - Invoices", true, true, true, true},
                 Kind{4, 1, "Select & Sort - Members List", true, true, true, false},
                 Kind{11, 0, "Select & Sort - Street/Area Code", false, false, false, false},
                 Kind{18, 0, "Select & Sort - Subscription Balances", false, false, false, false},
                 Kind{2, 0, "Select & Sort", false, false, false, false}}) {
    SCOPED_TRACE(k.kind);
    GLO.SelectRunKind = static_cast<SelectRun>(k.kind);
    GLO.ShowOverrideOptions = k.showOverrides;
    // All three start at 1, so an override the dialog clears on opening can be told from one it
    // leaves alone.
    GLO.FORCEIGNOREALTNAME = GLO.FORCEIGNOREEXCLUFROMLETTERS = GLO.FORCEIGNOREEXCLUFROMLABELS = 1;
    ui::Window& w = open();
    EXPECT_EQ(w.title(), k.title);
    EXPECT_EQ(w["?STREETCODESTRG"].hidden(), k.kind != 11);
    EXPECT_EQ(w["?GLO:FORCEIGNOREALTNAME"].enabled(), k.alt);
    EXPECT_EQ(w["?GLO:FORCEIGNOREEXCLUFROMLETTERS"].enabled(), k.letters);
    EXPECT_EQ(w["?GLO:FORCEIGNOREEXCLUFROMLABELS"].enabled(), k.labels);
    EXPECT_EQ(w["?GLO:FORCEIGNOREEXCLUFROMLETTERS"].checked(), k.ticked);
    if (k.ticked) {
      ASSERT_TRUE(driver_.press("?GLO:FORCEIGNOREEXCLUFROMLETTERS"));
    }
    ASSERT_TRUE(driver_.press("?OK"));
    // Only kind 3 keeps its overrides. Its letters box was unticked by the press above, but the
    // alternate name was not touched and stays 1; for the other kinds opening has cleared it.
    EXPECT_EQ(GLO.FORCEIGNOREALTNAME, k.ticked ? 1 : 0);
    EXPECT_EQ(GLO.FORCEIGNOREEXCLUFROMLETTERS, 0);  // cleared on opening, or by the user
  }
}

TEST_F(SelectNSortTest, RangeBoxesShowAsTheRunAllows) {
  // With range options off, NoMemNumRange at 1 brings the member number box up and leaves the page
  // box hidden. It does not hide the number box, whatever its name suggests.
  for (auto [allow, noMemNum, pages, numbers] : {std::tuple{0, 0, false, false}, std::tuple{1, 0, true, true},
                                                 std::tuple{0, 1, false, true}}) {
    GLO.AllowRangeOptions = static_cast<std::uint8_t>(allow);
    GLO.NoMemNumRange = static_cast<std::uint8_t>(noMemNum);
    ui::Window& w = open();
    EXPECT_EQ(w["?GLO:PRINTPAGERANGEYN"].visible(), pages);
    EXPECT_EQ(w["?GLO:PRINTMEMNUMRANGEYN"].visible(), numbers);
    ASSERT_TRUE(driver_.press("?CANCEL"));
  }
}

TEST_F(SelectNSortTest, AMemberNumberRangeNeedsNumberOrder) {
  GLO.AllowRangeOptions = 1;
  ui::Window& w = open("MBR:Active=1", "MBR:NameKey");
  // Ticking the box acts at once, before OK: the sort goes to number, the focus moves to ?Both and
  // the labels override is switched on.
  ASSERT_TRUE(driver_.press("?GLO:PRINTMEMNUMRANGEYN"));
  EXPECT_EQ(w["?REPORTKEY"].screen(), "MBR:MemberKey");
  EXPECT_EQ(w.focus(), "?Both");
  EXPECT_EQ(GLO.FORCEIGNOREEXCLUFROMLABELS, 1);
  // Going back to name order after the tick creates the conflict that OK has to catch.
  ASSERT_TRUE(driver_.press("?Name"));
  ASSERT_TRUE(driver_.press("?OK"));
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Member Number Range Selected!");
  EXPECT_EQ(b->text, "  Sort by... Number is required if using this option!||  Click OK to change 'Sort by' to Number.");
  EXPECT_EQ(b->icon, ui::Icon::Exclamation);
  // Answering the box only corrects the sort. The dialog stays open without asking for the range,
  // so a second OK is needed to go on.
  ASSERT_TRUE(answer("OK"));
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(w["?REPORTKEY"].screen(), "MBR:MemberKey");
  EXPECT_EQ(key(), "MBR:NameKey");  // not yet the run's

  ASSERT_TRUE(driver_.press("?OK"));
  ASSERT_TRUE(isOpen(kRange));
  range("100", "250");
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(key(), "MBR:MemberKey");
  // A member number range takes the place of the status in the first line, although the filter
  // still holds MBR:Active=1.
  EXPECT_EQ(GLO.REPORTSORTMSG1.str(), "Range: 100 to: 250");
  EXPECT_EQ(GLO.REPORTSORTMSG2.str(), "Member Number.");
  EXPECT_EQ(GLO.PRINTMEMNUMRANGEYN, 1);
  EXPECT_EQ(GLO.PRINTPAGERANGEYN, 0);
  EXPECT_EQ(GLO.FORCEIGNOREEXCLUFROMLABELS, 1);
  EXPECT_EQ(filter(), "MBR:Active=1");
}

TEST_F(SelectNSortTest, ACancelledRangeEndsTheDialogWithoutASelection) {
  GLO.AllowRangeOptions = 1;
  for (bool pages : {true, false}) {
    SCOPED_TRACE(pages ? "pages" : "member numbers");
    open("MBR:Active=0", "MBR:TypeKey");
    ASSERT_TRUE(driver_.press(pages ? "?GLO:PRINTPAGERANGEYN" : "?GLO:PRINTMEMNUMRANGEYN"));
    // Both would empty the filter if the run were accepted, so finding MBR:Active=0 at the end
    // shows the change was thrown away. In the member number pass the same holds for the sort,
    // which the tick had moved to number.
    ASSERT_TRUE(driver_.press("?Both"));
    ASSERT_TRUE(driver_.press("?OK"));
    driver_.window(kRange);
    ASSERT_TRUE(driver_.set("?GLO:PRINTFROMPAGE", "3"));
    // Cancelling the range does not lead back to the dialog: it ends both windows, and both range
    // switches go back to 0 even though a start number was entered.
    ASSERT_TRUE(driver_.press("?CANCEL"));
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(response, RequestCancelled);
    EXPECT_EQ(GLO.SelectionAccepted, 0);
    EXPECT_EQ(GLO.PRINTPAGERANGEYN, 0);
    EXPECT_EQ(GLO.PRINTMEMNUMRANGEYN, 0);
    EXPECT_EQ(filter(), "MBR:Active=0");
    EXPECT_EQ(key(), "MBR:TypeKey");
  }
}

TEST_F(SelectNSortTest, APageRangeKeepsTheStatusLine) {
  GLO.AllowRangeOptions = 1;
  open("MBR:Active=1");
  ASSERT_TRUE(driver_.press("?GLO:PRINTMEMNUMRANGEYN"));
  ASSERT_TRUE(driver_.press("?GLO:PRINTPAGERANGEYN"));  // the other range goes
  EXPECT_EQ(GLO.PRINTMEMNUMRANGEYN, 0);
  ASSERT_TRUE(driver_.press("?OK"));
  range("2", "4");
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(GLO.PRINTPAGERANGEYN, 1);
  EXPECT_EQ(GLO.PrintFromPage, 2);
  EXPECT_EQ(GLO.PrintToPage, 4);
  // Unlike a member number range, a page range is not named in the description.
  EXPECT_EQ(GLO.REPORTSORTMSG1.str(), "Active Members Only");
}

TEST_F(SelectNSortTest, AnEmptyTypeFileGivesNoTypeCondition) {
  // The type in the filter is not in the file. The type condition is built anew from the marked
  // rows and not carried over as text, so with no rows it disappears while the status stays.
  ui::Window& w = open("MBR:Active=1 AND (MBR:MemberType='Gone')");
  EXPECT_EQ(w.list("?TYP:MEMBERTYPE").count(), 0);
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_EQ(filter(), "MBR:Active=1");
}

// ---- the number-range window on its own --------------------------------------

class RangeTest : public SelectNSortTest {
 protected:
  ui::Window& openRange() {
    // 99 is a value the window has to replace: blank entries on opening and zeros after a cancel
    // cannot then be mere leftovers.
    GLO.PrintFromPage = 99;
    GLO.PrintToPage = 99;
    driver_.start(
        [this](fiber::Thread& t) {
          Win_SelectPagesToPrint(t);
          response = t.CallResponse;
        },
        "Caller");
    return driver_.window(kRange);
  }
};

TEST_F(RangeTest, OkChecksTheRangeWhenItReceivesTheFocus) {
  struct Check {
    const char* from;
    const char* to;
    std::vector<std::string> boxes;
  };
  const std::string greater = "Error...: Start is greater than End ?";
  const std::string zero = "Start...: Must be greater than zero.";
  // A blank counts as zero, and the zero check wins: a blank start with end 10 gives only that
  // box. Equal numbers are a valid range, so 7 to 7 closes the window. Each bad range brings
  // exactly one box.
  for (const Check& c : {Check{"5", "3", {greater}}, Check{"", "10", {zero}}, Check{"0", "", {zero}},
                         Check{"", "", {zero}}, Check{"7", "7", {}}, Check{"3", "1", {greater}}}) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    ui::Window& w = openRange();
    EXPECT_EQ(w["?GLO:PRINTFROMPAGE"].screen(), "");  // both start blank
    ASSERT_TRUE(driver_.set("?GLO:PRINTFROMPAGE", c.from));
    ASSERT_TRUE(driver_.set("?GLO:PRINTTOPAGE", c.to));
    // The driver's list of boxes grows over the whole test, so only those added after this count
    // belong to the current case.
    std::size_t asked = driver_.asked().size();
    ASSERT_TRUE(driver_.press("?CLOSE"));
    while (driver_.question()) ASSERT_TRUE(answer("OK"));
    std::vector<std::string> shown(driver_.asked().begin() + static_cast<long>(asked), driver_.asked().end());
    EXPECT_EQ(shown, c.boxes);
    if (c.boxes.empty()) {
      EXPECT_FALSE(isOpen(kRange));
      EXPECT_EQ(GLO.PrintFromPage, 7);
      EXPECT_EQ(GLO.PrintToPage, 7);
      EXPECT_EQ(response, RequestCancelled);  // the same whichever button closed it
    } else {
      ASSERT_TRUE(isOpen(kRange));
      EXPECT_EQ(w.focus(), "?GLO:PRINTFROMPAGE");
      ASSERT_TRUE(driver_.press("?CANCEL"));
    }
  }
}

TEST_F(RangeTest, CancelAndTheCloseBoxGiveNoRange) {
  for (bool closeBox : {false, true}) {
    openRange();
    ASSERT_TRUE(driver_.set("?GLO:PRINTFROMPAGE", "4"));
    // 4 to 2 would be refused by OK, but cancelling must close the window all the same. The
    // response is RequestCancelled after OK too, so a caller can tell the two apart only by the
    // numbers: zeros mean no range, since OK never accepts a start of zero.
    ASSERT_TRUE(driver_.set("?GLO:PRINTTOPAGE", "2"));
    ASSERT_TRUE(closeBox ? driver_.close() : driver_.press("?CANCEL"));
    EXPECT_FALSE(isOpen(kRange));
    EXPECT_EQ(GLO.PrintFromPage, 0);
    EXPECT_EQ(GLO.PrintToPage, 0);
    EXPECT_EQ(response, RequestCancelled);
  }
}

// ---- every filter the dialog can build compiles ------------------------------

TEST(SelectionFilters, EveryFilterTheDialogCanBuildCompiles) {
  db::File<Members2> MBR;
  db::View v(MBR);
  // The lists cover no types at all, one of two marked, names with quotes inside, a name that is
  // nothing but a quote, and every type marked, which gives no condition.
  std::vector<std::vector<MarkedType>> typeLists = {
      {},
      {{"A", true}, {"B", false}},
      {{"Junior", true}, {"O'Brien's", true}, {"Senior", false}},
      {{"'", true}, {"x", false}},
      {{"A", true}, {"B", true}},
  };
  int built = 0;
  for (std::string_view status : {kActiveOnly, kInactiveOnly, kBothStatuses})
    for (int month = 0; month <= 12; ++month)
      for (const auto& types : typeLists)
        for (bool special : {false, true}) {
          // Special stands for the sorts that drop the types, so the condition is empty. The
          // dialog also sets the status to Both for those; the loop tries all three statuses
          // anyway, with month 0 for no month: 3 x 13 x 5 x 2 = 390 filters.
          std::string condition = special ? std::string() : memberTypesCondition(types);
          std::string f = selectionFilter(status, month, condition);
          EXPECT_EQ(v.filter(f), 0) << f << ": " << (v.compileError() ? v.compileError()->message : "");
          ++built;
        }
  EXPECT_GT(built, 0);
  // A quoted name comes back marked from the filter it was written into.
  EXPECT_TRUE(typeNamedIn(selectionFilter(kBothStatuses, 0, memberTypesCondition(typeLists[2])), "O'Brien's"));
}

}  // namespace
}  // namespace qv::settingstest
