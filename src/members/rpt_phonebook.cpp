// Rpt_PhoneBook: every member who has a phone number, in name order, with
// the address and each of the member's numbers beneath the name.
#include <string>

#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/memberlines.h"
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

constexpr std::uint32_t kNavy = report::rgb(0, 0, 128);

report::ReportLayout phoneBookLayout(const PhoneBookLocals& loc, ReportRun& run, db::File<Members2>& MBR,
                                     db::File<MPhones>& MPH) {
  using namespace report;
  ReportLayout l;
  PageFrame frame(l, run);
  const int kWidth = frame.width();
  Band& head = frame.header(1100);
  frame.created(head);
  frame.clubName(head, {0, 280, kWidth, 220});
  frame.title(head, {0, 580, kWidth, 320}, "Phone Directory", {.size = 14, .color = kNavy});
  frame.rule(head, 1000);
  frame.pageNumber(frame.footer(350), {0, 100, 1500, 200});
  frame.body(1600);

  // One group per member: the name and address once, then a line per phone.
  Band& member = l.addBand("member", BandKind::GroupHeader, {0, 0, 0, 440});
  // A long name, address or number takes a smaller size, then goes on over
  // further lines.
  member.fit = Fit::Shrink;
  member.add(textField({0, 0, 5000, 200}, bound(loc.CLIPMEMBER), "@s50").withFont({.bold = true}));
  member.add(textField({0, 220, kWidth, 200}, bound(loc.CLIPADDRESS), "@s115"));
  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, 220});
  detail.fit = Fit::Shrink;
  detail.add(textField({300, 0, 1200, 200}, bound(MPH.DESCRIPTION), "@s10"));
  detail.add(textField({1600, 0, 3000, 200}, bound(loc.CLIPNUMEXT), "@s30"));
  l.addBand("gap", BandKind::GroupFooter, {0, 0, 0, 150});
  l.groups.push_back({bound(MBR.MemberNumber), "member", "gap"});
  return l;
}

}  // namespace

std::string phoneBookNumber(const MPhones& p) {
  std::string s(p.PhoneNumber.str());
  s += "     ";
  s += p.PHONEEXTENSION.str();
  return s;
}

void Rpt_PhoneBook(Thread& t) {
  auto& MBR = use<Members2>(t);
  auto& MPH = use<MPhones>(t);
  PhoneBookLocals loc;
  ReportRun run(t, "Rpt_PhoneBook", MBR);
  run.title = "Creating a phone listing...";
  run.files = {&MPH, &MBR};
  // Members are not counted first: 500 rows stand for the whole.
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.fileLabel = "MPhones";
  run.nothingToPrint = "There are no records to print.||No members with phone numbers.";
  run.layout = [&] { return phoneBookLayout(loc, run, MBR, MPH); };
  run.order = {.key = &Members2::NameKey, .filter = "CLIP(MPH:PhoneNumber)>' '"};
  run.view = [&](db::View& v) {
    v.join(MPH, MPhones::MEMBERIDKEY, {expr::Ref::of(&MBR.MemberID)}, true);
    return 0;
  };
  run.record = [&] {
    loc.CLIPMEMBER = fullNameLine(MBR);
    loc.CLIPADDRESS = addressLine(MBR);
    loc.CLIPNUMEXT = phoneBookNumber(MPH);
  };
  run.run();
}

}  // namespace qv
