// Controls and their variables: pictures, when typed text reaches the
// variable, and the list's formats and cells.
#include <gtest/gtest.h>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/input.h"
#include "runtime/ui/list.h"
#include "runtime/ui/window.h"

namespace qv::ui {
namespace {

// Runs a window on a logical thread; the test then acts on it as the user.
struct FormFixture : ::testing::Test {
  Driver d;
  std::vector<std::string> events;
  void record(const Event& e) {
    std::string s;
    switch (e.kind) {
      case EventKind::Accepted: s = "accepted " + e.control; break;
      case EventKind::Selected: s = "selected " + e.control; break;
      case EventKind::NewSelection: s = "new " + e.control; break;
      case EventKind::Completed: s = "completed"; break;
      default: return;
    }
    events.push_back(s);
  }
};

TEST_F(FormFixture, TypedTextReachesTheVariableOnlyWhenTheFieldIsAccepted) {
  int number = 7;
  base::FixedText<5> code = "AB";
  base::Dec<7, 2> amount = base::Decimal::fromUnits(1250, 2);
  base::Decimal rate = base::Decimal::fromUnits(125, 1);
  double ratio = 0.5;
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.entry("?Number", number, "@n04");
        w.entry("?Code", code, "@s5");
        w.entry("?Amount", amount, "@n9.2");
        w.entry("?Rate", rate, "@n4.1");
        w.entry("?Ratio", ratio, "@n5.2");
        w.open();
        while (auto e = w.accept()) record(e);
      },
      "Form");
  Window& w = d.window("Form");
  EXPECT_EQ(w["?Number"].screen(), "0007");
  EXPECT_EQ(w["?Amount"].screen(), "    12.50");

  ASSERT_TRUE(input::type(w, "?Number", "42"));
  EXPECT_EQ(number, 7) << "typing changes only the screen";
  d.run();
  ASSERT_TRUE(d.set("?Number", "42"));
  EXPECT_EQ(number, 42);
  EXPECT_EQ(w["?Number"].screen(), "0042");

  EXPECT_FALSE(d.set("?Code", "ABCDEFG")) << "refused past its width, never cut";
  EXPECT_EQ(code.str(), "AB");
  ASSERT_TRUE(d.set("?Code", "ABCDE"));
  EXPECT_EQ(code.str(), "ABCDE");
  EXPECT_FALSE(d.set("?Amount", "3.456")) << "a third place would be rounded away unseen";
  ASSERT_TRUE(d.answer("OK"));
  ASSERT_TRUE(d.set("?Amount", "3.46"));
  EXPECT_EQ(amount.value(), base::Decimal::fromUnits(346, 2));
  EXPECT_EQ(w["?Rate"].screen(), "12.5");
  ASSERT_TRUE(d.set("?Rate", "15"));
  EXPECT_EQ(rate, base::Decimal(15));
  EXPECT_EQ(w["?Ratio"].screen(), " 0.50");
  ASSERT_TRUE(d.set("?Ratio", "0.25"));
  EXPECT_DOUBLE_EQ(ratio, 0.25);

  number = 5;
  EXPECT_EQ(w["?Number"].screen(), "0042") << "a changed variable shows after display()";
  w.display();
  EXPECT_EQ(w["?Number"].screen(), "0005");
  EXPECT_EQ(std::count(events.begin(), events.end(), "accepted ?Number"), 1);
}

TEST_F(FormFixture, LeavingAnUntouchedFieldKeepsWhatTheProcedureStoredInIt) {
  std::string town = "Nelson", other;
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.entry("?Town", town, "@s20");
        w.entry("?Other", other, "@s20");
        w.open();
        while (auto e = w.accept()) {
          record(e);
          if (e.selected("?Town")) town = "Picton";  // not displayed yet
        }
      },
      "Form");
  ASSERT_TRUE(d.focus("?Other"));
  ASSERT_TRUE(d.focus("?Town"));
  ASSERT_TRUE(d.focus("?Other"));
  EXPECT_EQ(town, "Picton") << "the stale screen is not taken back";
  EXPECT_EQ(std::count(events.begin(), events.end(), "accepted ?Town"), 0);
  ASSERT_TRUE(d.focus("?Town"));
  ASSERT_TRUE(input::type(d.window("Form"), "?Town", "Motueka"));
  ASSERT_TRUE(d.focus("?Other"));
  EXPECT_EQ(town, "Motueka");
}

TEST_F(FormFixture, ATypedValueWinsOverWhatTheFieldsSelectedHandlerProposed) {
  std::string name, city;
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.entry("?Name", name, "@s20");  // the first focus: the city is entered from here
        w.entry("?City", city, "@s20");
        w.open();
        while (auto e = w.accept()) {
          record(e);
          if (e.selected("?City")) {
            city = "Nelson";
            w.display("?City");
          }
        }
      },
      "Form");
  ASSERT_TRUE(d.set("?City", "Picton"));
  EXPECT_EQ(city, "Picton");
  EXPECT_EQ(events, (std::vector<std::string>{"selected ?City", "accepted ?City"}));
}

