// Rpt_EmailListing: every member who has an e-mail address, in name order.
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

constexpr std::uint32_t kNavy = report::rgb(0, 0, 128);
constexpr std::uint32_t kGrey = report::rgb(128, 128, 128);
constexpr std::uint32_t kLightGrey = report::rgb(192, 192, 192);

report::ReportLayout emailLayout(const base::FixedText<55>& CLIPMEMBER, ReportRun& run, db::File<Members2>& MBR) {
  using namespace report;
  ReportLayout l;
  PageFrame frame(l, run, {}, "Email");
  const int kWidth = frame.width();
  const Font grey{.size = 8, .color = kGrey};
  Band& head = frame.header(1000);
  // The title and the club's name stand between the label and the date.
  frame.createdLabel(head);
  frame.title(head, {0, 250, 3000, 320}, "e-mail listing:", {.size = 14, .color = kNavy});
  frame.clubName(head, {3100, 300, 4168, 220});
  frame.createdStamp(head);
  frame.rule(head, 700);
  Band& foot = frame.footer(350);
  foot.add(fixedText({0, 100, 2500, 200}, "Sorted by: Member name.").withFont(grey));
  frame.pageNumber(foot, {3000, 100, 1300, 200});
  foot.add(fixedText({4400, 100, 2868, 200}, "Sort Status: Only members with an e-mail address").withFont(grey));
  frame.body(1500);

  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, 260});
  // A long name or address takes a smaller size, then goes on over further
  // lines.
  detail.fit = Fit::Shrink;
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
  ReportRun run(t, "Rpt_EmailListing", MBR);
  run.title = "Creating an e-mail listing...";
  // Members are not counted first: 500 rows stand for the whole.
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.fileLabel = "Members2";
  run.nothingToPrint = "There are no members with an e-mail address.";
  run.layout = [&] { return emailLayout(CLIPMEMBER, run, MBR); };
  run.order = {.key = &Members2::NameKey, .filter = "CLIP(MBR:EmailAddress) > ' '"};
  run.record = [&] { CLIPMEMBER = lastFirstName(MBR); };
  run.run();
}

}  // namespace qv
