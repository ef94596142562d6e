/*
 * Drives a record form over a small categories file and checks what each way out of it leaves on
 * the screen, in the file and in the caller's response. A case first fills the global `setup`,
 * because UpdateTestCats reads it while it builds its form and window. call() then plays the
 * browse that loads a record and calls the procedure, and the test acts as the user through
 * driver_ and answer(). When the window closes, control returns into call()'s closure, which
 * stores `response` and `after`; before that they hold old values. file() reads the stored rows
 * separately, so it can be used while a form is open.
 */
#include "common/recordform.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/fileuses.h"
#include "common_fixture.h"
#include "data/reference.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/window.h"

namespace qv::commontest {
namespace {

using ui::Key;

// How the test's categories form is set up for a case.
struct Setup {
  bool primeAdd = false;  // number and add the record before the window shows
  // After a saved insert the form asks whether to add another, and Yes starts it on a new record.
  bool addAnother = false;
  // The cases start from true, so that a cancel after typing asks. An empty optional skips the
  // assignment altogether, and false turns the question off.
  std::optional<bool> askBeforeCancel = true;  // none: the kit's default
  bool dittoBound = false;  // the ditto fields from the window's bindings, but the number
};
// Global because the procedure is reached by name and is handed nothing but its thread. SetUp
// resets it, so one case's choices do not leak into the next.
Setup setup;

// A categories form as a procedure writes one: its window, a priming that
// numbers the new record after the last one, the ditto key of categories.
void UpdateTestCats(fiber::Thread& t) {
  // The same buffer the caller filled on this thread: a record loaded by call() shows up in the
  // entries bound here, and what the form saves is what the caller finds afterwards.
  auto& CAT = use<Cats>(t);
  FileUses uses(CAT);
  RecordForm<Cats> form(t);
  ui::Window w("UpdateTestCats", "Category", ui::WindowKind::MdiChild);
  w.entry("?CAT:CatID", CAT.CatID, "@n3b");
  w.entry("?CAT:CATEGORY", CAT.CATEGORY, "@s25");
  w.check("?CAT:SPAREBYTE1", "Spare", CAT.SPAREBYTE1);
  w.button("?OK", "&OK");
  w.button("?Cancel", "&Cancel");
  w.button("?Quit", "&Quit");  // the procedure's own way out
  // The window is built with the plain title "Category"; the form replaces it with the caption
  // that fits the request.
  form.insertCaption = "Add Category";
  form.changeCaption = "Change Category";
  form.viewCaption = "View Category";
  form.dittoKey = Key::CtrlGrave;
  if (setup.dittoBound) {
    // The list names the exceptions: each other bound field gets the ditto key, the check box too.
    // The other branch works the opposite way and names the fields that have it.
    form.dittoBoundFields({"?CAT:CatID"});
  } else {
    form.ditto("?CAT:CatID", &Cats::CatID);
    form.ditto("?CAT:CATEGORY", &Cats::CATEGORY);
  }
  form.addAnother = setup.addAnother;
  if (setup.askBeforeCancel) form.askBeforeCancel = *setup.askBeforeCancel;
  form.prime = [&] { CAT.SPAREBYTE1 = 1; };
  // With a number hook the new record is in the file before the window shows. OK then saves over
  // that row, and leaving unsaved has to delete it again.
  if (setup.primeAdd)
    form.number = [&] {
      // Positioned without a key value, the read backwards starts at the end of the key and yields
      // the highest number. With 1 and 2 in the file, next is 3; in an empty file the read fails
      // and next is 1.
      db::set(CAT, Cats::CATIDKEY);
      int next = db::previous(CAT) == db::NoError ? CAT.CatID + 1 : 1;
      // The read above left the last category in the buffer. This puts the blank record with its
      // defaults there instead, so the number has to be worked out before it and stored after it.
      form.primeDefaults();
      CAT.CatID = next;
      return true;
    };
  // This text ends the duplicate warning, after "duplicate entry for the key:".
  form.duplicateKey = [](std::string_view) { return std::string("Categories"); };
  // A check when OK receives the focus: a number out of range keeps OK from
  // being pressed.
  form.okSelected = [&] {
    if (CAT.CatID > 12) {
      ui::message("The value of CAT:CatID must be between 1 and 12.", "Range Error");
      // Moving the focus away from OK is what drops the press. Nothing is saved, and the user
      // lands on the number.
      w.select("?CAT:CatID");
    }
  };
  // A field rule: a blank description stops OK's pass.
  form.event = [&](const ui::Event& e) {
    // Closes the window without the form's own cancel, so no question is asked even after typing.
    if (e.accepted("?Quit")) w.close();
    // The rule holds only during OK's pass over the fields; outside it a blank description is let
    // through. Selecting the field ends the pass, so the save is not reached.
    if (e.accepted("?CAT:CATEGORY") && w.acceptingAll() && CAT.CATEGORY.empty()) {
      ui::message("Please key a description.", "Description required!");
      w.select("?CAT:CATEGORY");
    }
    // With false returned for every event, the form still does its own work for OK, Cancel and the
    // ditto key.
    return false;
  };
  form.run(w);
}

// Each case starts from two categories, 1 Golf and 2 Bowls; the row counts and lists expected in
// the tests build on them.
class RecordFormTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    setup = {};
    fiber::registerProcedure("UpdateTestCats", UpdateTestCats);
    seed({{1, "Golf"}, {2, "Bowls"}});
  }
  void TearDown() override {
    fiber::unregisterProcedure("UpdateTestCats");
    DataFolderTest::TearDown();
  }

