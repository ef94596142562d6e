// A small stand-in for record buffers and globals: named variables of the
// kinds the record layer binds, set from text in the test tables.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/expr/expr.h"

namespace qv::expr::testing {

// Keeps named test variables in a map and hands out references straight into their storage. A test
// declares a name with its kind, sets it from text, and the code under test reaches it through
// resolve. Each slot has a field for every stored kind, and the kind picks the one that is used. A
// std::map does not move its nodes, so the addresses resolve gives out stay good while more names
// are declared. Every lookup goes through key, so names match whatever their case.
class TestRecord : public Resolver {
 public:
  struct Slot {
    Ref::Kind kind = Ref::Kind::Int32;
    std::uint8_t u8 = 0;
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    base::Decimal dec;
    std::string str;
  };

  // Declaring a name again changes its kind but keeps the old field values.
  void declare(std::string_view name, Ref::Kind kind) { slots_[key(name)].kind = kind; }

  // Numbers as digits, dates as "d:M/D/YYYY" (a day number), texts as they are.
  void set(std::string_view name, std::string_view value) {
    auto it = slots_.find(key(name));
    if (it == slots_.end()) throw std::logic_error("not declared: " + std::string(name));
    Slot& s = it->second;
    std::int64_t n = 0;
    // Texts and decimals skip this step, as std::stoll throws on a text such as "abc".
    if (s.kind != Ref::Kind::String && s.kind != Ref::Kind::Decimal) n = number(value);
    switch (s.kind) {
      case Ref::Kind::UInt8: s.u8 = static_cast<std::uint8_t>(n); break;
      case Ref::Kind::Int16: s.i16 = static_cast<std::int16_t>(n); break;
      case Ref::Kind::Int32: s.i32 = static_cast<std::int32_t>(n); break;
      case Ref::Kind::Int64: s.i64 = n; break;
      case Ref::Kind::Decimal: s.dec = *base::Decimal::parse(value); break;
      case Ref::Kind::String: s.str = std::string(value); break;
      case Ref::Kind::Getter: break;
    }
  }

  void clear() {
    for (auto& [name, s] : slots_) {
      // The kind is kept aside because a fresh Slot is an Int32.
      const auto kind = s.kind;
      s = Slot{};
      s.kind = kind;
    }
  }

  std::optional<Ref> resolve(std::string_view name) const override {
    auto it = slots_.find(key(name));
    if (it == slots_.end()) return std::nullopt;
    const Slot& s = it->second;
    switch (s.kind) {
      case Ref::Kind::UInt8: return Ref::of(&s.u8);
      case Ref::Kind::Int16: return Ref::of(&s.i16);
      case Ref::Kind::Int32: return Ref::of(&s.i32);
      case Ref::Kind::Int64: return Ref::of(&s.i64);
      case Ref::Kind::Decimal: return Ref::of(&s.dec);
      case Ref::Kind::String: return Ref::of(&s.str);
      // A getter has no stored field, so it resolves like an undeclared name.
      case Ref::Kind::Getter: return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  static std::string key(std::string_view name) {
    std::string k(name);
    for (char& c : k)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return k;
  }
  static std::int64_t number(std::string_view v) {
    if (v.starts_with("d:")) {
      int m = 0, d = 0, y = 0;
      std::sscanf(std::string(v.substr(2)).c_str(), "%d/%d/%d", &m, &d, &y);
      return base::makeDate(m, d, y);
    }
    // Reading stops at the first non-digit, so "12.7" gives 12; text without leading digits
    // throws.
    return std::stoll(std::string(v));
  }

  std::map<std::string, Slot> slots_;
};

}  // namespace qv::expr::testing
