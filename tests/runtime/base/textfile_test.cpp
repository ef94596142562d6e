/*
 * Runs the line reader, the line writer and the whole-file writer on real files in a temporary
 * working folder, where put sets up the bytes and get reads them back. The calls return an error
 * that tests true on failure, so ASSERT_FALSE means the call succeeded. Write failures come from
 * failNextFileWrites, armed just before the writes meant to fail. Collected output and replaced
 * files are checked before and after close, because close is what makes them visible.
 */
#include "runtime/base/textfile.h"

#include "runtime/base/filefault.h"
#include "runtime/base/wholetext.h"
#include "work_folder.h"

namespace qv::base {
namespace {

using TextFileTest = testing::WorkFolderTest;

TEST_F(TextFileTest, ReadsLinesWithTheirBytePositions) {
  put("ViewLic.txt", "first\r\nsecond\n\r\nlast");
  TextReader r;
  ASSERT_FALSE(r.open("VIEWLIC.TXT"));
  EXPECT_EQ(r.size(), 20u);
  struct Expect {
    const char* text;
    std::uint64_t start, next;
    const char* end;
  };
  // Positions are byte offsets with line ends included: "first" and its two-byte end fill 0 to 6,
  // so the next line starts at 7. The last line has no line end and is still returned, with an
  // empty lineEnd.
  const Expect lines[] = {{"first", 0, 7, "\r\n"}, {"second", 7, 14, "\n"}, {"", 14, 16, "\r\n"}, {"last", 16, 20, ""}};
  std::string line;
  for (const auto& e : lines) {
    ASSERT_TRUE(r.readLine(line));
    EXPECT_EQ(line, e.text);
    EXPECT_EQ(r.lineStart(), e.start);
    EXPECT_EQ(r.position(), e.next);
    EXPECT_EQ(r.lineEnd(), e.end);
  }
  EXPECT_FALSE(r.readLine(line));
  // readLine returns false at the end of the file too; error() staying clear marks that as a
  // normal end.
  EXPECT_FALSE(r.error());
}

TEST_F(TextFileTest, LongLinesAndEmptyFiles) {
  const std::string big(200000, 'x');
  put("big.txt", big + "\r\n" + big);
  TextReader r;
  ASSERT_FALSE(r.open("big.txt"));
  std::string line;
  ASSERT_TRUE(r.readLine(line));
  EXPECT_EQ(line.size(), big.size());
  ASSERT_TRUE(r.readLine(line));
  EXPECT_EQ(r.position(), r.size());
  EXPECT_FALSE(r.readLine(line));

  put("empty.txt", "");
  ASSERT_FALSE(r.open("empty.txt"));
  EXPECT_EQ(r.size(), 0u);
  EXPECT_FALSE(r.readLine(line));
  EXPECT_EQ(r.open("missing.txt").code, 2);
}

TEST_F(TextFileTest, WritesCrLfLinesAppendingOrReplacing) {
  put("EXPORT.CSV", "old\r\n");
  TextWriter w;
  ASSERT_FALSE(w.open("export.csv"));
  ASSERT_FALSE(w.writeLine("one"));
  ASSERT_FALSE(w.close());
  EXPECT_EQ(get("EXPORT.CSV"), "old\r\none\r\n");
  ASSERT_FALSE(w.open("export.csv", TextWriter::Mode::Replace));
  ASSERT_FALSE(w.writeLine(""));
  ASSERT_FALSE(w.close());
  EXPECT_EQ(get("EXPORT.CSV"), "\r\n");
  EXPECT_EQ(w.open("nofolder/x.csv").code, 3);
}

TEST_F(TextFileTest, AFullDiskFailsTheNextWriteOnly) {
  TextWriter w;
  ASSERT_FALSE(w.open("merge.csv"));
  failNextFileWrites();
  const FileError e = w.writeLine("lost");
  EXPECT_EQ(e.code, 90);
  EXPECT_EQ(e.systemCode, 28);
  EXPECT_EQ(e.describe(), "No space left on device (28)");
  // The fault is used up by one write and the writer stays usable; the lost line isn't written
  // later, so the file holds only "kept".
  EXPECT_FALSE(w.writeLine("kept"));
  w.close();
  EXPECT_EQ(get("merge.csv"), "kept\r\n");
}

// Collected writes reach the file in blocks: a failure shows at the block
// or at close, never as a success.
TEST_F(TextFileTest, CollectedWritesReportTheirFailureByClose) {
  TextWriter w;
  ASSERT_FALSE(w.open("subcsv.csv", TextWriter::Mode::Replace, TextWriter::Writes::Collected));
  ASSERT_FALSE(w.writeLine("one"));
  EXPECT_EQ(get("subcsv.csv"), "");  // not yet written
  ASSERT_FALSE(w.close());
  EXPECT_EQ(get("subcsv.csv"), "one\r\n");

  ASSERT_FALSE(w.open("subcsv.csv", TextWriter::Mode::Replace, TextWriter::Writes::Collected));
  const std::string line(1000, 'x');
  FileError failed;
  failNextFileWrites();
  // Each line takes 1002 bytes with its CR LF, so 100 lines offer about 100 KB, enough to fill a
  // block; the loop stops at the first failure.
  for (int i = 0; i < 100 && !failed; ++i) failed = w.writeLine(line);
  EXPECT_EQ(failed.code, 90);  // the block that filled up
  ASSERT_FALSE(w.open("subcsv.csv", TextWriter::Mode::Replace, TextWriter::Writes::Collected));
  ASSERT_FALSE(w.writeLine("short"));
  // Armed after writeLine, which only collected the short line, so the failure first shows in
  // close.
  failNextFileWrites();
  EXPECT_EQ(w.close().code, 90);
}

// A whole file is written beside its name and takes it only when closed:
// until then, and after a failure or when abandoned, the old file stands.
TEST_F(TextFileTest, AWholeFileReplacesTheOldOneOnlyWhenComplete) {
  using Over = WholeTextWriter::Over;
  struct Case {
    const char* name;
    Over over;
    bool failClose, abandon;
    const char* after;  // EXPORT.CSV then
  };
  const Case cases[] = {
      {"closed", Over::Any, false, false, "one\r\ntwo\r\n"},
      {"failed at close", Over::Any, true, false, "old\r\n"},
      {"abandoned", Over::Any, false, true, "old\r\n"},
      {"over nothing", Over::Nothing, false, false, "old\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("EXPORT.CSV", "old\r\n");
    WholeTextWriter w;
    ASSERT_FALSE(w.open("export.csv", TextWriter::Writes::Collected, c.over));
    ASSERT_FALSE(w.writeLine("one"));
    ASSERT_FALSE(w.writeLine("two"));
    EXPECT_EQ(get("EXPORT.CSV"), "old\r\n");
    if (c.failClose) failNextFileWrites();
    // With Over::Nothing it is close that must fail, because EXPORT.CSV already exists; open and
    // both writes still succeed.
    if (c.abandon)
      w.abandon();
    else
      EXPECT_EQ(bool(w.close()), c.failClose || c.over == Over::Nothing);
    EXPECT_EQ(get("EXPORT.CSV"), c.after);
    EXPECT_FALSE(std::filesystem::exists("EXPORT.CSV-making"));
  }
  // A new name is taken; a file left beside it by a writer that was killed
  // is written over.
  put("subcsv.csv-making", "cut off");
  WholeTextWriter w;
  ASSERT_FALSE(w.open("subcsv.csv", TextWriter::Writes::EachLine, Over::Nothing));
  ASSERT_FALSE(w.writeLine("new"));
  ASSERT_FALSE(w.close());
  // The leftover was longer than the new content: if it were not emptied first, the five new bytes
  // would be followed by its last two, "ff".
  EXPECT_EQ(get("subcsv.csv"), "new\r\n");
  EXPECT_FALSE(std::filesystem::exists("subcsv.csv-making"));
}

}  // namespace
}  // namespace qv::base
