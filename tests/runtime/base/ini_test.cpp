/*
 * Drives the ini reader and writer through whole files: a test puts exact bytes in the work
 * folder, calls the functions, and compares a value or the full file afterwards. Full comparison
 * shows that comments, blank lines and line ends survive a write. The writing calls test false on
 * success, and later calls in a test build on the file the earlier ones left.
 */
#include "runtime/base/ini.h"

#include "work_folder.h"

namespace qv::base {
namespace {

using IniTest = testing::WorkFolderTest;

TEST_F(IniTest, ReadsWithoutRegardToCaseAndGivesDefaults) {
  put("QVal.ini",
      "; window places\r\n"
      "[BrowseMembers]\r\n"
      "XPosit = 10 \r\n"
      "Maximize=No\r\n"
      "\r\n"
      "[Other]\r\n"
      "XPosit=99\r\n");
  EXPECT_EQ(readIni("qval.INI", "browsemembers", "xposit"), "10");
  EXPECT_EQ(readIni(".\\QVAL.ini", "BROWSEMEMBERS", "MAXIMIZE", "Yes"), "No");
  EXPECT_EQ(readIni("QVal.ini", "Other", "XPosit"), "99");
  EXPECT_EQ(readIni("QVal.ini", "BrowseMembers", "Width", "0"), "0");
  EXPECT_EQ(readIni("QVal.ini", "Missing", "XPosit", "def"), "def");
  EXPECT_EQ(readIni("none.ini", "LOG", "CloseOK", "OK"), "OK");
  EXPECT_EQ(readIni("QVal.ini", "; window places", "x", "d"), "d");
  EXPECT_EQ(readIniInt("QVal.ini", "BrowseMembers", "XPosit", -1), 10);
  // "No" is not a number, so the default comes back just as it does for a missing key.
  EXPECT_EQ(readIniInt("QVal.ini", "BrowseMembers", "Maximize", -1), -1);
  EXPECT_EQ(readIniInt("QVal.ini", "BrowseMembers", "Height", 7), 7);
}

TEST_F(IniTest, ANumberTakesOneSignOnly) {
  // A second sign spoils the whole number. The default 7 differs from 5 and -5, so falling back
  // cannot pass for a successful read.
  put("n.ini", "[S]\r\nA=+5\r\nB=-5\r\nC=+-5\r\nD=-+5\r\nE=--5\r\n");
  EXPECT_EQ(readIniInt("n.ini", "S", "A", 7), 5);
  EXPECT_EQ(readIniInt("n.ini", "S", "B", 7), -5);
  EXPECT_EQ(readIniInt("n.ini", "S", "C", 7), 7);
  EXPECT_EQ(readIniInt("n.ini", "S", "D", 7), 7);
  EXPECT_EQ(readIniInt("n.ini", "S", "E", 7), 7);
}

TEST_F(IniTest, ASectionIsAddedWithItsCommentsOnlyWhenTheFileLacksIt) {
  put("z.ini", "[setup]\nvalid=valid\n");
  ASSERT_FALSE(addIniSection("Z.INI", "drives", {"; C: is the home folder", "C=/home/x"}));
  EXPECT_EQ(get("z.ini"), "[setup]\nvalid=valid\n\n[drives]\n; C: is the home folder\nC=/home/x\n");
  EXPECT_EQ(readIni("z.ini", "drives", "C"), "/home/x");
  // Once there, the section is the user's: a second call changes nothing.
  ASSERT_FALSE(writeIni("z.ini", "drives", "A", "/media/stick"));
  const std::string mapped = get("z.ini");
  // DRIVES matches the existing [drives], so the new C line is dropped and the file stays byte for
  // byte the same.
  ASSERT_FALSE(addIniSection("z.ini", "DRIVES", {"C=/elsewhere"}));
  EXPECT_EQ(get("z.ini"), mapped);
  EXPECT_EQ(readIni("z.ini", "drives", "A"), "/media/stick");
  ASSERT_FALSE(addIniSection("new.ini", "drives", {"C=/home/x"}));
  // A new file gets CRLF ends and no blank line ahead of its first section, unlike the LF file
  // above.
  EXPECT_EQ(get("new.ini"), "[drives]\r\nC=/home/x\r\n");
}

TEST_F(IniTest, WritingAKeyKeepsTheRestOfTheFile) {
  const std::string before =
      "; settings\r\n"
      "[LOG]\r\n"
      "UserID=ADMIN\r\n"
      "CloseOK=OK\r\n"
      "\r\n"
      "[User]\r\n"
      "Tips=1\r\n";
  put("tessmere.ini", before);
  ASSERT_FALSE(writeIni("TESSMERE.INI", "log", "closeok", "NOT OK!"));
  EXPECT_EQ(get("tessmere.ini"),
            "; settings\r\n[LOG]\r\nUserID=ADMIN\r\nCloseOK=NOT OK!\r\n\r\n[User]\r\nTips=1\r\n");
  // A new key goes after the last key of its section and before the blank line that parts it from
  // [User].
  ASSERT_FALSE(writeIni("tessmere.ini", "LOG", "Warn", "Check Data-Corruption possible"));
  EXPECT_EQ(get("tessmere.ini"),
            "; settings\r\n[LOG]\r\nUserID=ADMIN\r\nCloseOK=NOT OK!\r\nWarn=Check Data-Corruption possible\r\n\r\n"
            "[User]\r\nTips=1\r\n");
  ASSERT_FALSE(writeIni("tessmere.ini", "Fonts", "Size", "10"));
  EXPECT_EQ(readIni("tessmere.ini", "fonts", "size"), "10");
  EXPECT_EQ(readIni("tessmere.ini", "User", "Tips"), "1");
  EXPECT_NE(get("tessmere.ini").find("Tips=1\r\n\r\n[Fonts]\r\nSize=10\r\n"), std::string::npos);
}

TEST_F(IniTest, WritingCreatesTheFileAndKeepsItsLineEnds) {
  ASSERT_FALSE(writeIni("Numfind.ini", "Numfind", "XPosit", "5"));
  EXPECT_EQ(get("Numfind.ini"), "[Numfind]\r\nXPosit=5\r\n");
  put("unix.ini", "[A]\nk=1");  // LF ends and no end on the last line
  ASSERT_FALSE(writeIni("unix.ini", "A", "j", "2"));
  // The last line must get its missing end first, or the new key would run on as k=1j=2.
  EXPECT_EQ(get("unix.ini"), "[A]\nk=1\nj=2\n");
  ASSERT_FALSE(writeIni("unix.ini", "A", "k", ""));
  // The default stands in for a missing key only; a key with nothing after the equals sign gives
  // empty text.
  EXPECT_EQ(readIni("unix.ini", "A", "k", "default"), "");  // present but empty
}

}  // namespace
}  // namespace qv::base