TEST_F(FormFixture, ChecksOptionsDropListsAndSpins) {
  int tick = 0, qty = 5, page = 3, from = 7;
  std::string filter = "Active", status = "A";
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.check("?Tick", "&Tick", tick);
        w.option("?Filter", filter);
        w.radio("?Filter", "?Active", " Acti&ve", "Active");
        w.radio("?Filter", "?Both", " &Both", "All");
        w.dropList("?Status", status, "A|B|C");
        w.spin("?Qty", qty, "@n3", 1, 10);
        w.spin("?Page", page, "@n4", 1, 12).clampInput();
        w.spin("?From", from, "@n7B", 1, 9999);
        w.open();
        while (auto e = w.accept()) record(e);
      },
      "Form");
  Window& w = d.window("Form");
  EXPECT_TRUE(w["?Active"].checked());
  ASSERT_TRUE(d.press("?Tick"));
  EXPECT_EQ(tick, 1);
  ASSERT_TRUE(d.press("?Both"));
  EXPECT_EQ(filter, "All");
  ASSERT_TRUE(d.set("?Filter", "Active"));
  EXPECT_EQ(filter, "Active");
  EXPECT_FALSE(d.set("?Filter", "Nobody"));
  ASSERT_TRUE(d.press("?Both"));
  EXPECT_TRUE(w["?Both"].checked());
  EXPECT_FALSE(w["?Active"].checked());
  ASSERT_TRUE(d.set("?Status", "C"));
  EXPECT_EQ(status, "C");
  EXPECT_FALSE(d.set("?Status", "Z")) << "not one of the choices";

  int beeps = d.beeps();
  EXPECT_FALSE(d.set("?Qty", "11"));
  EXPECT_EQ(qty, 5);
  EXPECT_EQ(w["?Qty"].screen(), "  5") << "the screen falls back to the variable";
  EXPECT_EQ(d.beeps(), beeps + 1);
  EXPECT_TRUE(d.set("?Qty", "10"));
  EXPECT_EQ(qty, 10);

  // A spin that clamps takes the nearer end of its range, without a beep.
  beeps = d.beeps();
  EXPECT_TRUE(d.set("?Page", "99"));
  EXPECT_EQ(page, 12);
  EXPECT_EQ(w["?Page"].screen(), "  12");
  EXPECT_TRUE(d.set("?Page", "0"));
  EXPECT_EQ(page, 1);
  EXPECT_EQ(events.back(), "accepted ?Page");
  EXPECT_EQ(d.beeps(), beeps);

  // A spin that shows no value as blank may be cleared; a typed 0 is still
  // outside its range.
  EXPECT_TRUE(d.set("?From", ""));
  EXPECT_EQ(from, 0);
  EXPECT_FALSE(d.set("?From", "0"));
  EXPECT_FALSE(d.set("?Qty", "")) << "a spin that shows 0 as 0 keeps its range";
}

TEST_F(FormFixture, UpperCasePasswordAndSpinButtons) {
  std::string code, secret;
  int qty = 9;
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.entry("?Code", code, "@s10").upper(true);
        w.entry("?Secret", secret, "@s10").password(true);
        w.spin("?Qty", qty, "@n2", 1, 10);
        w.open();
        while (auto e = w.accept()) record(e);
      },
      "Form");
  ASSERT_TRUE(d.set("?Code", "abc-1"));
  EXPECT_EQ(code, "ABC-1");
  ASSERT_TRUE(d.set("?Secret", "hush"));
  EXPECT_EQ(secret, "hush");
  EXPECT_NE(d.dump(d.window("Form")).find("?Secret = \"****\""), std::string::npos);
  ASSERT_TRUE(d.key("?Qty", Key::Up));
  EXPECT_EQ(qty, 10);
  int beeps = d.beeps();
  EXPECT_FALSE(d.key("?Qty", Key::Up)) << "past the range";
  EXPECT_EQ(qty, 10);
  EXPECT_EQ(d.beeps(), beeps + 1);
  ASSERT_TRUE(d.key("?Qty", Key::Down));
  EXPECT_EQ(qty, 9);
  EXPECT_EQ(events.back(), "new ?Qty");
}

TEST_F(FormFixture, SelectedReachesTheProcedureBeforeThePressAndCanStopIt) {
  std::string name;
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.entry("?Name", name, "@s20");
        w.button("?OK", "&OK");
        w.open();
        while (auto e = w.accept()) {
          record(e);
          // Forms check their fields when OK receives the focus.
          if (e.selected("?OK") && name.empty()) w.select("?Name");
        }
      },
      "Form");
  ASSERT_TRUE(d.press("?OK"));
  EXPECT_EQ(events, (std::vector<std::string>{"selected ?OK", "selected ?Name"})) << "the press was dropped";

  events.clear();
  ASSERT_TRUE(d.set("?Name", "Ann"));
  ASSERT_TRUE(d.press("?OK"));
  EXPECT_EQ(events, (std::vector<std::string>{"accepted ?Name", "selected ?OK", "accepted ?OK"}));
  EXPECT_EQ(d.window("Form").focus(), "?OK");
}

