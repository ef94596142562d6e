// Filter expressions evaluated at run time over bound names.
//
// A filter such as  MBR:Active=1 AND (MBR:MemberType='A' OR MBR:MemberType='B')
// is compiled once against a Resolver that binds each name to a variable by
// reference; every evaluation re-reads the variables. Names are looked up
// without regard to case. A filter that does not compile is reported by
// compile() with the position of the fault; evaluation never throws.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/base/decimal.h"

namespace qv::expr {

// A value while evaluating: a number or a text.
using Value = std::variant<base::Decimal, std::string>;

// A variable a name is bound to. The pointer is read at every evaluation.
struct Ref {
  enum class Kind { UInt8, Int16, Int32, Int64, Decimal, String, Getter };
  Kind kind = Kind::Int32;
  const void* ptr = nullptr;          // uint8_t/int16_t/int32_t/int64_t/Decimal/std::string
  std::function<Value()> getter;      // Kind::Getter: computed on each read

  static Ref of(const std::uint8_t* p) { return {Kind::UInt8, p, {}}; }
  static Ref of(const std::int16_t* p) { return {Kind::Int16, p, {}}; }
  static Ref of(const std::int32_t* p) { return {Kind::Int32, p, {}}; }
  static Ref of(const std::int64_t* p) { return {Kind::Int64, p, {}}; }
  static Ref of(const base::Decimal* p) { return {Kind::Decimal, p, {}}; }
  static Ref of(const std::string* p) { return {Kind::String, p, {}}; }
  static Ref computed(std::function<Value()> f) { return {Kind::Getter, nullptr, std::move(f)}; }
};

// Binds names ("MBR:FirstName", "GLO:BirthdayMonth",
// "Report:Save::MBR:MemberNumber") to variables. `name` arrives as written
// in the filter; matching is without regard to case.
class Resolver {
 public:
  virtual ~Resolver() = default;
  virtual std::optional<Ref> resolve(std::string_view name) const = 0;
};

struct CompileError {
  int position = 0;     // 1-based character position of the fault
  std::string message;  // e.g. "Unknown name MBR:Foo"
};

class Filter {
 public:
  Filter();
  ~Filter();
  Filter(Filter&&) noexcept;
  Filter& operator=(Filter&&) noexcept;

  // Compiles text; on failure the filter stays empty and the error is returned.
  // An empty or blank text compiles to a filter that is always true.
  std::optional<CompileError> compile(std::string_view text, const Resolver& resolver);
  bool empty() const;
  // True when the record passes. An empty filter passes everything.
  bool matches() const;
  // True when no record passes while the variable at `variable` (as a Ref
  // binds it) is zero, or a blank text: MBR:Cat3=1 needs MBR:Cat3 set, and
  // so does MBR:Cat3=1 AND MBR:Active=1; MBR:Cat3=1 OR MBR:HL=1 does not.
  // Told from the comparisons of the variable with literals, joined by AND
  // and OR; false where unsure.
  bool needsSet(const void* variable) const;
  // The value of the whole expression (for tests and computed columns).
  Value evaluate() const;

  // The filter as an SQL condition, so that the database can count the
  // records it passes without handing each one over: `column` tells how
  // the variable at a pointer is stored (null: not a column). Literals go
  // into `params` (bound from `firstParam` on, "?N"), never into the text.
  // Only comparisons whose condition passes exactly the rows matches()
  // would pass on the values the column holds are written: a whole number
  // or a decimal against a number, a text (or its CLIP) against a blank
  // literal, joined by AND, OR and NOT. Nullopt for anything else. The
  // caller makes sure each column holds what the buffer would show
  // (SqlColumn::sound).
  struct SqlColumn {
    enum class Stored { Integer, Units, Text };
    std::string name;      // quoted
    Stored stored = Stored::Integer;
    int places = 0;        // Units: the decimal places the units have
    std::string nonBlank;  // Text: the condition that the buffer would show more than blanks
  };
  std::optional<std::string> sql(const std::function<const SqlColumn*(const void*)>& column,
                                 std::vector<std::int64_t>& params, int firstParam) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qv::expr