  // Runs inside a thread because use<Cats> needs one to hold the buffer.
  void seed(const std::vector<std::pair<int, std::string>>& cats) {
    run([&] {
      auto& CAT = use<Cats>(fiber::currentThread());
      FileUses uses(CAT);
      for (auto& [id, name] : cats) {
        // Blanks the fields that are not set below, such as SPAREBYTE1, which therefore starts at
        // 0 in the seeded rows.
        db::clear(CAT);
        CAT.CatID = id;
        CAT.CATEGORY = name;
        // A failed ASSERT leaves only the lambda: the remaining rows are not added, but the test
        // itself goes on.
        ASSERT_EQ(db::add(CAT), 0);
      }
    });
  }

  // The file as "id name" lines in key order.
  std::vector<std::string> file() {
    std::vector<std::string> rows;
    // A run of its own beside the form's waiting thread, so reading the rows does not disturb the
    // record being edited.
    run([&] {
      auto& CAT = use<Cats>(fiber::currentThread());
      FileUses uses(CAT);
      // From here next starts at the lowest number. A blank description still leaves the
      // separating space, so a primed row reads "3 ".
      db::set(CAT, Cats::CATIDKEY);
      while (db::next(CAT) == db::NoError) rows.push_back(std::to_string(CAT.CatID) + " " + CAT.CATEGORY.str());
    });
    return rows;
  }

  // Calls the form as a browse does: a change, view or delete loads the
  // category under watch; an insert hands over a blank record.
  void call(int request, int catId = 0, bool watched = true) {
    // A case may call the form several times, so a true left by the previous call must not count
    // for this one. `response` and `after` are not reset and keep their last values until the form
    // returns.
    returned = false;
    // The arguments are copied because run comes back as soon as the form waits for the user, and
    // the closure goes on after call() itself has returned.
    run([this, request, catId, watched] {
      fiber::Thread& t = fiber::currentThread();
      auto& CAT = use<Cats>(t);
      FileUses uses(CAT);
      db::clear(CAT);
      // 0 stands for no category: the blank record goes to the form as it is, which is what an
      // insert expects.
      if (catId) {
        CAT.CatID = catId;
        // Comes before the read so that the record is read under watch; a write can then tell that
        // another station changed it in between.
        if (watched) db::watch(CAT);
        ASSERT_EQ(db::get(CAT, Cats::CATIDKEY), 0);
      }
      t.CallRequest = request;
      // Does not return until the form has ended, so the lines below run only after the test has
      // closed the window or answered the last question.
      fiber::call("UpdateTestCats", t);
      response = t.CallResponse;
      // A copy of the caller's buffer as the form left it, which shows the record a browse would
      // reposition on.
      after = CAT.buffer();
      returned = true;
    });
  }
  ui::Window& form() { return driver_.window("UpdateTestCats"); }
  // find gives null once the window is gone, so this can be asked after the form has ended, when
  // form() has no window to refer to.
  bool open() const { return driver_.find("UpdateTestCats") != nullptr; }
  std::string shown(std::string_view id) { return form()[id].screen(); }
  // Gives an empty string when no box is up, so a comparison with an expected caption fails
  // instead of reading through nothing.
  std::string caption() {
    auto b = box();
    return b ? b->caption : std::string();
  }

