// How a window is read, headless: Tab in the order the controls are
// declared with an option group as one stop, the arrows within the group,
// the first focus, typing over a field entered by Tab, Alt with a letter; where a
// window with no placement opens; the colours of a selected list row; the
// arrows on a list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/base/text.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/input.h"
#include "runtime/ui/layout.h"
#include "runtime/ui/list.h"

namespace qv::ui {
namespace {

struct Reading : ::testing::Test {
  Driver d;
  int gst = 1, count = 0;
  std::string name, fee, note;

  // A placed form of two columns: the left one (name, town, post code)
  // declared before the right one (an option group of three radios beside
  // the town, a box beside the name), Help left of OK and Cancel in the
  // button row. A Tab sorted by height would go from the town to the group.
  std::string town, post;
  bool exclude = false;
  void placedForm(fiber::Thread&) {
    Window w("Form", "Form", WindowKind::Modal);
    w.prompt("?Name:Prompt", "&Name:").at(8, 9, 40, 10);
    w.entry("?Name", name, "@s15").at(50, 8, 60, 11);
    w.prompt("?Town:Prompt", "&Town:").at(8, 24, 40, 10);
    w.entry("?Town", town, "@s15").at(50, 23, 60, 11);
    w.prompt("?Post:Prompt", "&Post:").at(8, 39, 40, 10);
    w.entry("?Post", post, "@s9").at(50, 38, 40, 11);
    w.check("?Exclude", "E&xclude", exclude).at(130, 8, 60, 10);
    w.option("?GST", gst, "GST").at(130, 20, 100, 44);
    w.radio("?GST", "?Inclusive", "Inclusive", "1").at(136, 30, 80, 10);
    w.radio("?GST", "?Exclusive", "E&xclusive", "2").at(136, 40, 80, 10);
    w.radio("?GST", "?Exempt", "Exe&mpt", "3").at(136, 50, 80, 10);
    w.button("?Help", "Help").at(8, 90, 40, 14);
    w.button("?OK", "&OK").at(60, 90, 40, 14);
    w.button("?Cancel", "&Cancel").at(104, 90, 40, 14);
    if (!w.open()) return;
    while (auto e = w.accept())
      if (e.accepted("?OK") || e.accepted("?Cancel")) w.close();
  }

  // A sheet first, a button before the first field: the first focus is the
  // first control that takes typing, not the tab strip or the button.
  void sheetForm(fiber::Thread&) {
    Window w("Sheet", "Sheet", WindowKind::Modal);
    w.sheet("?Sheet");
    w.tab("?Sheet", "?General", "&General");
    w.tab("?Sheet", "?More", "&More");
    w.button("?Pick", "&Pick").parent("?General");
    w.entry("?Name", name, "@s15").parent("?General");
    w.entry("?Fee", fee, "@s9").parent("?More");
    w.spin("?Count", count, "@n4", 0, 999).parent("?More");
    w.button("?OK", "&OK");
    if (!w.open()) return;
    while (auto e = w.accept())
      if (e.accepted("?OK")) w.close();
  }

  // A form laid out in rows by the renderer: read as declared.
  void laidForm(fiber::Thread&) {
    Window w("Rows", "Rows", WindowKind::Modal);
    w.prompt("?Name:Prompt", "Name:");
    w.entry("?Name", name, "@s15");
    w.text("?Note", note);
    w.button("?OK", "OK");
    if (!w.open()) return;
    while (auto e = w.accept())
      if (e.accepted("?OK")) w.close();
  }

