#include "common/browse.h"

#include <gtest/gtest.h>

#include "browse_fixture.h"

namespace qv::commontest {
namespace {

constexpr int kMembers = 250;

// Each case runs twice: with page rows that keep whole records, and with
// page rows read for the fields the list shows (the selected record read
// whole as it is selected).
class BrowsePaging : public BrowseTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    setup().shownFieldsOnly = GetParam();
    makeMembers(kMembers);
  }
  void open() {
    driver_.start("TestBrowse");
    ASSERT_NE(setup().browse, nullptr);
  }
};

TEST_P(BrowsePaging, OpensOnTheFirstPageReadingOnlyThatPage) {
  open();
  EXPECT_EQ(names(), namesOf(1, 10));
  EXPECT_EQ(list().selected(), 1);
  EXPECT_EQ(browse().records(), kMembers);
  // The page and the two ends of the key stops; never the whole file.
  EXPECT_LE(browse().rowsRead(), 20u);
  EXPECT_EQ(list().thumb(), 2) << "the first stop not below the first name";
  EXPECT_EQ(list().rows()[1].cells[0].colours.text, 8421504) << "an inactive member's name is grey";
  EXPECT_EQ(db::Position::parse(list().rows()[0].position).pos, browse().selectedPosition().pos);
}

TEST_P(BrowsePaging, ScrollsByRowPageAndToEitherEnd) {
  open();
  struct Step {
    ui::Scroll how;
    int first, last, selected;
  } steps[] = {
      {ui::Scroll::Down, 1, 10, 2},        // inside the page: nothing read
      {ui::Scroll::PageDown, 11, 20, 2},   // a page on, the selection on the same line
      {ui::Scroll::PageUp, 1, 10, 2},
      {ui::Scroll::Up, 1, 10, 1},
      {ui::Scroll::Up, 1, 10, 1},          // at the top it stays
      {ui::Scroll::Bottom, 241, 250, 10},
      {ui::Scroll::Down, 241, 250, 10},    // at the bottom it stays
      {ui::Scroll::PageDown, 241, 250, 10},
      {ui::Scroll::Up, 241, 250, 9},
      {ui::Scroll::PageUp, 231, 240, 9},
      {ui::Scroll::Top, 1, 10, 1},
  };
  for (const Step& s : steps) {
    scroll(s.how);
    EXPECT_EQ(names(), namesOf(s.first, s.last)) << int(s.how);
    EXPECT_EQ(list().selected(), s.selected) << int(s.how);
  }
  // One row past the edge drops one at the other end.
  for (int i = 0; i < 9; ++i) scroll(ui::Scroll::Down);
  scroll(ui::Scroll::Down);
  EXPECT_EQ(names(), namesOf(2, 11));
  EXPECT_EQ(selectedName(), memberName(11));
  scroll(ui::Scroll::Up);
  for (int i = 0; i < 9; ++i) scroll(ui::Scroll::Up);
  EXPECT_EQ(names(), namesOf(1, 10));
  // The selected row's whole record is in the buffer, the fields the list
  // does not show too.
  auto& MBR = use<Members2>(*win().thread());
  EXPECT_EQ(MBR.LastName.str() + " " + MBR.FirstName.str() + " " + MBR.MemberType.str(), memberName(1) + " First Senior");
  scroll(ui::Scroll::Down);
  scroll(ui::Scroll::Down);
  EXPECT_EQ(MBR.LastName.str() + " " + MBR.FirstName.str() + " " + MBR.MemberType.str(), memberName(3) + " First Junior");
}

// The list holds the page's cells; a list emptied or filled by someone
// else gets the page back at the next move, the selection where it goes.
TEST_P(BrowsePaging, AListFilledElsewhereShowsThePageAgainAtTheNextMove) {
  open();
  for (bool refill : {false, true}) {
    if (refill) list().add({std::string("stranger"), std::int64_t(1)});
    else list().clear();
    scroll(ui::Scroll::Down);
    EXPECT_EQ(names(), namesOf(1, 10)) << refill;
    EXPECT_EQ(selectedName(), memberName(refill ? 3 : 2)) << refill;
  }
}