  bool returned = false;
  int response = -1;
  Cats after;
};

// Without a number hook the new record lives only in the buffer, so the file keeps two rows while
// the form is open. The first OK meets the blank description and stops; the 3 typed before stays,
// so only the description has to be added for the second.
TEST_F(RecordFormTest, InsertAddsOnOkWithTheCallersDefaults) {
  call(InsertRecord);
  ASSERT_TRUE(open());
  EXPECT_EQ(form().title(), "Add Category");
  EXPECT_EQ(file().size(), 2u);  // nothing added before OK
  EXPECT_EQ(form()["?CAT:SPAREBYTE1"].screen(), "1");
  driver_.set("?CAT:CatID", "3");
  driver_.press("?OK");
  EXPECT_EQ(caption(), "Description required!");  // the form's rule stopped the pass
  answer("OK");
  EXPECT_TRUE(open());
  driver_.set("?CAT:CATEGORY", "Tennis");
  driver_.press("?OK");
  EXPECT_FALSE(open());
  EXPECT_TRUE(returned);
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(after.CatID, 3);
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Bowls", "3 Tennis"}));
}

// 13 is above the limit of 12, so okSelected sends the focus back and no row is added. 12 is not
// above it and is saved, with the description still as typed the first time.
TEST_F(RecordFormTest, ACheckWhenOkGetsTheFocusDropsThePress) {
  call(InsertRecord);
  driver_.set("?CAT:CatID", "13");
  driver_.set("?CAT:CATEGORY", "Darts");
  driver_.press("?OK");
  EXPECT_EQ(caption(), "Range Error");
  answer("OK");
  ASSERT_TRUE(open());
  EXPECT_EQ(form().focus(), "?CAT:CatID");
  EXPECT_EQ(file().size(), 2u);
  driver_.set("?CAT:CatID", "12");
  driver_.press("?OK");
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(file().back(), "12 Darts");
}

// Number 2 already belongs to Bowls. The refused add leaves the entries as typed, so a new number
// alone makes the next OK succeed.
TEST_F(RecordFormTest, InsertOfADuplicateWarnsAndStaysOpen) {
  call(InsertRecord);
  driver_.set("?CAT:CatID", "2");
  driver_.set("?CAT:CATEGORY", "Darts");
  driver_.press("?OK");
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Duplicate Key Error");
  EXPECT_EQ(b->text, "Adding this record creates a duplicate entry for the key:Categories");
  answer("OK");
  EXPECT_TRUE(open());
  EXPECT_EQ(form().focus(), "?CAT:CatID");
  driver_.set("?CAT:CatID", "4");
  driver_.press("?OK");
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Bowls", "4 Darts"}));
}

// The numbering reads 2 as the last category and adds 3 with a blank description. OK fills in that
// same row, so the file ends with three rows, not four.
TEST_F(RecordFormTest, PrimedRecordIsInTheFileAndSavedOverOnOk) {
  setup.primeAdd = true;
  call(InsertRecord);
  ASSERT_TRUE(open());
  // The picture @n3b is three characters wide, so one digit is shown after two blanks.
  EXPECT_EQ(shown("?CAT:CatID"), "  3");
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Bowls", "3 "}));
  driver_.set("?CAT:CATEGORY", "Chess");
  driver_.press("?OK");
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Bowls", "3 Chess"}));
}