TEST_F(FormFixture, AClickOnACheckOrRadioIsDroppedWithItsPressWhenSelectedMovesTheFocus) {
  std::string name;
  int tick = 0, order = 1;
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.entry("?Name", name, "@s20");
        w.check("?Tick", "&Tick", tick);
        w.option("?Order", order);
        w.radio("?Order", "?ByName", "By &name", "1");
        w.radio("?Order", "?ByNumber", "By n&umber", "2");
        w.open();
        while (auto e = w.accept()) {
          record(e);
          if ((e.selected("?Tick") || e.selected("?ByNumber")) && name.empty()) w.select("?Name");
        }
      },
      "Form");
  Window& w = d.window("Form");
  for (const char* id : {"?Tick", "?ByNumber"}) {
    SCOPED_TRACE(id);
    events.clear();
    ASSERT_TRUE(d.press(id));
    EXPECT_EQ(events, (std::vector<std::string>{"selected " + std::string(id), "selected ?Name"}));
  }
  EXPECT_EQ(tick, 0);
  EXPECT_EQ(order, 1);
  EXPECT_FALSE(w["?Tick"].checked());
  EXPECT_TRUE(w["?ByName"].checked());

  ASSERT_TRUE(d.set("?Name", "Ann"));
  events.clear();
  ASSERT_TRUE(d.press("?Tick"));
  ASSERT_TRUE(d.press("?ByNumber"));
  EXPECT_EQ(tick, 1);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(events, (std::vector<std::string>{"selected ?Tick", "accepted ?Tick", "selected ?ByNumber",
                                              "accepted ?Order"}));
}

TEST_F(FormFixture, AcceptAllPassesEveryFieldInWindowOrderAndStopsWhenOneTakesTheFocus) {
  std::string first = "x", second = "", third = "z";
  int hidden = 0;
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.entry("?First", first);
        w.prompt("?Label", "label");
        w.entry("?Second", second);
        w.entry("?Hidden", hidden).hide();
        w.entry("?Third", third);
        w.button("?OK", "&OK");
        w.open();
        while (auto e = w.accept()) {
          record(e);
          if (e.accepted("?OK")) w.acceptAll();
          if (e.accepted("?Second") && w.acceptingAll() && second.empty()) w.select("?Second");
        }
      },
      "Form");
  ASSERT_TRUE(d.press("?OK"));
  EXPECT_EQ(events, (std::vector<std::string>{"selected ?OK", "accepted ?OK", "accepted ?First", "accepted ?Second",
                                              "selected ?Second"}));
  events.clear();
  // Typed but never left: the pass takes the screen into the variable.
  ASSERT_TRUE(input::type(d.window("Form"), "?Second", "y"));
  ASSERT_TRUE(d.press("?OK"));
  EXPECT_EQ(second, "y");
  EXPECT_EQ(events.back(), "completed");
  EXPECT_EQ(std::count(events.begin(), events.end(), "accepted ?Third"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "accepted ?Hidden"), 0);
}

TEST_F(FormFixture, SheetTabsShowTheirOwnControls) {
  int current = 1;
  std::string a, b;
  d.start(
      [&](fiber::Thread&) {
        Window w("Browse", "Browse");
        w.sheet("?CURRENTTAB").bind(current);
        w.tab("?CURRENTTAB", "?Tab:Name", " Na&me").tip("Sort by name.");
        w.tab("?CURRENTTAB", "?Tab:Number", " M/&No");
        w.tab("?CURRENTTAB", "?Tab:Gone", "Gone").hide();
        w.entry("?A", a).parent("?Tab:Name");
        w.entry("?B", b).parent("?Tab:Number");
        w.open();
        while (auto e = w.accept()) record(e);
      },
      "Browse");
  Window& w = d.window("Browse");
  EXPECT_TRUE(w["?A"].visible());
  EXPECT_FALSE(w["?B"].visible());
  ASSERT_TRUE(d.tab("?CURRENTTAB", 2));
  EXPECT_EQ(current, 2);
  EXPECT_FALSE(w["?A"].visible());
  EXPECT_TRUE(w["?B"].visible());
  EXPECT_EQ(events.back(), "new ?CURRENTTAB");
  EXPECT_FALSE(d.tab("?CURRENTTAB", 3)) << "a hidden tab";
  EXPECT_FALSE(d.tab("?CURRENTTAB", 4));
  EXPECT_FALSE(d.set("?A", "x")) << "on a tab not shown";
  w["?CURRENTTAB"].hideTabs();
  EXPECT_FALSE(d.tab("?CURRENTTAB", 1)) << "no tab strip to click";
  w["?CURRENTTAB"].choose(1);
  EXPECT_TRUE(w["?A"].visible()) << "the program still turns the pages";
}

// A sheet's tabs are gathered once; a tab declared after they were asked
// for is one of them.
TEST(Sheet, ATabDeclaredLaterIsOneOfItsTabs) {
  Window w("Browse", "Browse");
  std::string a, late;
  w.sheet("?CURRENTTAB").choose(1);
  w.tab("?CURRENTTAB", "?Tab:Name", "Name");
  w.entry("?A", a).parent("?Tab:Name");
  EXPECT_TRUE(w["?A"].visible());
  EXPECT_EQ(w["?CURRENTTAB"].tabs().size(), 1u);
  w.tab("?CURRENTTAB", "?Tab:Late", "Late");
  w.entry("?Late", late).parent("?Tab:Late");
  ASSERT_EQ(w["?CURRENTTAB"].tabs().size(), 2u);
  EXPECT_FALSE(w["?Late"].visible());
  w["?CURRENTTAB"].choose(2);
  EXPECT_TRUE(w["?Late"].visible());
  EXPECT_FALSE(w["?A"].visible());
}

