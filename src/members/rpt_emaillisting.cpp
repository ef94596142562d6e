// Rpt_EmailListing: every member who has an e-mail address, in name order.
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

constexpr int kWidth = 7268;  // A4 less two half-inch margins
constexpr std::uint32_t kNavy = report::rgb(0, 0, 128);
constexpr std::uint32_t kGrey = report::rgb(128, 128, 128);
constexpr std::uint32_t kLightGrey = report::rgb(192, 192, 192);

report::ReportLayout emailLayout(const base::FixedText<55>& CLIPMEMBER, ReportRun& run, db::File<Members2>& MBR) {
  using namespace report;
  ReportLayout l;
  l.title = "Email";
  l.font = {"Arial", 10};
  const Font grey{"Arial", 8, false, false, false, false, kGrey};
  Band& head = l.addBand("header", BandKind::PageHeader, {500, 400, kWidth, 1000});
  head.add(fixedText({0, 0, 1300, 200}, "Report Created:"));
  const Font title{"Arial", 14, false, false, false, false, kNavy};
  head.add(fixedText({0, 250, 3000, 320}, "e-mail listing:").withFont(title));
  head.add(textField({3100, 300, 4168, 220}, bound(GLO.ClubName), "@s60"));
  head.add(textField({1350, 0, 1000, 200}, bound(run.RPTDATE), "@D17B"));
  head.add(textField({2400, 0, 900, 200}, bound(run.RPTTIME), "@T7"));
  head.add(lineControl({0, 700, kWidth, 0}));
  Band& foot = l.addBand("footer", BandKind::PageFooter, {500, 11693 - 500 - 350, kWidth, 350});
  foot.add(lineControl({0, 0, kWidth, 0}));
  foot.add(fixedText({0, 100, 2500, 200}, "Sorted by: Member name.").withFont(grey));
  foot.add(pageNumberField({3000, 100, 1300, 200}, "@pPage <<<#p"));
  foot.add(fixedText({4400, 100, 2868, 200}, "Sort Status: Only members with an e-mail address").withFont(grey));
  l.setMargins(500, 400, 500, 500);
  l.body.y = 1500;
  l.body.h = 11693 - 500 - 350 - 1500;

  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, 260});
  detail.add(textField({0, 0, 3000, 200}, bound(CLIPMEMBER), "@s55"));
  detail.add(textField({3100, 0, 4168, 200}, bound(MBR.EmailAddress), "@s60"));
  Control rule = lineControl({0, 230, kWidth, 0});
  rule.color = kLightGrey;
  detail.add(rule);
  return l;
}

}  // namespace

void Rpt_EmailListing(Thread& t) {
  auto& MBR = use<Members2>(t);
  base::FixedText<55> CLIPMEMBER;
  ReportRun run(t, "Rpt_EmailListing");
  run.progressTitle = "Creating an e-mail listing...";
  run.files = {&MBR};
  run.primary = &MBR;
  // Members are not counted first: 500 rows stand for the whole.
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.fileName = "Members2";
  run.nothingToPrint = "There are no members with an e-mail address.";
  run.layout = [&] { return emailLayout(CLIPMEMBER, run, MBR); };
  run.view = [&](db::View& v) {
    v.order(Members2::NameKey);
    return v.filter("CLIP(MBR:EmailAddress) > ' '");
  };
  run.compute = [&] {
    std::string name(base::clip(MBR.LastName.str()));
    name += ", ";
    name += base::clip(MBR.FirstName.str());
    CLIPMEMBER = name;
  };
  run.run();
}

}  // namespace qv