// Three ways out, one after another. The row removed in one round is what lets the next round
// number from 2 again.
TEST_F(RecordFormTest, PrimedRecordIsRemovedWhenTheFormEndsUnsaved) {
  setup.primeAdd = true;
  // Cancel, after the user typed (warning 23 answered Yes) and without typing.
  call(InsertRecord);
  driver_.set("?CAT:CATEGORY", "Chess");
  driver_.press("?Cancel");
  EXPECT_EQ(caption(), "Update Cancelled");
  answer("Yes");
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Bowls"}));

  // Nothing was typed, so the record still equals the primed one and the close box ends the form
  // without a question.
  call(InsertRecord);
  driver_.close();  // the close box
  EXPECT_FALSE(box());
  EXPECT_FALSE(open());
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Bowls"}));

  call(InsertRecord);
  driver_.set("?CAT:CATEGORY", "Chess");
  // The form's cancel is not involved here, yet the primed row must go and the answer must still
  // be cancelled.
  driver_.press("?Quit");  // closed by the procedure itself
  EXPECT_FALSE(open());
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Bowls"}));
}

TEST_F(RecordFormTest, PrimedRecordIsRemovedAtTheFramesCloseDown) {
  setup.primeAdd = true;
  call(InsertRecord);
  driver_.set("?CAT:CATEGORY", "Chess");  // changes: no question is asked all the same
  // Makes sure the primed row is really there; otherwise finding it gone below would prove
  // nothing.
  ASSERT_EQ(file().size(), 3u);
  run([] { ui::Desktop::current().closeDown(); });
  EXPECT_FALSE(open());
  EXPECT_TRUE(driver_.asked().empty());
  EXPECT_TRUE(returned);
  EXPECT_EQ(response, RequestCancelled);
  // The file as the close-down left it, read as another station would.
  std::vector<std::string> rows;
  // The data file is an SQLite database despite its extension. A connection of its own sees only
  // committed data, so a delete left in an open transaction would still show number 3.
  sqlite3* c = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/cats.tps").c_str(), &c), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(c, "SELECT CatID FROM records ORDER BY CatID", -1, &st, nullptr);
  while (st && sqlite3_step(st) == SQLITE_ROW) rows.push_back(std::to_string(sqlite3_column_int(st, 0)));
  // If the prepare failed, st is still null: the loop was skipped, finalize accepts null, and the
  // empty row list fails the check below.
  sqlite3_finalize(st);
  sqlite3_close(c);
  EXPECT_EQ(rows, (std::vector<std::string>{"1", "2"}));
}

// Answering Yes primes and adds a second record, number 4, right after 3 is saved. Cancel then has
// two rows of its own making in the file and may take away only the unsaved one.
TEST_F(RecordFormTest, AddAnotherKeepsTheSavedAndRemovesOnlyTheLastPrimed) {
  setup.primeAdd = true;
  setup.addAnother = true;
  call(InsertRecord);
  driver_.set("?CAT:CATEGORY", "Chess");
  driver_.press("?OK");
  EXPECT_EQ(caption(), "Record Added");
  answer("Yes");
  ASSERT_TRUE(open());
  EXPECT_EQ(shown("?CAT:CatID"), "  4");
  EXPECT_EQ(shown("?CAT:CATEGORY"), "");
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Bowls", "3 Chess", "4 "}));
  driver_.press("?Cancel");  // nothing typed: no question
  EXPECT_FALSE(open());
  // One record was saved, so cancelling the next one does not turn the answer into cancelled.
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(after.CatID, 3);  // the caller repositions on the record saved last
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Bowls", "3 Chess"}));
}

