/*
 * Drives the snapshot, update and delete calls of Members2 and Letters against real table files
 * and checks what reaches the disk. A test body runs through run(), which comes back when its
 * thread ends or waits in a message box; answer() lets the thread go on. In that gap a test can
 * play another station, writing or locking a file through its own SQLite connection. Order
 * matters: watch the record, get it, take the snapshot, edit the buffer, then update or delete.
 * The results are 0 for done, 1 for a failure and 2 for a record another station changed first.
 */
#include "common/integrity.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/opendatafile.h"
#include "common/warnings.h"
#include "common_fixture.h"
#include "data/letters.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "runtime/db/transaction.h"
#include "runtime/fiber/scheduler.h"

namespace qv::commontest {
namespace {

// File instances belong to the running thread, so this is called inside run(), where it names the
// same thread for the helpers and the code under test.
fiber::Thread& T() { return fiber::currentThread(); }

// addMembers and readMember work on the program's thread and its buffers; column and dependants
// read the files from outside, so they can be called while that thread waits in a box.
class IntegrityTest : public DataFolderTest {
 protected:

  // Members 5 (three phones, two subscription and two sundry receipts) and
  // 6 (one of each), added on the running thread.
  static void addMembers() {
    auto& MBR = use<Members2>(T());
    auto& MPH = use<MPhones>(T());
    auto& REC = use<SubsRC>(T());
    auto& REC2 = use<SundryRC>(T());
    // Creates the files when missing and leaves each with a use count of 1, which is not released
    // here; UnchangedIdTouchesOnlyTheMember relies on that count.
    for (auto* f : std::initializer_list<db::FileHandle*>{&MBR, &MPH, &REC, &REC2}) UseDataFile(*f);
    // One counter numbers both receipt files: member 5 gets 1 and 3 in SubsRC and 2 and 4 in
    // SundryRC, member 6 gets 5 and 6.
    int receipt = 1;
    for (int id : {5, 6}) {
      db::clear(MBR);
      MBR.MemberID = id;
      MBR.MemberNumber = 100 + id;
      MBR.LastName = id == 5 ? "Adams" : "Brown";
      ASSERT_EQ(db::add(MBR), 0) << db::lastError().text;
      for (int i = 0; i < (id == 5 ? 3 : 1); ++i) {
        db::clear(MPH);
        MPH.MemberID = id;
        // Gives 555-50, 555-51 and 555-52 for member 5 and 555-60 for member 6, so no two phones
        // are alike.
        MPH.PhoneNumber = "555-" + std::to_string(id * 10 + i);
        ASSERT_EQ(db::add(MPH), 0);
      }
      for (int i = 0; i < (id == 5 ? 2 : 1); ++i) {
        db::clear(REC);
        REC.MemberID = id;
        REC.ReceiptNumber = receipt++;
        REC.DatePaid = base::Date(80000 + i);
        ASSERT_EQ(db::add(REC), 0);
        db::clear(REC2);
        REC2.Members2ID = id;
        REC2.RCnumber = receipt++;
        REC2.DateProcessed = base::Date(80000 + i);
        ASSERT_EQ(db::add(REC2), 0);
      }
    }
  }
  // The form reads member `id` under watch and takes the snapshot.
  static void readMember(int id) {
    auto& MBR = use<Members2>(T());
    db::clear(MBR);
    MBR.MemberID = id;
    // The watch comes before the get, so that the record is read under it and a later save can
    // notice another station's change.
    db::watch(MBR);
    ASSERT_EQ(db::get(MBR, Members2::PRIMARYKEY), 0) << db::lastError().text;
    // Taken before the test edits the buffer: the update needs the old id to find the phones and
    // receipts once MemberID holds a new one.
    IntegritySnapshotMembers2();
  }

