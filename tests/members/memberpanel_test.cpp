/*
 * Checks the functions that build the member panel's texts, using records held in memory without
 * opening a file or window. Most tests start from the same sample member and change single fields
 * to reach the next case. Blanks inside and at the ends of the expected texts count, since whole
 * strings are compared.
 */
#include "members/memberpanel.h"

#include <gtest/gtest.h>

#include "data/members.h"

namespace qv {
namespace {

// The alternative name and the second address line are left unset, so a test can add them and see
// what changes.
Members2 member() {
  Members2 m{};
  m.FirstName = "John";
  m.LastName = "Smith";
  m.SALUTATION = "Mr";
  m.ADDRESS = "12 Long Street";
  m.CITY = "Springfield";
  m.STATECODE = "NSW";
  m.ZIPCODE = "2000";
  return m;
}

// The second argument turns the title on or off, but an alternative name replaces the whole line
// under either setting.
TEST(MemberPanel, NameLineFollowsTheTitleSettingAndTheAlternativeName) {
  Members2 m = member();
  EXPECT_EQ(memberNameLine(m, 1), "Mr John Smith");
  EXPECT_EQ(memberNameLine(m, 0), "John Smith");
  m.SALUTATION = "";
  EXPECT_EQ(memberNameLine(m, 1), "John Smith");
  m.AltAddressName = "Mr & Mrs J Smith";
  EXPECT_EQ(memberNameLine(m, 1), "Mr & Mrs J Smith");
  EXPECT_EQ(memberNameLine(m, 0), "Mr & Mrs J Smith");
}

TEST(MemberPanel, TownLineMovesUpWithoutASecondLine) {
  Members2 m = member();
  AddressLines a = memberAddressLines(m);
  EXPECT_EQ(a.line1, "12 Long Street");
  EXPECT_EQ(a.line2, "Springfield, NSW 2000");
  EXPECT_EQ(a.line3, "");
  m.ADDRESS2 = "Hilltop";
  m.STATECODE = "";
  a = memberAddressLines(m);
  EXPECT_EQ(a.line2, "Hilltop");
  EXPECT_EQ(a.line3, "Springfield     2000") << "a blank state: one blank, three blanks, one blank";
}

// Cat[0] stands for category 1. An unset mark is as wide as its number, so 10 to 12 get two
// characters and the columns stay in line.
TEST(MemberPanel, CategoryMarks) {
  Members2 m{};
  EXPECT_EQ(categoryMarks(m), "- - - - - - - - - -  -  -");
  m.Cat[0] = m.Cat[2] = m.Cat[9] = 1;
  EXPECT_EQ(categoryMarks(m), "1 - 3 - - - - - - 10 -  -");
  for (auto& c : m.Cat) c = 1;
  EXPECT_EQ(categoryMarks(m), "1 2 3 4 5 6 7 8 9 10 11 12");
}

// Only completed months count: 2 March 2023 to 1 March 2024 is one day short of a year and gives
// 11 months. The blank between the two parts stays when one is missing, as in "3 years " and " 2
// months". A joining date of 0 gives an empty text.
TEST(MemberPanel, TermOfMembership) {
  using base::makeDate;
  struct Case {
    base::Date joined, today;
    const char* term;
  } cases[] = {
      {makeDate(1, 31, 2023), makeDate(3, 1, 2024), "1 year 1 month"},
      {0, makeDate(3, 1, 2024), ""},
      {makeDate(3, 1, 2021), makeDate(3, 1, 2024), "3 years "},
      {makeDate(1, 15, 2024), makeDate(3, 20, 2024), " 2 months"},
      {makeDate(3, 2, 2023), makeDate(3, 1, 2024), " 11 months"},
      {makeDate(3, 2, 2024), makeDate(3, 1, 2024), ""},  // joins later: nothing to show
  };
  for (const Case& c : cases) EXPECT_EQ(membershipTerm(c.joined, c.today), c.term) << c.term;
}

// Equal amounts still read "Balance"; the label changes only when the second amount is the larger.
TEST(MemberPanel, BalanceLabel) {
  EXPECT_EQ(balanceLabel(base::Decimal(120), base::Decimal(80)), "Balance");
  EXPECT_EQ(balanceLabel(base::Decimal(120), base::Decimal(120)), "Balance");
  EXPECT_EQ(balanceLabel(base::Decimal(120), base::Decimal(150)), "CREDIT");
  EXPECT_EQ(balanceLabel(base::Decimal(0), base::Decimal(1)), "CREDIT");
}

TEST(MemberPanel, AddressTextForTheClipboard) {
  Members2 m = member();
  std::string text = addressCopyText(m, base::makeDate(3, 5, 2024));
  EXPECT_EQ(text, fitText("05/03/2024", 20) + "\r\n\r\n" + fitText("Mr J. Smith", 30) + "\r\n" +
                      fitText("12 Long Street", 30) + "\r\n" + fitText("Springfield, NSW 2000", 30) + "\r\n" +
                      fitText("", 40) + "\r\nDear John,\r\n\r\n");
  m.ADDRESS2 = "Hilltop";
  text = addressCopyText(m, base::makeDate(3, 5, 2024));
  EXPECT_NE(text.find(fitText("Springfield, NSW 2000", 40) + "\r\n\r\nDear John,"), std::string::npos)
      << "a third line is followed by an empty one";
}

// Trailing blanks do not matter, but a filter with a further condition counts as "All", even if it
// begins with the active test.
TEST(MemberPanel, StatusFromTheSelectionFilter) {
  EXPECT_EQ(browseFilterFrom("MBR:Active=1"), "Active");
  EXPECT_EQ(browseFilterFrom("MBR:Active=0   "), "Inactive");
  EXPECT_EQ(browseFilterFrom("MBR:Active>0"), "Active");
  EXPECT_EQ(browseFilterFrom(""), "All");
  EXPECT_EQ(browseFilterFrom("MBR:Active=1 AND MBR:HL=1"), "All");
}

}  // namespace
}  // namespace qv