// The plain path of a change: call() loads row 2, and the edited text goes back to the same row
// with no row added.
TEST_F(RecordFormTest, ChangeWritesThroughTheIntegrityUpdate) {
  call(ChangeRecord, 2);
  EXPECT_EQ(form().title(), "Change Category");
  EXPECT_EQ(shown("?CAT:CATEGORY"), "Bowls");
  driver_.set("?CAT:CATEGORY", "Lawn Bowls");
  driver_.press("?OK");
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Lawn Bowls"}));
}

// What counts is whether the record differs from the copy taken at the opening, not whether the
// user typed. Bowls to Darts and back ends equal, so OK has nothing to store and still answers
// completed.
TEST_F(RecordFormTest, ChangeEqualToTheOpeningCopyAnswersCompletedWithoutAWrite) {
  call(ChangeRecord, 2);
  driver_.set("?CAT:CATEGORY", "Darts");
  driver_.set("?CAT:CATEGORY", "Bowls");  // back as it was
  // Any write would now fail and warn.
  db::failNext(db::FaultOp::Put, db::AccessDenied, "Cats");
  db::failNext(db::FaultOp::Commit, db::AccessDenied, "Cats");
  driver_.press("?OK");
  EXPECT_FALSE(open());
  EXPECT_TRUE(driver_.asked().empty());
  EXPECT_EQ(response, RequestCompleted);
}

TEST_F(RecordFormTest, ChangedByAnotherStationRedisplaysAndDittoRecallsTheUsersEntry) {
  call(ChangeRecord, 2);
  driver_.set("?CAT:CATEGORY", "Mine");
  // Another station changes the category meanwhile.
  sql("cats.tps", "UPDATE records SET CATEGORY = 'Theirs', rowver = rowver + 1 WHERE CatID = 2;");
  driver_.press("?OK");
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Record Was Not Updated");
  answer("OK");
  ASSERT_TRUE(open());
  EXPECT_EQ(shown("?CAT:CATEGORY"), "Theirs");
  EXPECT_EQ(form().focus(), "?CAT:CatID");
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Theirs"}));
  // The categories' ditto key in the description takes back what the user saved.
  driver_.key("?CAT:CATEGORY", Key::CtrlApostrophe);  // not this form's key
  EXPECT_EQ(shown("?CAT:CATEGORY"), "Theirs");
  // The last entry was remembered although its write was refused. Without that, "Mine" would be
  // lost once the screen was filled with "Theirs".
  driver_.key("?CAT:CATEGORY", Key::CtrlGrave);
  EXPECT_EQ(shown("?CAT:CATEGORY"), "Mine");
  driver_.press("?OK");  // the record is watched again at the other station's version
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Mine"}));
}

// The third argument makes call() skip db::watch, so the form has to put the record under watch
// itself. Otherwise OK would write "Mine" over "Theirs" without a word.
TEST_F(RecordFormTest, AChangeIsWatchedEvenWhenTheCallerReadItWithoutWatch) {
  call(ChangeRecord, 2, false);
  driver_.set("?CAT:CATEGORY", "Mine");
  sql("cats.tps", "UPDATE records SET CATEGORY = 'Theirs', rowver = rowver + 1 WHERE CatID = 2;");
  driver_.press("?OK");
  EXPECT_EQ(caption(), "Record Was Not Updated");
  answer("OK");
  EXPECT_TRUE(open());
  EXPECT_EQ(shown("?CAT:CATEGORY"), "Theirs");
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Theirs"}));
}

// The last saved record is kept under the procedure's name, outside any single form. That is why
// the second form finds Snooker although the first one is gone.
TEST_F(RecordFormTest, DittoCopiesOnlyTheFocusedFieldFromTheLastSave) {
  call(InsertRecord);
  driver_.set("?CAT:CatID", "7");
  driver_.set("?CAT:CATEGORY", "Snooker");
  driver_.press("?OK");
  ASSERT_EQ(response, RequestCompleted);
  EXPECT_EQ(RecordForm<Cats>::lastSavedBy("UpdateTestCats").CATEGORY.str(), "Snooker");

  call(ChangeRecord, 1);
  driver_.key("?CAT:CATEGORY", Key::CtrlGrave);
  EXPECT_EQ(shown("?CAT:CATEGORY"), "Snooker");
  // The number has a ditto too, but only the focused field is copied. Had the whole record been
  // taken, this would read 7.
  EXPECT_EQ(shown("?CAT:CatID"), "  1");
  driver_.key("?CAT:SPAREBYTE1", Key::CtrlGrave);  // no ditto there
  driver_.press("?OK");
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Snooker", "2 Bowls", "7 Snooker"}));
}

