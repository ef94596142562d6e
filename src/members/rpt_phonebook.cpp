// Rpt_PhoneBook: every member who has a phone number, in name order, with
// the address and each of the member's numbers beneath the name.
#include <string>

#include "common/globals.h"
#include "common/reportrun.h"
#include "data/use.h"
#include "members/memberslists.h"
#include "runtime/base/text.h"
#include "runtime/db/view.h"
#include "runtime/report/layout.h"

namespace qv {

using fiber::Thread;

namespace {

// The values the report builds for each row.
struct PhoneBookLocals {
  base::FixedText<50> CLIPMEMBER;
  base::FixedText<115> CLIPADDRESS;
  base::FixedText<30> CLIPNUMEXT;
};

constexpr int kWidth = 7268;  // A4 less two half-inch margins
constexpr std::uint32_t kNavy = report::rgb(0, 0, 128);

report::ReportLayout phoneBookLayout(const PhoneBookLocals& loc, ReportRun& run, db::File<Members2>& MBR,
                                     db::File<MPhones>& MPH) {
  using namespace report;
  ReportLayout l;
  l.font = {"Arial", 10};
  Band& head = l.addBand("header", BandKind::PageHeader, {500, 400, kWidth, 1100});
  head.add(fixedText({0, 0, 1300, 200}, "Report Created:"));
  head.add(textField({1350, 0, 1000, 200}, bound(run.RPTDATE), "@D17B"));
  head.add(textField({2400, 0, 900, 200}, bound(run.RPTTIME), "@T7"));
  head.add(textField({0, 280, kWidth, 220}, bound(GLO.ClubName), "@s60"));
  const Font title{"Arial", 14, false, false, false, false, kNavy};
  head.add(fixedText({0, 580, kWidth, 320}, "Phone Directory").withFont(title));
  head.add(lineControl({0, 1000, kWidth, 0}));
  Band& foot = l.addBand("footer", BandKind::PageFooter, {500, 11693 - 500 - 350, kWidth, 350});
  foot.add(lineControl({0, 0, kWidth, 0}));
  foot.add(pageNumberField({0, 100, 1500, 200}, "@pPage <<<#p"));
  l.setMargins(500, 400, 500, 500);
  l.body.y = 1600;
  l.body.h = 11693 - 500 - 350 - 1600;

  // One group per member: the name and address once, then a line per phone.
  Band& member = l.addBand("member", BandKind::GroupHeader, {0, 0, 0, 440});
  member.add(textField({0, 0, 5000, 200}, bound(loc.CLIPMEMBER), "@s50").withFont({"Arial", 10, true}));
  member.add(textField({0, 220, kWidth, 200}, bound(loc.CLIPADDRESS), "@s115"));
  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, 220});
  detail.add(textField({300, 0, 1200, 200}, bound(MPH.DESCRIPTION), "@s10"));
  detail.add(textField({1600, 0, 3000, 200}, bound(loc.CLIPNUMEXT), "@s30"));
  l.addBand("gap", BandKind::GroupFooter, {0, 0, 0, 150});
  l.groups.push_back({bound(MBR.MemberNumber), "member", "gap"});
  return l;
}

}  // namespace

std::string phoneBookMember(const Members2& m) {
  using base::clip;
  std::string s(clip(m.LastName.str()));
  s += ", ";
  s += clip(m.FirstName.str());
  s += ' ';
  s += clip(m.MIDDLENAME.str());
  s += ' ';
  s += clip(m.SALUTATION.str());
  return s;
}

std::string phoneBookAddress(const Members2& m) {
  using base::clip;
  std::string s(clip(m.ADDRESS.str()));
  s += ", ";
  if (clip(m.ADDRESS2.str()).empty()) {
    s += clip(m.CITY.str());
    s += ' ';
  } else {
    // The state code belongs to the long form only.
    s += clip(m.ADDRESS2.str());
    s += ", ";
    s += clip(m.CITY.str());
    s += "  ";
    s += clip(m.STATECODE.str());
    s += ' ';
  }
  s += clip(m.ZIPCODE.str());
  return s;
}

std::string phoneBookNumber(const MPhones& p) {
  std::string s(base::clip(p.PhoneNumber.str()));
  s += "     ";
  s += base::clip(p.PHONEEXTENSION.str());
  return s;
}

void Rpt_PhoneBook(Thread& t) {
  auto& MBR = use<Members2>(t);
  auto& MPH = use<MPhones>(t);
  PhoneBookLocals loc;
  ReportRun run(t, "Rpt_PhoneBook");
  run.progressTitle = "Creating a phone listing...";
  run.files = {&MPH, &MBR};
  run.primary = &MBR;
  // Members are not counted first: 500 rows stand for the whole.
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.fileName = "MPhones";
  run.nothingToPrint = "There are no records to print.||No members with phone numbers.";
  run.layout = [&] { return phoneBookLayout(loc, run, MBR, MPH); };
  run.view = [&](db::View& v) {
    v.order(Members2::NameKey);
    v.join(MPH, MPhones::MEMBERIDKEY, {expr::Ref::of(&MBR.MemberID)}, true);
    return v.filter("CLIP(MPH:PhoneNumber)>' '");
  };
  run.compute = [&] {
    loc.CLIPMEMBER = phoneBookMember(MBR);
    loc.CLIPADDRESS = phoneBookAddress(MBR);
    loc.CLIPNUMEXT = phoneBookNumber(MPH);
  };
  run.run();
}

}  // namespace qv
