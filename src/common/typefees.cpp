/*
 * Reads the member types into a map keyed by upper-case name and answers fee and GST look-ups from
 * it. keyed accepts any letter case, while the exact look-ups also compare the stored spelling.
 */
#include "common/typefees.h"

#include "runtime/base/text.h"
#include "runtime/db/errors.h"

namespace qv {

int MemberTypeFees::read(db::File<MTypes>& TYP) {
  // last_ points into the map, so it is reset before the entries go.
  last_ = {};
  byFolded_.clear();
  int rc = db::set(TYP);
  while (rc == db::NoError && (rc = db::next(TYP)) == db::NoError) {
    std::string name(base::clip(TYP.MemberType.str()));
    // Names that differ only in case share one entry, and the last one read wins.
    byFolded_.insert_or_assign(base::upper(name), Type{name, TYP.SUBSCRIPTIONFEE.value(), TYP.SPAREBYTE1});
  }
  if (rc == db::NoRecord) return db::NoError;
  byFolded_.clear();
  return rc;
}

const base::Decimal* MemberTypeFees::keyed(std::string_view name) const {
  auto it = byFolded_.find(base::upper(base::clip(name)));
  return it == byFolded_.end() ? nullptr : &it->second.fee;
}

const MemberTypeFees::Type* MemberTypeFees::exactType(std::string_view name) const {
  const std::string_view clipped = base::clip(name);
  // A name written exactly as the last type's is that type.
  if (last_.type && last_.type->name == clipped) return last_.type;
  auto it = byFolded_.find(base::upper(clipped));
  // With "Gold" stored, "GOLD" finds the entry but is turned down here.
  if (it == byFolded_.end() || it->second.name != clipped) return nullptr;
  last_.type = &it->second;
  return last_.type;
}

const base::Decimal* MemberTypeFees::exact(std::string_view name) const {
  const Type* type = exactType(name);
  return type ? &type->fee : nullptr;
}

std::uint8_t MemberTypeFees::exactGst(std::string_view name) const {
  const Type* type = exactType(name);
  return type ? type->gst : 0;
}

}  // namespace qv
