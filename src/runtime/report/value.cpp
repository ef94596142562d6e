/*
 * Compares, tests and prints the variant that report controls carry. Integers, decimals and
 * doubles are brought to one decimal form before they are compared or tested for zero, while texts
 * take their own path and are not read as numbers. No state is kept between calls.
 */
#include "runtime/report/value.h"

#include <cmath>
#include <cstdio>


namespace qv::report {

namespace {

// A number as exact units at a scale, so that 1, 1.0 and 1.00 compare equal.
bool asDecimal(const Value& v, base::Decimal& out) {
  if (auto* i = std::get_if<std::int64_t>(&v)) {
    out = base::Decimal(*i);
    return true;
  }
  if (auto* d = std::get_if<base::Decimal>(&v)) {
    out = *d;
    return true;
  }
  if (auto* f = std::get_if<double>(&v)) {
    // Rounded to six decimals, so 0.1 + 0.2 becomes 300000 units and equals 0.3, while 0.0000004
    // becomes zero and is not truthy.
    out = base::Decimal::fromUnits(std::llround(*f * 1e6), 6);
    return true;
  }
  return false;
}

}  // namespace

bool sameValue(const Value& a, const Value& b) {
  base::Decimal da, db;
  if (asDecimal(a, da) && asDecimal(b, db)) return da == db;
  auto* sa = std::get_if<std::string>(&a);
  auto* sb = std::get_if<std::string>(&b);
  if (sa && sb) return base::textEquals(*sa, *sb);
  // Two empties match; an empty and a blank text do not, nor do a number and a text.
  return a.index() == b.index() && std::holds_alternative<std::monostate>(a);
}

std::int64_t toInteger(const Value& v) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (auto* d = std::get_if<base::Decimal>(&v)) return d->toInteger();
  // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (auto* f = std::get_if<double>(&v)) return static_cast<std::int64_t>(*f);
  return 0;
}

bool isTruthy(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return !base::clip(*s).empty();
  base::Decimal d;
  return asDecimal(v, d) && !d.isZero();
}

std::string formatValue(const Value& v, const base::Picture& picture) {
  if (picture.kind() == base::Picture::Kind::None) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<base::Decimal>(&v)) return d->toString();
    if (auto* f = std::get_if<double>(&v)) {
      char buf[64];
      // Six significant digits at most: 1234567.0 prints as 1.23457e+06.
      std::snprintf(buf, sizeof buf, "%g", *f);
      return buf;
    }
    return {};
  }
  if (auto* s = std::get_if<std::string>(&v)) return base::format(std::string_view(*s), picture);
  if (auto* i = std::get_if<std::int64_t>(&v)) return base::format(*i, picture);
  if (auto* d = std::get_if<base::Decimal>(&v)) return base::format(*d, picture);
  if (auto* f = std::get_if<double>(&v)) return base::format(base::Decimal::fromUnits(std::llround(*f * 1e6), 6), picture);
  // An empty value still goes through the picture, as an empty text.
  return base::format(std::string_view{}, picture);
}

}  // namespace qv::report