  std::vector<std::string> walk(Key k, int steps) {
    std::vector<std::string> seen{d.current().focus()};
    for (int i = 0; i < steps; ++i) {
      EXPECT_TRUE(d.key(d.current().focus(), k));
      seen.push_back(d.current().focus());
    }
    return seen;
  }
};

TEST_F(Reading, TabWalksEachColumnAsDeclaredWithTheOptionGroupOneStop) {
  d.start([this](fiber::Thread& t) { placedForm(t); }, "Form");
  d.window("Form");
  EXPECT_EQ(d.current().focus(), "?Name");
  EXPECT_EQ(walk(Key::Tab, 8), (std::vector<std::string>{"?Name", "?Town", "?Post", "?Exclude", "?Inclusive", "?Help",
                                                         "?OK", "?Cancel", "?Name"}));
  EXPECT_EQ(walk(Key::BackTab, 3), (std::vector<std::string>{"?Name", "?Cancel", "?OK", "?Help"}));

  // The post code typed after the town's Tab lands in the post code, and
  // replaces what it held: the field entered by Tab is wholly selected.
  post = "9999";
  d.current().display();
  ASSERT_TRUE(d.focus("?Town"));
  ASSERT_TRUE(d.typeKeys("Tessmere"));
  ASSERT_TRUE(d.key("?Town", Key::Tab));
  EXPECT_TRUE(d.current().wholeSelected());
  ASSERT_TRUE(d.typeKeys("4"));
  ASSERT_TRUE(d.typeKeys("10"));  // further typing goes on at the end
  ASSERT_TRUE(d.key("?Post", Key::Tab));
  EXPECT_EQ(town, "Tessmere");
  EXPECT_EQ(post, "410");
  // A click leaves the text as it was: typing goes on at its end.
  ASSERT_TRUE(d.focus("?Town"));
  EXPECT_FALSE(d.current().wholeSelected());
  ASSERT_TRUE(d.typeKeys(" East"));
  ASSERT_TRUE(d.key("?Town", Key::Tab));
  EXPECT_EQ(town, "Tessmere East");

  // Into the group the focus goes to the chosen radio; the arrows choose
  // round the group; Tab leaves it for the button row.
  ASSERT_TRUE(d.key("?Exclude", Key::Tab));
  EXPECT_EQ(d.current().focus(), "?Inclusive");
  ASSERT_TRUE(d.key("?Inclusive", Key::Down));
  EXPECT_EQ(d.current().focus(), "?Exclusive");
  EXPECT_EQ(gst, 2);
  ASSERT_TRUE(d.key("?Exclusive", Key::Right));
  ASSERT_TRUE(d.key("?Exempt", Key::Down));
  EXPECT_EQ(d.current().focus(), "?Inclusive");
  EXPECT_EQ(gst, 1);
  ASSERT_TRUE(d.key("?Inclusive", Key::Up));
  EXPECT_EQ(gst, 3);
  ASSERT_TRUE(d.key("?Exempt", Key::Tab));
  EXPECT_EQ(d.current().focus(), "?Help");
  ASSERT_TRUE(d.key("?Help", Key::BackTab));
  EXPECT_EQ(d.current().focus(), "?Exempt");
  // A radio that cannot take the focus is passed over by the arrows.
  d.current()["?Inclusive"].disable();
  ASSERT_TRUE(d.key("?Exempt", Key::Down));
  EXPECT_EQ(d.current().focus(), "?Exclusive");
}

TEST_F(Reading, AltWithALetterActsOnTheControlThatMarksIt) {
  d.start([this](fiber::Thread& t) { placedForm(t); }, "Form");
  Window& w = d.window("Form");
  EXPECT_TRUE(input::usesMnemonic(w, 'x'));
  EXPECT_FALSE(input::usesMnemonic(w, 'F'));
  // The first control marking the letter in Tab order: the box, ticked.
  ASSERT_TRUE(input::mnemonic(w, 'X'));
  d.run();
  EXPECT_TRUE(exclude);
  // A prompt's letter takes the focus to its field, text selected.
  ASSERT_TRUE(input::mnemonic(w, 'p'));
  d.run();
  EXPECT_EQ(w.focus(), "?Post");
  EXPECT_TRUE(w.wholeSelected());
  ASSERT_TRUE(input::mnemonic(w, 'M'));
  d.run();
  EXPECT_EQ(gst, 3);
  EXPECT_FALSE(input::mnemonic(w, 'Q'));
}

TEST_F(Reading, TheFirstFocusIsTheFirstControlThatTakesTyping) {
  d.start([this](fiber::Thread& t) { sheetForm(t); }, "Sheet");
  Window& w = d.window("Sheet");
  EXPECT_EQ(w.focus(), "?Name");
  EXPECT_TRUE(w.wholeSelected());
  // Only the tab shown is walked; the other tab's field is out of reach.
  EXPECT_EQ(walk(Key::Tab, 4), (std::vector<std::string>{"?Name", "?OK", "?Sheet", "?Pick", "?Name"}));
  ASSERT_TRUE(input::mnemonic(w, 'M'));
  d.run();
  EXPECT_EQ(w["?Sheet"].choice(), 2);
}

TEST_F(Reading, ChoosingATabLeavesTheFieldAndEntersTheChosenPage) {
  d.start([this](fiber::Thread& t) { sheetForm(t); }, "Sheet");
  Window& w = d.window("Sheet");
  ASSERT_TRUE(d.typeKeys("Kiwi"));
  // What was typed is the field's once its page is left, and the typing
  // that follows lands on the chosen page's first stop, whichever way.
  ASSERT_TRUE(input::mnemonic(w, 'M'));
  d.run();
  EXPECT_EQ(name, "Kiwi");
  EXPECT_EQ(w.focus(), "?Fee");
  EXPECT_TRUE(w.wholeSelected());
  ASSERT_TRUE(d.typeKeys("12"));
  ASSERT_TRUE(d.tab("?Sheet", 1));
  EXPECT_EQ(fee, "12");
  EXPECT_EQ(w.focus(), "?Pick");
  // A field that refuses what was typed keeps the focus and its page.
  ASSERT_TRUE(input::mnemonic(w, 'M'));
  d.run();
  ASSERT_TRUE(d.key("?Fee", Key::Tab));
  ASSERT_TRUE(d.typeKeys("12345"));
  EXPECT_FALSE(input::mnemonic(w, 'G'));
  d.run();
  EXPECT_EQ(w["?Sheet"].choice(), 2);
  EXPECT_EQ(w.focus(), "?Count");
  EXPECT_EQ(count, 0);
}

TEST_F(Reading, AFormLaidOutInRowsIsReadAsDeclaredAndAStopThatWentIsSteppedOver) {
  d.start([this](fiber::Thread& t) { laidForm(t); }, "Rows");
  d.window("Rows");
  EXPECT_EQ(walk(Key::Tab, 3), (std::vector<std::string>{"?Name", "?Note", "?OK", "?Name"}));
  // The focused control disabled under it: Tab goes on from its place.
  ASSERT_TRUE(d.focus("?Note"));
  d.current()["?Note"].disable();
  ASSERT_TRUE(d.key("", Key::Tab));
  EXPECT_EQ(d.current().focus(), "?OK");
  EXPECT_EQ(nextTabStop(d.current(), "?Note", true), "?Name");
}

// A list that holds all its rows takes the arrow and page keys itself: the
// selection moves and stays at either end. A list a procedure pages (a
// browse) gets them as Scroll events and keeps its selection.
TEST_F(Reading, TheArrowsMoveTheSelectionOfAListThatHoldsAllItsRows) {
  std::vector<Scroll> scrolls;
  d.start(
      [&](fiber::Thread&) {
        Window w("Lists", "Lists", WindowKind::Modal);
        List& held = w.list("?Held", "60L(2)|M~Type~@s15@");
        held.at(4, 4, 80, 60);
        List& paged = w.list("?Paged", "60L(2)|M~Name~@s15@").paged(true);
        paged.at(90, 4, 80, 60);
        if (!w.open()) return;
        held.pageRows(3);
        for (int i = 1; i <= 8; ++i) {
          held.add({"Type " + std::to_string(i)});
          paged.add({"Name " + std::to_string(i)});
        }
        held.select(1);
        paged.select(1);
        while (auto e = w.accept())
          if (e.kind == EventKind::Scroll) scrolls.push_back(e.scroll);
      },
      "Lists");
  Window& w = d.window("Lists");
  auto& held = dynamic_cast<List&>(w["?Held"]);
  const std::vector<std::pair<Key, int>> steps = {{Key::Down, 2}, {Key::PageDown, 5}, {Key::End, 8}, {Key::Down, 8},
                                                  {Key::Up, 7},   {Key::PageUp, 4},   {Key::Home, 1}, {Key::Up, 1}};
  for (const auto& [k, row] : steps) {
    ASSERT_TRUE(d.key("?Held", k));
    EXPECT_EQ(held.selected(), row) << keyName(k);
  }
  EXPECT_TRUE(scrolls.empty());
  ASSERT_TRUE(d.key("?Paged", Key::Down));
  EXPECT_EQ(dynamic_cast<List&>(w["?Paged"]).selected(), 1);
  EXPECT_EQ(scrolls, std::vector<Scroll>{Scroll::Down});
}

// ---- where a window with no placement opens ------------------------------------

struct Opens : ::testing::Test {
  Driver d;
  // Opens a window of `kind` on a thread of its own (over `under`, a window
  // of the same thread, when given) and leaves both open.
  void open(std::string name, WindowKind kind, std::string under = {}, Placement at = {}) {
    d.start(
        [name, kind, under, at](fiber::Thread&) {
          std::unique_ptr<Window> first;
          if (!under.empty()) {
            first = std::make_unique<Window>(under, under, WindowKind::MdiChild);
            first->open();
          }
          Window w(name, name, kind);
          w.placement(at);
          if (!w.open()) return;
          while (w.accept()) {
          }
        },
        name);
  }
  Opening of(std::string_view name) { return d.desktop().opening(d.window(name)); }
};

TEST_F(Opens, CentredOverItsOwnerWithinTheClientAreaOrOnTheScreen) {
  open("Splash", WindowKind::Modal);  // before any other window
  EXPECT_EQ(of("Splash").on, Centring::Screen);
  open("Main", WindowKind::Frame);
  EXPECT_EQ(of("Main").on, Centring::Screen);
  open("Dialog", WindowKind::Modal, "Browse");
  EXPECT_EQ(of("Dialog").on, Centring::Owner);
  EXPECT_EQ(of("Dialog").owner, &d.window("Browse"));
  open("Question", WindowKind::FrameModal);  // nothing of its own under it: the frame
  EXPECT_EQ(of("Question").owner, &d.window("Main"));
  EXPECT_EQ(of("Browse").on, Centring::None);  // the client area places its children

  // An ordinary window (the preview) within the client area, no larger than it.
  d.desktop().clientArea({300, 200, 4, 18, 14, 120, 14});
  open("Preview", WindowKind::Window, {}, {0, 0, 460, 320});
  EXPECT_EQ(of("Preview").on, Centring::ClientArea);
  EXPECT_EQ(d.window("Preview").placement().width, 296);
  EXPECT_EQ(d.window("Preview").placement().height, 182);

  // A placement of its own (stored, or set by its procedure) is kept.
  open("Placed", WindowKind::Modal, {}, {20, 30, 100, 80});
  EXPECT_EQ(of("Placed").on, Centring::None);
}

// ---- the selected row of a list --------------------------------------------------

TEST(SelectedRow, ReadsAgainstTheSelectionWhateverTheRowsColours) {
  constexpr int kWhite = 0xffffff, kBlack = 0, kGrey = 8421504, kLightYellow = 8912121, kGreen = 65280, kRed = 255;
  // The selections of the desktops' usual themes: text colour, background.
  const std::vector<std::pair<int, int>> selections{
      {kWhite, 48 + 140 * 256 + 198 * 65536},  // a blue selection
      {kWhite, 0 + 120 * 256 + 215 * 65536},
      {kBlack, 173 + 214 * 256 + 255 * 65536},  // a pale one with dark text
      {kWhite, 233 + 84 * 256 + 32 * 65536},    // an orange one
  };
  // Each row colour the lists use, as the cell declares it.
  std::vector<Colours> cells;
  for (int text : {kDefaultColour, kGrey, kRed})
    for (int back : {kDefaultColour, kLightYellow, kGreen, kRed}) cells.push_back({text, back});
  cells.push_back({kDefaultColour, kLightYellow, kDefaultColour, kLightYellow});  // a highlighted member
  cells.push_back({kRed, kDefaultColour, kRed, kDefaultColour});                  // red also when selected
  cells.push_back({kDefaultColour, kRed, kRed, kDefaultColour});                  // a reminder due
  for (auto [selText, selBack] : selections)
    for (const Colours& c : cells) {
      const Colours shown = selectedCellColours(c, selText, selBack);
      SCOPED_TRACE(testing::Message() << "selection " << selText << "/" << selBack << ", cell " << c.text << "/"
                                      << c.background << "/" << c.selectedText << "/" << c.selectedBackground);
      EXPECT_GE(contrastRatio(shown.text, shown.background), kReadableContrast);
      // The selection's colour wins over the row's, unless the cell names its own.
      EXPECT_EQ(shown.background, c.selectedBackground != kDefaultColour ? c.selectedBackground : selBack);
    }
  // The white selected text on a highlighted member's pale yellow turns
  // black; a red one darkens, staying red.
  EXPECT_EQ(selectedCellColours({kDefaultColour, kLightYellow, kDefaultColour, kLightYellow}, kWhite, 0).text, kBlack);
  const int darkRed = selectedCellColours({kRed, kDefaultColour, kRed, kDefaultColour}, kWhite, 0x808080).text;
  EXPECT_GT(darkRed & 0xff, 0);
  EXPECT_EQ(darkRed & 0xffff00, 0);
  // A colour that already reads is kept as it is.
  constexpr int kBlue = 0xff0000;
  EXPECT_EQ(selectedCellColours({kBlue, kDefaultColour, kBlue, kDefaultColour}, kBlack, kWhite).text, kBlue);
}

}  // namespace
}  // namespace qv::ui

