// Receipts: subscription receipts (SubsRC) and sundry receipts (SundryRC),
// one record per receipt, each tied to the paying member by MBR:MemberID.
//
// Keys fold letter case. A key is optional (no entry for a record whose key
// parts are all zero or blank) unless declared with db::IncludeBlank.
#pragma once
#include <cstdint>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/db/record.h"

namespace qv {

// Subscription receipts, one record per receipt.
struct SubsRC {
  QV_DB_RECORD(SubsRC, "REC", "subsrc.tps");
  QV_FIELD(MemberID, std::int32_t);                  // the paying member's MBR:MemberID
  QV_FIELD(ReceiptNumber, std::int32_t);
  QV_FIELD(DatePaid, base::Date);
  QV_FIELD(TimePaid, base::Time);
  QV_FIELD(MemberNumber, std::int32_t);
  QV_FIELD(MemberType, base::FixedText<15>);
  QV_FIELD(MemberName, base::FixedText<40>);         // "Last, First"
  QV_FIELD(ADDRESSNAME, base::FixedText<45>);
  QV_FIELD(ADD1, base::FixedText<35>);
  QV_FIELD(ADD2, base::FixedText<35>);
  QV_FIELD(CITYTOWN, base::FixedText<35>);
  QV_FIELD(DESCRIPTION, base::FixedText<25>);        // "Subscription" or "Cancelled"
  QV_FIELD(CashCheque, base::FixedText<8>);          // payment method
  QV_FIELD(Amount, base::Dec<11, 2>);
  QV_FIELD(SPARESTRG1, base::FixedText<30>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<15>);         // spare
  QV_FIELD(SPAREPRICE, base::Dec<11, 2>);            // spare
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // spare
  QV_FIELD(SPAREBYTE2, std::uint8_t);                // spare
  QV_FIELD(SPARELONG, std::int32_t);                 // spare
  QV_KEY(Foreign_TransSUBKey, db::Primary, "MemberID, DatePaid, TimePaid");
  QV_KEY(DATEPAIDSUB, db::Dup, "DatePaid");
  QV_KEY(ReceiptNumberKey, db::Unique, "ReceiptNumber");
  QV_KEY(MEMBERNUMBERKEY, db::Dup, "MemberNumber");
  QV_KEY(CASHORCHEQUEKEY, db::Dup, "CashCheque");
  QV_KEY(DESCRIPTIONKEY, db::Dup, "DESCRIPTION");
  QV_KEY(BYMEMNAMEKEY, db::Dup, "MemberName");
};

// Sundry receipts, one record per receipt.
struct SundryRC {
  QV_DB_RECORD(SundryRC, "REC2", "sundryrc.tps");
  QV_FIELD(Members2ID, std::int32_t);                // the paying member's MBR:MemberID
  QV_FIELD(RCnumber, std::int32_t);
  QV_FIELD(DateProcessed, base::Date);
  QV_FIELD(TimePaid2, base::Time);
  QV_FIELD(MemNumber, std::int32_t);
  QV_FIELD(MemName, base::FixedText<40>);
  QV_FIELD(ADDRESSNAME, base::FixedText<45>);
  QV_FIELD(ADD1, base::FixedText<35>);
  QV_FIELD(ADD2, base::FixedText<35>);
  QV_FIELD(CITYTOWN, base::FixedText<35>);
  QV_FIELD(Description2, base::FixedText<25>);       // a PTYP:DESCRIPTION, or "Cancelled"
  QV_FIELD(CashOrCheque, base::FixedText<8>);
  QV_FIELD(AMOUNT2, base::Dec<11, 2>);
  QV_FIELD(SPARESTRG1, base::FixedText<15>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<25>);         // spare
  QV_FIELD(SPAREPRICE, base::Dec<11, 2>);            // spare
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // spare
  QV_FIELD(SPAREBYTE2, std::uint8_t);                // spare
  QV_FIELD(SPARELONG, std::int32_t);                 // spare
  QV_KEY(FOREIGN_TRANSSUNKEY, db::Primary, "Members2ID, DateProcessed, TimePaid2");
  QV_KEY(RECEIPTNUMBER2KEY, db::Unique, "RCnumber");
  QV_KEY(MEMBERNUMBER2KEY, db::Dup, "MemNumber");
  QV_KEY(DATEPAID2KEY, db::Dup, "DateProcessed");
  QV_KEY(DESCRIPTION2KEY, db::Dup, "Description2");
  QV_KEY(CASHORCHEQUE2KEY, db::Dup, "CashOrCheque, MemName");
  QV_KEY(BYMEMNAME2KEY, db::Dup, "MemName");
};

}  // namespace qv
