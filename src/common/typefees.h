// The member types' fees, read once for a run that values every member: one
// pass over MTypes instead of a look-up per member, which would take the
// file's lock again for each one.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "data/lookups.h"
#include "runtime/base/decimal.h"
#include "runtime/db/file.h"

namespace qv {

class MemberTypeFees {
 public:
  // Every type through the thread's buffer `TYP` (which then holds the last
  // one read). 0, or the file layer's error of the read that failed (the
  // table is then empty).
  int read(db::File<MTypes>& TYP);
  // The fee of the type named `name` as the type key finds it: letter case
  // folded, trailing blanks ignored. Null when there is no such type.
  const base::Decimal* keyed(std::string_view name) const;
  // Only a type written exactly as `name` (trailing blanks ignored).
  const base::Decimal* exact(std::string_view name) const;
  // The GST treatment (data/gst.h) of the type exact() finds; 0 when none.
  std::uint8_t exactGst(std::string_view name) const;

 private:
  struct Type {
    std::string name;
    base::Decimal fee;
    std::uint8_t gst = 0;
  };
  const Type* exactType(std::string_view name) const;
  std::map<std::string, Type, std::less<>> byFolded_;
  // The type exactType found last, tried first: a run looks up member after
  // member of the same few types. A copy of the table starts without it.
  struct Last {
    const Type* type = nullptr;
    Last() = default;
    Last(const Last&) {}
    Last& operator=(const Last&) {
      type = nullptr;
      return *this;
    }
  };
  mutable Last last_;
};

}  // namespace qv