TEST_F(FormFixture, AFieldRefusesTextItsPictureCannotRead) {
  int number = 7, date = base::makeDate(3, 1, 2024), plainNumber = 3;
  std::string code = "old";
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.prompt("?NumberPrompt", "&Number:");
        w.entry("?Number", number, "@n6");
        w.prompt("?DatePrompt", "Date &due:");
        w.entry("?Date", date, "@d6");
        w.entry("?Plain", plainNumber);
        w.entry("?Code", code, "@s10");
        w.open();
        while (auto e = w.accept()) record(e);
      },
      "Form");
  Window& w = d.window("Form");
  const std::string dateShown = w["?Date"].screen();
  struct Case {
    const char* id;
    const char* typed;
    const char* says;  // nullptr: taken
  } cases[] = {
      {"?Number", "12a", "Number must be a whole number such as 25"},
      {"?Number", "abc", "Number must be a whole number such as 25"},
      {"?Number", "-1,234", "Number must be a whole number such as 25"},  // the picture writes no sign
      {"?Number", "1,234", nullptr},
      {"?Plain", "x", "This field must be a number such as 25"},
      {"?Plain", "42", nullptr},
      {"?Date", "soon", "Date due must be a date such as 15/3/2027"},
      {"?Date", dateShown.c_str(), nullptr},
      {"?Date", "", nullptr},
      {"?Code", "any 1 text", nullptr},
  };
  base::Clock::set(base::makeDate(3, 15, 2027), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " <- " + c.typed);
    number = 7, plainNumber = 3, code = "old";
    date = base::makeDate(3, 1, 2024);
    w.display();
    int beeps = d.beeps();
    EXPECT_EQ(d.set(c.id, c.typed), c.says == nullptr);
    EXPECT_EQ(d.beeps(), beeps) << "a refusal is said, not beeped";
    if (c.says) {
      // The variable keeps its value; the screen keeps the text as typed,
      // selected, and a message says what the field takes.
      EXPECT_EQ(number, 7);
      EXPECT_EQ(plainNumber, 3);
      EXPECT_EQ(date, base::makeDate(3, 1, 2024));
      EXPECT_EQ(w[c.id].screen(), c.typed);
      EXPECT_EQ(w.focus(), c.id);
      EXPECT_TRUE(w.wholeSelected());
      ASSERT_TRUE(d.question());
      EXPECT_EQ(d.question()->text, c.says);
      EXPECT_EQ(d.question()->caption, "Invalid entry...");
      ASSERT_TRUE(d.answer("OK"));
      EXPECT_EQ(w[c.id].screen(), c.typed) << "still as typed once the message is answered";
      EXPECT_EQ(w.focus(), c.id);
    } else {
      EXPECT_FALSE(d.question());
    }
  }
  base::Clock::reset();
  ASSERT_TRUE(d.set("?Number", "1,234"));
  EXPECT_EQ(number, 1234);
  ASSERT_TRUE(d.set("?Date", ""));
  EXPECT_EQ(date, 0) << "a blank date is no date";
}

// Typed text is one value of the field's picture or it is refused whole:
// never read in part, never rounded unseen.
TEST_F(FormFixture, AnAmountOrNumberFieldTakesOnlyOneValueOfItsPicture) {
  base::Decimal amount = *base::Decimal::parse("60.00");
  int whole = 7;
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.entry("?Amount", amount, "@n10.2-");
        w.entry("?Whole", whole, "@n4");
        w.entry("?Unsigned", amount, "@n9.2b");
        w.open();
        while (auto e = w.accept()) record(e);
      },
      "Form");
  Window& w = d.window("Form");
  struct Case {
    const char* id;
    const char* typed;
    const char* value;  // nullptr: refused
  } cases[] = {
      {"?Amount", "60.00 25", nullptr}, {"?Amount", "60.0025", nullptr}, {"?Amount", "120.0050", nullptr},
      {"?Amount", "12abc", nullptr},    {"?Amount", "1.2.3", nullptr},   {"?Amount", "--5", nullptr},
      {"?Amount", "1e5", nullptr},      {"?Amount", "25,00", nullptr},   {"?Amount", "1,2345.00", nullptr},
      {"?Amount", "-", nullptr},        {"?Amount", "(5", nullptr},      {"?Amount", "-5-", nullptr},
      {"?Amount", "25", "25.00"},       {"?Amount", " 60.00 ", "60.00"}, {"?Amount", "1,234.5", "1234.50"},
      {"?Amount", "60.000", "60.00"},   {"?Amount", "5-", "-5.00"},      {"?Amount", "(5.00)", "-5.00"},
      {"?Amount", "$12.50", "12.50"},   {"?Amount", ".5", "0.50"},       {"?Amount", "", "0.00"},
      {"?Whole", "12.5", nullptr},      {"?Whole", "1 2", nullptr},      {"?Whole", "27", "27"},
      {"?Unsigned", "-25", nullptr},    {"?Unsigned", "(25)", nullptr},  {"?Unsigned", "25-", nullptr},
      {"?Unsigned", "+25", "25.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " <- '" + c.typed + "'");
    amount = *base::Decimal::parse("60.00");
    whole = 7;
    w.display();
    EXPECT_EQ(d.set(c.id, c.typed), c.value != nullptr);
    if (!c.value) {
      EXPECT_EQ(amount, base::Decimal(60));
      EXPECT_EQ(whole, 7);
      EXPECT_EQ(w.focus(), c.id) << "a refused field keeps the focus";
      EXPECT_TRUE(w.wholeSelected()) << "its text selected for typing again";
      EXPECT_EQ(w[c.id].screen(), c.typed) << "as typed, never the value it held";
      ASSERT_TRUE(d.question()) << "a refusal says why";
      ASSERT_TRUE(d.answer("OK"));
    } else {
      EXPECT_EQ(std::string(c.id) == "?Whole" ? std::to_string(whole) : amount.round(2).toString(), c.value);
    }
  }
}

