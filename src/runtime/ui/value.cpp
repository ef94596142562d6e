#include "runtime/ui/value.h"

#include <cmath>
#include <cstdio>

#include "runtime/base/picture.h"

namespace qv::ui {

namespace {
std::string realText(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}
}  // namespace

std::string toText(const Value& v) {
  switch (v.index()) {
    case 0: return std::get<std::string>(v);
    case 1: return std::to_string(std::get<std::int64_t>(v));
    case 2: return realText(std::get<double>(v));
    default: return std::get<base::Decimal>(v).toString();
  }
}

std::string format(const Value& v, std::string_view picture) {
  if (picture.empty()) return toText(v);
  base::Picture p(picture);
  switch (v.index()) {
    case 0: return base::format(std::string_view(std::get<std::string>(v)), p);
    case 1: return base::format(std::get<std::int64_t>(v), p);
    case 2: {
      auto d = base::Decimal::parse(realText(std::get<double>(v)));
      return base::format(d ? *d : base::Decimal(), p);
    }
    default: return base::format(std::get<base::Decimal>(v), p);
  }
}

namespace {
bool blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }
}  // namespace

// Typed text is read as one value of the field's picture or not at all. The
// picture reader turns anything unreadable into 0 and reads the digits it
// finds, which would quietly overwrite the variable with a value nobody
// typed: a letter in a number, two numbers, a date that is no date are
// refused instead, as the field cannot take them.
bool deformat(std::string_view text, std::string_view picture, const Value& like, Value& out) {
  using Kind = base::Picture::Kind;
  base::Picture p = picture.empty() ? base::Picture() : base::Picture(picture);
  std::string plain;
  if (p.kind() == Kind::Number || (p.kind() == Kind::None && like.index() != 0)) {
    const auto number = base::typedNumber(text, p);
    if (!number) return false;
    plain = number->toString();
  } else if (p.kind() == Kind::None) {
    plain = std::string(text);
  } else {
    plain = base::deformat(text, p);
    if ((p.kind() == Kind::Date || p.kind() == Kind::Time) && plain == "0" && !blank(text)) return false;
  }
  switch (like.index()) {
    case 0: out = plain; return true;
    case 1: out = Binding::asInteger(Value(plain)); return true;
    case 2: out = Binding::asReal(Value(plain)); return true;
    default: out = Binding::asDecimal(Value(plain)); return true;
  }
}

std::int64_t Binding::asInteger(const Value& v) {
  switch (v.index()) {
    case 0: {
      auto d = base::Decimal::parse(std::get<std::string>(v));
      return d ? d->toInteger() : 0;
    }
    case 1: return std::get<std::int64_t>(v);
    case 2: return static_cast<std::int64_t>(std::get<double>(v));
    default: return std::get<base::Decimal>(v).toInteger();
  }
}

double Binding::asReal(const Value& v) {
  switch (v.index()) {
    case 0: {
      auto d = base::Decimal::parse(std::get<std::string>(v));
      return d ? d->toDouble() : 0;
    }
    case 1: return static_cast<double>(std::get<std::int64_t>(v));
    case 2: return std::get<double>(v);
    default: return std::get<base::Decimal>(v).toDouble();
  }
}

base::Decimal Binding::asDecimal(const Value& v) {
  switch (v.index()) {
    case 0: {
      auto d = base::Decimal::parse(std::get<std::string>(v));
      return d ? *d : base::Decimal();
    }
    case 1: return base::Decimal(std::get<std::int64_t>(v));
    case 2: {
      auto d = base::Decimal::parse(realText(std::get<double>(v)));
      return d ? *d : base::Decimal();
    }
    default: return std::get<base::Decimal>(v);
  }
}

}  // namespace qv::ui
