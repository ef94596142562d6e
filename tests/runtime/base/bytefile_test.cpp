/*
 * Checks ByteFile on files in a work folder: a handle is opened with a record length and a mode,
 * appended to, then read by record number or byte offset. Calls return an error value that tests
 * true on failure, so ASSERT_FALSE marks success. File names are found whatever their case.
 */
#include "runtime/base/bytefile.h"

#include <cstring>

#include "runtime/base/filefault.h"
#include "work_folder.h"

namespace qv::base {
namespace {

using ByteFileTest = testing::WorkFolderTest;

TEST_F(ByteFileTest, AppendsAndReadsRecords) {
  ByteFile f;
  ASSERT_FALSE(f.open("1.BKP", 1024, ByteFile::Mode::Create));
  char rec[1024];
  for (char c : {'a', 'b'}) {
    std::memset(rec, c, sizeof rec);
    ASSERT_FALSE(f.append(rec, sizeof rec));
  }
  ASSERT_FALSE(f.append("tail", 4));
  EXPECT_EQ(f.size(), 2052u);
  // The short tail counts as a record: 2 * 1024 + 4 = 2052 bytes make 3.
  EXPECT_EQ(f.records(), 3);
  ASSERT_FALSE(f.close());

  ASSERT_FALSE(f.open("1.bkp", 1024, ByteFile::Mode::ReadOnly));
  std::size_t got = 0;
  ASSERT_FALSE(f.readRecord(2, rec, &got));
  EXPECT_EQ(got, 1024u);
  EXPECT_EQ(rec[0], 'b');
  EXPECT_EQ(rec[1023], 'b');
  ASSERT_FALSE(f.readRecord(3, rec, &got));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(rec, 4), "tail");
  EXPECT_EQ(f.readRecord(4, rec, &got).code, 33);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(f.readRecord(0, rec, &got).code, 33);
  // Offsets count from 0, records from 1: byte 1023 is the last 'a', byte 1024 the first 'b'.
  ASSERT_FALSE(f.readAt(1023, rec, 2, &got));  // across a record boundary
  EXPECT_EQ(std::string(rec, 2), "ab");
  EXPECT_TRUE(f.append("x", 1));  // read-only
}

TEST_F(ByteFileTest, OpenModes) {
  ByteFile f;
  EXPECT_EQ(f.open("absent.bkx", 1, ByteFile::Mode::ReadWrite).code, 2);
  put("data.bkx", "old");
  ASSERT_FALSE(f.open("DATA.BKX", 1, ByteFile::Mode::ReadWrite));
  ASSERT_FALSE(f.append("+", 1));
  f.close();
  EXPECT_EQ(get("data.bkx"), "old+");
  ASSERT_FALSE(f.open("DATA.BKX", 1, ByteFile::Mode::Create));  // replaces
  EXPECT_EQ(f.size(), 0u);
}

TEST_F(ByteFileTest, AFullDiskFailsTheAppend) {
  ByteFile f;
  ASSERT_FALSE(f.open("2.BKP", 8, ByteFile::Mode::Create));
  failNextFileWrites(2);
  // The two armed failures use up the first two appends; neither adds to the size, so the third
  // leaves 8 bytes.
  EXPECT_EQ(f.append("12345678", 8).systemCode, 28);
  EXPECT_EQ(f.append("12345678", 8).code, 90);
  EXPECT_FALSE(f.append("abcdefgh", 8));
  EXPECT_EQ(f.size(), 8u);
}

}  // namespace
}  // namespace qv::base
