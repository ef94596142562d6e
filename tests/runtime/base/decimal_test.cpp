/*
 * Checks decimal numbers held as a whole count of units with a number of places, so amounts stay
 * exact. Text is parsed into a Decimal, arithmetic works on Decimals at the precision the operands
 * need, and rounding to fixed places happens when a result is stored in a Dec field. Ties round
 * away from zero, for negative values too. Comparisons go by value, whatever the number of places.
 */
#include "runtime/base/decimal.h"

#include <gtest/gtest.h>

namespace qv::base {
namespace {

// Uses EXPECT because a fatal assertion needs a function returning void; after a bad literal the
// test goes on with a default Decimal.
Decimal D(const char* s) {
  auto d = Decimal::parse(s);
  EXPECT_TRUE(d.has_value()) << s;
  return d.value_or(Decimal());
}

// Blanks around the number are allowed, blanks within it are not, and at least one digit is needed
// on either side of the point. Places are kept as typed, so "-3.50" shows both. The count has to
// fit 64 bits: 9223372036854775807 is accepted, 23 nines are refused.
TEST(Decimal, Parse) {
  struct Case {
    const char* text;
    const char* shown;  // nullptr: not a number
  } cases[] = {
      {"12", "12"},         {"-3.50", "-3.50"}, {" 7.", "7"},          {".25", "0.25"},
      {"  -0.05  ", "-0.05"}, {"007", "7"},     {"", nullptr},         {"-", nullptr},
      {".", nullptr},       {"1.2.3", nullptr}, {"12a", nullptr},      {"1 2", nullptr},
      {"--1", nullptr},     {"1-", nullptr},    {"99999999999999999999999", nullptr},
      {"9223372036854775807", "9223372036854775807"},
  };
  for (const auto& c : cases) {
    const auto d = Decimal::parse(c.text);
    if (!c.shown) {
      EXPECT_FALSE(d.has_value()) << '"' << c.text << '"';
    } else {
      ASSERT_TRUE(d.has_value()) << '"' << c.text << '"';
      EXPECT_EQ(d->toString(), c.shown);
    }
  }
}

// Rounding also pads, so "1.5" at 2 places becomes "1.50", and a negative value that rounds to
// nothing shows "0" without a sign.
TEST(Decimal, RoundHalfAwayFromZero) {
  struct Case {
    const char* in;
    int places;
    const char* out;
  } cases[] = {
      {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"2.3449", 2, "2.34"}, {"0.5", 0, "1"},
      {"-0.5", 0, "-1"},    {"-0.49", 0, "0"},      {"1.5", 2, "1.50"},    {"12", 2, "12.00"},
      {"9.995", 2, "10.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(D(c.in).round(c.places).toString(), c.out) << c.in;
}

TEST(Decimal, ShortText) {
  // Zeros at the end go only after the point: 1250 units at 2 places give "12.5", while 2500 give
  // "25" and 0 stays "0".
  const std::pair<std::int64_t, const char*> amounts[] = {
      {2500, "25"}, {1250, "12.5"},  {1005, "10.05"}, {50, "0.5"},
      {0, "0"},     {-325, "-3.25"}, {-500, "-5"},    {123456700, "1234567"}};
  for (const auto& [units, text] : amounts) EXPECT_EQ(base::Decimal::fromUnits(units, 2).shortText(), text);
  EXPECT_EQ(base::Decimal(45).shortText(), "45");
}

TEST(Decimal, Arithmetic) {
  EXPECT_EQ((D("1.25") + D("0.5")).toString(), "1.75");
  EXPECT_EQ((D("1.25") - D("2")).toString(), "-0.75");
  // A product has the places of both factors together, here 2 + 1 = 3, with no rounding.
  EXPECT_EQ((D("1.25") * D("1.5")).toString(), "1.875");
  EXPECT_EQ((D("-0.1") * D("0.1")).toString(), "-0.01");
  EXPECT_EQ((D("10") / D("4")).toString(), "2.5");
  // A quotient that does not end is rounded at 12 places; one that does, such as 10 / 4, shows no
  // extra zeros.
  EXPECT_EQ((D("1") / D("3")).toString(), "0.333333333333");
  EXPECT_EQ((D("2") / D("3")).toString(), "0.666666666667");
  EXPECT_EQ((D("-2") / D("3")).toString(), "-0.666666666667");
  EXPECT_EQ((D("7.50") / D("0.25")).toString(), "30");
  // Division by zero gives zero instead of failing, so callers get no sign that the divisor was
  // empty.
  EXPECT_TRUE((D("5") / D("0")).isZero());
  EXPECT_TRUE((D("5") / D("0.00")).isZero());
  // GST inclusive amount: 115.00 * 15 / 115 keeps full precision until stored.
  EXPECT_EQ((Dec<9, 2>(D("115.00") * D("15") / D("115")).value().toString()), "15.00");
  // Large values do not overflow through the wider intermediate.
  EXPECT_EQ((D("9999999999.99") * D("100")).toString(), "999999999999.00");
  // At 12 places this quotient would need about 1.2e25 units, far beyond 64 bits, so it has to
  // come out with fewer places.
  EXPECT_EQ((D("123456789012.34") / D("0.01")).toString(), "12345678901234");
  // The most negative count (read from a file or typed) negates to the largest, not to itself.
  EXPECT_GT(-Decimal::fromUnits(INT64_MIN, 2), Decimal(0));
}

TEST(Decimal, IntegerPartAndComparison) {
  // The fraction is cut off toward zero, not rounded: -3.99 gives -3.
  EXPECT_EQ(D("-3.99").toInteger(), -3);
  EXPECT_EQ(D("3.99").toInteger(), 3);
  EXPECT_EQ(D("42").toInteger(), 42);
  EXPECT_EQ(D("1.50"), D("1.5"));
  EXPECT_EQ(D("2"), Decimal(2));
  EXPECT_LT(D("1.5"), D("1.51"));
  EXPECT_GT(D("-1.5"), D("-1.51"));
  EXPECT_LT(D("-0.01"), Decimal(0));
  EXPECT_NE(D("0.1"), D("0.10001"));
  EXPECT_DOUBLE_EQ(D("-12.5").toDouble(), -12.5);
}

TEST(Decimal, DecRoundsOnStore) {
  Dec<7, 2> a = D("1.875");
  EXPECT_EQ(a.value().toString(), "1.88");
  a = D("-1.875");
  EXPECT_EQ(a.value().toString(), "-1.88");
  Dec<7, 2> b = 5;
  EXPECT_EQ(b.value().toString(), "5.00");
  EXPECT_EQ((Dec<5, 1>().value().toString()), "0.0");
  // Stored fields take part in arithmetic and comparisons like Decimals.
  Dec<9, 2> total;
  total += a;
  // Each store rounds: -1.88 + 10.004 = 8.124 is kept as 8.12. Then 8.12 - 1 = 7.12, and 7.12 * 2
  // + 5 = 19.24.
  total += D("10.004");
  EXPECT_EQ(total.value().toString(), "8.12");
  total -= Dec<9, 2>(1);
  total = total * 2 + b;
  EXPECT_EQ(total, D("19.24"));
  EXPECT_TRUE(total > 0 && b == 5 && a < b && -a == D("1.88"));
  total = 0;
  EXPECT_TRUE(total.value().isZero());
  // Too many digits for the field keeps the value (the picture shows '#').
  Dec<3, 0> c = D("12345");
  EXPECT_EQ(c.value().toInteger(), 12345);
}

}  // namespace
}  // namespace qv::base
