// The member files: Members2 (one record per member) and MPhones (any number
// of phone numbers per member), and TEMPMEM, the free-number utility's copy of
// the member file read with the member layout under its own prefix.
//
// Every key of these files is optional: a record whose key parts are all
// zero or blank has no entry, so a key doubles as a subset (CatKey3 lists
// the members of category 3, TagKey the tagged ones, ACTIVEMBRKEY the
// active ones). Keys fold letter case.
//
// Field groups named Name1 .. NameN are dimensioned: MBR:Cat1 .. MBR:Cat12
// are MBR.Cat[0] .. MBR.Cat[11]; groups that start at another number say so
// (MBR:SPAREDATE2 is MBR.SPAREDATE[0]). A field or key with "spare" in its
// comment has no meaning: it stays in the record and every write carries it.
#pragma once
#include <array>
#include <cstdint>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/db/record.h"

namespace qv {

struct Members2 {
  QV_DB_RECORD(Members2, "MBR", "members2.tps");
  QV_FIELD(MemberID, std::int32_t);                  // internal id; MPH:MemberID, REC:MemberID, REC2:Members2ID link here
  QV_FIELD(MemberNumber, std::int32_t);              // the club's member number, 1..9999
  QV_FIELD(NZGOLFMEMBERNUMBER, base::FixedText<10>); // derived: see nzGolfMemberNumber()
  QV_FIELD(MEMNUMIDCHECKCODE, std::int32_t);         // derived: MemberID + 1000
  QV_FIELD(LastName, base::FixedText<25>);
  QV_FIELD(FirstName, base::FixedText<20>);
  QV_FIELD(AltAddressName, base::FixedText<45>);     // "Mr & Mrs ..." for letters and labels
  QV_FIELD(USEALTADDRESSLETTERS, std::uint8_t);      // spare
  QV_FIELD(USEALTADDRESSLABELS, std::uint8_t);       // spare
  QV_FIELD(SALUTATION, base::FixedText<4>);          // title
  QV_FIELD(MIDDLENAME, base::FixedText<5>);          // initials
  QV_FIELD(ADDRESS, base::FixedText<35>);
  QV_FIELD(ADDRESS2, base::FixedText<35>);
  QV_FIELD(STATECODE, base::FixedText<3>);
  QV_FIELD(STATENAME, base::FixedText<20>);          // spare
  QV_FIELD(ZIPCODE, base::FixedText<10>);
  QV_FIELD(CITY, base::FixedText<25>);               // town, city or country (address line three)
  QV_FIELD(STREETCODE, std::int32_t);                // 1..99999, 0 none
  QV_FIELD(EmailAddress, base::FixedText<60>);
  QV_FIELD(OCCUPATION, base::FixedText<20>);
  QV_FIELD(DateJoin, base::Date);
  QV_FIELD(Active, std::uint8_t);                    // 1 active, 0 inactive
  QV_FIELD(MemberType, base::FixedText<15>);         // names a TYP:MemberType
  QV_FIELD(SubOverride, base::Dec<7, 2>);            // fee in place of the type's; 0 = the type's
  QV_FIELD(Cat, std::array<std::uint8_t, 12>);       // Cat1..Cat12: member of category n
  QV_FIELD(HL, std::uint8_t);                        // highlighted
  QV_FIELD(HL2, std::uint8_t);                       // spare
  QV_FIELD(HL3, std::uint8_t);                       // spare
  QV_FIELD(TagMember, std::uint8_t);                 // tagged
  QV_FIELD(HandicapNumber, std::int32_t);
  QV_FIELD(HandicapString, base::FixedText<10>);
  QV_FIELD(HandicapDate, base::Date);
  QV_FIELD(SpareDate1, base::Date);                  // the memo line counts as a reminder from this date on
  QV_FIELD_FROM(SPAREDATE, 2, std::array<base::Date, 4>);  // SPAREDATE2..5, spare
  QV_FIELD(DOB, base::Date);
  QV_FIELD(DAYOFBIRTH, std::uint8_t);                // derived: day of the month of DOB
  QV_FIELD(SPARELONG, std::array<std::int32_t, 7>);  // SPARELONG1..7, spare
  QV_FIELD(SPARELONG8, base::FixedText<20>);         // spare
  QV_FIELD(SPARELONG9, base::FixedText<20>);         // spare
  QV_FIELD(SPAREDECIMAL, std::array<base::Dec<9, 2>, 7>);  // SPAREDECIMAL1..7, spare
  QV_FIELD(SPARECSTRING1, db::CText<20>);            // spare
  QV_FIELD(SPARECSTRING2, base::FixedText<35>);      // spare
  QV_FIELD(SPARESTRG1, base::FixedText<10>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<25>);         // spare
  QV_FIELD(SpareStrg3, base::FixedText<50>);         // the memo line (comment or reminder)
  QV_FIELD(SPARESTRG4, base::FixedText<45>);         // spare
  QV_FIELD(SPARSTRG5, base::FixedText<55>);          // spare
  QV_FIELD(SPARESTRG6, base::FixedText<80>);         // spare
  QV_FIELD(PHOTOIMAGEPATH, base::FixedText<50>);     // may be relative (below the Images folder)
  QV_FIELD(EXCLUFROMMAILINGLABELS, std::uint8_t);    // 1 = left out of label runs
  QV_FIELD(EXCLUFROMLETTERS, std::uint8_t);          // 1 = left out of letter and invoice runs
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // 1 = stays active through the inactivating passes
  QV_FIELD_FROM(SPAREBYTE, 2, std::array<std::uint8_t, 6>);  // SPAREBYTE2..7, spare
  QV_FIELD(SPAREBYTE8, std::uint8_t);                // spare
  QV_FIELD(HCap_Active, std::uint8_t);               // 1 = handicap validated
  QV_FIELD(SPARESHORT, std::array<std::int16_t, 3>); // SPARESHORT1..3, spare
  QV_MEMO(Notes, 1000);
  QV_MEMO(MEMO, 500);                                // spare
  QV_MEMO(HONOURSAWARDS, 1000);
  QV_KEEPS_UNSAVED();                                // a member an Add Member form primed, until saved
  QV_KEY(PRIMARYKEY, db::Primary, "MemberID");
  QV_KEY(NameKey, db::Dup, "LastName, FirstName");
  QV_KEY(MEMBERNUMBERKEY, db::Unique, "MemberNumber");
  QV_KEY(TypeKey, db::Dup, "MemberType, LastName");
  QV_KEY(DATEJOINEDKEY, db::Dup, "DateJoin");
  QV_KEY(BIRTHDAYKEY, db::Dup, "DOB, -DAYOFBIRTH");
  QV_KEY(DAYOFBIRTHKEY, db::Dup, "DAYOFBIRTH");
  QV_KEY(STREETCODEKEY, db::Dup, "STREETCODE");
  QV_KEY(CatKey1, db::Dup, "Cat1");
  QV_KEY(CatKey2, db::Dup, "Cat2");
  QV_KEY(CatKey3, db::Dup, "Cat3");
  QV_KEY(CatKey4, db::Dup, "Cat4");
  QV_KEY(CatKey5, db::Dup, "Cat5");
  QV_KEY(CatKey6, db::Dup, "Cat6");
  QV_KEY(CatKey7, db::Dup, "Cat7");
  QV_KEY(CatKey8, db::Dup, "Cat8");
  QV_KEY(CatKey9, db::Dup, "Cat9");
  QV_KEY(CatKey10, db::Dup, "Cat10");
  QV_KEY(CatKey11, db::Dup, "Cat11");
  QV_KEY(CatKey12, db::Dup, "Cat12");
  QV_KEY(TagKey, db::Dup, "TagMember");
  QV_KEY(HLKey, db::Dup, "HL");
  QV_KEY(ACTIVEMBRKEY, db::Dup, "Active");
  QV_KEY(HANDICAPNUMBERKEY, db::Dup, "HandicapNumber, HandicapDate");
  QV_KEY(HANDICAPSTRINGKEY, db::Dup, "HandicapString");
  QV_KEY(HANDICAPDATEKEY, db::Dup, "-HandicapDate");
};

// Phone numbers of members. No primary key: a phone record is identified by
// its position in the file.
struct MPhones {
  QV_DB_RECORD(MPhones, "MPH", "mphones.tps");
  QV_FIELD(MemberID, std::int32_t);                  // the owner's MBR:MemberID
  QV_FIELD(MEMBERNUMBER, std::int32_t);              // copy of the owner's MBR:MemberNumber
  QV_FIELD(DESCRIPTION, base::FixedText<10>);        // "Home", "Work", "Mobile", ...
  QV_FIELD(PhoneNumber, base::FixedText<20>);
  QV_FIELD(PHONEEXTENSION, base::FixedText<10>);
  QV_FIELD(SPARESTRG1, base::FixedText<15>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<25>);         // spare
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // spare
  QV_FIELD(SPAREBYTE2, std::uint8_t);                // spare
  QV_KEY(MEMBERIDKEY, db::Dup, "MemberID");
};

// The free-number utility's byte copy of the member file, read with the
// member layout under the prefix MBRX.
struct TEMPMEM : Members2 {
  QV_DB_RELABEL(TEMPMEM, "MBRX", "TempMem.tps");
};

}  // namespace qv
