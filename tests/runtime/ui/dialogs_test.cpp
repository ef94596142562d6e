// Message boxes, common dialogs, pop-up menus and help as blocking calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/ui/dialogs.h"
#include "runtime/ui/driver.h"

namespace qv::ui {
namespace {

// The procedure runs on a fiber thread and stops inside each call until the driver answers, so the
// two halves of the test must match step for step: each answer lets the body log a result and run
// on to its next question. The log is compared last, when the final answer has let the body
// finish.
TEST(Dialogs, AnswersComeBackAsTheProcedureExpects) {
  Driver d;
  std::vector<std::string> log;
  d.start(
      [&](fiber::Thread&) {
        // With button texts given, the result is the chosen button's position counted from one:
        // Later, the second of three, gives 2. The last argument makes the second button the
        // default.
        log.push_back(std::to_string(message("Run it?|Really?", "Run", Icon::Question, "&Run|&Later|&Cancel", 2)));
        log.push_back(std::to_string(message("Closed", "Box", Icon::Stop, Ok | Cancel)));
        std::string file = "export.csv";
        log.push_back(fileDialog("Save as", file, "CSV|*.csv", FileMode::Save) ? file : "cancelled");
        fiber::Printer printer;
        log.push_back(printerDialog("Print", printer) ? printer.name : "cancelled");
        int date = 0;
        log.push_back(dateDialog(date) ? std::to_string(date) : "cancelled");
        // A greyed item still takes a number, though it cannot be chosen: Insert is 1, Change 2,
        // Select 3 and Delete 4.
        log.push_back(std::to_string(popup("&Insert|Ch&ange|-|~Select|&Delete")));
        log.push_back(std::to_string(popup("&Insert|Ch&ange|-|~Select|&Delete")));
        help("No Such Topic");
        log.push_back("done");
      },
      "Asker");
  ASSERT_NE(d.question(), nullptr);
  EXPECT_EQ(d.question()->text, "Run it?|Really?");
  EXPECT_EQ(d.question()->defaultButton, 2);
  ASSERT_TRUE(d.answer("Later"));
  ASSERT_TRUE(d.answer("close"));  // closed without a button
  EXPECT_EQ(d.question()->value, "export.csv") << "the proposed name";
  ASSERT_TRUE(d.dialog("/tmp/out.csv"));
  ASSERT_TRUE(d.dialog("", false));
  ASSERT_TRUE(d.dialog("80000"));
  ASSERT_TRUE(d.answer("Delete"));  // separators are not counted
  ASSERT_TRUE(d.answer("Select"));  // greyed: nothing chosen
  // Help for a topic with no page falls back to a message box, which blocks like the others;
  // "done" is logged only once it is answered.
  ASSERT_NE(d.question(), nullptr);
  EXPECT_EQ(d.question()->caption, "Help topic");
  EXPECT_EQ(d.question()->text, "Not Found");
  ASSERT_TRUE(d.answer("OK"));
  EXPECT_EQ(log, (std::vector<std::string>{"2", "0", "/tmp/out.csv", "cancelled", "80000", "4", "0", "done"}));
}

// The printer dialog's answer is the whole set-up: a file (commas and all)
// and its format travel with the copies and pages; an answer that names a
// printer alone is that printer, never the file proposed before.
TEST(Dialogs, APrintChoiceTravelsWholeWithItsFile) {
  // The file goes last in the text, so its commas need no escaping: whatever follows the format is
  // the file. The empty printer name leaves the leading comma, and the one-page span {5, 5} is
  // written as 5 beside 2-3.
  PrintChoice c;
  c.printer = {.name = "", .file = "/home/club/lists, 2026/members.pdf", .format = fiber::Printer::Format::Pdf};
  c.copies = 2;
  c.pages = {{2, 3}, {5, 5}};
  const std::string text = printChoiceText(c);
  EXPECT_EQ(text, ",2,2-3;5,pdf,/home/club/lists, 2026/members.pdf");
  PrintChoice back;
  readPrintChoice(text, back, 6);
  EXPECT_EQ(back.printer, c.printer);
  EXPECT_EQ(back.copies, 2);
  EXPECT_EQ(back.pages, c.pages);
  readPrintChoice("Office,3,1-2", back, 6);
  // The text gave neither format nor file, so the file is emptied and the format goes back to
  // Native, though the choice held a PDF file until now.
  EXPECT_EQ(back.printer, (fiber::Printer{"Office", "", fiber::Printer::Format::Native}));
  EXPECT_EQ(back.copies, 3);
  EXPECT_EQ(back.pages, (std::vector<PageSpan>{{1, 2}}));
  readPrintChoice(text, back, 6);
  readPrintChoice("Office", back, 6);
  EXPECT_EQ(back.printer, (fiber::Printer{"Office", "", fiber::Printer::Format::Native}));
  EXPECT_EQ(back.copies, 2) << "the copies and pages, not given, stay as they were";
}

TEST(Dialogs, TheFontCarriesUnderlineAndStrikeOut) {
  Driver d;
  std::vector<Font> chosen;
  d.start(
      [&](fiber::Thread&) {
        Font f{"Arial", 10, 255, 400, false, true, false};
        for (int i = 0; i < 2; ++i) {
          if (fontDialog("Font", f)) chosen.push_back(f);
        }
      },
      "Fonts");
  ASSERT_NE(d.question(), nullptr);
  EXPECT_EQ(d.question()->value, "Arial,10,255,400,0,1,0");
  ASSERT_TRUE(d.dialog("Times New Roman,12,255,700,1,0,1"));
  // An answer without the last parts leaves them as they were.
  ASSERT_TRUE(d.dialog("Courier New,9,0,400,0"));
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0].name, "Times New Roman");
  EXPECT_EQ(chosen[0].weight, 700);
  EXPECT_TRUE(chosen[0].italic);
  EXPECT_FALSE(chosen[0].underline);
  EXPECT_TRUE(chosen[0].strikeOut);
  EXPECT_EQ(chosen[1].name, "Courier New");
  // The short answer ends at the italic flag. Underline off and strike-out on come from the first
  // answer, since both rounds use the same font; the font the body began with had them the other
  // way round.
  EXPECT_FALSE(chosen[1].underline);
  EXPECT_TRUE(chosen[1].strikeOut);
}