TEST_P(BrowsePaging, ComingForwardReadsThePageAgainAroundTheSelectedRow) {
  open();
  scroll(ui::Scroll::PageDown);
  scroll(ui::Scroll::Down);
  std::uint64_t before = browse().rowsRead();
  fiber::post(win().thread()->number(), ui::posted::GainFocus);
  driver_.run();
  EXPECT_GT(browse().rowsRead(), before) << "the page was read again";
  EXPECT_EQ(names(), namesOf(11, 20));
  EXPECT_EQ(selectedName(), memberName(12));
  // Close is the browse's own: the procedure's loop has no case for it.
  driver_.press("?Close");
  EXPECT_EQ(driver_.find("TestBrowse"), nullptr);
}

TEST_P(BrowsePaging, PagingReadsOnlyTheRowsItShows) {
  open();
  std::uint64_t before = browse().rowsRead();
  scroll(ui::Scroll::PageDown);
  EXPECT_LE(browse().rowsRead() - before, 11u);
  before = browse().rowsRead();
  scroll(ui::Scroll::Down);
  scroll(ui::Scroll::Down);  // selection inside the page
  EXPECT_EQ(browse().rowsRead(), before);
}

TEST_P(BrowsePaging, ThumbDragsThroughTheKeyStops) {
  open();
  const auto& stops = browse().stops();
  ASSERT_EQ(stops.size(), 100u);
  EXPECT_EQ(stops.front(), "ANAM");
  scroll(ui::Scroll::Drag, 50);
  // The first name at or after stop 50.
  ASSERT_FALSE(names().empty());
  EXPECT_GE(base::upper(names().front()), stops[49]);
  EXPECT_EQ(selectedName(), names().front());
  int i = std::stoi(names().front().substr(5));
  EXPECT_LT(base::upper(memberName(i - 1)), stops[49]) << "it is the first one";
  EXPECT_GE(list().thumb(), 49);
  EXPECT_LE(list().thumb(), 51);
  scroll(ui::Scroll::Drag, 100);
  EXPECT_EQ(names(), namesOf(241, 250));
  scroll(ui::Scroll::Drag, 1);
  EXPECT_EQ(names(), namesOf(1, 10));
}

TEST_P(BrowsePaging, WithoutStopsTheThumbOnlyKnowsTopMiddleAndBottom) {
  setup().order = {.key = &Members2::MEMBERNUMBERKEY};
  open();
  EXPECT_EQ(list().thumb(), 0);
  scroll(ui::Scroll::PageDown);
  EXPECT_EQ(list().thumb(), 50);
  scroll(ui::Scroll::Drag, 50);  // does nothing
  EXPECT_EQ(names(), namesOf(11, 20));
  scroll(ui::Scroll::Bottom);
  EXPECT_EQ(list().thumb(), 100);
  scroll(ui::Scroll::Drag, 0);
  EXPECT_EQ(names(), namesOf(1, 10));
}

TEST_P(BrowsePaging, LocatorSeeksTheFirstLetterThenStepsDown) {
  open();
  locate('s');
  EXPECT_EQ(selectedName(), memberName(181)) << "the first name at or after S";
  EXPECT_EQ(names().front(), memberName(181));
  locate('S');
  EXPECT_EQ(selectedName(), memberName(182)) << "the selected name begins with S: one row down";
  locate('b');
  EXPECT_EQ(selectedName(), memberName(11));
  locate('~');  // after every name: the last page
  EXPECT_EQ(names(), namesOf(241, 250));
}

