// The member order and filter a run takes from the user's selection, over
// a few members: which members each report key lists and in which order,
// and what is left in the shared report filter.
#include "common/memberorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/common_fixture.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/db/view.h"

namespace qv {
namespace {

struct Member {
  int number;
  const char* last;
  const char* first;
  int active;
  const char* type;
  std::vector<int> cats;
  int tag, hl;
};

class MemberOrderTest : public commontest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // Clark has no member number: missing from the number order, whose key
    // has no entry for him. The fourth member has no name, yet the name
    // orders read that member first, where the blank name sorts.
    const std::vector<Member> members = {
        {10, "Adams", "Ann", 1, "Junior", {1}, 0, 0},   {5, "Brown", "Bob", 0, "Senior", {10}, 1, 0},
        {0, "Clark", "Cy", 1, "Junior", {2}, 0, 1},     {7, "", "", 0, "Senior", {2}, 0, 0},
        {3, "Dunn", "Di", 0, "Junior", {2, 12}, 0, 0},
    };
    db::File<Members2> f;
    ASSERT_EQ(db::create(f), 0);
    ASSERT_EQ(db::open(f), 0);
    int id = 0;
    for (const Member& m : members) {
      db::clear(f);
      f.MemberID = ++id;
      f.MemberNumber = m.number;
      f.LastName = m.last;
      f.FirstName = m.first;
      f.Active = static_cast<std::uint8_t>(m.active);
      f.MemberType = m.type;
      for (int c : m.cats) f.Cat[static_cast<std::size_t>(c - 1)] = 1;
      f.TagMember = static_cast<std::uint8_t>(m.tag);
      f.HL = static_cast<std::uint8_t>(m.hl);
      ASSERT_EQ(db::add(f), 0);
    }
    db::close(f);
  }
  void TearDown() override {
    defaults().REPORTKEY = "";
    defaults().REPORTFILTER = "";
    DataFolderTest::TearDown();
  }

  // The member numbers a view set by the selection reads, in order.
  std::vector<int> listed(const char* key, const char* filter) {
    defaults().REPORTKEY = key;
    defaults().REPORTFILTER = filter;
    db::File<Members2> MBR;
    EXPECT_EQ(db::open(MBR), 0);
    db::View v(MBR);
    EXPECT_EQ(MemberOrderAndFilter(v), 0);
    EXPECT_EQ(v.open(), 0);
    std::vector<int> numbers;
    while (v.next() == 0) numbers.push_back(MBR.MemberNumber);
    v.close();
    db::close(MBR);
    return numbers;
  }
};

TEST_F(MemberOrderTest, EachKeyGivesItsOrderAndFilter) {
  struct Case {
    const char* key;
    const char* filter;
    std::vector<int> numbers;
    const char* filterAfter;
  };
  for (const Case& c : std::vector<Case>{
           {"MBR:NameKey", "MBR:Active=1", {10, 0}, "MBR:Active=1"},
           {"MBR:TypeKey", "MBR:Active=0", {3, 7, 5}, "MBR:Active=0"},
           // Member 0 too, first, where its number sorts.
           {"MBR:MemberKey", "", {0, 3, 5, 7, 10}, ""},
           {"MBR:MemberKey", "MBR:Active=1", {0, 10}, "MBR:Active=1"},
           // The whole field is compared: category 10, not 1.
           {"MBR:CatKey10", "", {5}, "MBR:Cat10=1"},
           {"MBR:CatKey1", "", {10}, "MBR:Cat1=1"},
           // The status chosen in the dialog is dropped for a category.
           {"MBR:CatKey2", "MBR:Active=1 AND (MBR:MemberType='Junior')", {7, 0, 3}, "MBR:Cat2=1"},
           {"MBR:CatKey12", "", {3}, "MBR:Cat12=1"},
           {"MBR:TagKey", "MBR:Active=1", {5}, "MBR:TagMember=1"},
           {"MBR:HLKey", "MBR:Active=0", {0}, "MBR:HL=1"},
           {"", "MBR:Active=0", {3, 5, 7}, "MBR:Active=0"},
           {"MBR:CatKey", "", {0, 3, 5, 7, 10}, ""},
           {"mbr:namekey", "", {0, 3, 5, 7, 10}, ""},
       }) {
    SCOPED_TRACE(std::string(c.key) + " / " + c.filter);
    EXPECT_EQ(listed(c.key, c.filter), c.numbers);
    EXPECT_EQ(defaults().REPORTFILTER.str(), c.filterAfter);
  }
}

TEST_F(MemberOrderTest, AFilterThatDoesNotCompileEndsTheRunWithNothingDone) {
  defaults().REPORTKEY = "MBR:NameKey";
  defaults().REPORTFILTER = "MBR:Active=1 AND (MBR:MemberType='Junior'";
  int computed = 0, response = -1;
  run([&] {
    fiber::Thread& t = fiber::currentThread();
    auto& MBR = use<Members2>(t);
    ReportRun r(t, "Rpt_Members", MBR);
    r.view = [](db::View& v) { return MemberOrderAndFilter(v); };
    r.record = [&] { ++computed; };
    r.run();
    response = t.CallResponse;
  });
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_NE(b->text.find("attempting to open the current VIEW"), std::string::npos) << b->text;
  ASSERT_TRUE(answer("OK"));
  EXPECT_FALSE(box());
  EXPECT_EQ(computed, 0);
  EXPECT_EQ(response, 2);
}

}  // namespace
}  // namespace qv