// Marks count only at the front, in either order, and are taken off the text; the ampersand stays
// in it. The plus in "Zoom +" comes last, so it is plain text.
TEST(Dialogs, PopupItemsLeadWithTheirMarks) {
  struct Case {
    const char* item;
    const char* text;
    bool greyed, checked;
  } cases[] = {
      {"&Insert", "&Insert", false, false},  {"~Select", "Select", true, false},
      {"+Page &Width", "Page &Width", false, true}, {"~+Locked", "Locked", true, true},
      {"+~Locked", "Locked", true, true},    {"Zoom +", "Zoom +", false, false},
  };
  for (const auto& c : cases) {
    PopupItem p = popupItem(c.item);
    EXPECT_EQ(p.text, c.text) << c.item;
    EXPECT_EQ(p.greyed, c.greyed) << c.item;
    EXPECT_EQ(p.checked, c.checked) << c.item;
  }

  Driver d;
  std::vector<int> chosen;
  d.start(
      [&](fiber::Thread&) {
        // The separator has no number, so Page Width is 2, and Locked would be 3 if it were not
        // greyed.
        for (int i = 0; i < 2; ++i) chosen.push_back(popup("No Zoom|-|+Page &Width|+~Locked"));
      },
      "Asker");
  ASSERT_TRUE(d.answer("Page Width"));  // the checked item by its name
  ASSERT_TRUE(d.answer("locked"));      // greyed, checked or not: nothing chosen
  EXPECT_EQ(chosen, (std::vector<int>{2, 0}));
}

// Answers queued before the start are used up as the questions come, so the body runs through
// without waiting and the results are there as soon as start returns.
TEST(Dialogs, ScriptedAnswersAreTakenInOrder) {
  Driver d;
  d.script("No");
  d.script("Yes");
  std::vector<Button> got;
  d.start(
      [&](fiber::Thread&) {
        got.push_back(message("first", "", Icon::None, Yes | No));
        got.push_back(message("second", "", Icon::None, Yes | No));
      },
      "Asker");
  EXPECT_EQ(got, (std::vector<Button>{No, Yes}));
  EXPECT_EQ(d.asked(), (std::vector<std::string>{": first", ": second"}));
}

