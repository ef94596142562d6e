// How each member report writes a member's name, address, categories and
// status, with the examples of each report's own rules.
#include "reports/members/composers.h"

#include <gtest/gtest.h>

#include "common/reportrun.h"

namespace qv::memberreports {
namespace {

// Sets only the four name fields and leaves the rest value-initialised. The strings go in as
// given, so the blanks in " Adams " reach the composer and show which ones it trims.
Members2 person(std::string last, std::string first, std::string middle, std::string title) {
  Members2 m{};
  m.LastName = last;
  m.FirstName = first;
  m.MIDDLENAME = middle;
  m.SALUTATION = title;
  return m;
}

Members2 place(std::string a1, std::string a2, std::string city, std::string state, std::string zip) {
  Members2 m{};
  m.ADDRESS = a1;
  m.ADDRESS2 = a2;
  m.CITY = city;
  m.STATECODE = state;
  m.ZIPCODE = zip;
  return m;
}

TEST(MemberReportComposers, Names) {
  const Members2 full = person(" Adams ", " John", "J", "Mr");
  const Members2 noInitials = person("Brown", "Mary", "", "Mrs");
  // The leading blank of the title tells two composers apart: clipMember drops it and gives "Cole,
  // Ann A Dr", registerName keeps it and gives "Cole, Ann A  Dr".
  const Members2 indentedTitle = person("Cole", "Ann", "A", " Dr");
  // An empty initial leaves its gap open: "Mary" and "Mrs" stand two blanks apart in clipMember
  // and three in firstNames. singleRecordName leaves the initial out and trims only on the right,
  // so " Adams " keeps its leading blank.
  struct Case {
    std::string (*compose)(const Members2&);
    const Members2& m;
    std::string want;
  } cases[] = {
      {clipMember, full, "Adams, John J Mr"},
      {clipMember, noInitials, "Brown, Mary  Mrs"},
      {firstNames, full, "John J  Mr"},
      {firstNames, noInitials, "Mary   Mrs"},
      {registerName, full, "Adams, John J Mr"},
      {registerName, indentedTitle, "Cole, Ann A  Dr"},
      {clipMember, indentedTitle, "Cole, Ann A Dr"},
      {singleRecordName, noInitials, "Brown, Mary  Mrs"},
      {singleRecordName, full, " Adams,  John  Mr"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.compose(c.m), c.want);
}

TEST(MemberReportComposers, Addresses) {
  const Members2 both = place("2 Low Rd", "Flat 2", "Bayview", "NSW", "2000");
  const Members2 one = place("1 High St", "", "Ashby", "", "1234");
  // A state one letter short: cityLine pads after it, "SA  5000", while registerAddress keeps one
  // blank before the post code and puts two before "SA" but three before "NSW".
  const Members2 shortState = place("1 High St", "", "Ashby", "SA", "5000");
  // Two characters of two bytes each: padded by characters, never cut inside one.
  const Members2 wideState = place("1 Rue", "", "Orléans", "ÉÉ", "45000");
  // Six bytes but three characters, so the state is already full width and one blank precedes the
  // post code.
  const Members2 fullWideState = place("1 Rue", "", "Orléans", "ÉÉÉ", "45000");
  struct Case {
    std::string (*compose)(const Members2&);
    const Members2& m;
    std::string want;
  } cases[] = {
      {addressAndSecond, both, "2 Low Rd, Flat 2"},
      {addressAndSecond, one, "1 High St"},
      {cityLine, both, "Bayview, NSW 2000"},
      {cityLine, one, "Ashby     1234"},  // city, one blank, three blanks, one blank, post code
      {cityLine, shortState, "Ashby, SA  5000"},
      {cityLine, wideState, "Orléans, ÉÉ  45000"},
      {cityLine, fullWideState, "Orléans, ÉÉÉ 45000"},
      {registerAddress, both, "2 Low Rd, Flat 2, Bayview   NSW 2000"},
      {registerAddress, one, "1 High St, Ashby   1234"},
      {registerAddress, shortState, "1 High St, Ashby  SA 5000"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.compose(c.m), c.want);
}

TEST(MemberReportComposers, CategoryMarksAndCells) {
  struct Case {
    std::vector<int> set;   // flags set to 1
    std::vector<int> odd;   // flags set to 2
    // The marks lose their outer blanks: with 1 and 12 odd, only the ten dashes of 2 to 11 remain.
    // In the cells, categories 1 to 9 take one character and 10 to 12 two, fifteen in all, and
    // trailing blanks stay.
    std::string marks, cells;
  } cases[] = {
      {{1, 3, 10}, {}, "1 - 3 - - - - - - 10 -  -", "1-3------10- - "},
      {{}, {}, "- - - - - - - - - -  -  -", "---------- - - "},
      {{12}, {}, "- - - - - - - - - -  -  12", "---------- - 12"},
      // A value other than 0 or 1 is a blank mark, never the last member's;
      // side by side it stays "-".
      {{}, {2}, "-   - - - - - - - -  -  -", "---------- - - "},
      {{}, {1, 12}, "- - - - - - - - -  -", "---------- - - "},
  };
  for (const Case& c : cases) {
    Members2 m{};
    for (int n : c.set) m.Cat[n - 1] = 1;
    // Writes 7, neither 0 nor 1, so a composer that only tested for nonzero would fail here.
    for (int n : c.odd) m.Cat[n - 1] = 7;
    EXPECT_EQ(categoryMarks(m), c.marks);
    EXPECT_EQ(categoryCells(m), c.cells);
  }
}

TEST(MemberReportComposers, DotsAndDateJoinedName) {
  Members2 m = person("Bloggs", "Joe", "", "Mr");
  EXPECT_EQ(categoryDots(m), ". . . . . . . . . .  .  .");
  // Indices 1 and 10 are categories 2 and 11. The second digit of 11 takes the place of a blank,
  // so the dot of category 12 does not move.
  m.Cat[1] = m.Cat[10] = 1;
  EXPECT_EQ(categoryDots(m), ". 2 . . . . . . . .  11 .");
  EXPECT_EQ(dateJoinedName(m), "Bloggs, Joe Mr");
}

TEST(MemberReportComposers, TermOfMembership) {
  using base::makeDate;
  // makeDate takes month, day, year. One blank separates years and months and stays when either is
  // missing: " 1 month" without years, "1 year " without months, and the blank alone with neither.
  struct Case {
    base::Date joined, today;
    std::string want;
  } cases[] = {
      {makeDate(3, 15, 2010), makeDate(3, 10, 2024), "13 years 11 months"},
      {makeDate(2, 1, 2024), makeDate(3, 10, 2024), " 1 month"},
      {makeDate(3, 10, 2024), makeDate(3, 10, 2024), " "},
      {makeDate(4, 20, 2023), makeDate(3, 31, 2024), " 10 months"},  // not the calendar's 11
      {makeDate(2, 29, 2020), makeDate(2, 28, 2023), "2 years 11 months"},
      {makeDate(3, 10, 2023), makeDate(3, 10, 2024), "1 year "},
      {makeDate(5, 1, 2024), makeDate(3, 10, 2024), " "},  // joined after the day of the run
      {0, makeDate(3, 10, 2024), "   [ no join date ]"},
  };
  for (const Case& c : cases) EXPECT_EQ(termOfMembership(c.joined, c.today), c.want);
}

TEST(MemberReportComposers, StatusAndBoxes) {
  EXPECT_EQ(statusText(1), "Active");
  EXPECT_EQ(statusText(0), "Inactive");
  EXPECT_EQ(statusText(5), "");
  EXPECT_EQ(flagBox(1), 1);
  EXPECT_EQ(flagBox(0), 0);
  EXPECT_EQ(flagBox(9), 0);
}

TEST(MemberReportComposers, StreetAndBirthdayLines) {
  EXPECT_EQ(streetAddress(place("2 Low Rd ", "Flat 2", "Bayview", "NSW", "2000")), "2 Low Rd Flat 2 Bayview");
  EXPECT_EQ(streetAddress(place("1 High St", "  ", "Ashby", "", "1234")), "1 High St Ashby");
  EXPECT_EQ(birthdayName(person("Bloggs ", "Joe ", "J", "Mr")), "Joe Bloggs");
  // Month names are padded to ten characters, and a month out of range gives ten blanks. That
  // padding is also the blank after "September" in the line below.
  EXPECT_EQ(monthText(5), "May       ");
  EXPECT_EQ(monthText(13), "          ");
  EXPECT_EQ(monthJoinedLine(1, 9), "1 members listed for the month of September ");
}

// The age column keeps three characters of the age text: "9 Y", "5 M".
TEST(MemberReportComposers, AgeColumn) {
  using base::makeDate;
  // A fixed day of the run keeps the ages from drifting. Three characters show the unit only after
  // a one-digit number: "42 " is years, "18 " months and "45 " days.
  const base::Date run = makeDate(3, 15, 2027);
  struct Case {
    base::Date born;
    std::string want;
  } cases[] = {
      {makeDate(1, 2, 1985), "42 "},
      {makeDate(3, 16, 2017), "9 Y"},   // ten tomorrow
      {makeDate(3, 15, 1922), "105"},
      {makeDate(9, 1, 2025), "18 "},    // 18 months
      {makeDate(10, 15, 2026), "5 M"},  // 5 months
      {makeDate(1, 29, 2027), "45 "},   // 45 days
      {makeDate(2, 22, 2027), "21 "},   // three weeks
      {makeDate(6, 1, 2030), "96 "},    // typed in the future: 1930
  };
  for (const Case& c : cases) EXPECT_EQ(ageColumn(c.born, run), c.want) << base::ageText(c.born, run);
}

TEST(MemberReportComposers, MembersListedLine) {
  EXPECT_EQ(membersListedLine(1, 250), "1 members listed from a total membership of 250");
  EXPECT_EQ(membersListedLine(12000, 12000), "12000 members listed from a total membership of 12000");
}

}  // namespace
}  // namespace qv::memberreports
