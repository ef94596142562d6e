// The pure helpers on records: the GST in a fee or a price, a member's name
// and address lines.
#include <gtest/gtest.h>

#include <string>

#include "data/gst.h"
#include "data/memberlines.h"

namespace qv::datatest {
namespace {

// Runs the data helpers over tables of inputs and expected results, with no data file open and
// nothing shared between the tests. The GST tables hold decimals as text, which dec turns into
// exact Decimal values, so a cent's difference fails a case. It dereferences the parsed result
// unchecked, so each text must be a valid number. The member tests call the name and address
// helpers directly.
base::Decimal dec(const char* s) { return *base::Decimal::parse(s); }

TEST(GstBreakdown, TheFeeIncludesTheGstAtTheThreeRatesAndNoneAtOthers) {
  struct Case {
    const char *fee, *rate, *gst, *net;
  } cases[] = {
      {"20.00", "15.0", "2.61", "17.39"},          {"20.00", "12.5", "2.22", "17.78"},
      {"20.00", "10.0", "1.82", "18.18"},          {"20.00", "0", "0.00", "20.00"},
      {"20.00", "7.5", "0.00", "20.00"},           {"0.01", "15.0", "0.00", "0.01"},
      {"-20.00", "15.0", "-2.61", "-17.39"},       {"0.23", "15.0", "0.03", "0.20"},
      {"99999.99", "10.0", "9090.91", "90909.08"},
  };
  for (const Case& c : cases) {
    // The GST is taken out of a fee that already holds it: 20.00 at 15.0 gives 20 x 15 / 115 =
    // 2.61, and the net is the remainder, 17.39. A rate such as 7.5, outside the three, yields no
    // GST.
    GstBreakdown b = BreakDownGst(dec(c.fee), dec(c.rate));
    EXPECT_EQ(b.gst, dec(c.gst)) << c.fee << " at " << c.rate;
    EXPECT_EQ(b.net, dec(c.net)) << c.fee << " at " << c.rate;
  }
}

TEST(PriceGst, NetGstAndTotalByTreatmentAndRate) {
  struct Case {
    const char* price;
    int treatment;
    const char *rate, *net, *gst, *total;
  } cases[] = {
      {"100.00", 1, "15.0", "86.96", "13.04", "100.00"},  {"100.00", 1, "12.5", "88.89", "11.11", "100.00"},
      {"100.00", 1, "10.0", "90.91", "9.09", "100.00"},   {"100.00", 1, "0", "100.00", "0.00", "100.00"},
      {"100.00", 2, "15.0", "100.00", "15.00", "115.00"}, {"100.00", 2, "12.5", "100.00", "12.50", "112.50"},
      {"100.00", 2, "10.0", "100.00", "10.00", "110.00"}, {"100.00", 2, "0", "100.00", "0.00", "100.00"},
      {"0.05", 2, "12.5", "0.05", "0.01", "0.06"},        {"100.00", 3, "15.0", "100.00", "0.00", "100.00"},
      {"100.00", 3, "12.5", "100.00", "0.00", "100.00"},  {"100.00", 3, "10.0", "100.00", "0.00", "100.00"},
      {"100.00", 3, "0", "100.00", "0.00", "100.00"},     {"100.00", 0, "15.0", "100.00", "0.00", "100.00"},
  };
  for (const Case& c : cases) {
    // Treatment 1 takes the GST out of the price, 100.00 x 15 / 115 = 13.04. Treatment 2 adds it
    // on top, so 0.05 at 12.5 gives 0.00625, rounded to 0.01, and a total of 0.06. Treatments 3
    // and 0 charge none.
    GstFigures f = PriceGst(dec(c.price), c.treatment, dec(c.rate));
    SCOPED_TRACE(std::string(c.price) + " treatment " + std::to_string(c.treatment) + " at " + c.rate);
    EXPECT_EQ(f.net, dec(c.net));
    EXPECT_EQ(f.gst, dec(c.gst));
    EXPECT_EQ(f.total, dec(c.total));
  }
}

// A name is cut by character: É, Ø and Ā are two bytes each in UTF-8.
TEST(MemberLines, InitialsAndCutsNeverSplitACharacter) {
  const struct {
    const char* name;
    std::size_t width;
    const char* initial;
    const char* cut;
  } cases[] = {
      {"Émile", 3, "É", "Émi"}, {"Øyvind", 1, "Ø", "Ø"}, {"Āria", 2, "Ā", "Ār"},
      {"ÉØĀ", 2, "É", "ÉØ"},    {"Bob", 5, "B", "Bob"},  {"", 4, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nameInitial(c.name), c.initial);
    // The width is a limit, not a padding: Bob at 5 stays three characters long.
    EXPECT_EQ(cutName(c.name, c.width), c.cut);
  }
  EXPECT_EQ(nameInitial("", " "), " ") << "the blank a caller asks for";
}

TEST(MemberLines, NameAndAddress) {
  Members2 m;
  m.LastName = "Adams";
  m.FirstName = "John";
  m.MIDDLENAME = "J";
  m.SALUTATION = "Mr";
  m.ADDRESS = "1 High St";
  m.CITY = "Ashby";
  m.STATECODE = "VIC";
  m.ZIPCODE = "1234";
  EXPECT_EQ(lastFirstName(m), "Adams, John");
  EXPECT_EQ(fullNameLine(m), "Adams, John J Mr");
  EXPECT_EQ(addressLine(m), "1 High St, Ashby 1234") << "no state code without a second line";
  // A second address line changes the form: the state code now appears, two blanks after the city.
  m.ADDRESS2 = "Flat 2";
  EXPECT_EQ(addressLine(m), "1 High St, Flat 2, Ashby  VIC 1234");
}

}  // namespace
}  // namespace qv::datatest
