// The member types' names as the windows that offer them read them.
#include "common/typenames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common_fixture.h"
#include "data/reference.h"
#include "runtime/db/file.h"

namespace qv::commontest {
namespace {

class TypeNamesTest : public DataFolderTest {};

TEST_F(TypeNamesTest, EveryTypeInNameOrder) {
  db::File<MTypes> TYP;
  ASSERT_EQ(db::create(TYP), 0);
  ASSERT_EQ(db::open(TYP), 0);
  std::vector<std::string> names = {"left over"};
  EXPECT_EQ(ReadMemberTypeNames(TYP, names), TypesRead::Read);
  EXPECT_TRUE(names.empty());
  for (const char* n : {"Senior", "Junior", "full"}) {
    db::clear(TYP);
    TYP.MemberType = n;
    ASSERT_EQ(db::add(TYP), 0);
  }
  EXPECT_EQ(ReadMemberTypeNames(TYP, names), TypesRead::Read);
  EXPECT_EQ(names, (std::vector<std::string>{"full", "Junior", "Senior"}));
  db::close(TYP);
}

// A file that is not open cannot be read from the start: warning 36, no types.
TEST_F(TypeNamesTest, AReadThatCannotStartGivesNone) {
  std::vector<std::string> names = {"left over"};
  TypesRead read = TypesRead::Read;
  run([&] {
    db::File<MTypes> TYP;
    read = ReadMemberTypeNames(TYP, names);
  });
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "View Open Error");
  answer("OK");
  EXPECT_EQ(read, TypesRead::NotStarted);
  EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace qv::commontest