// A press that would take the focus from a field holding text it cannot
// read goes no further: the field keeps the focus, and nothing is saved
// with the value the field showed before.
TEST_F(FormFixture, APressIsDroppedWhileTheFieldLeftRefusesItsText) {
  base::Decimal amount = *base::Decimal::parse("60.00");
  bool check = false;
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.entry("?Amount", amount, "@n10.2-");
        w.check("?Print", "&Print", check);
        w.button("?OK", "&OK").makeDefault();
        w.open();
        while (auto e = w.accept()) record(e);
      },
      "Form");
  Window& w = d.window("Form");
  for (auto press : {+[](Driver& x) { return x.key("?Amount", Key::Enter); },
                     +[](Driver& x) { return x.press("?OK"); }, +[](Driver& x) { return x.press("?Print"); }}) {
    events.clear();
    ASSERT_TRUE(input::type(w, "?Amount", "60.0025"));
    // Pressed again after the refusal is answered: refused again, the text
    // still as typed and the value never the one shown before.
    for (int again = 0; again < 2; ++again) {
      EXPECT_FALSE(press(d));
      EXPECT_EQ(w.focus(), "?Amount");
      EXPECT_TRUE(w.wholeSelected());
      EXPECT_EQ(w["?Amount"].screen(), "60.0025");
      ASSERT_TRUE(d.question());
      EXPECT_EQ(d.question()->text, "This field must be a number such as 25 or 25.50");
      ASSERT_TRUE(d.answer("OK"));
    }
    EXPECT_EQ(amount, base::Decimal(60));
    EXPECT_FALSE(check);
    EXPECT_TRUE(events.empty()) << events.front();
  }
  ASSERT_TRUE(input::type(w, "?Amount", "25"));
  ASSERT_TRUE(d.key("?Amount", Key::Enter));
  EXPECT_EQ(amount, base::Decimal(25));
  EXPECT_EQ(events.back(), "accepted ?OK");
}

TEST_F(FormFixture, TheAcceptAllPassStopsAtAFieldThatCannotReadItsText) {
  int number = 7;
  std::string after;
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.entry("?Number", number, "@n6");
        w.entry("?After", after);
        w.alert("", Key::F10);  // saves from anywhere, the focus staying put
        w.open();
        while (auto e = w.accept()) {
          record(e);
          if (e.alert("", Key::F10)) w.acceptAll();
        }
      },
      "Form");
  ASSERT_TRUE(input::type(d.window("Form"), "?Number", "7x"));
  ASSERT_TRUE(d.key("?Number", Key::F10));
  ASSERT_TRUE(d.question());
  EXPECT_EQ(d.question()->text, "This field must be a whole number such as 25");
  ASSERT_TRUE(d.answer("OK"));
  EXPECT_EQ(number, 7);
  EXPECT_EQ(d.window("Form")["?Number"].screen(), "7x");
  EXPECT_EQ(d.window("Form").focus(), "?Number");
  EXPECT_EQ(events, (std::vector<std::string>{"selected ?Number"})) << "no accepted, no completed";
}

TEST_F(FormFixture, OptionsWithNumberValuesAndAnEditableCombo) {
  int order = 2;
  std::string town = "Nelson";
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.option("?Order", order, "Order");
        w.radio("?Order", "?ByName", "By &name", "1");
        w.radio("?Order", "?ByNumber", "By n&umber", "2");
        w.combo("?Town", town, "Nelson|Picton");
        w.open();
        while (auto e = w.accept()) record(e);
      },
      "Form");
  Window& w = d.window("Form");
  EXPECT_TRUE(w["?ByNumber"].checked());
  ASSERT_TRUE(d.press("?ByName"));
  EXPECT_EQ(order, 1);
  ASSERT_TRUE(d.set("?Order", "2"));
  EXPECT_EQ(order, 2);
  EXPECT_TRUE(w["?ByNumber"].checked());
  ASSERT_TRUE(d.set("?Town", "Motueka")) << "a combo takes a text of its own";
  EXPECT_EQ(town, "Motueka");
  EXPECT_EQ(events.back(), "accepted ?Town");
  w["?Order"].disable();
  EXPECT_FALSE(w["?ByName"].enabled()) << "with its group";
  EXPECT_FALSE(d.press("?ByName"));
  EXPECT_EQ(order, 2);
}