TEST_P(BrowsePaging, LocatorOnANumberOrderSeeksTheDigit) {
  setup().order = {.key = &Members2::MEMBERNUMBERKEY};
  open();
  locate('5');
  EXPECT_EQ(selectedName(), memberName(5));
  locate('5');
  EXPECT_EQ(selectedName(), memberName(5)) << "6 does not begin with 5: back to the first at or after 5";
  for (int i = 5; i < 57; ++i) scroll(ui::Scroll::Down);
  ASSERT_EQ(selectedName(), memberName(57));
  locate('5');
  EXPECT_EQ(selectedName(), memberName(58)) << "58 begins with 5 too: it stays selected";
  locate('x');  // not a digit: the number 0, so the first record
  EXPECT_EQ(selectedName(), memberName(1));
}

TEST_P(BrowsePaging, FilterAndRangeSelectTheRowsAndTheCount) {
  setup().order = {.key = &Members2::NameKey, .filter = "MBR:Active=1"};
  open();
  EXPECT_EQ(names(), (std::vector<std::string>{memberName(1), memberName(3), memberName(5), memberName(7),
                                               memberName(9), memberName(11), memberName(13), memberName(15),
                                               memberName(17), memberName(19)}));
  EXPECT_EQ(browse().records(), kMembers / 2);
  // Another order: the page starts again, the count follows.
  static std::string type = "Junior";
  browse().setOrder({.key = &Members2::TypeKey, .rangeEquals = {expr::Ref::of(&type)}});
  driver_.run();
  EXPECT_EQ(names().front(), memberName(3));
  EXPECT_EQ(browse().records(), kMembers / 3);
}

// Within a range on the leading part, thumb and locator stand on the part
// after it: the juniors (every third member) by name, on fixed stops.
TEST_P(BrowsePaging, UnderARangeTheThumbAndLocatorWorkOnTheNextPartOnFixedStops) {
  static std::string type = "Junior";
  std::vector<std::string> stops;
  for (char c = 'A'; c <= 'Y'; ++c)
    for (const char* second : {"", "F", "N", "T"}) stops.push_back(std::string(1, c) + second);
  setup().order = {
      .key = &Members2::TypeKey, .rangeEquals = {expr::Ref::of(&type)}, .thumb = ThumbStops::Fixed, .stops = stops};
  open();
  EXPECT_EQ(names().front(), memberName(3));
  EXPECT_EQ(browse().stops(), stops) << "as given, not computed";
  EXPECT_EQ(list().thumb(), 4) << "ANAME003: the first stop not below it is AT";
  struct Case {
    bool drag;
    int thumbOrChar;
    int selected;  // member number
  } cases[] = {
      {true, 9, 21},      // stop 9 is C: the first junior at or after it
      {true, 37, 93},     // J
      {false, 'e', 42},
      {false, 'E', 45},   // the selected name begins with E: one row down
      {false, 'z', 249},  // after every name of the range: the last page, never another type
  };
  for (const Case& c : cases) {
    if (c.drag) scroll(ui::Scroll::Drag, c.thumbOrChar);
    else locate(char(c.thumbOrChar));
    EXPECT_EQ(selectedName(), memberName(c.selected)) << c.thumbOrChar;
    for (const std::string& n : names()) EXPECT_EQ(std::stoi(n.substr(5)) % 3, 0) << n << " is not a junior";
  }
  EXPECT_EQ(list().thumb(), 100);
  // An order part named outright: the locator seeks the name within the
  // selected member's type though no range holds it.
  browse().setOrder({.key = &Members2::TypeKey, .part = 1});
  driver_.run();
  ASSERT_EQ(names().front(), memberName(3)) << "Junior before Senior";
  locate('c');
  EXPECT_EQ(selectedName(), memberName(21));
}

TEST_P(BrowsePaging, AFilterThatDoesNotCompileEndsTheWindowWithoutListing) {
  setup().order = {.key = &Members2::NameKey, .filter = "MBR:NoSuchField=1"};
  driver_.start("TestBrowse");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "View Open Error");
  answer("OK");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Record Retrieval Error");
  EXPECT_NE(box()->text.find("Members2"), std::string::npos);
  answer("OK");
  EXPECT_EQ(driver_.find("TestBrowse"), nullptr);
}

