// The label geometry both label runs share, and the lines a badge and a
// mailing label print.
#include <gtest/gtest.h>

#include "common/runselection.h"
#include "data/letters.h"
#include "data/members.h"
#include "letters/labelgeometry.h"
#include "runtime/base/date.h"

namespace qv {
namespace {

// Checks how a label layout becomes positions on a page, and what text goes on each label. Sizes
// written as decimal text go through labelGeometry into whole thousandths of an inch, from which
// the labels across and down follow; labelLayoutFault then names a size that cannot be printed on.
// The line functions turn a member into badge or mailing lines, and RangeTest decides which
// members of a run get a label. Apart from the range tests, the cases are tables of input and
// expected result.
base::Decimal dec(const char* text) { return *base::Decimal::parse(text); }

Labels layout(const char* pageW, const char* pageH, const char* labelW, const char* labelH, const char* top,
              const char* left, int font = 11) {
  Labels l{};
  l.PAGEWIDTH = dec(pageW);
  l.PAGEHEIGHT = dec(pageH);
  l.LABELWIDTH = dec(labelW);
  l.LABELHEIGHT = dec(labelH);
  l.TOPMARGIN = dec(top);
  l.LEFTMARGIN = dec(left);
  l.FONTSIZE = static_cast<std::uint8_t>(font);
  return l;
}

TEST(LabelGeometry, SizesAreRoundedToHundredthsOfAnInchBeforeThousandths) {
  struct Case {
    const char* layoutName;
    Labels l;
    LabelGeometry want;
    int across, down;
  } cases[] = {
      // The default layout: two across, seven down, half an inch in.
      {"default", layout("21.00", "29.70", "10.15", "3.80", "12.7", "12.7"), {8270, 11690, 4000, 1500, 500, 500, 11}, 2, 7},
      {"20 x 28 cm, 5 mm margins", layout("20.00", "28.00", "6.35", "3.81", "5", "5"),
       {7870, 11020, 2500, 1500, 200, 200, 11}, 3, 7},
      // 3 x 2760 = 8280 is past 8270: two a row.
      {"7.00 cm labels", layout("21.00", "29.70", "7.00", "3.80", "0", "0"), {8270, 11690, 2760, 1500, 0, 0, 11}, 2, 7},
      // A label the width of the area ends at its edge: it fits, one a row.
      {"exact fit", layout("10.16", "10.16", "5.08", "10.16", "0", "0"), {4000, 4000, 2000, 4000, 0, 0, 11}, 2, 1},
      // Larger than the area: still one place a row and a page.
      {"oversized", layout("5.00", "5.00", "10.00", "10.00", "0", "0"), {1970, 1970, 3940, 3940, 0, 0, 11}, 1, 1},
      {"negative", layout("-2.54", "29.70", "10.15", "3.80", "-25.4", "12.7"), {-1000, 11690, 4000, 1500, -1000, 500, 11},
       1, 7},
  };
  for (const Case& c : cases) {
    LabelGeometry g = labelGeometry(c.l);
    EXPECT_EQ(std::tie(g.pageWidth, g.pageHeight, g.labelWidth, g.labelHeight, g.top, g.left, g.fontSize),
              std::tie(c.want.pageWidth, c.want.pageHeight, c.want.labelWidth, c.want.labelHeight, c.want.top,
                       c.want.left, c.want.fontSize))
        << c.layoutName;
    // The margins are not taken off the page before counting. In the default layout two labels of
    // 4000 fit in 8270, although they would end at 8500 with the left margin of 500 added. The
    // count does not drop below 1, even for a negative page width.
    EXPECT_EQ(g.across(), c.across) << c.layoutName;
    EXPECT_EQ(g.down(), c.down) << c.layoutName;
  }
}

TEST(LabelGeometry, SizesNotAboveZeroOnceInInchesAreRefused) {
  // A negative left margin is accepted; the refusals below concern the page and label sizes.
  EXPECT_EQ(labelLayoutFault(labelGeometry(layout("21.00", "29.70", "10.15", "3.80", "0", "-5"))), "");
  struct Case {
    Labels l;
    const char* named;
  } cases[] = {
      {layout("0", "29.70", "10.15", "3.80", "0", "0"), "page width"},
      {layout("21.00", "-1", "10.15", "3.80", "0", "0"), "page height"},
      {layout("21.00", "29.70", "0.01", "3.80", "0", "0"), "label width"},  // 0.00 inch
      {layout("21.00", "29.70", "10.15", "0", "0", "0"), "label height"},
      {Labels{}, "page width"},  // "&Select" on an empty list
  };
  // The check comes after rounding, so 0.01 cm, which is 0.004 inch, counts as 0. With every size
  // at zero the page width is the one named.
  for (const Case& c : cases) {
    std::string fault = labelLayoutFault(labelGeometry(c.l));
    EXPECT_EQ(fault, std::string("The ") + c.named +
                         " of this label type is not above 0.||Change the label type to print on it.");
  }
}

TEST(LabelGeometry, LinesStandByTheFontSize) {
  struct Case {
    int size;
    int badge[3];
    int mailing[4];
  } cases[] = {
      {10, {160, 320, 480}, {63, 223, 383, 543}},
      {11, {176, 352, 528}, {63, 239, 415, 591}},
      {14, {224, 448, 672}, {63, 287, 511, 735}},
  };
  // Lines are 16 times the font size apart. Badge lines start one step down, so size 11 gives 176,
  // 352, 528; mailing lines start at 63 whatever the size, so size 11 gives 63, 239, 415, 591.
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(badgeLineTop(i + 1, c.size), c.badge[i]) << c.size;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mailingLineTop(i + 1, c.size), c.mailing[i]) << c.size;
  }
}

