// Small record layouts for the record-layer tests, declared as the
// application declares its own.
#pragma once
#include <array>
#include <cstdint>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/db/record.h"

namespace qv::dbtest {

using base::Dec;
using base::FixedText;
namespace db = qv::db;

// Tests address these fields and keys by position, such as LastName as field 2 and BIRTHDAYKEY as
// key 4, so add new ones with care for the order and the record size.
struct Members {
  QV_DB_RECORD(Members, "MBR", "members2.tps");
  QV_FIELD(MemberID, std::int32_t);
  QV_FIELD(MemberNumber, std::int32_t);
  QV_FIELD(LastName, FixedText<25>);
  QV_FIELD(FirstName, FixedText<20>);
  QV_FIELD(MemberType, FixedText<15>);
  QV_FIELD(DateJoin, base::Date);
  QV_FIELD(DOB, base::Date);
  QV_FIELD(DAYOFBIRTH, std::uint8_t);
  QV_FIELD(Active, std::uint8_t);
  QV_FIELD(SubOverride, Dec<7, 2>);
  // Names in the layout count from 1 while the array counts from 0: Cat[2] is the field Cat3.
  QV_FIELD(Cat, std::array<std::uint8_t, 12>);
  // Numbering starts at 2, so SPAREDATE[0] is SPAREDATE2 and SPAREDATE[1] is SPAREDATE3.
  QV_FIELD_FROM(SPAREDATE, 2, std::array<base::Date, 2>);
  QV_FIELD(SPARESHORT1, std::int16_t);
  QV_FIELD(SPARECSTRING1, db::CText<20>);
  QV_FIELD(G_SECLEVEL, std::int32_t);
  QV_MEMO(Notes, 1000);
  QV_KEY(PRIMARYKEY, db::Primary, "MemberID");
  QV_KEY(NameKey, db::Dup, "LastName, FirstName");
  // A MemberNumber of 0 counts as blank and is left out of this key.
  QV_KEY(MEMBERNUMBERKEY, db::Unique, "MemberNumber");
  QV_KEY(TypeKey, db::Dup, "MemberType,LastName");
  // The minus makes a part descending: among records of equal DOB, a DAYOFBIRTH of 31 comes before
  // 4.
  QV_KEY(BIRTHDAYKEY, db::Dup, "DOB, -DAYOFBIRTH");
  QV_KEY(CatKey3, db::Dup, "Cat3");
  QV_KEY(ACTIVEMBRKEY, db::Dup, "Active");
};

// The same layout read under another label and prefix.
struct TEMPMEM : Members {
  // Fields and keys are inherited, so both signatures equal those of Members, and a change there
  // carries over to this type.
  QV_DB_RELABEL(TEMPMEM, "MBRX", "TempMem.tps");
};

struct Phones {
  QV_DB_RECORD(Phones, "MPH", "mphones.tps");
  QV_FIELD(MemberID, std::int32_t);
  QV_FIELD(DESCRIPTION, FixedText<10>);
  QV_FIELD(PhoneNumber, FixedText<20>);
  QV_FIELD(SPAREBYTE1, std::uint8_t);
  // Dup lets one member have several phone records.
  QV_KEY(MEMBERIDKEY, db::Dup, "MemberID");
};

struct Types {
  QV_DB_RECORD(Types, "TYP", "mtypes.tps");
  QV_FIELD(MemberType, FixedText<15>);
  QV_FIELD(SUBSCRIPTIONFEE, Dec<11, 2>);
  QV_KEY(MEMBERTYPEKEY, db::Primary, "MemberType");
};

struct Receipts {
  QV_DB_RECORD(Receipts, "REC", "subsrc.tps");
  QV_FIELD(MemberID, std::int32_t);
  QV_FIELD(ReceiptNumber, std::int32_t);
  QV_FIELD(DatePaid, base::Date);
  QV_FIELD(TimePaid, base::Time);
  QV_FIELD(CashCheque, FixedText<8>);
  QV_FIELD(Amount, Dec<11, 2>);
  // All three parts together must be unique, so two receipts of one member on the same date need
  // different times. Look-ups also accept the name with a colon for the underscore.
  QV_KEY(Foreign_TransSUBKey, db::Primary, "MemberID, DatePaid, TimePaid");
  QV_KEY(ReceiptNumberKey, db::Unique, "ReceiptNumber");
  QV_KEY(CASHORCHEQUEKEY, db::Dup, "CashCheque");
};

// A key that lists blank records too.
struct Dummy {
  QV_DB_RECORD(Dummy, "DUM", "dummy.tps");
  QV_FIELD(MEMBERNUMBER, std::int32_t);
  // IncludeBlank leaves the key's predicate empty, so a MEMBERNUMBER of 0 is listed.
  QV_KEY(KEYMEMBERNUMBER, db::Dup | db::IncludeBlank, "MEMBERNUMBER");
};

// A file without keys, read in the order records were added.
struct Log {
  QV_DB_RECORD(Log, "LOG", "LOG.tps");
  QV_FIELD(USERID, FixedText<15>);
  QV_FIELD(LOGDATE, base::Date);
};

// Two record types in one file.
struct SetLog {
  // SetLog and FileLog name the same file and differ in the last argument, which keeps their
  // records apart.
  QV_DB_RECORD(SetLog, "BFL1", "BFLOG.TPS", "BFLOGM");
  QV_FIELD(SetID, std::int32_t);
  QV_KEY(K_SETID, db::Dup, "SetID");
};
struct FileLog {
  QV_DB_RECORD(FileLog, "BFL2", "BFLOG.TPS", "BFLOGI");
  QV_FIELD(SetID, std::int32_t);
  QV_FIELD(ShortName, FixedText<50>);
  QV_KEY(K_NAME, db::Dup, "SetID, ShortName");
};

}  // namespace qv::dbtest