// Going back to an order whose file has not changed reads neither the count
// nor the ends of the stops again; a change made elsewhere rebuilds both.
TEST_P(BrowsePaging, AnUnchangedOrderKeepsItsCountAndStops) {
  open();
  EXPECT_EQ(browse().records(), kMembers);
  const std::vector<std::string> stops = browse().stops();
  auto backAndForth = [&] {
    browse().setOrder({.key = &Members2::MEMBERNUMBERKEY});
    browse().setOrder({.key = &Members2::NameKey, .thumb = ThumbStops::Keys});
    driver_.run();
  };
  std::uint64_t before = browse().rowsRead();
  backAndForth();
  EXPECT_EQ(browse().rowsRead() - before, 20u) << "two pages of ten, no ends";
  EXPECT_EQ(browse().stops(), stops);
  EXPECT_EQ(browse().records(), kMembers);
  sql("members2.tps", "UPDATE records SET LastName = '0Name' WHERE MemberNumber = 1");
  sql("members2.tps", "DELETE FROM records WHERE MemberNumber = 250");
  driver_.timer(1);
  before = browse().rowsRead();
  backAndForth();
  EXPECT_GT(browse().rowsRead() - before, 20u);
  ASSERT_EQ(browse().stops().size(), 100u);
  EXPECT_EQ(browse().stops().front(), "0NAM");
  EXPECT_EQ(browse().records(), kMembers - 1);
}

// ---- changes made elsewhere ---------------------------------------------------------

TEST_P(BrowsePaging, AnotherStationsSaveShowsAndTheSelectionStays) {
  open();
  ASSERT_TRUE(driver_.row("?List", 4));
  sql("members2.tps", "UPDATE records SET LastName = 'AName002 Changed' WHERE MemberNumber = 2");
  driver_.timer(1);  // the idle browse looks on its timer
  EXPECT_EQ(names()[1], "AName002 Changed");
  EXPECT_EQ(selectedName(), memberName(4));
  // A record that moves before the page top still keeps the selected one.
  sql("members2.tps", "UPDATE records SET LastName = 'AAAA' WHERE MemberNumber = 4");
  driver_.timer(1);
  EXPECT_EQ(selectedName(), "AAAA");
}

TEST_P(BrowsePaging, TheNearestRecordIsSelectedWhenTheSelectedOneWasDeletedElsewhere) {
  open();
  ASSERT_TRUE(driver_.row("?List", 4));
  sql("members2.tps", "DELETE FROM records WHERE MemberNumber = 4");
  driver_.timer(1);
  EXPECT_EQ(selectedName(), memberName(5));
  EXPECT_EQ(names().front(), memberName(1));
  // The last one deleted: the one before it.
  scroll(ui::Scroll::Bottom);
  sql("members2.tps", "DELETE FROM records WHERE MemberNumber = 250");
  driver_.timer(1);
  EXPECT_EQ(selectedName(), memberName(249));
  EXPECT_EQ(names().back(), memberName(249));
  EXPECT_EQ(browse().records(), kMembers - 2) << "the count follows the file";
}

TEST_P(BrowsePaging, ASaveOnAnotherThreadShowsAtTheNextEvent) {
  open();
  run([&] {
    auto& m = use<Members2>(fiber::currentThread());
    FileUses uses(m);
    m.MemberID = 3;
    ASSERT_EQ(db::get(m, Members2::PRIMARYKEY), 0);
    m.LastName = "AName003 Other";
    ASSERT_EQ(db::put(m), 0);
  });
  driver_.window("TestBrowse");
  ASSERT_TRUE(driver_.row("?List", 1));
  EXPECT_EQ(names()[2], "AName003 Other");
}

// ---- the form ------------------------------------------------------------------------