Members2 member(const char* title, const char* first, const char* last) {
  Members2 m{};
  m.SALUTATION = title;
  m.FirstName = first;
  m.LastName = last;
  return m;
}

TEST(LabelLines, BadgeNamesTypeAndYear) {
  struct Case {
    const char *title, *first;
    BadgeName format;
    const char* want;
    bool untitled;
  } cases[] = {
      {"Mr", "Jim", BadgeName::Title, "Mr J. Jones", false},
      {"", "Jim", BadgeName::Title, "J. Jones", true},
      {"Mr", "  Jim", BadgeName::FirstName, "Jim Jones", false},
      {"Mr", "Jim", BadgeName::Initial, "J. Jones", false},
  };
  for (const Case& c : cases) {
    // Reset for each case, so a flag set by the untitled member cannot carry over to the next one.
    // It reports a title that the format wanted and did not find; the name then falls back to the
    // initial.
    bool untitled = false;
    EXPECT_EQ(badgeNameLine(member(c.title, c.first, "Jones"), c.format, untitled), c.want);
    EXPECT_EQ(untitled, c.untitled) << c.want;
  }
  Members2 m = member("Mr", "Jim", "Jones");
  m.MemberType = "Senior";
  m.MemberNumber = 123;
  EXPECT_EQ(badgeTypeLine(m), "Senior  No. 123");
  m.DateJoin = base::makeDate(3, 14, 1998);
  EXPECT_EQ(badgeJoinedLine(m), "Joined:  1998");
  // A zero date means no joining date, and the whole line is left empty, without the word
  // "Joined:".
  m.DateJoin = 0;
  EXPECT_EQ(badgeJoinedLine(m), "");
}

TEST(LabelLines, MailingNamesAndTheAlternativeName) {
  struct Case {
    const char *title, *alt;
    int format;
    bool ignoreAlt;
    const char* want;
    bool untitled;
  } cases[] = {
      {"Mr", "", 1, false, "Mr Jim Jones", false},
      {"", "", 1, false, "Jim Jones", true},
      {"Mr", "", 2, false, "Mr J. Jones", false},
      {"", "", 2, false, "J. Jones", true},
      {"Mr", "", 3, false, "Jim Jones", false},
      {"", "", 4, false, "J. Jones", false},
      {"Mr", "Mr & Mrs Joe Bloggs", 2, false, "Mr & Mrs Joe Bloggs", false},
      {"", "Mr & Mrs Joe Bloggs", 3, true, "Jim Jones", false},
  };
  // Formats 1 and 2 want a title and flag a member without one; 3 and 4 leave it out and flag
  // nothing. An alternative name replaces the whole line whatever the format, unless the run
  // ignores it, as in the last case.
  for (const Case& c : cases) {
    Members2 m = member(c.title, "Jim", "Jones");
    m.AltAddressName = c.alt;
    bool untitled = false;
    EXPECT_EQ(mailingNameLine(m, c.format, c.ignoreAlt, untitled), c.want) << c.format;
    EXPECT_EQ(untitled, c.untitled) << c.want;
  }
}

TEST(LabelLines, TheTownLineMovesUpWithoutASecondAddressLine) {
  Members2 m = member("Mr", "Jim", "Jones");
  m.CITY = "Tessmere";
  m.ZIPCODE = "3021";
  MailingAddress a = mailingAddress(m);
  EXPECT_EQ(a.line3, "Tessmere  3021");
  EXPECT_EQ(a.line4, "");
  m.ADDRESS2 = "RD 2";
  a = mailingAddress(m);
  EXPECT_EQ(a.line3, "RD 2");
  EXPECT_EQ(a.line4, "Tessmere  3021");
}

TEST(RangeTests, PositionsAndMemberNumbers) {
  RunSelection pages;
  pages.pageRange = 1;
  pages.from = 5;
  pages.to = 8;
  RangeTest byPage(pages);
  std::string taken;
  for (int n = 1; n <= 10; ++n)
    if (byPage.passes(100 + n)) taken += std::to_string(n) + " ";
  EXPECT_EQ(taken, "5 6 7 8 ");
  // Every member offered is counted, not just the four taken, since the count is what gives the
  // next one its position.
  EXPECT_EQ(byPage.delivered(), 10);

  RunSelection numbers;
  numbers.memberNumberRange = 1;
  numbers.from = 100;
  numbers.to = 199;
  RangeTest byNumber(numbers);
  // With a member number range the number itself is compared, and both ends belong to the range.
  EXPECT_FALSE(byNumber.passes(99));
  EXPECT_TRUE(byNumber.passes(100));
  EXPECT_TRUE(byNumber.passes(199));
  EXPECT_FALSE(byNumber.passes(200));
}

}  // namespace
}  // namespace qv
