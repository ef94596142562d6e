// The events browse and form, and the two printed lists of events.
#include <gtest/gtest.h>

#include "club_fixture.h"
#include "common/codes.h"
#include "data/club.h"
#include "runtime/base/date.h"
#include "runtime/base/picture.h"
#include "runtime/db/file.h"
#include "runtime/ui/input.h"
#include "runtime/ui/list.h"
#include "support/golden.h"

namespace qv::clubtest {
namespace {

// Checks the events browse, its form and the two event lists against a small set of events with
// deliberate gaps. EventSeed rows are written straight to the Events file, the browse is started
// and worked through driver_, and events() reads the file back while names() tells what the list
// shows. The same five events serve most tests, so a change to one of them shifts the expected
// orders, counts and golden pages together.
struct EventSeed {
  std::string name;
  base::Date date = 0;
  base::Time start = 0, finish = 0;
  std::string venue{}, notes{};
};

class EventsTest : public ClubTest {
 protected:
  void seed(const std::vector<EventSeed>& events) {
    db::File<Events> f;
    // A file that is already there is added to, and a missing one is created first.
    if (db::open(f) != 0) {
      ASSERT_EQ(db::create(f), 0);
      ASSERT_EQ(db::open(f), 0);
    }
    for (const EventSeed& e : events) {
      db::clear(f);
      f.Event = e.name;
      f.Date = e.date;
      f.STARTTIME = e.start;
      f.FINISHTIME = e.finish;
      f.Venue = e.venue;
      f.Notes = e.notes;
      ASSERT_EQ(db::add(f), 0);
    }
    db::close(f);
  }
  std::vector<std::string> events() {
    std::vector<std::string> out;
    db::File<Events> f;
    // No file reads as no events, which suits a test that adds none.
    if (db::open(f) != 0) return out;
    // The key sets the order of the result, which doesn't depend on the tab the browse is showing.
    db::set(f, Events::DISPLAY_EVENT);
    while (db::next(f) == 0) out.push_back(f.Event.str() + "|" + f.Venue.str());
    db::close(f);
    return out;
  }
  ui::Window& browse() { return driver_.window("BrowseEvents"); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    ui::List& l = browse().list("?Browse:1");
    for (int i = 1; i <= l.count(); ++i) out.push_back(l.shown(i, 1));
    return out;
  }
  std::string selectedName() {
    ui::List& l = browse().list("?Browse:1");
    return l.shown(l.selected(), 1);
  }
  // Types one letter into the list and lets the browse act on it before the caller reads the
  // selection.
  void type(char c) {
    ASSERT_TRUE(ui::input::locate(browse(), "?Browse:1", c));
    driver_.run();
  }
};

// The arguments are month, day, year: 5, 2 is the second of May.
const base::Date kMay2 = base::makeDate(5, 2, 2027);
const base::Date kApril4 = base::makeDate(4, 4, 2027);

// Each gap serves a rule: Gala has no date, Garden Party no venue and no times, Annual Meeting no
// finish, and Quiz Night finishes at 18:00 though it starts at 20:00. Two events share 4 April,
// which tests the order within a day.
std::vector<EventSeed> clubEvents() {
  return {{"Golf Day", kMay2, base::makeTime(9, 0), base::makeTime(17, 0), "Links", "Bring clubs."},
          {"Annual Meeting", kApril4, base::makeTime(19, 30), 0, "Hall"},
          {"Garden Party", kApril4, 0, 0, "", "Hats.|Two lines of notes."},
          {"Gala", 0, 0, 0, "Hall"},
          {"Quiz Night", base::makeDate(6, 1, 2027), base::makeTime(20, 0), base::makeTime(18, 0), "Hall"}};
}

TEST_F(EventsTest, TabsOrderTheListAndLeaveOutBlankKeys) {
  seed(clubEvents());
  driver_.start("BrowseEvents");
  // The first tab goes by date: two events on 4 April, then 2 May and 1 June.
  EXPECT_EQ(names(), (std::vector<std::string>{"Annual Meeting", "Garden Party", "Golf Day", "Quiz Night"}))
      << "Gala has no date";
  ASSERT_TRUE(driver_.tab("?CurrentTab", 2));
  EXPECT_EQ(names(), (std::vector<std::string>{"Annual Meeting", "Gala", "Garden Party", "Golf Day", "Quiz Night"}));
  ASSERT_TRUE(driver_.tab("?CurrentTab", 3));
  // The third tab goes by venue, Hall before Links, and by name within Hall. Gala is back, as a
  // missing date matters only on the first tab.
  EXPECT_EQ(names(), (std::vector<std::string>{"Annual Meeting", "Gala", "Quiz Night", "Golf Day"}))
      << "Garden Party has no venue";
  ASSERT_TRUE(driver_.tab("?CurrentTab", 2));
  // Row 3 of the name order is Garden Party. The '|' in its notes is shown as stored.
  ASSERT_TRUE(driver_.row("?Browse:1", 3));
  EXPECT_EQ(browse()["?Notes"].screen(), "Hats.|Two lines of notes.");
}

TEST_F(EventsTest, TypingALetterStepsThroughTheEventsBeginningWithIt) {
  seed(clubEvents());
  driver_.start("BrowseEvents");
  ASSERT_TRUE(driver_.tab("?CurrentTab", 2));
  // The fourth press finds no further G after Golf Day and goes round to Gala, the first one.
  const char* expected[] = {"Gala", "Garden Party", "Golf Day", "Gala"};
  for (const char* name : expected) {
    type('g');
    EXPECT_EQ(selectedName(), name);
  }
}

TEST_F(EventsTest, AddChangeAndTheNameRules) {
  seed(clubEvents());
  driver_.start("BrowseEvents");
  ASSERT_TRUE(driver_.press("?Insert"));
  ui::Window& form = driver_.window("UpdateEvents");
  EXPECT_EQ(form.title(), "Add Event");
  // Names are compared without regard to case, so "GOLF DAY" clashes with the stored "Golf Day".
  driver_.set("?EVT:Event", "GOLF DAY");
  expectBox("Duplicate ID error...", "Please rename, event already exists.||Duplicates are disallowed.", "OK");
  EXPECT_EQ(form.focus(), "?EVT:Event");
  driver_.set("?EVT:Event", "");
  expectBox("Field blank", "Please enter a name for the event.||Events are listed by their name.", "OK");
  driver_.set("?EVT:Event", "Prize Giving");
  driver_.set("?EVT:STARTTIME", "8:00PM");
  // A finish earlier than the start is accepted: the event is saved and makes the count 6.
  driver_.set("?EVT:FINISHTIME", "7:00PM");
  driver_.set("?EVT:Venue", "Hall");
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_EQ(driver_.find("UpdateEvents"), nullptr);
  EXPECT_EQ(events().size(), 6u);
  EXPECT_EQ(selectedName(), "Prize Giving") << "the list shows the event saved";

  // Keeping its own name is no duplicate; nothing changed writes nothing.
  ASSERT_TRUE(driver_.press("?Change"));
  EXPECT_EQ(driver_.window("UpdateEvents").title(), "Change Event");
  // The name is entered again unchanged, so the duplicate check runs and has to leave out the
  // event's own record.
  driver_.set("?EVT:Event", "Prize Giving");
  EXPECT_FALSE(driver_.question());
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_EQ(driver_.find("UpdateEvents"), nullptr);
}

TEST_F(EventsTest, ANewEventShowsTodayAndCancelWritesNothing) {
  driver_.start("BrowseEvents");
  ASSERT_TRUE(driver_.press("?Insert"));
  EXPECT_EQ(driver_.window("UpdateEvents")["?EVT:Date"].screen(),
            base::format(std::int64_t(base::Clock::today()), "@D017B"));
  ASSERT_TRUE(driver_.press("?Cancel"));
  // The date was filled in by the form, not by the user, so there is no change worth asking about.
  EXPECT_FALSE(driver_.question()) << "Cancel asks nothing";
  EXPECT_TRUE(events().empty());
}

TEST_F(EventsTest, DeleteAsksAndLevelThreeIsRefused) {
  seed(clubEvents());
  driver_.start("BrowseEvents");
  ASSERT_TRUE(driver_.press("?Delete"));
  EXPECT_EQ(driver_.find("UpdateEvents"), nullptr) << "no form for a delete";
  ASSERT_NE(driver_.question(), nullptr);
  EXPECT_EQ(driver_.question()->caption, "Confirm Delete");
  // Cancel must leave all five events; the second press, answered with OK, takes one away.
  driver_.answer("Cancel");
  EXPECT_EQ(events().size(), 5u);
  ASSERT_TRUE(driver_.press("?Delete"));
  driver_.answer("OK");
  EXPECT_EQ(events().size(), 4u);

  // Raising the level with the browse already open is enough for the next press to be refused.
  GLO.AccessLevel = 3;
  for (const char* button : {"?Insert", "?Change", "?Delete"}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(driver_.press(button));
    expectBox("Security", "Option not authorized at your security level", "OK");
  }
  EXPECT_EQ(driver_.find("UpdateEvents"), nullptr);
}

TEST_F(EventsTest, ASecondStartBringsNoSecondWindow) {
  // The second start must find the running browse and use it, so the loop below counts one window
  // of that procedure.
  driver_.start("BrowseEvents");
  driver_.start("BrowseEvents");
  int open = 0;
  for (ui::Window* w : driver_.windows()) open += w->procedure() == "BrowseEvents";
  EXPECT_EQ(open, 1);
}

TEST_F(EventsTest, TheListsPrintDatedEventsInDateOrder) {
  seed(clubEvents());
  // Four of the five events have a date, and those are the ones the list may hold.
  std::string shortList = printReport("Rpt_EventsShort");
  EXPECT_EQ(printed[0].name, "List Club Events");
  EXPECT_EQ(shortList.find("Gala "), std::string::npos) << "no date, not listed";
  test::expectGolden("Rpt_EventsShort", shortList);
  std::string longList = printReport("Rpt_EventsLong");
  EXPECT_EQ(printed[1].name, "Club Events in detail");
  test::expectGolden("Rpt_EventsLong", longList);
}

TEST_F(EventsTest, NothingToPrintWithoutEvents) {
  for (const char* report : {"Rpt_EventsShort", "Rpt_EventsLong"}) {
    driver_.start(report);
    // Both lists give the same message when there are no events, and it has to be answered before
    // the next list is started.
    expectBox("Nothing to print...", "There are no Events on file.||To insert see 'Members' then 'Browse Events'.",
              "OK");
  }
  EXPECT_TRUE(printed.empty());
}

}  // namespace
}  // namespace qv::clubtest
