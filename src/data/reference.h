// The main program's other keyed data files: reference tables (MTypes,
// Cats, PTypes), receipts (SubsRC, SundryRC), letter and label templates
// (Letters, Labels), the club's own records (Events, Contacts, ClubData,
// AssetRegister) and two files with no data of their own (UTILITY, SAVETAGS).
//
// Keys fold letter case. A key is optional (no entry for a record whose key
// parts are all zero or blank) unless declared with db::IncludeBlank. Files
// without a primary key (PTypes, Contacts) identify a record by its position.
// Groups named Name1 .. NameN are dimensioned (UTIL:SPAREBYTE1 is
// UTIL.SPAREBYTE[0]). GST treatment codes, where a record has them:
// 1 inclusive, 2 exclusive, 3 exempt.
#pragma once
#include <array>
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

// Characters the letter body memo holds. The body is kept as the rich text
// (HTML subset) the editor writes, so the memo must hold the markup around
// the 3,600 characters a user may type; the typed limit is checked by the
// letter form. Even with every character formatted differently the markup
// stays well below this.
inline constexpr int kLetterBodyWidth = 1 << 20;

// Letter and invoice templates.
struct Letters {
  QV_DB_RECORD(Letters, "LTR", "letters.tps");
  QV_FIELD(LetterType, base::FixedText<30>);         // the template's description
  QV_FIELD(SPARESTRG1, base::FixedText<30>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<15>);         // spare
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // spare
  QV_FIELD(SPAREBYTE2, std::uint8_t);                // spare
  QV_FIELD(SPARELONG, std::int32_t);                 // spare
  QV_MEMO(LetterBody, kLetterBodyWidth);
  QV_KEY(LETTERTYPEKEY, db::Primary, "LetterType");
};

// Layouts of label stock (page and pitch in centimetres, margins in millimetres).
struct Labels {
  QV_DB_RECORD(Labels, "LAB", "labels.tps");
  QV_FIELD(LabelType, base::FixedText<60>);
  QV_FIELD(PAGEWIDTH, base::Dec<5, 2>);
  QV_FIELD(PAGEHEIGHT, base::Dec<5, 2>);
  QV_FIELD(LABELWIDTH, base::Dec<5, 2>);             // pitch across
  QV_FIELD(LABELHEIGHT, base::Dec<5, 2>);            // pitch down
  QV_FIELD(TOPMARGIN, base::Dec<5, 2>);
  QV_FIELD(LEFTMARGIN, base::Dec<5, 2>);
  QV_FIELD(FONTSIZE, std::uint8_t);
  QV_FIELD(SPARESTRG, base::FixedText<20>);          // spare
  QV_FIELD(SPAREDEC1, base::Dec<5, 2>);              // spare
  QV_FIELD(SPAREDEC2, base::Dec<5, 2>);              // spare
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // spare
  QV_FIELD(SPAREBYTE2, std::uint8_t);                // spare
  QV_KEY(Type, db::Primary, "LabelType");
};

// Club events.
struct Events {
  QV_DB_RECORD(Events, "EVT", "events.tps");
  QV_FIELD(Event, base::FixedText<25>);
  QV_FIELD(STARTTIME, base::Time);
  QV_FIELD(FINISHTIME, base::Time);
  QV_FIELD(Date, base::Date);
  QV_FIELD(Venue, base::FixedText<30>);
  QV_FIELD(SPARESTRG1, base::FixedText<30>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<25>);         // spare
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // spare
  QV_FIELD(SPAREBYTE2, std::uint8_t);                // spare
  QV_FIELD(SPARELONG, std::int32_t);                 // spare
  QV_MEMO(Notes, 500);
  QV_KEY(DISPLAY_EVENTDATE, db::Dup, "Date");
  QV_KEY(DISPLAY_EVENT, db::Primary, "Event");
  QV_KEY(DISPLAY_LOCATION, db::Dup, "Venue");
};

