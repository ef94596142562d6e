// Values that report controls print, and how a control reaches them.
//
// A control is bound to a variable by reference (the variable is read each
// time the band is printed, so the report sees whatever the run has put in
// it) or to a getter that computes the value.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "runtime/base/decimal.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"

namespace qv::report {

using Value = std::variant<std::monostate, std::int64_t, base::Decimal, double, std::string>;

// Equality as a group break sees it: numbers by value (1 == 1.0 == 1.00),
// texts ignoring trailing blanks.
bool sameValue(const Value& a, const Value& b);
// The value as a whole number (texts and empties give 0).
std::int64_t toInteger(const Value& v);
bool isTruthy(const Value& v);  // non-zero number or non-blank text

// Formats v with a display picture ("@s40", "@N04", "@D017B", "@pPage <<<#p",
// ...); no picture prints the value plainly.
std::string formatValue(const Value& v, const base::Picture& picture);

struct Source {
  std::function<Value()> get;
  // A text bound by reference, which the engine also reads in place (a
  // letter's body printed on every page is not copied for each).
  const std::string* text = nullptr;
  explicit operator bool() const { return static_cast<bool>(get); }
  Value operator()() const { return get ? get() : Value{}; }
};

// Bindings by reference: the variable must outlive the report.
inline Source bound(const std::string& s) {
  return {[&s] { return Value{s}; }, &s};
}
template <std::size_t N>
Source bound(const base::FixedText<N>& s) {
  return {[&s] { return Value{s.str()}; }, &s.str()};
}
inline Source bound(const base::Decimal& d) {
  return {[&d] { return Value{d}; }};
}
template <int P, int S>
Source bound(const base::Dec<P, S>& d) {
  return {[&d] { return Value{d.value()}; }};
}
inline Source bound(const double& d) {
  return {[&d] { return Value{d}; }};
}
template <typename T>
  requires std::is_integral_v<T>
Source bound(const T& n) {
  return {[&n] { return Value{static_cast<std::int64_t>(n)}; }};
}
// A computed value.
template <typename F>
  requires std::is_invocable_v<F>
Source compute(F f) {
  return {[f = std::move(f)] { return Value{f()}; }};
}

}  // namespace qv::report