TEST_F(FormFixture, TheStatusBarFollowsFocusAndMenusAndAHiddenToolbarTakesNoClicks) {
  std::string name;
  d.start(
      [&](fiber::Thread&) {
        Window w("Frame", "Frame", WindowKind::Frame);
        w.menu("?File", "&File");
        w.item("?File", "?Browse", "&Browse").statusText("Browse the members");
        w.separator("?File");
        w.item("?File", "?Tick", "&Tick");
        w.button("?TbBrowse", "").icon("browse.ico").tip("Browse").parent(kToolbar);
        w.entry("?Name", name).statusText("The name");
        w.button("?Other", "Other");
        w.statusSections({-1, 80});
        w.open();
        w.status(1, "Ready");
        w.status(2, "two");
        while (auto e = w.accept()) {
          record(e);
          if (e.accepted("?Tick")) w["?Tick"].check(!w["?Tick"].checked());
          if (e.accepted("?TbBrowse")) w.showToolbar(false);
        }
      },
      "Frame");
  Window& w = d.window("Frame");
  EXPECT_EQ(w.focus(), "?Name") << "the first control Tab reaches: a toolbar's buttons are never tabbed to";
  EXPECT_EQ(w.status(1), "The name") << "the focused control's status text";
  ASSERT_TRUE(input::highlight(w, "?Browse"));
  EXPECT_EQ(w.status(1), "Browse the members") << "the highlighted menu item's";
  input::highlight(w, "");
  ASSERT_TRUE(d.focus("?Other"));
  EXPECT_EQ(w.status(1), "Ready");
  EXPECT_EQ(w.status(2), "two");

  ASSERT_TRUE(d.press("?Tick"));
  EXPECT_TRUE(w["?Tick"].checked());
  EXPECT_EQ(w.focus(), "?Other") << "a menu choice leaves the focus where it is";
  w["?Tick"].hide();
  EXPECT_FALSE(d.press("?Tick"));
  w["?Browse"].disable();
  EXPECT_FALSE(d.press("?Browse"));

  ASSERT_TRUE(d.press("?TbBrowse"));
  EXPECT_FALSE(w["?TbBrowse"].visible());
  EXPECT_FALSE(d.press("?TbBrowse")) << "the toolbar is hidden";
  w.showToolbar(true);
  EXPECT_TRUE(d.press("?TbBrowse"));
}

// A window declared by a helper and handed back, as forms are built.
Window thingWindow(std::string& name) {
  Window w("UpdateThing", "Thing", WindowKind::Modal);
  w.entry("?Name", name, "@s10");
  w.button("?OK", "&OK");
  return w;
}

TEST_F(FormFixture, AWindowDeclaredElsewhereRunsWhereItLands) {
  std::string name;
  d.start(
      [&](fiber::Thread&) {
        Window w = thingWindow(name);
        w.open();
        while (auto e = w.accept())
          if (e.accepted("?OK")) w.close();
      },
      "UpdateThing");
  ASSERT_TRUE(d.set("?Name", "Moved"));
  EXPECT_EQ(name, "Moved");
  EXPECT_EQ(&d.window("UpdateThing")["?Name"].window(), &d.window("UpdateThing"));
  ASSERT_TRUE(d.press("?OK"));
  EXPECT_EQ(d.find("UpdateThing"), nullptr);
}

// display() leaves a field it already shows alone only while nothing
// changed: what was typed, a new picture or new check values, a chosen tab,
// or a value that prints otherwise though it compares equal, all show the
// variable again.
TEST(Display, ShowsTheVariableAgainWheneverTheScreenCouldDiffer) {
  Window w("Form", "Form");
  int number = 7;
  base::Decimal rate = base::Decimal::fromUnits(15, 1);
  std::string flag = "Y";
  int page = 2;
  Control& n = w.entry("?Number", number, "@n04");
  Control& r = w.entry("?Rate", rate);
  Control& c = w.check("?Flag", "Flag", flag).values("Y", "N");
  Control& s = w.sheet("?Sheet").bind(page);
  w.tab("?Sheet", "?One", "One");
  w.tab("?Sheet", "?Two", "Two");
  w.display();
  ASSERT_EQ(n.screen(), "0007");
  ASSERT_EQ(r.screen(), "1.5");
  ASSERT_EQ(c.screen(), "Y");
  ASSERT_EQ(s.choice(), 2);

  n.setScreen("42");
  w.display();
  EXPECT_EQ(n.screen(), "42") << "text typed and not accepted stays";
  n.replaceTyped();
  EXPECT_EQ(n.screen(), "0007");
  n.picture("@n3");
  EXPECT_EQ(n.screen(), "  7");
  rate = base::Decimal::fromUnits(150, 2);
  w.display();
  EXPECT_EQ(r.screen(), "1.50") << "an equal value with more places";
  c.values("Y", "");
  flag = "N";
  w.display();
  EXPECT_EQ(c.screen(), "");
  c.values("N", "Y");
  EXPECT_EQ(c.screen(), "N");
  s.choose(1);
  w.display();
  EXPECT_EQ(s.choice(), 2) << "the sheet shows its variable's tab again";
  number = 8;
  w.display();
  EXPECT_EQ(n.screen(), "  8");
}

