// Exact decimal numbers for money and every other decimal field.
//
// A Decimal holds an integer count of units of 10^-scale. It is never binary
// floating point. Arithmetic keeps full precision (the result of * carries
// the sum of the scales, / works to 12 places); rounding to fewer places is
// half away from zero and happens when a value is stored (Dec<P,S>) or when
// round() is asked for. x / 0 is 0. toInteger() drops the fraction.
#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::base {

class Decimal {
 public:
  constexpr Decimal() = default;
  constexpr Decimal(std::int64_t whole) : units_(whole), scale_(0) {}  // NOLINT: numbers read as numbers
  static constexpr Decimal fromUnits(std::int64_t units, int scale) {
    Decimal d;
    d.units_ = units;
    d.scale_ = scale;
    return d;
  }
  // "12", "-3.50", " 7.", ".25"; leading/trailing blanks allowed; nothing
  // else. nullopt for anything that is not such a number.
  static std::optional<Decimal> parse(std::string_view text);

  std::int64_t units() const { return units_; }
  int scale() const { return scale_; }

  // Half away from zero to `places` places (places >= 0).
  Decimal round(int places) const;
  // Truncated towards zero.
  std::int64_t toInteger() const;
  double toDouble() const;  // for display sizes and percentages only
  bool isZero() const { return units_ == 0; }
  bool isNegative() const { return units_ < 0; }
  // Plain text: "-12.50" keeps the scale's places; no grouping.
  std::string toString() const;
  // The shortest plain text: no trailing zeros after the point and no point
  // when whole ("12.5", "45", "-5", "0").
  std::string shortText() const;

  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  friend Decimal operator/(const Decimal& a, const Decimal& b);
  // The most negative count has no opposite; it becomes the largest one.
  Decimal operator-() const { return fromUnits(units_ == INT64_MIN ? INT64_MAX : -units_, scale_); }
  Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
  Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
  friend bool operator==(const Decimal& a, const Decimal& b);
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

 private:
  std::int64_t units_ = 0;
  int scale_ = 0;
};

// The operators again at namespace scope: as hidden friends alone they would
// not be found for a Dec<P,S> operand (Decimal is not associated with it),
// so "a.Amount + b.Amount" or "a.Amount < 0" would not compile.
Decimal operator+(const Decimal& a, const Decimal& b);
Decimal operator-(const Decimal& a, const Decimal& b);
Decimal operator*(const Decimal& a, const Decimal& b);
Decimal operator/(const Decimal& a, const Decimal& b);
bool operator==(const Decimal& a, const Decimal& b);
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

// A stored decimal of P digits with S places: every assignment rounds half
// away from zero to S places. A value too large for P digits keeps its
// digits (the picture shows '#'); the record layer refuses nothing here.
template <int P, int S>
class Dec {
  static_assert(P > 0 && P <= 18 && S >= 0 && S <= P);

 public:
  static constexpr int digits = P;
  static constexpr int places = S;
  Dec() : v_(Decimal::fromUnits(0, S)) {}
  Dec(const Decimal& d) : v_(d.round(S)) {}  // NOLINT
  Dec(std::int64_t whole) : v_(Decimal(whole).round(S)) {}  // NOLINT
  Dec& operator=(const Decimal& d) {
    v_ = d.round(S);
    return *this;
  }
  Dec& operator=(std::int64_t whole) { return *this = Decimal(whole); }
  operator const Decimal&() const { return v_; }  // NOLINT
  const Decimal& value() const { return v_; }
  // The stored value itself, for bindings that read it by reference.
  const Decimal* ptr() const { return &v_; }
  Dec& operator+=(const Decimal& d) { return *this = v_ + d; }
  Dec& operator-=(const Decimal& d) { return *this = v_ - d; }
  Decimal operator-() const { return -v_; }
  friend bool operator==(const Dec& a, const Dec& b) { return a.v_ == b.v_; }
  // Exact matches, so that comparing with a Decimal or a whole number is not
  // ambiguous between the operator above and Decimal's.
  friend bool operator==(const Dec& a, const Decimal& b) { return a.v_ == b; }
  friend bool operator==(const Dec& a, std::int64_t b) { return a.v_ == Decimal(b); }

 private:
  Decimal v_;
};

}  // namespace qv::base
