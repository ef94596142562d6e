// Adding a new member: numbered as the highest in use plus one, numbered
// again when the add fails, warning 25 after every third failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/common_fixture.h"
#include "data/memberfields.h"
#include "data/members.h"
#include "runtime/db/file.h"

namespace qv::commontest {
namespace {

// Adds a member through AddNumberedMember while db::failNext makes chosen file operations fail.
// The code given to run stops when a message box opens; the test then reads the box and answers
// it, and the rest of that code runs on. Variables it captures are therefore declared outside run.
// The result is 0 for an added member, 1 for an abandoned insert and 2 for a read error.
class AddMemberTest : public DataFolderTest {
 protected:
};

TEST_F(AddMemberTest, FailedAddsNumberAgainAndEveryThirdAsks) {
  struct Case {
    const char* name;
    int failures;        // adds that fail before one succeeds
    const char* answer;  // to warning 25 ("" when none shows)
    int result;
    int members;  // in the file afterwards
  } cases[] = {
      {"two failures retry silently", 2, "", 0, 2},
      {"the third failure asks; Retry numbers again", 3, "Retry", 0, 2},
      {"the third failure asks; Cancel abandons the insert", 3, "Cancel", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case on a fresh folder, so that no member of the case before changes the highest
    // number or the count.
    TearDown();
    SetUp();
    int result = -1;
    std::int32_t id = 0, number = 0;
    run([&] {
      db::File<Members2> MBR;
      ASSERT_EQ(db::create(MBR), 0);
      ASSERT_EQ(db::open(MBR), 0);
      // The highest values in use, 4 and 7, make the new member 5 and 8, however many tries it
      // takes.
      MBR.MemberID = 4;
      MBR.MemberNumber = 7;
      ASSERT_EQ(db::add(MBR), 0);
      db::clear(MBR);
      MBR.LastName = "Primed";
      // One fault is planted for each failing add, after the first member is safely stored.
      for (int i = 0; i < c.failures; ++i) db::failNext(db::FaultOp::Add, db::DuplicateKey, "Members2");
      result = AddNumberedMember(MBR);
      id = MBR.MemberID;
      number = MBR.MemberNumber;
      EXPECT_EQ(db::records(MBR), c.members);
      db::close(MBR);
    });
    if (*c.answer) {
      ASSERT_TRUE(box());
      EXPECT_EQ(box()->caption, "Auto Increment Error");
      EXPECT_EQ(box()->text,
                "Attempts to automatically number this record have failed.  Error: Creates Duplicate Key (40).");
      answer(c.answer);
    }
    EXPECT_FALSE(box());
    EXPECT_EQ(result, c.result);
    if (c.result == 0) {
      EXPECT_EQ(id, 5);
      EXPECT_EQ(number, 8);
    }
  }
}

TEST_F(AddMemberTest, AReadErrorWhileNumberingShowsItAndEnds) {
  int result = -1;
  run([&] {
    db::File<Members2> MBR;
    ASSERT_EQ(db::create(MBR), 0);
    ASSERT_EQ(db::open(MBR), 0);
    // Planted after the test's own open, so it strikes the open that the numbering makes.
    db::failNext(db::FaultOp::Open, db::IsLocked, "Members2");
    result = AddNumberedMember(MBR);
    EXPECT_EQ(db::records(MBR), 0);
    db::close(MBR);
  });
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Record Retrieval Error");
  EXPECT_EQ(box()->text,
            "Error: (File Is Already Locked (32)) attempting to access a record from the Members2 file.  "
            "Returning to previous window.");
  answer("OK");
  EXPECT_EQ(result, 2);
}

}  // namespace
}  // namespace qv::commontest
