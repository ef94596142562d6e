/*
 * Checks the numbered file warnings: the box each one shows, the value its button returns, and
 * which file error it quotes. A test body sets an error on a logical thread and calls
 * ShowFileWarning, which waits on its box; the test then inspects that box and answers it. A table
 * drives the common cases, including those that end the program through a second box. The
 * remaining tests cover the saved error, which takes precedence over the current one for one
 * warning, along with long error texts, closed boxes and numbers that have no message.
 */
#include "common/warnings.h"

#include <gtest/gtest.h>

#include "common_fixture.h"
#include "runtime/db/errors.h"
#include "runtime/ui/dialogs.h"

namespace qv::commontest {
namespace {

using ui::Icon;

// The ampersand is part of the label when buttons are compared, but answer() is given the plain
// text, such as "OK" for "&OK".
const std::vector<std::string> OK{"&OK"}, YesNo{"&Yes", "&No"}, YesNoCancel{"&Yes", "&No", "&Cancel"},
    OkCancel{"&OK", "&Cancel"}, RetryCancel{"&Retry", "&Cancel"};

// One warning with one answer to it. A warning appears in several rows when its answer, text or
// error changes the outcome: number 2 returns 2 for Yes but ends the program for No.
struct Row {
  int number;
  // Texts filled into the message. Trailing blanks are dropped, as row 10 shows with "CAT:CatID
  // ", and for warning 29 the first text, "Down" or "Up", selects the wording instead of being
  // shown.
  std::string t1, t2;
  // Zero stands for no error. Warning 15 picks its wording by this code: 33 is quoted in the text,
  // while 89 and 0 both report a change by another station.
  int errorCode;  // the file layer's last error when the warning is shown
  std::string text, caption;
  Icon icon;
  std::vector<std::string> buttons;
  int defaultButton;  // 1-based
  std::string press;
  // The value depends on the button: OK gives 1, Yes 2, No 4, Retry 16 and Cancel 64.
  int result;         // -1: the program ends
  // Empty for the rows whose warning returns to its caller.
  std::string halt;   // the "Halt" box's text
};

// ERR for error 33 is "Record Not Available (33)".
const Row kRows[] = {
    {1, "members2.tps", "", 47, "Error: (Invalid Record Declaration (47)) accessing members2.tps.  Press OK to end this application.",
     "Invalid File", Icon::Exclamation, OK, 1, "OK", -1, "Invalid File!"},
    {2, "members2.tps", "", 46, "members2.tps key file is invalid.  Do you want to rebuild the key?", "Invalid Key",
     Icon::Question, YesNo, 1, "Yes", 2, ""},
    {2, "members2.tps", "", 46, "members2.tps key file is invalid.  Do you want to rebuild the key?", "Invalid Key",
     Icon::Question, YesNo, 1, "No", -1, "Invalid Key!"},
    {3, "cats.tps", "", 33, "Error: (Record Not Available (33)) repairing key for cats.tps.  Press OK to end this application.",
     "Key Rebuild Error", Icon::Exclamation, OK, 1, "OK", -1, "Error Rebuilding Key!"},
    {4, "cats.tps", "", 2, "Error: (File Not Found (2)) creating cats.tps.  Press OK to end this application.",
     "File Creation Error", Icon::Exclamation, OK, 1, "OK", -1, "File Creation Error!"},
    {5, "cats.tps", "", 33, "Error: (Record Not Available (33)) opening created file:cats.tps.  Press OK to end this application.",
     "File Creation Error", Icon::Exclamation, OK, 1, "OK", -1, "File Creation Error!"},
    {10, "CAT:CatID  ", "1 and 12", 0, "The value of CAT:CatID must be between 1 and 12.", "Range Error",
     Icon::Exclamation, OK, 1, "OK", 1, ""},
    {11, "Type of Membership", "MTypes", 0, "The value for Type of Membership must be found in the MTypes file.",
     "Field Contents Error", Icon::Exclamation, OK, 1, "OK", 1, ""},
    {14, "", "", 40, "An error was experienced during the update of record.  Error: Creates Duplicate Key (40).",
     "Record Insert Error", Icon::Exclamation, OK, 1, "OK", 1, ""},
    {15, "Members2", "", 33, "An error (Record Not Available (33)) was experienced when attempting to update a record "
     "from the file.  Probable Cause: Members2.", "Update Operation Error", Icon::Exclamation, OK, 1, "OK", 1, ""},
    {15, "Members2", "", 89, "This record was changed by another station.", "Update Operation Error", Icon::Exclamation,
     OK, 1, "OK", 1, ""},
    {15, "Members2", "", 0, "This record was changed by another station.", "Update Operation Error", Icon::Exclamation,
     OK, 1, "OK", 1, ""},
    {16, "", "", 0, "An error was experienced changing this record.  Do you want to try to save again?",
     "Record Update Error", Icon::Exclamation, YesNoCancel, 3, "No", 4, ""},
    {17, "Members2", "", 33, "An error (Record Not Available (33)) was experienced when attempting to delete a record "
     "from the file Members2.", "Delete Operation Error", Icon::Exclamation, OK, 1, "OK", 1, ""},
    {18, "", "", 0, "An error was experienced deleting this record.  Do you want to try to save again?",
     "Record Update Error", Icon::Exclamation, YesNoCancel, 3, "Yes", 2, ""},
    {19, "", "", 0, "This procedure was called to insert a record, however inserts are not allowed for this procedure.  "
     "Press OK to return to the calling procedure", "Invalid Request", Icon::Exclamation, OK, 1, "OK", 1, ""},
    {21, "", "", 0, "This procedure was called to delete a record, however deletions are not allowed for this procedure.  "
     "Press OK to return to the calling procedure", "Invalid Request", Icon::Exclamation, OK, 1, "OK", 1, ""},
    {23, "", "", 0, "Are you sure you want to cancel?", "Update Cancelled", Icon::Question, YesNo, 2, "Yes", 2, ""},
    {24, "Letter Type", "", 40, "Adding this record creates a duplicate entry for the key:Letter Type",
     "Duplicate Key Error", Icon::Exclamation, OK, 1, "OK", 1, ""},
    {25, "", "", 40, "Attempts to automatically number this record have failed.  Error: Creates Duplicate Key (40).",
     "Auto Increment Error", Icon::Exclamation, RetryCancel, 2, "Retry", 16, ""},
    {26, "export.csv", "", 2, "export.csv File Load Error.  Error: File Not Found (2).", "File Load Error",
     Icon::Exclamation, OK, 1, "OK", 1, ""},
    {27, "export.csv", "", 0, "Are you certain you want to stop loading export.csv?", "Cancel Request", Icon::Question,
     OkCancel, 2, "Cancel", 64, ""},
    {28, "export.csv", "", 0, "export.csv File Load Error.  The file you've requested contains no text.",
     "File Load Error", Icon::Exclamation, OK, 1, "OK", 1, ""},
    {29, "Down", "", 0, "The end of the viewed file was encountered.  Do you want to start again from the beginning?",
     "End of File Error", Icon::Question, YesNo, 1, "Yes", 2, ""},
    {29, "Up", "", 0, "The beginning of the viewed file was encountered.  Do you want to start again from the end of "
     "the file?", "Beginning of File Error", Icon::Question, YesNo, 1, "No", 4, ""},
    {30, "labels.tps", "", 32, "File (labels.tps) could not be opened.  Error: File Is Already Locked (32).",
     "File Access Error", Icon::Exclamation, OK, 1, "OK", 1, ""},
    {32, "", "", 0, "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.",
     "Confirm Delete", Icon::Question, OkCancel, 2, "OK", 1, ""},
    {34, "Delete", "Members2", 32, "Error: (File Is Already Locked (32)) attempting to frame the delete transaction on "
     "Members2.  Delete transaction cancelled.", "Transaction Framing Error", Icon::Exclamation, OK, 1, "OK", 1, ""},
    {35, "Members2", "", 33, "Error: (Record Not Available (33)) attempting to access a record from the Members2 file.  "
     "Returning to previous window.", "Record Retrieval Error", Icon::Exclamation, OK, 1, "OK", 1, ""},
    {36, "", "", 801, "Error: (Invalid Filter Expression (801)) attempting to open the current VIEW. Filter and Range "
     "Limits ignored.", "View Open Error", Icon::Exclamation, OK, 1, "OK", 1, ""},
    {37, "", "", 0, "This record has been added to the file. Do you want to add another record?", "Record Added",
     Icon::Question, YesNo, 1, "No", 4, ""},
    {38, "", "", 89, "This record was changed by another station. Those changes will now be displayed. Use the Ditto "
     "Button or Ctrl+' to recall your changes.", "Record Was Not Updated", Icon::Exclamation, OK, 1, "OK", 1, ""},
};

class WarningsTest : public DesktopTest {};

TEST_F(WarningsTest, EveryWarningShowsItsBoxAndAnswers) {
  for (const Row& r : kRows) {
    SCOPED_TRACE("warning " + std::to_string(r.number) + " pressing " + r.press);
    // A row that ends the program leaves its text here, which would make the next returning row
    // fail.
    halted.reset();
    // No returning row expects -1, so the value survives only if ShowFileWarning did not return.
    int result = -1;
    run([&] {
      // The error is set inside the thread's body because each logical thread has its own last
      // file error; setting it outside would not reach the warning.
      if (r.errorCode) db::fail(r.errorCode, "file");
      else db::succeed();
      result = ShowFileWarning(r.number, r.t1, r.t2);
    });
    auto b = box();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text, r.text);
    EXPECT_EQ(b->caption, r.caption);
    EXPECT_EQ(b->icon, r.icon);
    EXPECT_EQ(b->buttons, r.buttons);
    EXPECT_EQ(b->defaultButton, r.defaultButton);
    ASSERT_TRUE(answer(r.press));
    // A returning warning must leave no halt text and no further box behind it.
    if (r.result >= 0) {
      EXPECT_EQ(result, r.result);
      EXPECT_FALSE(halted);
      EXPECT_FALSE(box());
      continue;
    }
    // The program ends: its own "Halt" box, then the process stops.
    auto h = box();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->caption, "Halt");
    EXPECT_EQ(h->text, r.halt);
    EXPECT_EQ(h->buttons, OK);
    EXPECT_FALSE(halted) << "ended before the Halt box was answered";
    ASSERT_TRUE(answer("OK"));
    // The text handed to the halt is the same one the Halt box displayed.
    EXPECT_EQ(halted, r.halt);
    EXPECT_EQ(result, -1) << "a warning that ends the program returned";
  }
}

