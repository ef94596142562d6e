// The longest data a record's fields hold, for the report fit check
// (support/layoutcheck.h): a report must print what a member can be given,
// not only what a test happens to print. Every text and memo field is
// filled to its width with "W", the widest letter, and every decimal takes
// its largest value (999999999.99 for a Dec<11,2>; with `negative` its
// largest below zero, which prints a sign more). Numbers, dates and flags
// stay as they were.
//
//   db::clear(MBR);
//   test::fillWidest(MBR);
//   MBR.MemberNumber = 99999;
//   db::add(MBR);
#pragma once
#include <string>

#include "runtime/base/decimal.h"
#include "runtime/db/file.h"
#include "runtime/db/record.h"

namespace qv::test {

template <class R>
void fillWidest(R& r, bool negative = false) {
  const db::Layout& l = db::layoutOf<R>();
  for (const db::FieldInfo& f : l.fields) {
    void* at = reinterpret_cast<char*>(&r) + f.offset;
    if (f.isText()) {
      f.setText(at, std::string(std::size_t(f.width), 'W'));
    } else if (f.kind == db::FieldKind::Decimal) {
      std::string nines = std::string(std::size_t(f.digits - f.places), '9');
      if (f.places > 0) nines += "." + std::string(std::size_t(f.places), '9');
      f.setDecimal(at, *base::Decimal::parse((negative ? "-" : "") + nines));
    }
  }
}
template <class R>
void fillWidest(db::File<R>& f, bool negative = false) {
  fillWidest(f.buffer(), negative);
}

}  // namespace qv::test