namespace qv::ui {
namespace {

// Keys on every kind of control: each lands, or is refused with the beep
// and a line naming the control and how it is used; text past a field's
// width (the picture's or, narrower, the variable's) is refused whole.
struct Refusing : ::testing::Test {
  Driver d;
  base::FixedText<8> code;  // narrower than its picture: the variable's width holds
  std::string salutation = "Mr";
  int gst = 1;
  bool member = false;
  void form(fiber::Thread&) {
    Window w("Keys", "Keys", WindowKind::Modal);
    w.prompt("?Code:Prompt", "&Code:");
    w.entry("?Code", code, "@s12");
    w.button("?Pick", "...").tabStop(false);
    w.prompt("?Title:Prompt", "&Title:");
    w.dropList("?Title", salutation, "Mr|Mrs|Ms|Dr");
    w.option("?GST", gst, "&GST");
    w.radio("?GST", "?Inclusive", "GST Inclusive", "1");
    w.radio("?GST", "?Exclusive", "GST Exclusive", "2");
    w.check("?Member", "&Member", member);
    w.list("?Rows", "80L(2)|M~Name~@s30@");
    w.button("?OK", "&OK");
    if (!w.open()) return;
    while (auto e = w.accept())
      if (e.accepted("?OK")) w.close();
  }
};

TEST_F(Refusing, AKeyTheControlCannotTakeBeepsAndSaysWhyAndTextStopsAtTheVariablesWidth) {
  d.start([this](fiber::Thread& t) { form(t); }, "Keys");
  Window& w = d.window("Keys");
  // Tab passes the button that is clicked, never tabbed to.
  EXPECT_EQ(w.focus(), "?Code");
  ASSERT_TRUE(d.key("?Code", Key::Tab));
  EXPECT_EQ(w.focus(), "?Title");

  struct Case {
    const char* control;
    const char* typed;
    const char* said;  // blank: the key lands
  } cases[] = {
      {"?Title", "D", ""},  // a closed list chooses by an entry's first letter
      {"?Title", "x", "Title: choose with the arrow keys or an entry's first letter"},
      {"?Inclusive", "5", "GST Inclusive: choose with the arrow keys or Space"},
      {"?Member", "y", "Member: tick or clear with Space"},
      {"?Rows", "a", "The list: choose with the arrow keys"},
      {"?OK", "7", "OK: press with Space or Enter"},
      {"?Pick", "7", "...: press with Space or Enter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " \"" + c.typed + "\"");
    ASSERT_TRUE(d.focus(c.control));
    const int beeps = d.beeps();
    const bool landed = d.typeKeys(c.typed);
    EXPECT_EQ(landed, *c.said == 0);
    EXPECT_EQ(d.beeps() > beeps, *c.said != 0);
    EXPECT_EQ(w.refusedLine(), c.said);
    EXPECT_EQ(w.status(1), c.said);
  }
  EXPECT_EQ(w["?Title"].screen(), "Dr");

  // The code's picture shows twelve, its variable holds eight: the ninth key
  // is refused, and so is a paste that would go past, whole; the line goes
  // once typing lands again.
  ASSERT_TRUE(d.focus("?Code"));
  EXPECT_EQ(w["?Code"].textWidth(), 8);
  ASSERT_TRUE(d.typeKeys("ABCDEFGH"));
  EXPECT_FALSE(d.typeKeys("I"));
  EXPECT_EQ(w.refusedLine(), "Code takes no more than 8 characters");
  EXPECT_FALSE(d.typeKeys("IJK"));
  EXPECT_EQ(w["?Code"].screen(), "ABCDEFGH");
  ASSERT_TRUE(input::type(w, "?Code", "ABC"));
  EXPECT_EQ(w.refusedLine(), "");

  // The group's letter goes to its chosen radio; nothing is chosen by it.
  ASSERT_TRUE(input::mnemonic(w, 'g'));
  d.run();
  EXPECT_EQ(w.focus(), "?Inclusive");
  ASSERT_TRUE(d.press("?OK"));
  EXPECT_EQ(code.str(), "ABC");
  EXPECT_EQ(gst, 1);
}

}  // namespace
}  // namespace qv::ui
