/*
 * Checks the CSV code in both directions. Lines are built from fields under two quoting rules and
 * parsed back, first in memory and then through a writer and a reader on files in a work folder.
 * The round trip is exact but for two changes made on writing: trailing blanks are dropped, and a
 * field that could run as a formula gains a leading apostrophe that parsing does not remove.
 */
#include "runtime/base/csv.h"

#include "runtime/base/filefault.h"
#include "work_folder.h"

namespace qv::base {
namespace {

TEST(CsvLine, QuotesAlwaysOrOnlyWhenNeeded) {
  struct Case {
    std::vector<std::string_view> fields;
    const char* always;
    const char* whenNeeded;
  };
  const Case cases[] = {
      {{"To_First_LastName", "M_No"}, "\"To_First_LastName\",\"M_No\"", "To_First_LastName,M_No"},
      {{"Joe Bloggs   ", "    ", ""}, "\"Joe Bloggs\",\"\",\"\"", "Joe Bloggs,,"},
      {{"  Mr  J. Bloggs"}, "\"  Mr  J. Bloggs\"", "  Mr  J. Bloggs"},  // leading blanks stay
      {{"Smith, J", "a@b.nz"}, "\"Smith, J\",\"a@b.nz\"", "\"Smith, J\",a@b.nz"},
      {{"Joe \"Bud\" Lee"}, "\"Joe \"\"Bud\"\" Lee\"", "\"Joe \"\"Bud\"\" Lee\""},
      {{"semi;colon", "tab\tx"}, "\"semi;colon\",\"tab\tx\"", "semi;colon,tab\tx"},
      {{"Line\r\nbreak", "two\nlines"}, "\"Line\r\nbreak\",\"two\nlines\"", "\"Line\r\nbreak\",\"two\nlines\""},
      // A cell a spreadsheet would evaluate is made text by an apostrophe.
      {{"=SUM(A1)", "+1 555", "-x", "@me"}, "\"'=SUM(A1)\",\"'+1 555\",\"'-x\",\"'@me\"",
       "\"'=SUM(A1)\",\"'+1 555\",\"'-x\",\"'@me\""},
      {{"\tx", "\r=1", "+"}, "\"'\tx\",\"'\r=1\",\"'+\"", "'\tx,\"'\r=1\",\"'+\""},
      // A lone "-" (a blank address line's placeholder) is no formula.
      {{"-", "x"}, "\"-\",\"x\"", "-,x"},
      {{"=cmd|' /C calc'!A0"}, "\"'=cmd|' /C calc'!A0\"", "\"'=cmd|' /C calc'!A0\""},
      {{"-12.50", "+3", "a=b", "x@y.nz"}, "\"-12.50\",\"+3\",\"a=b\",\"x@y.nz\"", "-12.50,+3,a=b,x@y.nz"},
      {{"\"\"", "x"}, "\"\"\"\"\"\",\"x\"", "\"\"\"\"\"\",x"},  // every character a quote
      {{}, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csvLine(c.fields, CsvQuoting::Always), c.always);
    EXPECT_EQ(csvLine(c.fields, CsvQuoting::WhenNeeded), c.whenNeeded);
  }
}

// A line goes after what the buffer already holds, however long the last
// one made in it was.
TEST(CsvLine, AppendsAfterWhatTheBufferHolds) {
  // No separator goes between "kept" and the new line: the caller has to end or clear what the
  // buffer holds.
  std::string line = "kept";
  const std::vector<std::string_view> longer = {"a much longer first line", "\"q\""};
  appendCsvLine(line, longer, CsvQuoting::Always);
  EXPECT_EQ(line, "kept\"a much longer first line\",\"\"\"q\"\"\"");
  line.clear();
  const std::vector<std::string_view> shorter = {"b"};
  appendCsvLine(line, shorter, CsvQuoting::WhenNeeded);
  EXPECT_EQ(line, "b");
}

TEST(CsvLine, ParsesWhatEitherQuotingWrites) {
  // None of these fields ends in a blank, since trailing blanks would not survive the writing;
  // "=cmd" is the one field that comes back changed.
  const std::vector<std::string_view> fields = {"1234", "Family", "Smith, \"Jo\"", "", "  lead", "9.50", "=cmd", "a\r\nb"};
  std::vector<std::string> back;
  for (auto q : {CsvQuoting::Always, CsvQuoting::WhenNeeded}) {
    ASSERT_TRUE(parseCsvLine(csvLine(fields, q), back));
    ASSERT_EQ(back.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
      EXPECT_EQ(back[i], fields[i] == "=cmd" ? "'=cmd" : fields[i]) << "the apostrophe stays in the file";
  }
  // An empty line parses to one empty field, not to none, although a list of no fields is also
  // written as "".
  ASSERT_TRUE(parseCsvLine("", back));
  EXPECT_EQ(back, std::vector<std::string>{""});
  ASSERT_TRUE(parseCsvLine("a,", back));
  EXPECT_EQ(back, (std::vector<std::string>{"a", ""}));
  // The receipts file writes quotes without escaping what is inside them.
  ASSERT_TRUE(parseCsvLine("12,\"Name\"x,y\"z", back));
  // Text after a closing quote joins the field, so "Name"x gives Namex; a quote inside a field
  // that did not start with one is kept as a plain character.
  EXPECT_EQ(back, (std::vector<std::string>{"12", "Namex", "y\"z"}));
  EXPECT_FALSE(parseCsvLine("\"open, never closed", back));
}

using CsvFileTest = testing::WorkFolderTest;

TEST_F(CsvFileTest, WritesAndReadsBackAFile) {
  CsvWriter w;
  ASSERT_FALSE(w.open("InvEmail.csv", CsvQuoting::WhenNeeded));
  ASSERT_FALSE(w.append({"12", "Senior", "Joe Smith", "joe@x.nz", "INV-1", "01/02/2024", "25.00"}));
  ASSERT_FALSE(w.append({"13", "Junior, U18", "Al \"Bud\" Ng", "", "INV-2", "", "-5.00"}));
  ASSERT_FALSE(w.close());
  EXPECT_EQ(get("InvEmail.csv"),
            "12,Senior,Joe Smith,joe@x.nz,INV-1,01/02/2024,25.00\r\n"
            "13,\"Junior, U18\",\"Al \"\"Bud\"\" Ng\",,INV-2,,-5.00\r\n");

  // The records end in CRLF, in a lone LF and at the end of the file, and the reader must take all
  // three. The CRLF between "two" and "lines" is inside quotes, so it belongs to the field.
  put("merge.csv", "\"M_No\",\"Notes\"\r\n\"1\",\"two\r\nlines\"\n\"2\",\"x\"");
  CsvReader r;
  ASSERT_FALSE(r.open("MERGE.CSV"));
  std::vector<std::string> f;
  ASSERT_TRUE(r.next(f));
  EXPECT_EQ(f, (std::vector<std::string>{"M_No", "Notes"}));
  ASSERT_TRUE(r.next(f));
  EXPECT_EQ(f, (std::vector<std::string>{"1", "two\r\nlines"}));
  ASSERT_TRUE(r.next(f));
  EXPECT_EQ(f, (std::vector<std::string>{"2", "x"}));
  EXPECT_EQ(r.position(), r.size());
  EXPECT_FALSE(r.next(f));
}

TEST_F(CsvFileTest, AFailedAppendIsReportedAndTheFileGoesOn) {
  CsvWriter w;
  ASSERT_FALSE(w.open("export.csv", CsvQuoting::Always));
  failNextFileWrites();
  // The error comes from the append itself, not later from close, and nothing of the failed line
  // reaches the file.
  EXPECT_EQ(w.append({"a"}).code, 90);
  EXPECT_FALSE(w.append({"b"}));
  w.close();
  EXPECT_EQ(get("export.csv"), "\"b\"\r\n");
}

}  // namespace
}  // namespace qv::base
