/*
 * Turns each argument of a script step into a change to one table, chosen by the word before the
 * first colon. Arguments are worked through in order, and those that refer to a member find it by
 * ID, so the member argument has to come before them. When that lookup fails, the argument is
 * skipped without a message. The file handles are shared by the whole run and closed after the
 * last argument.
 */
#include "receipts_data.h"

#include <sstream>
#include <string>
#include <vector>

#include "data/club.h"
#include "data/letters.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data_args.h"
#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/db/file.h"
#include "runtime/ui/script.h"

namespace qv::demo {

namespace {

// A script's words hold no blanks: "_" stands for one in texts that need them.
std::string blanks(std::string s) {
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

// Text that doesn't parse gives a default Decimal, not an error.
base::Decimal money(const std::string& s) { return base::Decimal::parse(s).value_or(base::Decimal()); }

base::Date ymd(const std::string& s) {
  const int n = std::stoi(s);
  // 19800412 splits into month 4, day 12 and year 1980, the order makeDate takes them in; 0 stays
  // 0.
  return n == 0 ? 0 : base::makeDate(n / 100 % 100, n % 100, n / 10000);
}

void makeData(fiber::Thread&, const std::vector<std::string>& args) {
  db::File<MTypes> TYP;
  db::File<Members2> MBR;
  db::File<SubsRC> REC;
  db::File<SundryRC> REC2;
  db::File<PTypes> PTYP;
  db::File<ClubData> CLB;
  db::File<Letters> LTR;
  for (const std::string& a : args) {
    const std::vector<std::string> p = colonParts(a);
    // Required parts are read with at(), which throws when one is missing; optional parts are
    // checked against the size first.
    const std::string& kind = p.at(0);
    // The kind is tested before ready(), so a file is touched only when an argument needs it.
    if (kind == "type" && ready(TYP)) {
      db::clear(TYP);
      TYP.MemberType = p.at(1);
      TYP.SUBSCRIPTIONFEE = money(p.at(2));
      TYP.SPAREBYTE1 = 1;
      db::add(TYP);
    } else if (kind == "member" && ready(MBR)) {
      db::clear(MBR);
      MBR.MemberID = std::stoi(p.at(1));
      MBR.MemberNumber = std::stoi(p.at(2));
      MBR.LastName = p.at(3);
      MBR.FirstName = p.at(4);
      MBR.MemberType = p.at(5);
      MBR.Active = p.size() > 6 ? static_cast<std::uint8_t>(std::stoi(p[6])) : 1;
      // The override is the eighth part, so the active flag must be given before it, as in
      // member:1:40:Smith:Ann:Full:1:25.
      if (p.size() > 7) MBR.SubOverride = money(p[7]);
      MBR.SALUTATION = "Ms";
      MBR.ADDRESS = "12 Harbour Road";
      MBR.CITY = "Ashby";
      MBR.ZIPCODE = "9016";
      db::add(MBR);
    } else if ((kind == "memo" || kind == "remind" || kind == "street" || kind == "retain") && ready(MBR)) {
      // memo:ID:text, remind:ID (a reminder from today), street:ID:code,
      // retain:ID (keeps the active status through the rollover)
      db::clear(MBR);
      MBR.MemberID = std::stoi(p.at(1));
      // The stored record is read first because put writes it back with just one field changed.
      if (db::get(MBR, Members2::PRIMARYKEY) != 0) continue;
      if (kind == "memo") MBR.SpareStrg3 = p.at(2);
      if (kind == "remind") MBR.SpareDate1 = base::Clock::today();
      if (kind == "street") MBR.STREETCODE = std::stoi(p.at(2));
      if (kind == "retain") MBR.SPAREBYTE1 = 1;
      db::put(MBR);
    } else if (kind == "phone" && ready(MBR)) {
      // phone:ID:description:number
      db::clear(MBR);
      MBR.MemberID = std::stoi(p.at(1));
      if (db::get(MBR, Members2::PRIMARYKEY) != 0) continue;
      db::File<MPhones> MPH;
      if (!ready(MPH)) continue;
      db::clear(MPH);
      MPH.MemberID = MBR.MemberID;
      MPH.MEMBERNUMBER = MBR.MemberNumber;
      MPH.DESCRIPTION = p.at(2);
      MPH.PhoneNumber = p.at(3);
      db::add(MPH);
      // This handle belongs to one argument, so the closing loop at the end doesn't know it.
      db::close(MPH);
    } else if ((kind == "sub" || kind == "sundry") && ready(MBR)) {
      db::clear(MBR);
      MBR.MemberID = std::stoi(p.at(1));
      if (db::get(MBR, Members2::PRIMARYKEY) != 0) continue;
      const int number = std::stoi(p.at(2));
      // Receipt 7 is dated a week ago, so higher numbers give older receipts.
      const base::Date date = base::Clock::today() - number;
      const std::string name = MBR.LastName.str() + ", " + MBR.FirstName.str();
      if (kind == "sub" && ready(REC)) {
        db::clear(REC);
        REC.MemberID = MBR.MemberID;
        REC.ReceiptNumber = number;
        REC.DatePaid = date;
        // Nine hours in hundredths of a second, plus one: 3240001.
        REC.TimePaid = 100 * 60 * 60 * 9 + 1;
        REC.MemberNumber = MBR.MemberNumber;
        REC.MemberType = MBR.MemberType;
        REC.MemberName = name;
        REC.CashCheque = p.size() > 4 ? p[4] : "Cash";
        // Reads the field set just above, so the default method counts too: sub:1:7:20:n/a gives
        // Cancelled, sub:1:7:20 gives Subscription.
        REC.DESCRIPTION = REC.CashCheque.str() == "n/a" ? "Cancelled" : "Subscription";
        REC.Amount = money(p.at(3));
        db::add(REC);
      } else if (kind == "sundry" && ready(REC2)) {
        db::clear(REC2);
        REC2.Members2ID = MBR.MemberID;
        REC2.RCnumber = number;
        REC2.DateProcessed = date;
        REC2.TimePaid2 = 100 * 60 * 60 * 9 + 1;
        REC2.MemNumber = MBR.MemberNumber;
        REC2.MemName = name;
        REC2.Description2 = p.size() > 4 ? p[4] : "Raffle";
        REC2.CashOrCheque = p.size() > 5 ? p[5] : "Cash";
        REC2.AMOUNT2 = money(p.at(3));
        db::add(REC2);
      }
    } else if (kind == "dates" && ready(MBR)) {
      // dates:ID:joined:born:streetcode, the dates as YYYYMMDD (0: none).
      db::clear(MBR);
      MBR.MemberID = std::stoi(p.at(1));
      if (db::get(MBR, Members2::PRIMARYKEY) != 0) continue;
      MBR.DateJoin = ymd(p.at(2));
      MBR.DOB = ymd(p.at(3));
      MBR.DAYOFBIRTH = static_cast<std::uint8_t>(base::dayOf(MBR.DOB));
      // Without a fifth part this resets the code to 0, so a street argument for the same member
      // has to come after dates.
      MBR.STREETCODE = p.size() > 4 ? std::stoi(p[4]) : 0;
      db::put(MBR);
    } else if (kind == "item" && ready(PTYP)) {
      db::clear(PTYP);
      PTYP.DESCRIPTION = p.at(1);
      PTYP.ITEMAMOUNT = money(p.at(2));
      PTYP.SPAREBYTE1 = 1;
      db::add(PTYP);
    } else if (kind == "club" && ready(CLB)) {
      db::clear(CLB);
      CLB.RecordNumber = 1;
      CLB.GST = p.at(1);
      if (p.size() > 2) CLB.CLUBNAME = p[2];
      // Underscores become blanks in the address and town, but stay in the club name.
      if (p.size() > 3) CLB.POSTALADD1 = blanks(p[3]);
      if (p.size() > 4) CLB.POSTTOWN = blanks(p[4]);
      db::add(CLB);
    } else if (kind == "template" && ready(LTR)) {
      // template:description:body (an invoice's description text)
      db::clear(LTR);
      LTR.LetterType = p.at(1);
      LTR.LetterBody = blanks(p.at(2));
      db::add(LTR);
    }
  }
  // Only files that were opened are closed; a handle added at the top must be listed here too.
  for (db::FileHandle* f : std::initializer_list<db::FileHandle*>{&TYP, &MBR, &REC, &REC2, &PTYP, &CLB, &LTR})
    if (f->isOpen()) db::close(*f);
}

}  // namespace

void registerReceiptsData() { ui::registerProgram("ReceiptsData", makeData); }

}  // namespace qv::demo