// People and organisations that are not members. No primary key.
struct Contacts {
  QV_DB_RECORD(Contacts, "CON", "contacts.tps");
  QV_FIELD(RECORDNUMBER, base::Dec<1, 0>);           // highest in use plus one; holds 0..9
  QV_FIELD(Name, base::FixedText<40>);
  QV_FIELD(DELIVERYADD1, base::FixedText<30>);
  QV_FIELD(DELIVERYADD2, base::FixedText<30>);
  QV_FIELD(DELIVERYADD3, base::FixedText<30>);
  QV_FIELD(POSTALADD1, base::FixedText<30>);
  QV_FIELD(POSTALADD2, base::FixedText<30>);
  QV_FIELD(POSTALADD3, base::FixedText<30>);
  QV_FIELD(POSTTOWN, base::FixedText<25>);
  QV_FIELD(DELTOWN, base::FixedText<25>);
  QV_FIELD(STATECODE, base::FixedText<3>);           // spare
  QV_FIELD(ZIPCODE, base::FixedText<10>);
  QV_FIELD(PHONE, base::FixedText<15>);
  QV_FIELD(MOBILE, base::FixedText<15>);
  QV_FIELD(FAX, base::FixedText<15>);
  QV_FIELD(EMAIL, base::FixedText<45>);
  QV_FIELD(WEBSITE, base::FixedText<65>);
  QV_FIELD(FrequentList, std::uint8_t);              // 1 = among the most frequent contacts
  QV_FIELD(CONTACTNAME, base::FixedText<25>);
  QV_FIELD(COMMENT, base::FixedText<64>);
  QV_FIELD(SPARESTRG1, base::FixedText<30>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<30>);         // spare
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // spare
  QV_FIELD(SPAREBYTE2, std::uint8_t);                // spare
  QV_FIELD(SPARELONG, std::int32_t);                 // spare
  QV_MEMO(Notes, 1000);
  QV_MEMO(ToClipBoard, 1000);                        // working text for copying a contact's details
  QV_KEY(RecordNumberKey, db::Unique, "RECORDNUMBER");
  QV_KEY(NAMEKEY, db::Dup, "Name");
};

// The club's own details: one record, number 1. CLUBNAME (the club's name
// shown by the frame and the reports) follows the original fields; it is
// blank until entered in the club details window.
struct ClubData {
  QV_DB_RECORD(ClubData, "CLB", "clubdata.tps");
  QV_FIELD(RecordNumber, base::Dec<1, 0>);
  QV_FIELD(DELIVERYADD1, base::FixedText<30>);
  QV_FIELD(DELIVERYADD2, base::FixedText<30>);
  QV_FIELD(POSTALADD1, base::FixedText<30>);
  QV_FIELD(POSTALADD2, base::FixedText<30>);
  QV_FIELD(POSTTOWN, base::FixedText<25>);
  QV_FIELD(DELTOWN, base::FixedText<25>);
  QV_FIELD(STATECODE, base::FixedText<3>);
  QV_FIELD(ZIPCODE, base::FixedText<10>);
  QV_FIELD(PHONE, base::FixedText<15>);
  QV_FIELD(FAX, base::FixedText<15>);
  QV_FIELD(EMAIL, base::FixedText<45>);
  QV_FIELD(CONTACTNAME, base::FixedText<25>);        // spare
  QV_FIELD(GST, base::FixedText<15>);                // the club's GST or ABN number
  QV_FIELD(SPARESTRG1, base::FixedText<30>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<30>);         // spare
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // spare
  QV_FIELD(SPAREBYTE2, std::uint8_t);                // spare
  QV_FIELD(SPARELONG, std::int32_t);                 // spare
  QV_FIELD(CLUBNAME, base::FixedText<60>);
  QV_KEY(KeyRecordNumber, db::Primary, "RecordNumber");
};

// The club's assets.
struct AssetRegister {
  QV_DB_RECORD(AssetRegister, "ASS", "assetreg.tps");
  QV_FIELD(Description, base::FixedText<35>);
  QV_FIELD(PurchaseDate, base::Date);
  QV_FIELD(PURCHASEDFROM, base::FixedText<45>);
  QV_FIELD(SERIALNUMBER, base::FixedText<20>);
  QV_FIELD(COSTPRICE, base::Dec<9, 2>);
  QV_FIELD(CurrentValue, base::Dec<9, 2>);
  QV_FIELD(RUNNINGCOSTOFMAINTENANCE, base::Dec<9, 2>);
  QV_FIELD(LASTREVISED, base::Date);
  QV_FIELD(INSUREDSUM, base::Dec<9, 2>);
  QV_FIELD(ANNUALPREMIUM, base::Dec<9, 2>);
  QV_FIELD(PREMIUMDUE, base::Date);
  QV_FIELD(SPARESTRG1, base::FixedText<35>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<20>);         // spare
  QV_FIELD(SPAREPRICE1, base::Dec<9, 2>);            // spare
  QV_FIELD(SPAREPRICE2, base::Dec<9, 2>);            // spare
  QV_FIELD(SPAREDATE, base::Date);                   // the day the asset was added; shown nowhere
  QV_FIELD(SPARECHECK1, std::uint8_t);               // GST treatment of the cost price
  QV_FIELD(SPARECHECK2, std::uint8_t);               // spare
  QV_MEMO(GeneralNotes, 1000);
  QV_KEY(DESCRIPTKEY, db::Primary, "Description");
  QV_KEY(BUYDATEKEY, db::Dup, "PurchaseDate");
  QV_KEY(BYCURRENTVALUEKEY, db::Dup, "CurrentValue");
};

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
