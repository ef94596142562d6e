// Look-ups by a key held in memory: each finds what db::get finds, in any
// order of asking, and a write in this process is seen by the next one.
#include "runtime/db/lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "records.h"

namespace qv::dbtest {
namespace {

using db::File;

class Lookups : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    createOpen(m);
    struct Seed {
      int id, number;
      const char* last;
      const char* first;
      int active;
    };
    // Added out of both keys' orders; two Browns share a name, a blank
    // number is left out of the number key.
    for (const Seed& s : std::vector<Seed>{{1, 30, "smith", "Sue", 1},
                                           {2, 10, "Brown", "Bob", 0},
                                           {3, 0, "Nobody", "", 1},
                                           {4, 20, "brown", "bob", 3},
                                           {5, 5, "Adams", "Al  ", 1}}) {
      db::clear(m);
      m.MemberID = s.id;
      m.MemberNumber = s.number;
      m.LastName = s.last;
      m.FirstName = s.first;
      m.Active = std::uint8_t(s.active);
      m.MemberType = "Full";
      ASSERT_EQ(db::add(m), 0);
    }
  }
  // What db::get finds for the key values in the buffer of `probe`.
  struct Found {
    int rc;
    std::int32_t id;
    std::string last, first;
    int active;
    bool operator==(const Found&) const = default;
  };
  static Found found(int rc, const File<Members>& f) {
    return {rc, rc ? 0 : f.MemberID, rc ? "" : f.LastName.str(), rc ? "" : f.FirstName.str(), rc ? 0 : f.Active};
  }
  File<Members> m;
};

TEST_F(Lookups, EachFindsWhatAGetFinds) {
  File<Members> g;
  ASSERT_EQ(db::open(g), 0);
  db::OrderedLookup byNumber(m, Members::MEMBERNUMBERKEY, {"MemberID", "LastName", "FirstName", "Active"});
  for (int n : {0, 5, 6, 10, 20, 20, 30, 31, 10, 1}) {
    SCOPED_TRACE(n);
    m.MemberNumber = g.MemberNumber = n;
    EXPECT_EQ(found(byNumber.get(), m), found(db::get(g, Members::MEMBERNUMBERKEY), g));
  }
  db::OrderedLookup byName(m, Members::NameKey, {"MemberID", "Active"});
  const std::vector<std::pair<std::string, std::string>> names = {{"ADAMS", "al"}, {"Adams", "Al  "}, {"BROWN", "BOB"},
                                                                  {"Brown", "Bo"}, {"Nobody", ""},    {"Smith", "Sue"},
                                                                  {"Zed", ""}};
  for (const auto& [last, first] : names) {
    SCOPED_TRACE(last + "/" + first);
    m.LastName = g.LastName = last;
    m.FirstName = g.FirstName = first;
    const int rc = byName.get();
    const Found want = found(db::get(g, Members::NameKey), g);
    EXPECT_EQ(rc, want.rc);
    if (rc == 0) {
      EXPECT_EQ(m.MemberID, want.id) << "the first of equal keys, as the key orders them";
      EXPECT_EQ(m.LastName.str(), want.last) << "the key's fields as stored";
      EXPECT_EQ(db::position(m), db::position(g));
    }
  }
}

TEST_F(Lookups, OnlyTheNamedFieldsAreReadAndAWriteIsSeen) {
  db::OrderedLookup byNumber(m, Members::MEMBERNUMBERKEY, {"LastName"});
  m.MemberType = "kept";
  m.MemberNumber = 10;
  ASSERT_EQ(byNumber.get(), 0);
  EXPECT_EQ(m.LastName.str(), "Brown");
  EXPECT_EQ(m.MemberType.str(), "kept") << "a field not named is left as it was";

  db::clear(m);
  m.MemberID = 6;
  m.MemberNumber = 15;
  m.LastName = "Late";
  ASSERT_EQ(db::add(m), 0);
  m.MemberNumber = 15;
  m.LastName = "";
  ASSERT_EQ(byNumber.get(), 0) << "added after the first look-up";
  EXPECT_EQ(m.LastName.str(), "Late");
}

}  // namespace
}  // namespace qv::dbtest