TEST(ListFormat, ColumnsFromFormatStrings) {
  struct Case {
    const char* format;
    std::size_t columns;
    int width;
    Align align;
    int indent;
    const char* header;
    Align headerAlign;
    const char* picture;
    bool border, resizable, coloured, icon;
  };
  const Case cases[] = {
      {"80L(2)|M~Name~@s30@", 1, 80, Align::Left, 2, "Name", Align::Left, "@s30", true, true, false, false},
      {"56R(2)|M~Record Number~C(0)@N1@", 1, 56, Align::Right, 2, "Record Number", Align::Centre, "@N1", true, true,
       false, false},
      {"44D(15)|M*~Value~L(1)@N_11.2-@", 1, 44, Align::Decimal, 15, "Value", Align::Left, "@N_11.2-", true, true, true,
       false},
      {"14L(2)I@s1@161L(2)|M~Filename~@s90@", 2, 14, Align::Left, 2, "", Align::Left, "@s1", false, false, false,
       true},
      {"48C|M~Date~L(2)@D06@37C|M~Time~L(2)@T07@", 2, 48, Align::Centre, 0, "Date", Align::Left, "@D06", true, true,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    auto cols = parseFormat(c.format);
    ASSERT_EQ(cols.size(), c.columns);
    const Column& col = cols[0];
    EXPECT_EQ(col.width, c.width);
    EXPECT_EQ(col.align, c.align);
    EXPECT_EQ(col.indent, c.indent);
    EXPECT_EQ(col.header, c.header);
    EXPECT_EQ(col.headerAlign, c.headerAlign);
    EXPECT_EQ(col.picture, c.picture);
    EXPECT_EQ(col.rightBorder, c.border);
    EXPECT_EQ(col.resizable, c.resizable);
    EXPECT_EQ(col.coloured, c.coloured);
    EXPECT_EQ(col.icon, c.icon);
  }
  EXPECT_THROW(parseFormat("L(2)~x~@s1@"), std::invalid_argument);
  EXPECT_THROW(parseFormat("20X@s1@"), std::invalid_argument);
}

TEST(ListRows, CellsShowThroughTheirColumnPictures) {
  Window w("Browse", "Browse");
  List& l = w.list("?Browse:1", "14L(2)I@s1@80L(2)|M~Name~@s10@24C|M*~No.~@n04@");
  l.icon(1, "~TagC6.ico");
  Row& r = l.add({std::int64_t(1), std::string("Smith"), std::int64_t(7)}, "pos-1");
  r.cells[2].colours = {255, 65280, 255, kDefaultColour};
  l.add({std::int64_t(0), std::string("Jones"), std::int64_t(12)}, "pos-2");
  EXPECT_EQ(l.count(), 2);
  EXPECT_EQ(l.selected(), 1);
  EXPECT_EQ(l.shown(1, 1), "[~TagC6.ico]");
  EXPECT_EQ(l.shown(2, 1), "");
  EXPECT_EQ(l.shown(1, 3), "0007");
  EXPECT_EQ(l.rows()[1].position, "pos-2");
  EXPECT_EQ(l.rows()[0].cells[2].colours.background, 65280);
  l.select(5);
  EXPECT_EQ(l.selected(), 2);
  l.clear();
  EXPECT_EQ(l.selected(), 0);
}

TEST_F(FormFixture, ListInputReachesTheProcedureAsItsEvents) {
  std::vector<std::string> got;
  d.start(
      [&](fiber::Thread&) {
        Window w("Browse", "Browse");
        List& l = w.list("?Browse:1", "40L~Name~@s10@").paged(true).locates(true);  // its pages are the procedure's
        List& marks = w.list("?Marks", "40L@s10@");
        marks.multiMark(true);
        for (const char* n : {"Ann", "Bob", "Cy"}) {
          l.add({std::string(n)}, n);
          marks.add({std::string(n)});
        }
        w.alert("?Browse:1", Key::MouseRight);
        w.alert("?Browse:1", Key::F5);
        w.open();
        while (auto e = w.accept()) {
          switch (e.kind) {
            case EventKind::Scroll:
              got.push_back("scroll " + std::to_string(static_cast<int>(e.scroll)) + " " + std::to_string(e.number));
              break;
            case EventKind::Locate: got.push_back(std::string("locate ") + e.character); break;
            case EventKind::AlertKey: got.push_back("alert " + std::string(keyName(e.key))); break;
            case EventKind::NewSelection:
              got.push_back("new " + e.control + " " + std::to_string(w.list(e.control).selected()) + " " +
                            w.list(e.control).row(w.list(e.control).selected()).position);
              break;
            default: break;
          }
        }
      },
      "Browse");
  Window& w = d.window("Browse");
  ASSERT_TRUE(input::scroll(w, "?Browse:1", Scroll::Drag, 140));
  ASSERT_TRUE(d.key("?Browse:1", Key::PageDown));
  ASSERT_TRUE(input::locate(w, "?Browse:1", 'b'));
  ASSERT_TRUE(d.key("?Browse:1", Key::MouseRight));
  ASSERT_TRUE(d.key("?Browse:1", Key::F5));
  ASSERT_TRUE(d.row("?Browse:1", 2));
  EXPECT_FALSE(d.row("?Browse:1", 4));
  EXPECT_FALSE(input::mark(w, "?Browse:1", 1, true)) << "not a multi-mark list";
  ASSERT_TRUE(input::mark(w, "?Marks", 3, true));
  d.run();
  EXPECT_TRUE(w.list("?Marks").rows()[2].marked);
  EXPECT_EQ(got, (std::vector<std::string>{"scroll 6 100", "scroll 3 0", "locate b", "alert MouseRight", "alert F5",
                                           "new ?Browse:1 2 Bob", "new ?Marks 1 "}));
}

TEST_F(FormFixture, EnterPressesTheFocusedButtonElseTheDefaultOne) {
  std::string name;
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.entry("?Name", name);
        w.button("?OK", "&OK").makeDefault();
        w.button("?Cancel", "Cancel");
        w.open();
        while (auto e = w.accept()) record(e);
      },
      "Form");
  ASSERT_TRUE(input::type(d.window("Form"), "?Name", "Ann"));
  ASSERT_TRUE(d.key("?Name", Key::Enter));
  EXPECT_EQ(name, "Ann");
  EXPECT_EQ(events.back(), "accepted ?OK");
  ASSERT_TRUE(d.focus("?Cancel"));
  ASSERT_TRUE(d.key("?Cancel", Key::Enter));
  EXPECT_EQ(events.back(), "accepted ?Cancel");
}

