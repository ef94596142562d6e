// Numbering new records: the highest in use plus one, read through an
// instance of the file's own.
#include "common/numbering.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "common_fixture.h"
#include "data/members.h"
#include "runtime/db/file.h"

namespace qv::commontest {
namespace {

using db::File;

class AddMemberTest : public DataFolderTest {
 protected:
  static int nextMemberID(const File<Members2>& MBR, std::int32_t& id) {
    return nextNumber(MBR, Members2::PRIMARYKEY, &Members2::MemberID, id);
  }
  static int nextMemberNumber(const File<Members2>& MBR, std::int32_t& number) {
    return nextNumber(MBR, Members2::MEMBERNUMBERKEY, &Members2::MemberNumber, number);
  }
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

}  // namespace
}  // namespace qv::commontest