TEST_F(RecordFormTest, DittoFromTheBoundFieldsCopiesEveryFieldButTheExcepted) {
  setup.dittoBound = true;
  call(InsertRecord);
  driver_.set("?CAT:CatID", "7");
  driver_.set("?CAT:CATEGORY", "Snooker");
  driver_.press("?OK");  // saved with the primed SPAREBYTE1 = 1
  ASSERT_EQ(response, RequestCompleted);

  call(ChangeRecord, 1);
  // Row 1 was seeded with SPAREBYTE1 at 0, so a checked box can only have come from the record
  // saved last.
  driver_.key("?CAT:CATEGORY", Key::CtrlGrave);
  driver_.key("?CAT:SPAREBYTE1", Key::CtrlGrave);
  driver_.key("?CAT:CatID", Key::CtrlGrave);  // excepted: it stays
  EXPECT_EQ(shown("?CAT:CATEGORY"), "Snooker");
  EXPECT_TRUE(form()["?CAT:SPAREBYTE1"].checked());
  EXPECT_EQ(shown("?CAT:CatID"), "  1");
  driver_.press("?OK");
  EXPECT_EQ(after.SPAREBYTE1, 1);
}

// With the optional empty the form keeps its own setting, and that lets Cancel leave without a
// question even though the description was changed.
TEST_F(RecordFormTest, ByDefaultCancelLeavesAtOnce) {
  setup.askBeforeCancel.reset();
  call(ChangeRecord, 1);
  driver_.set("?CAT:CATEGORY", "Golfing");
  driver_.press("?Cancel");
  EXPECT_FALSE(open());
  EXPECT_TRUE(driver_.asked().empty());
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Bowls"}));
}

// A form written as a class: its overrides take the place of the hooks.
class ClassCatsForm : public RecordForm<Cats> {
 public:
  explicit ClassCatsForm(fiber::Thread& t) : RecordForm<Cats>(t) {}
  // Calls to each override are counted here, and the procedure copies the counts out because the
  // form ends with it.
  int primes = 0, checks = 0;

 protected:
  void onPrime() override {
    ++primes;
    // `record` is the buffer that the window's entries are bound to, so the value set here shows
    // on the screen.
    record.CATEGORY = "Primed";
  }
  bool onBeforeSave() override {
    ++checks;
    // False refuses the save and keeps the form open for another try.
    return record.CATEGORY != "Refused";
  }
};

TEST_F(RecordFormTest, AClassFormOverridesTheHooks) {
  // Static so that the lambda can use them without capturing. They are filled only after run
  // returns, so read them once the window is gone.
  static int primes = 0, checks = 0;
  fiber::registerProcedure("ClassCats", [](fiber::Thread& t) {
    auto& CAT = use<Cats>(t);
    FileUses uses(CAT);
    ClassCatsForm form(t);
    ui::Window w("ClassCats", "Category", ui::WindowKind::MdiChild);
    w.entry("?CAT:CatID", CAT.CatID, "@n3b");
    w.entry("?CAT:CATEGORY", CAT.CATEGORY, "@s25");
    w.button("?OK", "&OK");
    w.button("?Cancel", "&Cancel");
    form.run(w);
    primes = form.primes;
    checks = form.checks;
  });
  run([] {
    fiber::Thread& t = fiber::currentThread();
    t.CallRequest = InsertRecord;
    fiber::call("ClassCats", t);
  });
  ui::Window& w = driver_.window("ClassCats");
  EXPECT_EQ(w["?CAT:CATEGORY"].screen(), "Primed");
  driver_.set("?CAT:CatID", "5");
  driver_.set("?CAT:CATEGORY", "Refused");
  driver_.press("?OK");
  EXPECT_NE(driver_.find("ClassCats"), nullptr) << "the override refused the save";
  driver_.set("?CAT:CATEGORY", "Darts");
  driver_.press("?OK");
  EXPECT_EQ(driver_.find("ClassCats"), nullptr);
  // One new record means one priming, while each press of OK asks again before saving: once for
  // Refused and once for Darts.
  EXPECT_EQ(primes, 1);
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Bowls", "5 Darts"}));
  // TearDown takes out UpdateTestCats only, so this name is removed here.
  fiber::unregisterProcedure("ClassCats");
}