TEST_P(BrowsePaging, InsertShowsTheLastRecordTheFormSaved) {
  open();
  form().insertNames = {"Mm One", "Mm Two", "Mm Three"};
  ASSERT_TRUE(driver_.press("?Insert"));
  EXPECT_EQ(form().requests, std::vector<int>{InsertRecord});
  EXPECT_EQ(form().sawNames, std::vector<std::string>{""}) << "an insert starts from a cleared record";
  EXPECT_EQ(selectedName(), "Mm Three") << "the last one saved";
  EXPECT_EQ(browse().records(), kMembers + 3);
  EXPECT_EQ(win().thread()->CallRequest, NoRequest);
}

TEST_P(BrowsePaging, ChangeCallsTheFormOnTheRecordAsStoredAndShowsItAfter) {
  open();
  ASSERT_TRUE(driver_.row("?List", 3));
  sql("members2.tps", "UPDATE records SET FirstName = 'Elsewhere' WHERE MemberNumber = 3");
  form().newName = "Zz Renamed";
  ASSERT_TRUE(driver_.key("?List", ui::Key::CtrlEnter));
  EXPECT_EQ(form().requests, std::vector<int>{ChangeRecord});
  EXPECT_EQ(form().putResult, 0);
  EXPECT_EQ(selectedName(), "Zz Renamed");
  EXPECT_EQ(names().back(), "Zz Renamed");

  // Cancelled: the page comes back around the record that was selected.
  form().complete = false;
  scroll(ui::Scroll::Top);
  ASSERT_TRUE(driver_.row("?List", 5));
  ASSERT_TRUE(driver_.key("?List", ui::Key::MouseLeft2));
  EXPECT_EQ(form().sawNames.back(), memberName(6));
  EXPECT_EQ(selectedName(), memberName(6));
}

TEST_P(BrowsePaging, TheFormsSaveFailsWhenAnotherStationChangedTheRecordWhileItWasOpen) {
  open();
  ASSERT_TRUE(driver_.row("?List", 2));
  // The form double's put runs after this station's change: a change made
  // between the re-read and the save is refused by the watch.
  browse().beforeForm = [this](BrowseAction) {
    sql("members2.tps", "UPDATE records SET FirstName = 'Meanwhile', rowver = rowver + 1 WHERE MemberNumber = 2");
  };
  ASSERT_TRUE(driver_.press("?Change"));
  EXPECT_EQ(form().putResult, db::ChangedByOther);
  EXPECT_EQ(selectedName(), memberName(2));
}

TEST_P(BrowsePaging, DeleteShowsTheNearestRecord) {
  open();
  ASSERT_TRUE(driver_.row("?List", 10));
  ASSERT_TRUE(driver_.key("?List", ui::Key::Delete));
  EXPECT_EQ(form().requests, std::vector<int>{DeleteRecord});
  EXPECT_EQ(form().sawNames, std::vector<std::string>{memberName(10)});
  EXPECT_EQ(selectedName(), memberName(11));
  EXPECT_EQ(names().front(), memberName(1));
  EXPECT_EQ(browse().records(), kMembers - 1);
}

TEST_P(BrowsePaging, TheAllowedHookStopsACommand) {
  std::vector<BrowseAction> asked;
  setup().allowed = [&](BrowseAction a) {
    asked.push_back(a);
    return a != BrowseAction::Delete;
  };
  open();
  ASSERT_TRUE(driver_.press("?Delete"));
  EXPECT_TRUE(form().requests.empty());
  EXPECT_EQ(browse().records(), kMembers);
  ASSERT_TRUE(driver_.press("?Insert"));
  EXPECT_EQ(form().requests, std::vector<int>{InsertRecord});
  EXPECT_EQ(asked, (std::vector<BrowseAction>{BrowseAction::Delete, BrowseAction::Insert}));
}

TEST_P(BrowsePaging, WithoutItsFormTheCommandsAreNotOffered) {
  fiber::unregisterProcedure("TestForm");
  open();
  for (const char* id : {"?Insert", "?Change", "?Delete"}) EXPECT_FALSE(win().find(id)->enabled()) << id;
  ASSERT_TRUE(driver_.key("?List", ui::Key::Insert));
  EXPECT_TRUE(form().requests.empty());
}

