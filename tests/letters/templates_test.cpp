// The template browse and form: picking, the one browse per process, the
// level test, and the form's checks of the description and the body.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/codes.h"
#include "letters_fixture.h"
#include "runtime/db/errors.h"
#include "runtime/ui/input.h"

namespace qv::letterstest {
namespace {

// Drives the template browse and its form the way an operator would, with presses, keys and typed
// values, then checks windows, message boxes and the stored records. The browse runs in two ways:
// startPick calls it with SelectRecord as a run does and notes what comes back, while the other
// tests start it directly and reach the form through its insert and change buttons. A message is
// read with take() or answered with answer() before the test goes on. What was written is read
// back by names<Letters>() as "description:body" strings in key order.
class TemplatesTest : public LettersTest {
 protected:
  // A run's pick of a template, on a thread of its own: the response and
  // the buffer's template when the browse returned.
  struct Pick {
    // Stays -1 until the callback that follows the browse has run.
    int response = -1;
    std::string picked;
  };
  // Returns while the browse is still open, and p is filled later, when a button closes it. The
  // callback holds p by reference, so the Pick must live in the test body until then. The current
  // template is captured by value.
  void startPick(Pick& p, const std::string& current = {}, SelectRun kind = SelectRun::Letters) {
    GLO.SelectRunKind = kind;
    callWith(
        "BrowseLetters", SelectRecord,
        [current](fiber::Thread& t) {
          // Raised before the call so that a later 0 shows the browse lowered it, whether it ended
          // in a pick, a close or a refusal.
          GLO.RunFlag = 1;
          use<Letters>(t).LetterType = current;
        },
        [&p](fiber::Thread& t) {
          p.response = t.CallResponse;
          p.picked = use<Letters>(t).LetterType.str() + ":" + use<Letters>(t).LetterBody.str();
        });
  }
};

TEST_F(TemplatesTest, APickOpensOnTheCurrentTemplateAndHandsItBack) {
  for (const char* n : {"Arrears", "Renewal", "Welcome"}) addTemplate(n, std::string("Body of ") + n);
  GLO.PRINTDEVICEYN = 1;
  // Set to 1 first, so the 0 expected below shows that opening the browse resets the choice.
  GLO.CUSTOMFONT = 1;
  Pick p;
  startPick(p, "Renewal");
  ui::Window& w = win("BrowseLetters");
  EXPECT_TRUE(w["?INSERT:2"].hidden());
  EXPECT_FALSE(w["?PRTLETTERBUT"].hidden());
  EXPECT_FALSE(w["?GLO:CUSTOMFONT"].hidden());
  EXPECT_EQ(GLO.CUSTOMFONT, 0);
  EXPECT_EQ(w.focus(), "?PRTLETTERBUT");
  // Rows count from 1 in description order: Arrears is 1 and Renewal 2, so the browse opened on
  // the template the run already had.
  EXPECT_EQ(w.list("?BROWSE:1").selected(), 2);
  driver_.press("?PRTLETTERBUT");
  EXPECT_EQ(p.response, RequestCompleted);
  EXPECT_EQ(p.picked, "Renewal:Body of Renewal");
  EXPECT_EQ(GLO.PrintRunAborted, 0);
  // A pick leaves the print device setting as the run made it; closing without a pick puts it to
  // 0, as the next test shows.
  EXPECT_EQ(GLO.PRINTDEVICEYN, 1);
  EXPECT_EQ(GLO.RunFlag, 0);
}

TEST_F(TemplatesTest, CloseLeavesWithoutAPickAndTheInvoiceRunHasNoFontChoice) {
  addTemplate("Invoice");
  GLO.PRINTDEVICEYN = 1;
  Pick p;
  startPick(p, {}, SelectRun::Invoices);
  EXPECT_TRUE(win("BrowseLetters")["?GLO:CUSTOMFONT"].hidden());
  driver_.press("?CLOSE");
  EXPECT_EQ(p.response, RequestCancelled);
  EXPECT_EQ(GLO.PRINTDEVICEYN, 0);
  // Closing is what marks the run aborted; after a pick this flag is 0.
  EXPECT_EQ(GLO.PrintRunAborted, 1);
  EXPECT_EQ(GLO.RunFlag, 0);
}

TEST_F(TemplatesTest, ASecondBrowseIsInUseAndLeavesTheRunsGlobalsAlone) {
  addTemplate("Renewal");
  driver_.start("BrowseLetters");
  ASSERT_TRUE(isOpen("BrowseLetters"));
  // Cleared after the first browse is up, so a 1 at the end could come only from the refused
  // second start. That start must answer RequestInUse and not act like a close, which would set
  // the flag.
  GLO.PrintRunAborted = 0;
  Pick p;
  startPick(p, "Renewal");
  EXPECT_EQ(p.response, RequestInUse);
  EXPECT_EQ(p.picked, "Renewal:");  // the buffer as the run left it
  EXPECT_EQ(GLO.PrintRunAborted, 0);
  EXPECT_EQ(GLO.RunFlag, 0);
  EXPECT_EQ(driver_.windows().size(), 1u);
}

TEST_F(TemplatesTest, AnEmptyFileOffersOnlyInsertAndLevelThreeIsRefused) {
  Pick p;
  startPick(p);
  EXPECT_FALSE(win("BrowseLetters")["?PRTLETTERBUT"].enabled());
  // The first browse has to go before the next start, since a second one would be answered as in
  // use.
  driver_.press("?CLOSE");
  addTemplate("Renewal");
  GLO.AccessLevel = 3;
  driver_.start("BrowseLetters");
  // Insert, delete, change and double click take different roads to the form, so the level test is
  // checked on each. take() clears the message before the next key.
  for (ui::Key k : {ui::Key::Insert, ui::Key::Delete, ui::Key::CtrlEnter, ui::Key::MouseLeft2}) {
    driver_.key("?BROWSE:1", k);
    EXPECT_EQ(take(), "Security: Option not authorized at your security level");
    EXPECT_FALSE(isOpen("Update_Letters"));
  }
}

TEST_F(TemplatesTest, TheFormRefusesABlankOrDuplicateDescription) {
  addTemplate("Renewal");
  driver_.start("BrowseLetters");
  driver_.press("?INSERT:2");
  ASSERT_TRUE(isOpen("Update_Letters"));
  EXPECT_EQ(win("Update_Letters").title(), "Add Letter\\Invoice details");
  driver_.press("?OK");
  EXPECT_EQ(take(), "Can not save...: The letter must have a description.||This is the letters identifier.");
  EXPECT_EQ(win("Update_Letters").focus(), "?LTR:LetterType");
  EXPECT_FALSE(box());  // the focus put back asks nothing more
  // Differs from the stored "Renewal" in case alone and still counts as a duplicate. The check
  // runs as the field is set, before OK is pressed.
  driver_.set("?LTR:LetterType", "RENEWAL");
  EXPECT_EQ(take(), "Duplicate ID error...: Please rename the letter description.||Duplicates are disallowed.");
  EXPECT_FALSE(box());
  driver_.set("?LTR:LetterType", "Welcome");
  driver_.set("?LTR:LetterBody", "<p>Dear <b>member</b></p>");
  driver_.press("?OK");
  EXPECT_FALSE(isOpen("Update_Letters"));
  // "Dear member" is the body addTemplate stored for Renewal when the test gave none.
  EXPECT_EQ(names<Letters>(Letters::LETTERTYPEKEY),
            (std::vector<std::string>{"Renewal:Dear member", "Welcome:<p>Dear <b>member</b></p>"}));
}

TEST_F(TemplatesTest, AFormattingChangeAloneIsWrittenAndNoChangeWritesNothing) {
  addTemplate("Renewal", "<p>Dear member</p>");
  driver_.start("BrowseLetters");
  driver_.press("?CHANGE:2");
  driver_.press("?OK");
  EXPECT_FALSE(isOpen("Update_Letters"));
  EXPECT_EQ(names<Letters>(Letters::LETTERTYPEKEY), (std::vector<std::string>{"Renewal:<p>Dear member</p>"}));
  driver_.press("?CHANGE:2");
  // The words stay "Dear member" and only the bold tags are new, so a form that compared plain
  // text would see no change and lose the edit.
  driver_.set("?LTR:LetterBody", "<p>Dear <b>member</b></p>");
  driver_.press("?OK");
  EXPECT_EQ(names<Letters>(Letters::LETTERTYPEKEY), (std::vector<std::string>{"Renewal:<p>Dear <b>member</b></p>"}));
}

TEST_F(TemplatesTest, TypingPastTheBodyLimitBeepsButAStoredBodyIsNeverCut) {
  const std::string full(3600, 'x');
  addTemplate("Long", "<p>" + std::string(3700, 'y') + "</p>");
  driver_.start("BrowseLetters");
  driver_.press("?INSERT:2");
  const int beeps = driver_.beeps();
  // The limit counts text and not tags: this value has 3,600 letters and 14 characters of tags,
  // 3,614 in all, and is taken. The next is shorter at 3,608, but has 3,601 letters and is
  // refused.
  EXPECT_TRUE(driver_.set("?LTR:LetterBody", "<p><b>" + full + "</b></p>"));
  EXPECT_FALSE(driver_.set("?LTR:LetterBody", "<p>" + full + "z</p>"));
  EXPECT_GT(driver_.beeps(), beeps);
  driver_.press("?Cancel");
  driver_.press("?CHANGE:2");
  // Shortening a body that is already past the limit is typing too.
  EXPECT_TRUE(driver_.set("?LTR:LetterBody", "<p>" + std::string(3650, 'y') + "</p>"));
  driver_.press("?OK");
  // The fixed part is 12 characters, so 3,662 are expected: all 3,650 letters were written, though
  // that is still 50 past the typing limit.
  EXPECT_EQ(names<Letters>(Letters::LETTERTYPEKEY)[0].size(), std::string("Long:<p></p>").size() + 3650);
}

// A body naming a picture that is a named pipe and one that never ends:
// the form opens without them and says which were left out.
TEST_F(TemplatesTest, APictureThatIsNoPlainFileIsLeftOutAndNamed) {
  // The process id keeps test processes running at the same time from using the same pipe name.
  const std::string pipe = "/tmp/qvphoto" + std::to_string(::getpid()) + ".png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  addTemplate("Renewal", "<p>Dear member</p><img src=\"" + pipe + "\"><img src=\"/dev/zero\">");
  driver_.start("BrowseLetters");
  driver_.press("?CHANGE:2");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Pictures Left Out");
  EXPECT_EQ(box()->text,
            "The letter opens without these pictures:||" + pipe + " (not a plain file)|/dev/zero (not a plain file)");
  answer("OK");
  EXPECT_TRUE(isOpen("Update_Letters"));
  std::filesystem::remove(pipe);
}

TEST_F(TemplatesTest, DittoGivesTheLastSavedDescriptionWhichIsThenADuplicate) {
  driver_.start("BrowseLetters");
  driver_.press("?INSERT:2");
  driver_.set("?LTR:LetterType", "Renewal");
  driver_.press("?OK");
  driver_.press("?INSERT:2");
  // Ditto works on the field with the focus, so the focus is put there before the key.
  driver_.focus("?LTR:LetterType");
  driver_.key("?LTR:LetterType", ui::Key::CtrlApostrophe);
  EXPECT_EQ(win("Update_Letters")["?LTR:LetterType"].screen(), "Renewal");
  driver_.press("?OK");
  // The first 20 characters are enough to tell this message from the blank description one.
  EXPECT_EQ(take().substr(0, 20), "Duplicate ID error..");
}

TEST_F(TemplatesTest, ADeleteThatFailsIsRetriedFromWarningEighteen) {
  addTemplate("Renewal");
  driver_.start("BrowseLetters");
  // The fault is spent on the first delete of letters.tps, so the retry after Yes goes through and
  // leaves the file empty.
  db::failNext(db::FaultOp::Delete, db::IsLocked, "letters.tps");
  driver_.press("?DELETE:2");
  ASSERT_TRUE(box());
  answer("OK");  // warning 32: delete it
  // The failure is told, then warning 18 offers to try again.
  for (int i = 0; i < 3 && box() && box()->caption != "Record Update Error"; ++i) answer("OK");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Record Update Error");
  answer("Yes");
  EXPECT_FALSE(box());
  EXPECT_EQ(names<Letters>(Letters::LETTERTYPEKEY), std::vector<std::string>{});
}

}  // namespace
}  // namespace qv::letterstest