TEST_F(RecordFormTest, CancelWithChangesAsksWarning23) {
  // Without changes nothing is asked.
  call(ChangeRecord, 1);
  driver_.press("?Cancel");
  EXPECT_FALSE(open());
  EXPECT_TRUE(driver_.asked().empty());
  EXPECT_EQ(response, RequestCancelled);

  call(ChangeRecord, 1);
  driver_.set("?CAT:CATEGORY", "Golfing");
  driver_.press("?Cancel");
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->text, "Are you sure you want to cancel?");
  answer("No");
  EXPECT_TRUE(open());
  driver_.close();  // the close box asks too
  EXPECT_EQ(caption(), "Update Cancelled");
  answer("No");
  EXPECT_TRUE(open());
  // Escape counts as a cancel and asks the same question as the button and the close box.
  driver_.key("?CAT:CATEGORY", Key::Escape);
  EXPECT_EQ(caption(), "Update Cancelled");
  answer("Yes");
  EXPECT_FALSE(open());
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Bowls"}));

  // A form whose cancel never asks.
  setup.askBeforeCancel = false;
  call(ChangeRecord, 1);
  driver_.set("?CAT:CATEGORY", "Golfing");
  driver_.press("?Cancel");
  EXPECT_FALSE(open());
  // asked() adds up over the whole test: the button, the close box and Escape make three, and this
  // last Cancel adds none.
  EXPECT_EQ(driver_.asked().size(), 3u);
}

// Typing, pressing the check box and the ditto key are each refused. OK neither saves nor closes,
// so Cancel is the way out and the answer is cancelled.
TEST_F(RecordFormTest, ViewModeIsReadOnlyAndOkSavesNothing) {
  call(ViewRecord, 2);
  ASSERT_TRUE(open());
  EXPECT_EQ(form().title(), "View Category");
  for (const char* id : {"?CAT:CatID", "?CAT:CATEGORY", "?CAT:SPAREBYTE1"}) EXPECT_TRUE(form()[id].readOnly()) << id;
  EXPECT_FALSE(driver_.set("?CAT:CATEGORY", "Other"));
  EXPECT_FALSE(driver_.press("?CAT:SPAREBYTE1"));
  EXPECT_EQ(form()["?CAT:SPAREBYTE1"].screen(), "0");
  driver_.key("?CAT:CATEGORY", Key::CtrlGrave);
  EXPECT_EQ(shown("?CAT:CATEGORY"), "Bowls");
  driver_.press("?OK");
  EXPECT_TRUE(open());
  EXPECT_TRUE(driver_.asked().empty());
  driver_.press("?Cancel");
  EXPECT_FALSE(open());
  EXPECT_EQ(response, RequestCancelled);
}

TEST_F(RecordFormTest, DeleteAsksAndDeletesWithoutAWindow) {
  struct Case {
    const char* confirm;
    int response;
    std::vector<std::string> left;
  };
  // The order matters: Cancel leaves row 2 in place, so the OK case still has it to delete.
  for (const Case& c : {Case{"Cancel", RequestCancelled, {"1 Golf", "2 Bowls"}},
                        Case{"OK", RequestCompleted, {"1 Golf"}}}) {
    call(DeleteRecord, 2);
    EXPECT_FALSE(open());
    EXPECT_EQ(caption(), "Confirm Delete");
    answer(c.confirm);
    EXPECT_TRUE(returned);
    EXPECT_EQ(response, c.response) << c.confirm;
    EXPECT_EQ(file(), c.left) << c.confirm;
  }
}

