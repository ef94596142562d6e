// The look-up tables of the member and receipt forms: member types (with
// their fees), the names of the twelve member categories and the sundry
// revenue items. PTypes has no primary key: a record is identified by its
// position.
//
// Keys fold letter case. A key is optional (no entry for a record whose key
// parts are all zero or blank) unless declared with db::IncludeBlank.
// GST treatment codes, where a record has them: 1 inclusive, 2 exclusive,
// 3 exempt.
#pragma once
#include <cstdint>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/db/record.h"

namespace qv {

// Member types.
struct MTypes {
  QV_DB_RECORD(MTypes, "TYP", "mtypes.tps");
  QV_FIELD(MemberType, base::FixedText<15>);
  QV_FIELD(SUBSCRIPTIONFEE, base::Dec<11, 2>);
  QV_FIELD(SPAREPRICE, base::Dec<11, 2>);            // spare
  QV_FIELD(SPARESTRG1, base::FixedText<15>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<25>);         // spare
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // GST treatment of the fee
  QV_FIELD(SPAREBYTE2, std::uint8_t);                // spare
  QV_FIELD(SPARELONG, std::int32_t);                 // spare
  QV_KEY(MEMBERTYPEKEY, db::Primary, "MemberType");
};

// Names of the twelve member categories (MBR:Cat1 .. MBR:Cat12).
struct Cats {
  QV_DB_RECORD(Cats, "CAT", "cats.tps");
  QV_FIELD(CatID, std::int32_t);                     // 1..12
  QV_FIELD(CATEGORY, base::FixedText<25>);
  QV_FIELD(SPARELONG, std::int32_t);                 // spare
  QV_FIELD(SPARESTRG2, base::FixedText<25>);         // spare
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // spare
  QV_FIELD(SPAREBYTE2, std::uint8_t);                // spare
  QV_FIELD(SPAREPRICE, base::Dec<9, 2>);             // spare
  QV_KEY(CATIDKEY, db::Primary, "CatID");
};

// Sundry revenue items. No primary key.
struct PTypes {
  QV_DB_RECORD(PTypes, "PTYP", "ptypes.tps");
  QV_FIELD(DESCRIPTION, base::FixedText<20>);        // copied into REC2:Description2
  QV_FIELD(ITEMAMOUNT, base::Dec<11, 2>);            // default price
  QV_FIELD(SPAREPRICE, base::Dec<11, 2>);            // spare
  QV_FIELD(SPARESTRG1, base::FixedText<15>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<25>);         // spare
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // GST treatment of the item
  QV_FIELD(SPAREBYTE2, std::uint8_t);                // spare
  QV_FIELD(SPARELONG, std::int32_t);                 // spare
  QV_KEY(DESCRIPTIONKEY, db::Dup, "DESCRIPTION");
};

}  // namespace qv