TEST(Dialogs, F1OpensTheWindowsHelpTopicUnlessTheProcedureAlertedIt) {
  // Outlives the driver, whose windows it sees closing.
  struct Shown : Observer {
    std::string file;
    void showHelp(const std::string& f) override { file = f; }
  } shown;
  Driver d;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_help_test";
  std::filesystem::create_directories(folder);
  // A topic's page is its name with .html in the help folder. The unnamed stream closes at the end
  // of the statement, so the page is written out before F1 looks for it.
  std::ofstream(folder / "Browse members.html") << "<p>help</p>";
  d.desktop().helpFolder = folder.string();
  d.desktop().observe(&shown);
  bool alerted = false;
  d.start(
      [&](fiber::Thread&) {
        std::string name;
        Window w("BrowseMembers", "Browse Members");
        w.helpTopic("Browse members");
        w.entry("?Name", name);
        w.open();
        while (auto e = w.accept())
          if (e.alert("", Key::F1)) alerted = true;
      },
      "BrowseMembers");
  ASSERT_TRUE(d.key("?Name", Key::F1));
  EXPECT_EQ(shown.file, (folder / "Browse members.html").string());
  // The topic can change while the window is open. This one has no page, so F1 raises the
  // not-found box instead.
  d.window("BrowseMembers").helpTopic("Missing");
  ASSERT_TRUE(d.key("?Name", Key::F1));
  ASSERT_NE(d.question(), nullptr);
  EXPECT_EQ(d.question()->caption, "Help topic");
  d.answer("OK");
  // From here F1 belongs to the procedure. The topic is still the missing one, so the absence of a
  // question afterwards shows that help was not tried at all.
  d.window("BrowseMembers").alert("", Key::F1);
  ASSERT_TRUE(d.key("?Name", Key::F1));
  EXPECT_TRUE(alerted);
  EXPECT_EQ(d.question(), nullptr);
  std::filesystem::remove_all(folder);
}

TEST(Dialogs, AHelpButtonOpensItsTopicWithoutThePressReachingTheProcedure) {
  struct Shown : Observer {
    std::vector<std::string> files;
    void showHelp(const std::string& f) override { files.push_back(f); }
  } shown;
  Driver d;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_help_button_test";
  std::filesystem::create_directories(folder);
  for (const char* topic : {"Browse Things", "Update things"}) std::ofstream(folder / (std::string(topic) + ".html")) << "<p>help</p>";
  d.desktop().helpFolder = folder.string();
  d.desktop().observe(&shown);
  std::vector<std::string> pressed;
  d.start(
      [&](fiber::Thread&) {
        Window w("BrowseThings", "Browse Things");
        w.helpTopic("Browse Things");
        w.button("?HELP", "");                                  // the window's topic, whatever the id's case
        w.button("?FormHelp", "").helpTopic("Update things");  // a topic of its own
        w.button("?Other", "Other");
        w.open();
        while (auto e = w.accept())
          if (e.kind == EventKind::Accepted) pressed.push_back(e.control);
      },
      "BrowseThings");
  d.press("?HELP");
  d.press("?FormHelp");
  d.press("?Other");
  EXPECT_EQ(shown.files, (std::vector<std::string>{(folder / "Browse Things.html").string(),
                                                   (folder / "Update things.html").string()}));
  EXPECT_EQ(pressed, (std::vector<std::string>{"?Other"}));
  // Without a page the button says its own not-found text.
  d.window("BrowseThings")["?FormHelp"].helpTopic("Missing", "Not found");
  d.press("?FormHelp");
  ASSERT_NE(d.question(), nullptr);
  // The second argument replaces the usual text of the box, "Not Found", which differs from it in
  // one capital.
  EXPECT_EQ(d.question()->text, "Not found");
  d.answer("OK");
  std::filesystem::remove_all(folder);
}

// Two procedures run on threads of their own, and the frame-modal window shuts out the other
// thread's window as well, not just those beneath it on its own thread.
TEST(Dialogs, AFrameModalWindowTakesAllInput) {
  Driver d;
  d.start(
      [&](fiber::Thread&) {
        Window w("Other", "Other");
        w.button("?Go", "Go");
        w.open();
        while (w.accept()) {
        }
      },
      "Other");
  d.start(
      [&](fiber::Thread&) {
        Window w("Defaults", "Program Defaults", WindowKind::FrameModal);
        w.button("?OK", "OK");
        w.open();
        while (auto e = w.accept())
          if (e.accepted("?OK")) w.close();
      },
      "Defaults");
  // Asking for a window by name also makes it the one the next press goes to, so this line must
  // come before the press.
  d.window("Other");
  EXPECT_FALSE(d.press("?Go"));
  d.window("Defaults");
  EXPECT_TRUE(d.press("?OK"));
  d.window("Other");
  EXPECT_TRUE(d.press("?Go"));
}

}  // namespace
}  // namespace qv::ui
