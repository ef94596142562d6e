// Adding a new member: numbered as the highest in use plus one, numbered
// again when the add fails, warning 25 after every third failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "common_fixture.h"
#include "common/numbering.h"
#include "data/members.h"
#include "runtime/db/file.h"

namespace qv::commontest {
namespace {

using db::File;

class AddMemberTest : public DataFolderTest {
 protected:
  // Adds members given as {id, number}.
  static void addMembers(File<Members2>& MBR, std::initializer_list<std::pair<int, int>> members) {
    for (auto [id, number] : members) {
      db::clear(MBR);
      MBR.MemberID = id;
      MBR.MemberNumber = number;
      ASSERT_EQ(db::add(MBR), 0) << db::lastError().text;
    }
  }
};

TEST_F(AddMemberTest, HighestInUsePlusOne) {
  File<Members2> MBR;
  ASSERT_EQ(db::create(MBR), 0);
  ASSERT_EQ(db::open(MBR), 0);
  std::int32_t id = -1, number = -1;
  EXPECT_EQ(nextMemberID(MBR, id), 0);
  EXPECT_EQ(nextMemberNumber(MBR, number), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(number, 1);

  // Members without a number do not count; gaps are not reused.
  addMembers(MBR, {{1, 0}});
  EXPECT_EQ(nextMemberNumber(MBR, number), 0);
  EXPECT_EQ(number, 1);
  addMembers(MBR, {{2, 1}, {9, 7}, {3, 2}});

  // The caller's buffer is left alone.
  db::clear(MBR);
  MBR.LastName = "Primed";
  EXPECT_EQ(nextMemberID(MBR, id), 0);
  EXPECT_EQ(nextMemberNumber(MBR, number), 0);
  EXPECT_EQ(id, 10);
  EXPECT_EQ(number, 8);
  EXPECT_EQ(MBR.LastName.str(), "Primed");
  EXPECT_EQ(MBR.MemberID, 0);
}

TEST_F(AddMemberTest, AReadErrorIsReturned) {
  File<Members2> MBR;
  ASSERT_EQ(db::create(MBR), 0);
  ASSERT_EQ(db::open(MBR), 0);
  std::int32_t id = 0;
  db::failNext(db::FaultOp::Open, db::IsLocked, "Members2");
  EXPECT_EQ(nextMemberID(MBR, id), db::IsLocked);
  File<Members2> missing;
  missing.setName("nothere.tps");
  EXPECT_EQ(nextMemberNumber(missing, id), db::FileNotFound);
}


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
    TearDown();
    SetUp();
    int result = -1;
    std::int32_t id = 0, number = 0;
    run([&] {
      db::File<Members2> MBR;
      ASSERT_EQ(db::create(MBR), 0);
      ASSERT_EQ(db::open(MBR), 0);
      MBR.MemberID = 4;
      MBR.MemberNumber = 7;
      ASSERT_EQ(db::add(MBR), 0);
      db::clear(MBR);
      MBR.LastName = "Primed";
      for (int i = 0; i < c.failures; ++i) db::failNext(db::FaultOp::Add, db::DuplicateKey, "Members2");
      result = AddNumberedMember(MBR);
      id = MBR.MemberID;
      number = MBR.MemberNumber;
      EXPECT_EQ(db::records(MBR), c.members);
      db::close(MBR);
    });
    if (*c.answer) {
      expectBox("Auto Increment Error",
                "Attempts to automatically number this record have failed.  Error: Creates Duplicate Key (40).",
                c.answer);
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
    db::failNext(db::FaultOp::Open, db::IsLocked, "Members2");
    result = AddNumberedMember(MBR);
    EXPECT_EQ(db::records(MBR), 0);
    db::close(MBR);
  });
  expectBox("Record Retrieval Error",
            "Error: (File Is Already Locked (32)) attempting to access a record from the Members2 file.  "
            "Returning to previous window.",
            "OK");
  EXPECT_EQ(result, 2);
}

}  // namespace
}  // namespace qv::commontest
