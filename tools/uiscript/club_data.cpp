/*
 * Turns colon-separated script arguments into asset and user records, opening each data file
 * through ready() when an argument first needs it and closing those opened after the last
 * argument.
 */
#include "club_data.h"

#include <string>
#include <vector>

#include "data/club.h"
#include "data/control.h"
#include "data_args.h"
#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/ui/script.h"

namespace qv::demo {

namespace {

void makeData(fiber::Thread&, const std::vector<std::string>& args) {
  db::File<AssetRegister> ASS;
  db::File<Receipts> USE;
  // An amount that does not parse becomes a default Decimal instead of stopping the step.
  auto money = [](const std::string& s) { return base::Decimal::parse(s).value_or(base::Decimal()); };
  for (const std::string& a : args) {
    const std::vector<std::string> p = colonParts(a);
    if (p.at(0) == "asset" && ready(ASS)) {
      // Clearing keeps values of the previous record out of this one.
      db::clear(ASS);
      ASS.Description = p.at(1);
      ASS.COSTPRICE = money(p.at(2));
      ASS.CurrentValue = money(p.at(3));
      const int bought = p.size() > 4 ? std::stoi(p[4]) : 0;
      // 20240601 splits into month 6, day 1 and year 2024; 0 leaves no date.
      ASS.PurchaseDate = bought == 0 ? 0 : base::makeDate(bought / 100 % 100, bought % 100, bought / 10000);
      ASS.SPARECHECK1 = 1;
      db::add(ASS);
    } else if (p.at(0) == "user" && ready(USE)) {
      db::clear(USE);
      USE.UserName = base::upper(p.at(1));
      USE.G_SECLEVEL = std::stoi(p.at(3));
      // Without a hash the user is not added.
      if (auto hash = hashPassword(p.at(2))) {
        USE.PASSWORDHASH = *hash;
        db::add(USE);
      }
    }
  }
  for (db::FileHandle* f : std::initializer_list<db::FileHandle*>{&ASS, &USE})
    if (f->isOpen()) db::close(*f);
}

}  // namespace

void registerClubRecordsData() { ui::registerProgram("ClubRecordsData", makeData); }

}  // namespace qv::demo