TEST_P(BrowsePaging, ACommandNotOfferedIsDisabledGreyedAndDeafToItsKey) {
  bool viewOnly = true;
  setup().offered = [&](BrowseAction) { return !viewOnly; };
  open();
  for (const char* id : {"?Insert", "?Change", "?Delete"}) EXPECT_FALSE(win().find(id)->enabled()) << id;
  ASSERT_TRUE(driver_.key("?List", ui::Key::Insert));
  ASSERT_TRUE(driver_.key("?List", ui::Key::MouseRight));
  ASSERT_NE(driver_.question(), nullptr);
  for (const std::string& item : driver_.question()->buttons) EXPECT_EQ(item.front(), '~') << item;
  driver_.answer("");
  EXPECT_TRUE(form().requests.empty());
  viewOnly = false;
  browse().refresh();
  EXPECT_TRUE(win().find("?Insert")->enabled());
}

TEST_P(BrowsePaging, ATallerListReadsALongerPage) {
  open();
  scroll(ui::Scroll::PageDown);
  list().pageRows(15);  // the renderer's list grew
  ASSERT_TRUE(ui::input::resize(win(), 600, 500));
  driver_.run();
  EXPECT_EQ(names(), namesOf(11, 25));
  EXPECT_EQ(selectedName(), memberName(11));
}

TEST_P(BrowsePaging, ThePopUpActsAsTheButtons) {
  open();
  driver_.script("Ch&ange");
  ASSERT_TRUE(driver_.key("?List", ui::Key::MouseRight));
  EXPECT_EQ(form().requests, std::vector<int>{ChangeRecord});
}

