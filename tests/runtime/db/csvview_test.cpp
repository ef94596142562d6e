/*
 * Checks that a view over a CSV file fills the fields of a declared record line by line, passing
 * over lines its filter refuses, and reports a bad filter or an absent file by code.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "fixture.h"
#include "records.h"
#include "runtime/db/csvview.h"

namespace qv::dbtest {
namespace {

struct MergeRecord {
  QV_DB_RECORD(MergeRecord, "MER", "merge.csv");
  QV_FIELD(NAMEFORMAT1, FixedText<10>);
  QV_FIELD(MEMBERNUMBER, std::int32_t);
  QV_FIELD(FEE, Dec<9, 2>);
};

using CsvViews = DbTest;

TEST_F(CsvViews, LinesFillTheDeclaredRecordThroughTheFilter) {
  // The temporary stream closes at the end of this statement, so the whole text is on disk before
  // the view opens it. The comma inside the first quoted name must not split the field.
  std::ofstream(path("MERGE.CSV")) << "\"NameFormat1\",\"MemberNumber\",\"Fee\"\r\n"
                                      "\"Mr A, Smith and more\",\"12\",\"45.5\"\r\n"
                                      "\"Ms B\",\"0\",\"1\"\r\n"
                                      "\"Dr C\",\"7\"\r\n";
  db::File<MergeRecord> mer;
  db::CsvView v(mer);
  ASSERT_EQ(v.filter("MER:MemberNumber >= 1"), 0);
  ASSERT_EQ(db::open(v), 0);  // found without regard to case
  EXPECT_GT(v.bytes(), 0);
  ASSERT_EQ(db::next(v), 0);
  EXPECT_EQ(mer.NAMEFORMAT1.str(), "Mr A, Smit");  // cut at the width
  EXPECT_EQ(mer.MEMBERNUMBER, 12);
  EXPECT_EQ(mer.FEE.value().toString(), "45.50");
  // Ms B, numbered 0, fails the filter's >= 1, so the second read lands on Dr C.
  ASSERT_EQ(db::next(v), 0);
  EXPECT_EQ(mer.NAMEFORMAT1.str(), "Dr C");
  EXPECT_TRUE(mer.FEE.value().isZero());  // a missing field is blank
  EXPECT_EQ(db::next(v), db::NoRecord);
  EXPECT_EQ(v.position(), v.bytes());
  // Setting the view again after its end goes back to the first line.
  ASSERT_EQ(db::set(v), 0);
  ASSERT_EQ(db::next(v), 0);
  EXPECT_EQ(mer.MEMBERNUMBER, 12);

  EXPECT_EQ(v.filter("MER:Nope = 1"), db::BadFilter);
  db::File<MergeRecord> missing;
  // Without another name the declared merge.csv would match the file written above.
  missing.setName("nothere.csv");
  db::CsvView none(missing);
  EXPECT_EQ(db::open(none), db::FileNotFound);
}

}  // namespace
}  // namespace qv::dbtest
