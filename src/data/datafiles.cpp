/*
 * Builds a table of the disk names the record types declare, then matches a given file name
 * against it without regard to case and returns the declared spelling.
 */
#include "data/datafiles.h"

#include <array>

#include "data/club.h"
#include "data/control.h"
#include "data/csvfiles.h"
#include "data/letters.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/utility.h"
#include "runtime/base/text.h"

namespace qv {

namespace {

template <class... R>
constexpr std::array<std::string_view, sizeof...(R)> diskNames() {
  return {std::string_view(R::qvDiskName_)...};
}

// A CSV name must stand in this list to be matched, since the fallback below lower-cases only
// names ending in .TPS.
constexpr auto kDictionary =
    diskNames<Events, Contacts, ClubData, AssetRegister, DEFAULTS, LOG, Receipts, EXP, EXPM, MER, INV, Letters, Labels,
              MTypes, Cats, PTypes, Members2, MPhones, TEMPMEM, SubsRC, SundryRC, UTILITY, SAVETAGS>();

}  // namespace

std::string programFileName(std::string_view name) {
  for (std::string_view known : kDictionary)
    if (base::equalsNoCase(known, name)) return std::string(known);
  std::string out(name);
  if (base::upper(out).ends_with(".TPS")) out = base::lower(out);
  return out;
}

}  // namespace qv