TEST_P(BrowsePaging, MarksAreKeptAcrossPages) {
  setup().multiMark = true;
  open();
  ASSERT_TRUE(ui::input::mark(win(), "?List", 2, true));
  ASSERT_TRUE(ui::input::mark(win(), "?List", 5, true));
  driver_.run();
  scroll(ui::Scroll::PageDown);
  EXPECT_FALSE(list().rows()[1].marked);
  scroll(ui::Scroll::PageUp);
  EXPECT_TRUE(list().rows()[1].marked);
  EXPECT_TRUE(list().rows()[4].marked);
  ASSERT_EQ(browse().marked().size(), 2u);
  ASSERT_TRUE(ui::input::mark(win(), "?List", 2, false));
  driver_.run();
  EXPECT_EQ(browse().marked().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Rows, BrowsePaging, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ShownFields" : "WholeRecords"; });

// ---- select mode --------------------------------------------------------------------

class BrowseSelect : public BrowseTest {
 protected:
  // Calls the browse in select mode from a caller's thread; the caller
  // records the response and the chosen name.
  void callSelect() {
    run([this] {
      fiber::Thread& t = fiber::currentThread();
      t.CallRequest = SelectRecord;
      FileUses uses(use<Members2>(t));
      fiber::call("TestBrowse", t);
      response_ = t.CallResponse;
      chosen_ = std::string(use<Members2>(t).LastName);
    });
  }
  int response_ = -1;
  std::string chosen_ = "?";
};

TEST_F(BrowseSelect, SelectReturnsTheChosenRecord) {
  makeMembers(30);
  callSelect();
  EXPECT_TRUE(win().find("?Select")->visible());
  ASSERT_TRUE(driver_.row("?List", 3));
  ASSERT_TRUE(driver_.press("?Select"));
  EXPECT_EQ(response_, RequestCompleted);
  EXPECT_EQ(chosen_, memberName(3));
}

TEST_F(BrowseSelect, ADoubleClickSelectsAndCloseCancels) {
  makeMembers(30);
  callSelect();
  ASSERT_TRUE(driver_.row("?List", 2));
  ASSERT_TRUE(driver_.key("?List", ui::Key::MouseLeft2));
  EXPECT_EQ(response_, RequestCompleted);
  EXPECT_EQ(chosen_, memberName(2));
  EXPECT_TRUE(form().requests.empty()) << "a double click selects, it does not change";

  callSelect();
  ASSERT_TRUE(driver_.press("?Close"));
  EXPECT_EQ(response_, RequestCancelled);
}

TEST_F(BrowseSelect, AnEmptyListSelectsABlankRecord) {
  makeMembers(0);
  callSelect();
  EXPECT_FALSE(win().find("?Change")->enabled());
  ASSERT_TRUE(driver_.press("?Select"));
  EXPECT_EQ(response_, RequestCompleted);
  EXPECT_EQ(chosen_, "");
}

TEST_F(BrowseSelect, OutsideSelectModeTheSelectButtonIsHidden) {
  makeMembers(5);
  driver_.start("TestBrowse");
  EXPECT_FALSE(win().find("?Select")->visible());
  EXPECT_FALSE(driver_.press("?Select"));
}

// ---- one instance ---------------------------------------------------------------------

TEST_F(BrowseTest, ASecondStartBringsTheRunningOneForward) {
  static std::uint8_t marker = 0;
  static int gainedFocus = 0;
  marker = 0;
  gainedFocus = 0;
  fiber::registerProcedure("OnlyOne", [](fiber::Thread& t) {
    SingleInstance single(marker, t);
    if (!single.first()) return;
    ui::Window w("OnlyOne", "Only One", ui::WindowKind::MdiChild);
    if (!w.open()) return;
    while (auto e = w.accept())
      if (e.is(ui::EventKind::GainFocus)) ++gainedFocus;
  });
  int first = driver_.start("OnlyOne");
  EXPECT_EQ(marker, first);
  driver_.start("OnlyOne");
  EXPECT_EQ(driver_.windows().size(), 1u);
  EXPECT_EQ(gainedFocus, 1);
  // A caller picking a record from the second start gets none: the second
  // start takes the request and answers Cancelled itself.
  int request = -1, response = -1;
  run([&] {
    fiber::Thread& t = fiber::currentThread();
    t.CallRequest = SelectRecord;
    t.CallResponse = RequestCompleted;
    fiber::call("OnlyOne", t);
    request = t.CallRequest;
    response = t.CallResponse;
  });
  EXPECT_EQ(request, NoRequest);
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_EQ(gainedFocus, 2);
  driver_.window("OnlyOne");
  driver_.close();
  EXPECT_EQ(marker, 0);
  driver_.start("OnlyOne");  // after it ended a new one runs
  EXPECT_NE(driver_.find("OnlyOne"), nullptr);
  EXPECT_NE(marker, 0);
  driver_.close();
  fiber::unregisterProcedure("OnlyOne");
}

// A list inside another procedure's window: the thread's request and
// response belong to that procedure, before, while and after the browse.
TEST_F(BrowseTest, AnInnerBrowseLeavesTheThreadsCodesAlone) {
  makeMembers(3);
  int request = -1, response = -1;
  bool selectMode = true;
  run([&] {
    fiber::Thread& t = fiber::currentThread();
    auto& MBR = use<Members2>(t);
    FileUses uses(MBR);
    t.CallRequest = SelectRecord;
    t.CallResponse = RequestCompleted;
    {
      ui::Window w("Holder", "Holder", ui::WindowKind::MdiChild);
      w.list("?Inner", "80L(2)|M~Name~@s25@");
      Browse<Members2> inner(t, w, "?Inner", MBR, BrowseRole::Inner);
      selectMode = inner.selectMode();
    }
    request = t.CallRequest;
    response = t.CallResponse;
  });
  EXPECT_FALSE(selectMode);
  EXPECT_EQ(request, SelectRecord);
  EXPECT_EQ(response, RequestCompleted);
}

}  // namespace
}  // namespace qv::commontest
