// Two files with no data of their own: UTILITY (numbered records for the
// membership application forms) and SAVETAGS (declared, used by nothing).
//
// Keys fold letter case. A key is optional (no entry for a record whose key
// parts are all zero or blank) unless declared with db::IncludeBlank.
// Groups named Name1 .. NameN are dimensioned (UTIL:SPAREBYTE1 is
// UTIL.SPAREBYTE[0]).
#pragma once
#include <array>
#include <cstdint>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/db/record.h"

namespace qv {

// Numbered records for the membership application forms; delivered with
// the program and never written by it.
struct UTILITY {
  QV_DB_RECORD(UTILITY, "UTIL", "utility.tps");
  QV_FIELD(RecordNumber, std::int32_t);
  QV_FIELD(SPARESTRG1, base::FixedText<25>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<20>);         // spare
  QV_FIELD(SPARESTRG3, base::FixedText<5>);          // spare
  QV_FIELD(SPAREBYTE, std::array<std::uint8_t, 3>);  // SPAREBYTE1..3, spare
  QV_FIELD(SPARELONG1, std::int32_t);                // spare
  QV_FIELD(SPARELONG2, std::int32_t);                // spare
  QV_KEY(RECORDNUMBERKEY, db::Primary | db::IncludeBlank, "RecordNumber");
};

// Declared per thread but opened, read and written by nothing.
struct SAVETAGS {
  QV_DB_RECORD(SAVETAGS, "TAG", "savetags.tps");
  QV_FIELD(MEMBERNUMBER, base::Dec<5, 0>);
  QV_FIELD(LASTNAME, base::FixedText<25>);
  QV_FIELD(TAGGEDYN, base::Dec<1, 0>);
  QV_FIELD(SPAREBYTE, std::array<base::Dec<1, 0>, 3>);  // SPAREBYTE1..3
  QV_FIELD(SPARESTRG1, base::FixedText<20>);
  QV_FIELD(SPARESTRG2, base::FixedText<20>);
  QV_FIELD(SPARESTRG3, base::FixedText<10>);
  QV_FIELD(SPARELONG1, std::int32_t);
  QV_FIELD(SPARELONG2, std::int32_t);
  QV_KEY(KEYMEMBERNUMBER, db::Dup | db::IncludeBlank, "MEMBERNUMBER");
};

}  // namespace qv