namespace qv::letterstest {
namespace {

class TemplateToolbarTest : public LettersTest {
 protected:
  // Looks the form up by name on every call, so it reads the form open now, even when another was
  // closed in between.
  ui::Control& button(const char* id) { return win("Update_Letters")[id]; }
  std::string description() { return win("Update_Letters")["?LTR:LetterType"].screen(); }
};

TEST_F(TemplateToolbarTest, TheBarOffersWhatTheRequestAllows) {
  addTemplate("Renewal");
  driver_.start("BrowseLetters");
  driver_.press("?INSERT:2");
  for (const char* id : {"?Toolbar:Insert", "?Toolbar:Down", "?Toolbar:History", "?Toolbar:Help"})
    EXPECT_TRUE(button(id).enabled()) << id;
  for (const char* id : {"?Toolbar:Top", "?Toolbar:Bottom", "?Toolbar:PageUp", "?Toolbar:Change", "?Toolbar:Delete"})
    EXPECT_FALSE(button(id).enabled()) << id;
  // The same button means something else on a change, where its tip speaks of the next record.
  EXPECT_EQ(button("?Toolbar:Down").tip(), "Save record and add another");
  driver_.press("?Cancel");
  driver_.press("?CHANGE:2");
  const std::pair<const char*, const char*> tips[] = {
      {"?Toolbar:Bottom", "Save changes and go to last record"},
      {"?Toolbar:Top", "Save changes and go to first record"},
      {"?Toolbar:PageDown", "Save changes and page down to record"},
      {"?Toolbar:PageUp", "Save changes and page up to record"},
      {"?Toolbar:Down", "Save changes and go to next record"},
      {"?Toolbar:Up", "Save changes and go to previous record"},
      {"?Toolbar:Insert", "Save this record and add a new one"}};
  for (auto [id, tip] : tips) {
    EXPECT_TRUE(button(id).enabled()) << id;
    EXPECT_EQ(button(id).tip(), tip);
  }
  EXPECT_FALSE(button("?Toolbar:Select").enabled());
}

TEST_F(TemplateToolbarTest, NavigationSavesAndTheBrowseOpensTheNextRecord) {
  for (const char* n : {"Arrears", "Renewal", "Welcome"}) addTemplate(n, std::string("Body of ") + n);
  driver_.start("BrowseLetters");
  driver_.press("?CHANGE:2");
  ASSERT_EQ(description(), "Arrears");
  driver_.set("?LTR:LetterBody", "<p>Pay now</p>");
  driver_.press("?Toolbar:Down");  // saved, then the next one
  ASSERT_TRUE(isOpen("Update_Letters"));
  EXPECT_EQ(description(), "Renewal");
  driver_.press("?Toolbar:Bottom");  // nothing changed: nothing written, on to the last
  EXPECT_EQ(description(), "Welcome");
  driver_.press("?Toolbar:Insert");  // a new template next
  EXPECT_EQ(description(), "");
  driver_.press("?Toolbar:Down");  // a blank description is refused here too
  EXPECT_EQ(take(), "Can not save...: The letter must have a description.||This is the letters identifier.");
  ASSERT_TRUE(isOpen("Update_Letters"));
  driver_.set("?LTR:LetterType", "Farewell");
  driver_.press("?Toolbar:Down");  // saved, and another new one
  EXPECT_EQ(description(), "");
  // The ditto button fills the field with the focus from the last saved.
  driver_.focus("?LTR:LetterType");
  driver_.press("?Toolbar:History");
  EXPECT_EQ(description(), "Farewell");
  driver_.press("?Cancel");
  EXPECT_FALSE(isOpen("Update_Letters"));
  // Farewell sits between Arrears and Renewal by key order and has an empty body, as none was
  // typed. The cancelled insert left no record behind.
  EXPECT_EQ(names<Letters>(Letters::LETTERTYPEKEY),
            (std::vector<std::string>{"Arrears:<p>Pay now</p>", "Farewell:", "Renewal:Body of Renewal",
                                      "Welcome:Body of Welcome"}));
}

TEST_F(TemplateToolbarTest, AnotherStationsChangeIsShownAndNavigationWaits) {
  addTemplate("Renewal", "Ours");
  driver_.start("BrowseLetters");
  driver_.press("?CHANGE:2");
  driver_.set("?LTR:LetterBody", "<p>Mine</p>");
  // Changes the row beneath the open form, which still holds the version it read and an unsaved
  // "Mine".
  sql("letters.tps", "UPDATE records SET LetterBody = 'Theirs', rowver = rowver + 1;");
  driver_.press("?Toolbar:Down");
  EXPECT_EQ(take(),
            "Record Was Not Updated: This record was changed by another station. Those changes will now be displayed. "
            "Use the Ditto Button or Ctrl+' to recall your changes.");
  ASSERT_TRUE(isOpen("Update_Letters"));
  EXPECT_EQ(win("Update_Letters")["?LTR:LetterBody"].screen(), "Theirs");
  // The form now holds the other station's text, so OK closes it with "Theirs" still stored and
  // "Mine" not written.
  driver_.press("?OK");
  EXPECT_FALSE(isOpen("Update_Letters"));
  EXPECT_EQ(names<Letters>(Letters::LETTERTYPEKEY), std::vector<std::string>{"Renewal:Theirs"});
}

TEST_F(TemplateToolbarTest, TheEditorFollowsTheWindowsHeight) {
  driver_.start("BrowseLetters");
  driver_.press("?INSERT:2");
  ui::Window& w = win("Update_Letters");
  ui::input::resize(w, 426, 250);
  // Lets the program handle the resize before positions are read.
  driver_.run();
  const int editor = w["?LTR:LetterBody"].at().height, ok = w["?OK"].at().y;
  ui::input::resize(w, 426, 350);
  driver_.run();
  // The 100 units of added height all go to the editor, and the OK button below it moves down by
  // as much.
  EXPECT_EQ(w["?LTR:LetterBody"].at().height, editor + 100);
  EXPECT_EQ(w["?OK"].at().y, ok + 100);
  EXPECT_EQ(w["?LTR:LetterBody"].at().width, 418);
  ui::input::resize(w, 426, 900);  // no taller than the form allows
  driver_.run();
  // From 250 the button moves 150 and no further, so growth stops at a height of 400 although 900
  // was asked for.
  EXPECT_EQ(w["?OK"].at().y, ok + 150);
}

}  // namespace
}  // namespace qv::letterstest