TEST_F(RecordFormTest, FailedDeleteOffersToTryAgain) {
  call(DeleteRecord, 2);
  // Armed while the question is still up, so it hits the delete that OK starts. It covers one
  // delete only, which is why the second try goes through.
  db::failNext(db::FaultOp::Delete, db::AccessDenied, "Cats");
  answer("OK");
  EXPECT_EQ(caption(), "Delete Operation Error");
  answer("OK");
  EXPECT_EQ(caption(), "Record Update Error");
  answer("Yes");  // tries again, and now it goes
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf"}));
}

TEST_F(RecordFormTest, FailedChangeOffersToTryAgainOrToGiveUp) {
  // No has to come first: it leaves Bowls unchanged for the second round, which ends by saving
  // Croquet.
  for (const char* giveUp : {"No", "Cancel"}) {
    call(ChangeRecord, 2);
    driver_.set("?CAT:CATEGORY", "Croquet");
    db::failNext(db::FaultOp::Put, db::AccessDenied, "Cats");
    driver_.press("?OK");
    EXPECT_EQ(caption(), "Update Operation Error");
    answer("OK");
    EXPECT_EQ(caption(), "Record Update Error");
    answer(giveUp);
    EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Bowls"}));
    // No gives up the change and closes the form, while Cancel only drops this attempt and goes
    // back to the entries, still as typed.
    if (std::string(giveUp) == "No") {
      EXPECT_FALSE(open());
      EXPECT_EQ(response, RequestCancelled);
    } else {
      ASSERT_TRUE(open());  // Cancel keeps the form: OK saves now
      driver_.press("?OK");
      EXPECT_EQ(response, RequestCompleted);
      EXPECT_EQ(file(), (std::vector<std::string>{"1 Golf", "2 Croquet"}));
    }
  }
}

TEST_F(RecordFormTest, AFormThatEndsBeforeItsWindowAnswersCancelled) {
  int got = -1, requestLeft = -1;
  run([&] {
    fiber::Thread& t = fiber::currentThread();
    t.CallRequest = ChangeRecord;
    // Preset to completed, so that a cancelled answer afterwards can only come from the form.
    t.CallResponse = RequestCompleted;
    {
      RecordForm<Cats> form(t);  // refuses the request and ends
      // Read while the form still exists: its constructor has already taken the request off the
      // thread.
      requestLeft = t.CallRequest;
    }
    // Read after the inner scope, when the form has been destroyed, because the caller sees the
    // answer only once the form has ended.
    got = t.CallResponse;
  });
  EXPECT_EQ(requestLeft, NoRequest);
  EXPECT_EQ(got, RequestCancelled);
}

TEST_F(RecordFormTest, PrimingRetriesAFailedAddAndWarning25EndsIt) {
  setup.primeAdd = true;
  // An add is tried three times in all. Three failures use up the tries and bring the warning,
  // while with two the third try succeeds and the form opens as usual.
  for (int i = 0; i < 3; ++i) db::failNext(db::FaultOp::Add, db::AccessDenied, "Cats");
  call(InsertRecord);
  EXPECT_EQ(caption(), "Auto Increment Error");
  answer("Cancel");
  EXPECT_FALSE(open());
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_EQ(file().size(), 2u);

  // Two failures are retried without a word.
  for (int i = 0; i < 2; ++i) db::failNext(db::FaultOp::Add, db::AccessDenied, "Cats");
  call(InsertRecord);
  EXPECT_FALSE(box());
  EXPECT_TRUE(open());
  EXPECT_EQ(file().size(), 3u);
}

}  // namespace
}  // namespace qv::commontest