  // A column of every record, in the order added, read by another connection.
  std::vector<std::string> column(const std::string& file, const std::string& col) const {
    std::vector<std::string> v;
    sqlite3* c = nullptr;
    // A separate read-only connection sees committed data only, so changes still inside an open
    // transaction would not show up here.
    EXPECT_EQ(sqlite3_open_v2((dir_ + "/" + file).c_str(), &c, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // A column name cannot be bound as a parameter, so it is joined into the text. If the prepare
    // fails, st stays null, the loop is skipped and the list comes back empty.
    EXPECT_EQ(sqlite3_prepare_v2(c, ("SELECT " + col + " FROM records ORDER BY pos").c_str(), -1, &st, nullptr),
              SQLITE_OK);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      // Numbers arrive as text, such as "5", and NULL as an empty string. The text is copied at
      // once because the next step invalidates it.
      auto* t = sqlite3_column_text(st, 0);
      v.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    sqlite3_finalize(st);
    sqlite3_close(c);
    return v;
  }
  using Ids = std::vector<std::string>;
  // Member ids of the phones, subscription and sundry receipts.
  std::vector<Ids> dependants() const {
    // The order matches kBefore and kCarried. The sundry receipts hold the member's id in
    // Members2ID, not MemberID.
    return {column("mphones.tps", "MemberID"), column("subsrc.tps", "MemberID"),
            column("sundryrc.tps", "Members2ID")};
  }

};

// What addMembers leaves, in the order of dependants(): three phones of member 5 and one of member
// 6, then two and one in each receipt file.
const std::vector<std::vector<std::string>> kBefore{
    {"5", "5", "5", "6"}, {"5", "5", "6"}, {"5", "5", "6"}};
// The same lists after id 5 became 9. Rewritten records keep their pos, so the 9s still stand
// before the 6.
const std::vector<std::vector<std::string>> kCarried{
    {"9", "9", "9", "6"}, {"9", "9", "6"}, {"9", "9", "6"}};

// The new id sorts after member 6, so every rewritten record moves past the
// records still to be visited in the key being read.
TEST_F(IntegrityTest, ChangedMemberIdIsCarriedToPhonesAndReceipts) {
  // Starts at -1, which no call returns here, so a run that stops early cannot pass for success.
  int result = -1;
  run([&] {
    addMembers();
    readMember(5);
    use<Members2>(T()).MemberID = 9;
    result = IntegrityUpdateMembers2();
  });
  EXPECT_FALSE(box());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(column("members2.tps", "MemberID"), (Ids{"9", "6"}));
  EXPECT_EQ(dependants(), kCarried);
}

TEST_F(IntegrityTest, UnchangedIdTouchesOnlyTheMember) {
  int result = -1;
  run([&] {
    addMembers();
    readMember(5);
    use<Members2>(T()).LastName = "Adamson";
    result = IntegrityUpdateMembers2();
    // The dependants were opened for the update and let go again.
    EXPECT_EQ(use<MPhones>(T()).useCount, 1);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(column("members2.tps", "LastName"), (Ids{"Adamson", "Brown"}));
  EXPECT_EQ(dependants(), kBefore);
}

// Failures inside the transaction leave nothing half-written: the member,
// its phones and receipts all keep the old id, and the form's buffer still
// holds the user's values, so saving again works.
TEST_F(IntegrityTest, FailureInsideTheTransactionWritesNothing) {
  // Each case names the operation to fail and the file it fails on; the warning is expected to
  // name that same file.
  struct Case {
    const char* name;
    db::FaultOp op;
    const char* file;
    std::string caption, text;
  } cases[] = {
      {"the commit fails", db::FaultOp::Commit, "Members2", "Update Operation Error",
       "An error (Access Denied (5)) was experienced when attempting to update a record from the file.  "
       "Probable Cause: Members2."},
      {"a receipt cannot be rewritten", db::FaultOp::Put, "SubsRC", "Update Operation Error",
       "An error (Access Denied (5)) was experienced when attempting to update a record from the file.  "
       "Probable Cause: SubsRC."},
      {"the member cannot be written", db::FaultOp::Put, "Members2", "Update Operation Error",
       "An error (Access Denied (5)) was experienced when attempting to update a record from the file.  "
       "Probable Cause: Members2."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case needs a fresh folder, since addMembers adds ids 5 and 6 again and whole columns
    // are compared. Tearing down first keeps the pairs even with the calls gtest makes around the
    // test.
    TearDown();
    SetUp();
    int first = -1, second = -1;
    std::int32_t buffered = 0;
    run([&] {
      addMembers();
      readMember(5);
      use<Members2>(T()).MemberID = 9;
      // Armed only after the records are added and read, so the fault strikes inside the update.
      // It works once, which lets the second update succeed.
      db::failNext(c.op, db::AccessDenied, c.file);
      // The thread stops in the warning box inside this call. The lines below it run only after
      // answer("OK"), so first, buffered and second are checked after that.
      first = IntegrityUpdateMembers2();
      buffered = use<Members2>(T()).MemberID;
      EXPECT_FALSE(db::inTransaction());
      // Nothing is read again in between: the buffer still holds 9 and the snapshot still leads to
      // the records with id 5.
      second = IntegrityUpdateMembers2();
    });
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->caption, c.caption);
    EXPECT_EQ(box()->text, c.text);
    // Checked while the warning is still on screen, so the old values must be back before the user
    // is told.
    EXPECT_EQ(column("members2.tps", "MemberID"), (Ids{"5", "6"}));
    EXPECT_EQ(dependants(), kBefore);
    answer("OK");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(buffered, 9);
    EXPECT_EQ(second, 0) << "saving again after the failure";
    EXPECT_FALSE(box());
    EXPECT_EQ(column("members2.tps", "MemberID"), (Ids{"9", "6"}));
    EXPECT_EQ(dependants(), kCarried);
  }
}

TEST_F(IntegrityTest, ChangeByAnotherStation) {
  std::vector<int> fromForm;
  int fromPass = -1;
  std::string shown;
  // The box opens a gap between reading and saving in which the test can change the record; the
  // name is put in the buffer only after that.
  auto save = [&](const char* name) {
    ui::message("Editing", "Test");
    use<Members2>(T()).LastName = name;
    fromForm.push_back(IntegrityUpdateMembers2());
  };
  run([&] {
    addMembers();
    readMember(5);
    save("Mine");
    // Read after the warning is answered and before the next save overwrites the buffer.
    shown = use<Members2>(T()).LastName.str();
    save("Mine again");  // the re-read record is watched again
    save("Mine at last");
    // A caller that is not a form is told by warning 15.
    readMember(6);
    ui::message("Editing", "Test");
    use<Members2>(T()).LastName = "Mine";
    fromPass = IntegrityUpdateMembers2(false);
  });
  const std::string changed38 =
      "Record Was Not Updated: This record was changed by another station. Those changes will now be displayed. "
      "Use the Ditto Button or Ctrl+' to recall your changes.";
  // One round for each of the first two saves: change the record during editing, let the save run
  // into it, then acknowledge the warning.
  for (const char* theirs : {"Theirs", "Theirs again"}) {
    // The direct write raises rowver itself, so the row counts as rewritten since the form read
    // it.
    sql("members2.tps", std::string("UPDATE records SET LastName = '") + theirs +
                                     "', rowver = rowver + 1 WHERE MemberID = 5");
    answer("OK");  // editing done
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->caption + ": " + box()->text, changed38);
    answer("OK");
  }
  // Ends the third editing with no change by the other station, so that save returns 0. The thread
  // then reads member 6 and waits in the next editing box.
  answer("OK");
  EXPECT_EQ(fromForm, (std::vector<int>{2, 2, 0}));
  EXPECT_EQ(shown, "Theirs") << "the buffer holds the other station's version";

  sql("members2.tps", "UPDATE records SET LastName = 'Theirs', rowver = rowver + 1 WHERE MemberID = 6");
  answer("OK");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Update Operation Error");
  EXPECT_EQ(box()->text, "This record was changed by another station.");
  answer("OK");
  EXPECT_EQ(fromPass, 2);
  // Member 5 has the form's third value, while the refused save of member 6 left the other
  // station's name in place.
  EXPECT_EQ(column("members2.tps", "LastName"), (Ids{"Mine at last", "Theirs"}));
}

// The lock is taken only while the thread waits in the editing box; taken earlier, it would block
// adding the members.
TEST_F(IntegrityTest, TransactionThatCannotBeginWithinTwoSeconds) {
  int result = -1;
  run([&] {
    addMembers();
    readMember(5);
    ui::message("Editing", "Test");
    use<Members2>(T()).LastName = "Mine";
    result = IntegrityUpdateMembers2();
  });
  // Another station holds the member file in a transaction meanwhile.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/members2.tps").c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first statement and
  // hold nobody up.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  answer("OK");
  // Let go before the checks, so a failed assertion cannot leave the lock or the connection
  // behind.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Transaction Framing Error");
  EXPECT_EQ(box()->text,
            "Error: (File Is Already Locked (32)) attempting to frame the update transaction on Members2.  "
            "Update transaction cancelled.");
  answer("OK");
  EXPECT_EQ(result, 1);
  // The cancelled update is not tried again once the file is free: "Mine" never reaches the disk.
  EXPECT_EQ(column("members2.tps", "LastName"), (Ids{"Adams", "Brown"}));
}

TEST_F(IntegrityTest, MemberIsDeletedWithItsPhones) {
  int withPhones = -1, withoutPhones = -1;
  run([&] {
    addMembers();
    auto& MPH = use<MPhones>(T());
    // Removes the only phone of member 6, so the second delete meets a member without any phones.
    db::set(MPH);
    while (db::next(MPH) == 0)
      if (MPH.MemberID == 6) db::erase(MPH);
    readMember(5);
    withPhones = IntegrityDeleteMembers2();
    readMember(6);
    withoutPhones = IntegrityDeleteMembers2();
  });
  EXPECT_FALSE(box());
  EXPECT_EQ(withPhones, 0);
  EXPECT_EQ(withoutPhones, 0);
  EXPECT_EQ(column("members2.tps", "MemberID"), Ids{});
  EXPECT_EQ(column("mphones.tps", "MemberID"), Ids{});
  EXPECT_EQ(column("subsrc.tps", "MemberID"), (Ids{"5", "5", "6"})) << "receipts are never deleted with a member";
}

TEST_F(IntegrityTest, FailedDeleteLeavesTheMemberAndAllItsPhones) {
  const std::string member =
      "An error (Access Denied (5)) was experienced when attempting to delete a record from the file Members2.";
  // The commit comes after all deletes, so that case shows that phones already deleted return with
  // the member. Its warning is the one for a failed delete of Members2.
  struct Case {
    db::FaultOp op;
    const char* file;
    std::string text;
  } cases[] = {
      {db::FaultOp::Delete, "MPhones",
       "An error (Access Denied (5)) was experienced when attempting to delete a record from the file MPhones."},
      {db::FaultOp::Delete, "Members2", member},
      {db::FaultOp::Commit, "Members2", member},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TearDown();
    SetUp();
    int result = -1, again = -1;
    run([&] {
      addMembers();
      readMember(5);
      db::failNext(c.op, db::AccessDenied, c.file);
      result = IntegrityDeleteMembers2();
      // Deletes again from the same buffer, without reading member 5 anew.
      again = IntegrityDeleteMembers2();
    });
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->caption, "Delete Operation Error");
    EXPECT_EQ(box()->text, c.text);
    EXPECT_EQ(column("members2.tps", "MemberID"), (Ids{"5", "6"}));
    EXPECT_EQ(column("mphones.tps", "MemberID"), (Ids{"5", "5", "5", "6"}));
    answer("OK");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(again, 0) << "deleting again after the failure";
    EXPECT_EQ(column("members2.tps", "MemberID"), Ids{"6"});
    EXPECT_EQ(column("mphones.tps", "MemberID"), Ids{"6"});
  }
}

// A file without dependants, through the same template.
TEST_F(IntegrityTest, FileWithoutDependants) {
  int updated = -1, changed = -1, deleted = -1;
  run([&] {
    auto& LTR = use<Letters>(T());
    UseDataFile(LTR);
    for (const char* type : {"Renewal", "Welcome"}) {
      db::clear(LTR);
      LTR.LetterType = type;
      LTR.LetterBody = "Dear member";
      ASSERT_EQ(db::add(LTR), 0);
    }
    // The buffer still holds "Welcome", the letter added last, so the key value is set back before
    // the get.
    LTR.LetterType = "Renewal";
    db::watch(LTR);
    ASSERT_EQ(db::get(LTR, Letters::LETTERTYPEKEY), 0);
    IntegritySnapshotLetters();
    LTR.LetterBody = "Dear friend";
    updated = IntegrityUpdateLetters();
    ui::message("Editing", "Test");
    LTR.LetterBody = "Dear all";
    // No watch or get stands between the two updates, yet this one notices the change: a
    // successful update leaves the record watched.
    changed = IntegrityUpdateLetters();
    // Works straight after the refused update, which has read the record again with the other
    // station's version.
    deleted = IntegrityDeleteLetters();
    ReleaseDataFile(LTR);
  });
  EXPECT_EQ(updated, 0);
  EXPECT_EQ(column("letters.tps", "LetterBody"), (Ids{"Dear friend", "Dear member"}));
  // pos 1 is "Renewal", the letter added first and the one being edited.
  sql("letters.tps", "UPDATE records SET LetterBody = 'Theirs', rowver = rowver + 1 WHERE pos = 1");
  answer("OK");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Record Was Not Updated");
  answer("OK");
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(column("letters.tps", "LetterType"), Ids{"Welcome"});
}

// Keeping the last error for the next warning is all SaveLastFileError
// does: the transaction stays with its owner, who decides when it ends.
TEST_F(IntegrityTest, SavingTheLastErrorLeavesTheTransactionOpen) {
  bool stillOpen = false;
  run([&] {
    addMembers();
    auto& MBR = use<Members2>(T());
    db::Transaction tx({&MBR});
    ASSERT_EQ(tx.begun(), 0);
    db::fail(db::AccessDenied, "members2.tps");
    SaveLastFileError();
    // Asked while tx is still in scope, because the transaction does not outlive the block that
    // owns it.
    stillOpen = db::inTransaction();
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(box());
}

}  // namespace
}  // namespace qv::commontest
