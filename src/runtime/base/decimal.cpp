#include "runtime/base/decimal.h"

#include <cmath>
#include <limits>

namespace qv::base {

namespace {

using i128 = __int128;

constexpr int kMaxScale = 18;
constexpr int kDivisionPlaces = 12;

constexpr i128 pow10(int n) {
  i128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

constexpr i128 kPow10[] = {pow10(0),  pow10(1),  pow10(2),  pow10(3),  pow10(4),  pow10(5),  pow10(6),
                           pow10(7),  pow10(8),  pow10(9),  pow10(10), pow10(11), pow10(12), pow10(13),
                           pow10(14), pow10(15), pow10(16), pow10(17), pow10(18), pow10(19), pow10(20),
                           pow10(21), pow10(22), pow10(23), pow10(24), pow10(25), pow10(26), pow10(27),
                           pow10(28), pow10(29), pow10(30), pow10(31), pow10(32), pow10(33), pow10(34),
                           pow10(35), pow10(36), pow10(37), pow10(38)};

i128 p10(int n) { return n <= 0 ? 1 : kPow10[n > 38 ? 38 : n]; }

i128 abs128(i128 v) { return v < 0 ? -v : v; }

// v / 10^n, half away from zero.
i128 divRound(i128 v, i128 d) {
  if (d == 1) return v;
  i128 q = v / d;
  const i128 r = v % d;
  if (abs128(r) * 2 >= abs128(d)) q += (v < 0) != (d < 0) ? -1 : 1;
  return q;
}

constexpr i128 kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr i128 kI64Min = std::numeric_limits<std::int64_t>::min();

bool fits(i128 v) { return v <= kI64Max && v >= kI64Min; }

// Brings a wide result back to 64 bits: drops places (rounding) while the
// value is too large, and caps the scale. A value too large even without
// places saturates; no sensible amount reaches that.
Decimal narrow(i128 units, int scale) {
  if (scale > kMaxScale) {
    units = divRound(units, p10(scale - kMaxScale));
    scale = kMaxScale;
  }
  while (!fits(units) && scale > 0) {
    units = divRound(units, 10);
    --scale;
  }
  if (!fits(units)) units = units < 0 ? kI64Min : kI64Max;
  return Decimal::fromUnits(static_cast<std::int64_t>(units), scale);
}

int clampScale(int s) { return s < 0 ? 0 : (s > kMaxScale ? kMaxScale : s); }

// Both values as units of the larger scale.
void align(const Decimal& a, const Decimal& b, i128& ua, i128& ub, int& scale) {
  const int sa = clampScale(a.scale());
  const int sb = clampScale(b.scale());
  scale = sa > sb ? sa : sb;
  ua = static_cast<i128>(a.units()) * p10(scale - sa);
  ub = static_cast<i128>(b.units()) * p10(scale - sb);
}

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
  std::size_t i = 0;
  std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  bool negative = false;
  if (i < n && text[i] == '-') {
    negative = true;
    ++i;
  }
  i128 units = 0;
  int scale = 0;
  int digits = 0;
  int significant = 0;
  bool point = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++digits;
    if (point) {
      if (scale == kMaxScale) continue;  // further places are beyond any field; dropped
      ++scale;
    }
    if (units != 0 || c != '0') ++significant;
    if (significant > 19) return std::nullopt;
    units = units * 10 + (c - '0');
  }
  if (digits == 0) return std::nullopt;
  if (negative) units = -units;
  while (!fits(units) && scale > 0) {
    units = divRound(units, 10);
    --scale;
  }
  if (!fits(units)) return std::nullopt;
  return fromUnits(static_cast<std::int64_t>(units), scale);
}

Decimal Decimal::round(int places) const {
  if (places < 0) places = 0;
  if (places > kMaxScale) places = kMaxScale;
  if (places == scale_) return *this;
  if (places > scale_) {
    const i128 v = static_cast<i128>(units_) * p10(places - scale_);
    if (!fits(v)) return *this;  // the value needs all its digits; the extra zeros add nothing
    return fromUnits(static_cast<std::int64_t>(v), places);
  }
  return narrow(divRound(units_, p10(scale_ - places)), places);
}

std::int64_t Decimal::toInteger() const {
  if (scale_ <= 0) return units_;
  return static_cast<std::int64_t>(static_cast<i128>(units_) / p10(scale_));
}

double Decimal::toDouble() const {
  return static_cast<double>(units_) / std::pow(10.0, scale_);
}

std::string Decimal::shortText() const {
  std::string s = toString();
  if (s.find('.') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") return "0";
  return s;
}

std::string Decimal::toString() const {
  const bool neg = units_ < 0;
  // Magnitude as unsigned: -INT64_MIN does not fit in int64.
  unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(units_) : static_cast<unsigned long long>(units_);
  std::string digits = std::to_string(mag);
  const int s = clampScale(scale_);
  if (s > 0) {
    if (static_cast<int>(digits.size()) <= s) digits.insert(0, static_cast<std::size_t>(s + 1 - digits.size()), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(s), 1, '.');
  }
  if (neg) digits.insert(0, 1, '-');
  return digits;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  // Amounts of one field added up: the same places, a sum that fits.
  std::int64_t sum;
  if (a.scale() == b.scale() && a.scale() >= 0 && a.scale() <= kMaxScale &&
      !__builtin_add_overflow(a.units(), b.units(), &sum))
    return Decimal::fromUnits(sum, a.scale());
  i128 ua, ub;
  int s;
  align(a, b, ua, ub, s);
  return narrow(ua + ub, s);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
  i128 ua, ub;
  int s;
  align(a, b, ua, ub, s);
  return narrow(ua - ub, s);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
  return narrow(static_cast<i128>(a.units()) * b.units(), clampScale(a.scale()) + clampScale(b.scale()));
}

Decimal operator/(const Decimal& a, const Decimal& b) {
  if (b.units() == 0) return Decimal::fromUnits(0, 0);
  if (a.units() == 0) return Decimal::fromUnits(0, 0);
  // a/b to kDivisionPlaces places: units = a.u * 10^(P + sb - sa) / b.u.
  // int64 * 10^19 still fits in 128 bits, so lower the working places when
  // the shift would be larger; such quotients are huge anyway.
  const int sa = clampScale(a.scale());
  const int sb = clampScale(b.scale());
  int places = kDivisionPlaces;
  int shift = places + sb - sa;
  while (shift > 19) {
    --places;
    --shift;
  }
  i128 q;
  if (shift >= 0) {
    q = divRound(static_cast<i128>(a.units()) * p10(shift), b.units());
  } else {
    q = divRound(static_cast<i128>(a.units()), static_cast<i128>(b.units()) * p10(-shift));
  }
  // Trailing zeros say nothing: 10 / 4 is 2.5, not 2.500000000000.
  while (places > 0 && q % 10 == 0) {
    q /= 10;
    --places;
  }
  return narrow(q, places);
}

bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  i128 ua, ub;
  int s;
  align(a, b, ua, ub, s);
  return ua <=> ub;
}

}  // namespace qv::base