TEST_F(WarningsTest, SavedErrorIsShownOnceThenTheCurrentOneAgain) {
  run([&] {
    db::fail(db::ChangedByOther, "members2.tps");
    // Keeps error 89 aside before the next failure replaces it as the current error with 33.
    SaveLastFileError();
    db::fail(db::NoRecord, "members2.tps");
    // The first warning takes the saved 89 and uses it up, so the second, with the same number,
    // falls back to the current 33.
    ShowFileWarning(14);
    ShowFileWarning(14);
  });
  EXPECT_EQ(box()->text, "An error was experienced during the update of record.  Error: Record Changed By Another Station (89).");
  answer("OK");
  EXPECT_EQ(box()->text, "An error was experienced during the update of record.  Error: Record Not Available (33).");
  answer("OK");
  EXPECT_EQ(savedFileError().code, 0);
}

TEST_F(WarningsTest, FileSystemErrorShowsTheSystemsError) {
  run([&] {
    // The system's own code and text are given besides the file layer's code. The box must quote
    // those, 28 and its text, with the trailing blanks removed.
    db::fail(db::FileSystemError, "members2.tps", "", 28, "No space left on device   ");
    // Going through the save shows that the saved error keeps the system's code and text too.
    SaveLastFileError();
    ShowFileWarning(14);
  });
  EXPECT_EQ(box()->text, "An error was experienced during the update of record.  Error: No space left on device (28).");
  answer("OK");
}

