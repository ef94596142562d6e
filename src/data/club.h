// The club's own records: events, contacts (no primary key: a record is
// identified by its position), the club's details and its asset register.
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
  // Highest in use plus one: a whole number, so that a tenth contact is 10.
  QV_FIELD(RECORDNUMBER, std::int32_t);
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

}  // namespace qv
