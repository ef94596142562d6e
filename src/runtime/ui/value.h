// A control's bound variable, seen through its value: text, whole number
// (dates and times are day numbers and hundredths), real or decimal.
// Pictures format a value for the screen and deformat typed text into it.
#pragma once
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "runtime/base/decimal.h"
#include "runtime/base/text.h"

namespace qv::ui {

using Value = std::variant<std::string, std::int64_t, double, base::Decimal>;

std::string toText(const Value& v);  // plain text, no picture
// The screen text of v under picture ("" = plain text).
std::string format(const Value& v, std::string_view picture);
// Typed text back into a value of the same kind as like; false when the
// text does not fit the picture (a letter typed into a number).
bool deformat(std::string_view text, std::string_view picture, const Value& like, Value& out);

// A reference to the variable a control shows.
class Binding {
 public:
  Binding() = default;
  Binding(std::string& v)  // NOLINT: a variable binds as itself
      : get_([&v] { return Value(v); }), set_([&v](const Value& x) { v = toText(x); }), address_(&v) {}
  template <std::size_t N>
  Binding(base::FixedText<N>& v)  // NOLINT
      : get_([&v] { return Value(v.str()); }),
        set_([&v](const Value& x) { v = toText(x); }),
        address_(&v),
        width_(static_cast<int>(N)) {}
  template <class T>
    requires std::is_integral_v<T>
  Binding(T& v)  // NOLINT
      : get_([&v] { return Value(static_cast<std::int64_t>(v)); }),
        set_([&v](const Value& x) { v = static_cast<T>(asInteger(x)); }),
        address_(&v),
        largest_(std::numeric_limits<T>::digits > 63
                     ? std::nullopt
                     : std::optional(base::Decimal(static_cast<std::int64_t>(std::numeric_limits<T>::max())))) {}
  Binding(base::Decimal& v)  // NOLINT
      : get_([&v] { return Value(v); }), set_([&v](const Value& x) { v = asDecimal(x); }), address_(&v) {}
  Binding(double& v)  // NOLINT
      : get_([&v] { return Value(v); }), set_([&v](const Value& x) { v = asReal(x); }), address_(&v) {}
  template <class D>
    requires requires(D d) { d.value(); D::places; }
  Binding(D& v)  // NOLINT: a stored decimal field (rounds on assignment)
      : get_([&v] { return Value(base::Decimal(v.value())); }),
        set_([&v](const Value& x) { v = asDecimal(x); }),
        address_(&v),
        largest_(base::Decimal::fromUnits(nines(D::digits), D::places)) {}
  // A memo field (db::Memo<N>: str() and assign()), held cut to its width.
  // It binds through its text, without its address: the ditto key of a form
  // copies no memo.
  template <class M>
    requires requires(M m, std::string_view s) {
      { m.str() } -> std::convertible_to<const std::string&>;
      m.assign(s);
      M::width;
    }
  Binding(M& v)  // NOLINT
      : get_([&v] { return Value(v.str()); }),
        set_([&v](const Value& x) { v.assign(toText(x)); }),
        width_(static_cast<int>(M::width)) {}
  Binding(std::function<Value()> get, std::function<void(const Value&)> set)
      : get_(std::move(get)), set_(std::move(set)) {}

  explicit operator bool() const { return bool(get_); }
  Value get() const { return get_ ? get_() : Value(); }
  void set(const Value& v) const {
    if (set_) set_(v);
  }

  // The variable bound, when the binding is to one (a form finds the
  // record field a control shows by it); null for a getter and setter.
  const void* address() const { return address_; }
  // The largest value the variable holds, by its declaration (a stored
  // decimal's digits, an integer's type); none for any other.
  const std::optional<base::Decimal>& largest() const { return largest_; }
  // The characters a text variable holds (a record's fixed-width text or
  // memo); 0 for one without a width.
  int width() const { return width_; }

  static std::int64_t asInteger(const Value& v);
  static double asReal(const Value& v);
  static base::Decimal asDecimal(const Value& v);

 private:
  std::function<Value()> get_;
  std::function<void(const Value&)> set_;
  const void* address_ = nullptr;
  std::optional<base::Decimal> largest_;
  int width_ = 0;
  static constexpr std::int64_t nines(int digits) {
    std::int64_t n = 0;
    for (int i = 0; i < digits; ++i) n = n * 10 + 9;
    return n;
  }
};

}  // namespace qv::ui