TEST_F(WarningsTest, ErrorDescriptionIsCutAt150Characters) {
  // Twice the limit: the first 150 characters are kept, and the closing period of the message
  // still follows them.
  std::string longText(300, 'x');
  run([&] {
    db::fail(db::FileSystemError, "members2.tps", "", 5, longText);
    ShowFileWarning(26, "a.csv");
  });
  EXPECT_EQ(box()->text, "a.csv File Load Error.  Error: " + std::string(150, 'x') + ".");
  answer("OK");
}

// Each logical thread keeps its own saved error: a failure saved on one
// thread is neither shown nor cleared by a warning of another.
TEST_F(WarningsTest, SavedErrorBelongsToItsLogicalThread) {
  run([&] {
    db::fail(db::ChangedByOther, "members2.tps");
    SaveLastFileError();
    // Hands control back with 89 saved but not yet shown, so the second thread fails and warns in
    // between.
    ui::message("Waiting", "Test");
    ShowFileWarning(14);
  });
  run([&] {
    // Nothing is saved on this thread, so its warning must quote its own current error, 33.
    db::fail(db::NoRecord, "cats.tps");
    ShowFileWarning(14);
  });
  while (box()) answer("OK");
  const std::string insert = "Record Insert Error: An error was experienced during the update of record.  Error: ";
  // Boxes are recorded in the order shown, as caption, colon and text. Seeing 33 before 89 proves
  // that the second thread neither showed the first one's saved error nor cleared it.
  EXPECT_EQ(driver_.asked(), (std::vector<std::string>{"Test: Waiting", insert + "Record Not Available (33).",
                                                       insert + "Record Changed By Another Station (89)."}));
}

// Closing a box still yields a button's value: 1 where OK is the only button, and 64, the value of
// Cancel, for the box with Yes, No and Cancel.
TEST_F(WarningsTest, BoxClosedWithoutAButton) {
  int ok = -1, cancel = -1;
  run([&] { ok = ShowFileWarning(19); });
  answer("close");
  run([&] { cancel = ShowFileWarning(16); });
  answer("close");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(cancel, 64);
}

TEST_F(WarningsTest, NumbersWithoutAMessageShowNothing) {
  int result = -1;
  // Without a box there is nothing to wait for, so the call returns within run() and the result is
  // already set; 0 matches none of the button values.
  run([&] { result = ShowFileWarning(6); });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(box());
}

}  // namespace
}  // namespace qv::commontest