TEST_F(FormFixture, FocusHighlightAndEnterAsTabHoldForEveryWindow) {
  std::string a, b, memo;
  d.desktop().focusHighlight = {13238014, true};
  d.desktop().enterAsTab = true;
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.entry("?A", a);
        w.text("?Memo", memo);
        w.list("?List", "20L@s5@");
        w.entry("?B", b);
        w.open();
        while (auto e = w.accept()) record(e);
      },
      "Form");
  Window& w = d.window("Form");
  EXPECT_EQ(w.focus(), "?A");
  EXPECT_EQ(d.desktop().shownColours(w["?A"]).background, 13238014);
  EXPECT_TRUE(d.desktop().focusFrame(w["?A"]));
  EXPECT_EQ(d.desktop().shownColours(w["?B"]).background, kDefaultColour);
  ASSERT_TRUE(d.key("?A", Key::Enter));
  EXPECT_EQ(w.focus(), "?Memo");
  ASSERT_TRUE(input::type(w, "?Memo", "line 1"));
  ASSERT_TRUE(d.key("?Memo", Key::Enter));
  EXPECT_EQ(w.focus(), "?Memo") << "in a multi-line text Enter is a line break";
  EXPECT_EQ(w["?Memo"].screen(), "line 1\n");
  ASSERT_TRUE(d.key("?Memo", Key::Tab));
  EXPECT_EQ(w.focus(), "?List");
  EXPECT_EQ(d.desktop().shownColours(w["?List"]).background, kDefaultColour) << "never on lists";
  EXPECT_EQ(memo, "line 1\n") << "leaving the field accepted it";

  ASSERT_TRUE(d.focus("?Memo"));
  EXPECT_EQ(d.desktop().shownColours(w["?Memo"]).background, 13238014);
  w.highlightEntriesOnly(true);
  EXPECT_EQ(d.desktop().shownColours(w["?Memo"]).background, kDefaultColour);
  EXPECT_FALSE(d.desktop().focusFrame(w["?Memo"]));
  ASSERT_TRUE(d.focus("?A"));
  EXPECT_EQ(d.desktop().shownColours(w["?A"]).background, 13238014);
}

// A control's own font takes the face and size it leaves open from what
// holds it, then from the window; with none anywhere it shows the program's.
TEST_F(FormFixture, AControlsFontFillsInFromWhatHoldsItThenTheWindow) {
  d.start(
      [&](fiber::Thread&) {
        Window w("Form", "Form");
        w.prompt("?Plain", "Plain");
        w.group("?Group", "Group").font("Times New Roman", 12);
        w.prompt("?InGroup", "In the group").parent("?Group");
        w.prompt("?BoldInGroup", "Bold").parent("?Group").font("", 0, Bold);
        w.prompt("?Own", "Own").font("Arial", 8, Italic | Underline);
        w.sheet("?Sheet");
        w.tab("?Sheet", "?Tab1", "One");
        w.prompt("?OnTab", "On the tab").parent("?Tab1").font("", 14);
        w.open();
        while (auto e = w.accept()) record(e);
      },
      "Form");
  Window& w = d.window("Form");
  EXPECT_FALSE(w["?Plain"].shownFont()) << "no font anywhere: the program's";
  EXPECT_EQ(w["?InGroup"].shownFont(), font("Times New Roman", 12));
  EXPECT_EQ(w["?BoldInGroup"].shownFont(), font("Times New Roman", 12, Bold));
  EXPECT_EQ(describe(*w["?Own"].shownFont()), "Arial 8 italic underline");

  w.font("Tahoma");
  EXPECT_EQ(w["?Plain"].shownFont(), font("Tahoma"));
  EXPECT_EQ(w["?OnTab"].shownFont(), font("Tahoma", 14)) << "through its tab and sheet";
  EXPECT_EQ(w["?InGroup"].shownFont()->name, "Times New Roman") << "the group's face before the window's";

  std::string dump = d.dump(w);
  EXPECT_NE(dump.find("(window, thread 1, waiting) [font Tahoma]"), std::string::npos) << dump;
  EXPECT_NE(dump.find("prompt ?BoldInGroup \"Bold\" [font bold]"), std::string::npos) << dump;
  EXPECT_NE(dump.find("prompt ?Plain \"Plain\"\n"), std::string::npos) << "a control without a font of its own";
}

}  // namespace
}  // namespace qv::ui
