// The member types' names as the windows that offer them read them, and
// their fees as the runs that value every member read them.
#include "common/typenames.h"
#include "common/typefees.h"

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

// The type key folds letter case and ignores trailing blanks; an exact
// match keeps the case.
TEST_F(TypeNamesTest, FeesByKeyAndExactly) {
  db::File<MTypes> TYP;
  ASSERT_EQ(db::create(TYP), 0);
  ASSERT_EQ(db::open(TYP), 0);
  for (auto [n, fee] : {std::pair{"Senior", 12000}, std::pair{"junior", 4050}}) {
    db::clear(TYP);
    TYP.MemberType = n;
    TYP.SUBSCRIPTIONFEE = base::Decimal::fromUnits(fee, 2);
    ASSERT_EQ(db::add(TYP), 0);
  }
  MemberTypeFees fees;
  ASSERT_EQ(fees.read(TYP), 0);
  db::close(TYP);
  struct Case {
    const char* name;
    int keyed, exact;  // the fee in cents, -1 for none
  } cases[] = {{"Senior", 12000, 12000}, {"SENIOR  ", 12000, -1}, {"junior ", 4050, 4050},
               {"Junior", 4050, -1},     {"Full", -1, -1},       {"", -1, -1}};
  auto cents = [](const base::Decimal* d) { return d ? int(d->round(2).units()) : -1; };
  for (const Case& c : cases) {
    EXPECT_EQ(cents(fees.keyed(c.name)), c.keyed) << c.name;
    EXPECT_EQ(cents(fees.exact(c.name)), c.exact) << c.name;
  }
}

}  // namespace
}  // namespace qv::commontest
