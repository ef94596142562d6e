/*
 * Checks format, which turns a number, date, time or text into what a picture describes, and
 * deformat and deformatNumber, which turn shown or typed text back into a value. Tables of
 * picture, input and result pin the rules; the later tests sweep odd input and check that dates
 * and times survive the way out and back. Dates and times travel as plain integers, with 0 for
 * none. The reading tests run under a fixed Clock, since a date typed without a year takes the
 * current one.
 */
#include "runtime/base/picture.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/base/date.h"
#include "runtime/base/text.h"

namespace qv::base {
namespace {

// Text that does not parse becomes a default Decimal, so a slip in a table row shows up only as a
// wrong result.
Decimal D(const char* s) { return Decimal::parse(s).value_or(Decimal()); }

// The size covers the whole field: under @N_11.2- the value 1234.5 takes three blanks, seven
// characters and one place kept for the trailing minus. A comma gives way before a digit does, so
// 1234 fits @N4. Rounding comes before the sign: -0.004 shows as 0.00 with no minus, -0.005 as
// 0.01-.
TEST(Picture, FormatsNumbers) {
  struct Case {
    const char* picture;
    const char* value;
    const char* shown;
  } cases[] = {
      {"@N04", "7", "0007"},
      {"@N04", "0", "0000"},
      {"@N04", "12345", "####"},  // too wide
      {"@N04W", "12345", "12345"},  // too wide, shown whole
      {"@N04W", "42", "0042"},
      {"@N04B", "0", ""},
      {"@N04B", "42", "0042"},
      {"@N04_", "5", "0005"},
      {"@N04", "-7", "-007"},
      {"@N014", "42", "00000000000042"},
      {"@N3", "100", "100"},
      {"@N4", "1234", "1234"},   // digits fit: shown without the comma
      {"@N5", "0", "    0"},
      {"@N5", "123456", "#####"},
      {"@N6", "3.5", "     4"},  // rounded half away from zero
      {"@N7B", "0", ""},
      {"@N7B", "1234", "  1,234"},
      {"@N7", "-1234", " -1,234"},
      {"@n-7", "-1234", " -1,234"},
      {"@n-7", "5", "      5"},
      {"@n-7", "12345678", "#######"},
      {"@N(5)B", "-2", "  (2)"},
      {"@N(5)B", "12", "  12 "},
      {"@N(5)B", "0", ""},
      {"@N(5)", "0", "   0 "},
      {"@N_11.2-", "1234.5", "   1234.50 "},
      {"@N_11.2-", "-1234.5", "   1234.50-"},
      {"@N_11.2-", "0", "      0.00 "},
      {"@N_11.2-", "-0.004", "      0.00 "},  // rounds to zero: no minus
      {"@N11.2-", "1234.5", "  1,234.50 "},
      {"@N11.2-", "-0.005", "      0.01-"},
      {"@N11.2-", "123456789.5", "###########"},
      {"@N11.2-B", "0", ""},
      {"@N11.2-B", "0.05", "      0.05 "},
      {"@N12.2-", "-1234.5", "   1,234.50-"},
      {"@N14.2-", "1234567.5", " 1,234,567.50 "},
      {"@N13.2-B", "-99.999", "      100.00-"},
      {"@N_9.2B", "0", ""},
      {"@N_9.2", "12", "    12.00"},
      {"@N$8.2", "12.5", "  $12.50"},
      {"@N$8.2", "1234.5", "$1234.50"},
      {"@N$8.2", "123456", "########"},
      {"@N$8.2", "-5", "  -$5.00"},
      {"@n-7.2", "-12.5", " -12.50"},
      {"@n-7.2", "1.234", "   1.23"},
      {"@N", "1234.5", "1,235"},  // no size: as wide as it needs
      {"@N-.2", "-0.5", "-0.50"},
  };
  for (const auto& c : cases) {
    const Picture p(c.picture);
    EXPECT_EQ(format(D(c.value), p), c.shown) << c.picture << " " << c.value;
  }
  // Integers and texts go through the same rules.
  EXPECT_EQ(format(42, "@N04"), "0042");
  EXPECT_EQ(format(std::string_view("-3.5"), "@N_6.1"), "  -3.5");
  // Text that is no number counts as zero, which a picture ending in B shows as empty.
  EXPECT_EQ(format(std::string_view("rubbish"), "@N4B"), "");
}

// In the page pattern the three < and the # make four places, so 1 is padded to four and 12345
// turns into ####.
TEST(Picture, FormatsDatesTimesPatternsAndTexts) {
  // The order is month, day, year. Both 3 and 5 are valid in either place, so swapped parts would
  // show as 03/05/2024 and not as an error.
  const Date d = makeDate(3, 5, 2024);  // Tuesday 5 March 2024
  const Time pm = makeTime(17, 5, 9);
  struct Case {
    const char* picture;
    std::int64_t value;
    const char* shown;
  } cases[] = {
      {"@D017B", d, "05/03/2024"},
      {"@D017B", 0, ""},
      {"@D17", d, "05/03/2024"},
      {"@D06", d, "05/03/2024"},
      {"@D6", d, "5/3/2024"},
      {"@D06B", 0, ""},
      {"@D06B", makeDate(12, 25, 1999), "25/12/1999"},
      {"@D5", d, "5/3/24"},
      {"@d5", makeDate(1, 1, 2000), "1/1/00"},
      {"@D2", d, "3/5/2024"},
      {"@D4", d, "March 5, 2024"},
      {"@D18", d, "March 5, 2024"},
      {"@d8", d, "5 Mar 2024"},
      {"@D12", d, "20240305"},
      {"@D10-", d, "2024-3-5"},
      {"@D6", -3, ""},
      {"@T1", pm, "17:05"},
      {"@T01", makeTime(9, 5), "09:05"},
      {"@T1", makeTime(0, 0), "0:00"},  // midnight is a time; 0 is none
      {"@T1", 0, ""},
      {"@T3", pm, "5:05PM"},
      {"@t3", makeTime(0, 30), "12:30AM"},
      {"@T3", makeTime(12, 0), "12:00PM"},
      {"@T3-B", 0, ""},
      {"@T3-B", makeTime(9, 30), "9:30AM"},
      {"@T4", pm, "17:05:09"},
      {"@T7", pm, "5:05 PM"},
      {"@T07", makeTime(9, 5), "09:05 AM"},
      {"@pPage <<<#p", 1, "Page    1"},
      {"@pPage <<<#p", 1234, "Page 1234"},
      {"pPage <<<#p", 12, "Page   12"},
      {"@pPage <<<#p", 12345, "Page ####"},
      {"@s5", 123456, "12345"},
      {"@s5@80L(2)", 123456, "12345"},  // as a list column's format carries it
  };
  for (const auto& c : cases) EXPECT_EQ(format(c.value, c.picture), c.shown) << c.picture << " " << c.value;

  EXPECT_EQ(format(std::string_view("Hello World"), "@s5"), "Hello");
  // The length counts characters: "Zoë M" has five but takes six bytes in UTF-8, so a cut by bytes
  // would lose the M.
  EXPECT_EQ(format(std::string_view("Zoë Müller"), "@s5"), "Zoë M");
  EXPECT_EQ(format(std::string_view("short"), "@s30"), "short");
  EXPECT_EQ(Picture("@D017B").width(), 10);
  EXPECT_EQ(Picture("@N_11.2-").width(), 11);
  EXPECT_EQ(Picture("@N_11.2-").places(), 2);
  EXPECT_EQ(dayName(d), "Tuesday");
  EXPECT_EQ(monthName(12), "December");
}

class Deformat : public testing::Test {
 protected:
  // The table's results for shortened dates go with this day in 2026: 5/3 gets the year 2026,
  // 1/1/45 is read as 2045 and 1/1/47 as 1947.
  void SetUp() override { Clock::set(makeDate(12, 13, 2026), makeTime(10, 0)); }
  void TearDown() override { Clock::reset(); }
};

// The picture sets the order of the parts: 3/5/2024 is 5 March under @D2, while @D017B reads the
// day first. There 5/13/2024 would need a month 13 and gives 0; the parts are not swapped to make
// it fit. Other unreadable text also gives 0, so a caller cannot tell it from an empty field by
// the value alone.
TEST_F(Deformat, ReadsWhatWasShownAndWhatIsTyped) {
  const std::string d = std::to_string(makeDate(3, 5, 2024));
  struct Case {
    const char* picture;
    const char* text;
    // Text and not a number, because the typed places are kept: 1234.50 keeps its last zero, while
    // 0042 loses its leading ones.
    std::string value;
  } cases[] = {
      {"@N_11.2-", "   1234.50 ", "1234.50"},
      {"@N_11.2-", "1234.50-", "-1234.50"},
      {"@N11.2-", "  1,234.50 ", "1234.50"},
      {"@N11.2-", "-12", "-12"},
      {"@N(5)B", "  (2)", "-2"},
      {"@N$8.2", "  $12.50", "12.50"},
      {"@N04", "0042", "42"},
      {"@N04", "####", "0"},
      {"@N11.2-", "", "0"},
      {"@N11.2-", "abc", "0"},
      {"@N11.2-", "12-3", "0"},
      {"@N11.2-", "--5", "0"},
      {"@D017B", "05/03/2024", d},
      {"@D017B", "5/3/24", d},
      {"@D017B", "5.3.2024", d},
      {"@D017B", "050324", d},
      {"@D017B", "05032024", d},
      {"@D017B", "5 Mar 2024", d},
      {"@D017B", "2024-03-05", d},
      {"@D017B", "Tuesday, March 5, 2024", d},
      {"@D017B", "5/3", std::to_string(makeDate(3, 5, 2026))},
      {"@D017B", "1/1/45", std::to_string(makeDate(1, 1, 2045))},
      {"@D017B", "1/1/47", std::to_string(makeDate(1, 1, 1947))},
      {"@D017B", "31/02/2024", "0"},
      {"@D017B", "5/13/2024", "0"},
      {"@D017B", "", "0"},
      {"@D017B", "soon", "0"},
      {"@D017B", "Tuesday", "0"},
      {"@D017B", "5", "0"},
      {"@D017B", "1/2/3/4", "0"},
      {"@D2", "3/5/2024", d},
      {"@D4", "March 5, 2024", d},
      {"@D12", "20240305", d},
      {"@T7", "5:05 PM", std::to_string(makeTime(17, 5))},
      {"@T7", "17:05", std::to_string(makeTime(17, 5))},
      {"@T7", "1705", std::to_string(makeTime(17, 5))},
      {"@T7", "5pm", std::to_string(makeTime(17, 0))},
      {"@T3-B", "8p", std::to_string(makeTime(20, 0))},  // the event form's hint: 8p for 8:00PM
      {"@T3-B", "8a", std::to_string(makeTime(8, 0))},
      {"@T3", "12:30AM", std::to_string(makeTime(0, 30))},
      {"@T4", "17:05:09", std::to_string(makeTime(17, 5, 9))},
      {"@T7", "25:00", "0"},
      {"@T7", "13 PM", "0"},
      {"@T7", "noon", "0"},
      {"@pPage <<<#p", "Page   12", "12"},
      {"@s5", "Hello World", "Hello"},
  };
  for (const auto& c : cases) EXPECT_EQ(deformat(c.text, c.picture), c.value) << c.picture << " '" << c.text << "'";
}

TEST_F(Deformat, GarbageAndExtremesNeverBreakIt) {
  const char* pictures[] = {"@N_11.2-", "@N(5)B", "@N$8.2", "@N04", "@n-7.2", "@N", "@D017B", "@D4", "@D12",
                            "@D14",     "@T7",    "@T4",    "@pPage <<<#p", "@s5", "@", "", "@X9"};
  const char* texts[] = {"",  "(",  ")",  "-",   "$", "()", "..", "//", "99999999999999999999999",
                         "1/1/99999999", "99:99", "\xff\xfe", "12a", "\xc3", "0000000000000000000000001",
                         "-9223372036854775808", "31/12/9999", "1/1/1800"};
  for (const char* pic : pictures) {
    const Picture p(pic);
    for (const char* text : texts) {
      // Results are thrown away here, as the point is only that each call returns. The texts
      // include broken UTF-8 and more digits than 64 bits can hold, and whatever was read goes
      // back through format.
      const Decimal v = deformatNumber(text, p);
      (void)format(v, p);
      (void)deformat(text, p);
    }
    // INT64_MIN has no positive counterpart in 64 bits, so code that drops the sign by negating
    // would overflow on it.
    for (const std::int64_t v : {INT64_MIN, INT64_MIN + 1, std::int64_t{-1}, std::int64_t{0}, INT64_MAX}) {
      const std::string shown = format(v, p);
      // A whole number shows whole, never as '#'; anything else keeps to
      // its picture's width.
      if (p.kind() == Picture::Kind::Number) {
        // This is the integer form of format: INT64_MAX under @N04 must show no #, whereas the
        // Decimal 12345 under the same picture gives ####.
        EXPECT_EQ(shown.find('#'), std::string::npos) << pic << " " << v;
      } else if (p.width() > 0 && p.kind() != Picture::Kind::Date && p.kind() != Picture::Kind::Time) {
        // The width is held in characters, not bytes, and a picture whose width is 0 sets no limit
        // to check.
        EXPECT_LE(charCount(shown), static_cast<std::size_t>(p.width())) << pic << " " << v;
      }
    }
  }
  EXPECT_EQ(format(INT64_MIN, "@N-"), "-9,223,372,036,854,775,808");
}

TEST_F(Deformat, EveryDatePictureReadsBackItsOwnText) {
  const char* pictures[] = {"@D1",  "@D01", "@D2",  "@D3", "@D4",  "@D04", "@D5",  "@D05",  "@D6",
                            "@D06", "@D7",  "@D8",  "@D9", "@D10", "@D11", "@D12", "@D017", "@D18"};
  for (const char* text : pictures) {
    const Picture p(text);
    // The range stays within the hundred years that two digits can tell apart under the fixed
    // clock, so @D5 can read back 50 as 1950 and 40 as 2040. Steps of 37 days are longer than a
    // month, so both day and month keep changing.
    for (Date d = makeDate(1, 1, 1950); d < makeDate(12, 31, 2040); d += 37) {
      const std::string shown = format(d, p);
      ASSERT_EQ(deformatNumber(shown, p).toInteger(), d) << text << " '" << shown << "'";
      ASSERT_LE(static_cast<int>(shown.size()), p.width()) << text;
    }
  }
  for (const char* text : {"@T1", "@T3", "@T4", "@T6", "@T7", "@T07", "@T8"}) {
    const Picture p(text);
    // Seconds stay zero because @T1 does not show them and could not give them back. The steps hit
    // minute 0 and minute 721, so 12:00AM and 12:01PM are both read back in the twelve-hour forms.
    for (int minutes = 0; minutes < 24 * 60; minutes += 7) {
      const Time t = makeTime(minutes / 60, minutes % 60);
      ASSERT_EQ(deformatNumber(format(t, p), p).toInteger(), t) << text << " " << format(t, p);
    }
  }
}

}  // namespace
}  // namespace qv::base
