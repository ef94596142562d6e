// Rpt_Statistics_TestValidation: the member status check. Every member's
// status is tested against the member's subscription receipts of the
// period, and each irregular member and receipt prints with its reason:
// an active member with no receipt or a cancelled one, an inactive member
// whose receipt carries an amount.
#include <cstdint>
#include <string>

#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "reports/receipts/statistics.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/report/layout.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

using namespace report;

struct ValidationLocals {
  base::FixedText<45> CLIPNAME;
  base::FixedText<65> REASON;
  std::int32_t MEMBERCOUNT = 0, RECEIPTCOUNT = 0;
};

constexpr std::uint32_t kNavy = rgb(0, 0, 128);

ReportLayout validationLayout(const ValidationLocals& loc, ReportRun& run, const Members2& MBR, const SubsRC& REC) {
  ReportLayout l;
  PageFrame frame(l, run, {.datePicture = "@D017B"}, "Statistics");
  const int width = frame.width();
  struct Column {
    const char* heading;
    int x, width;
    Source source;
    const char* picture;
    bool right;
  };
  const Column columns[] = {
      {"Member status", 250, 2700, bound(loc.CLIPNAME), "@s45", false},
      {"Type", 3000, 900, bound(MBR.MemberType), "@s15", false},
      {"Mem/No.", 3950, 500, bound(MBR.MemberNumber), kMemberNumberPicture, false},
      {"Method", 4500, 600, bound(REC.CashCheque), "@S8", false},
      {"RC Date", 5150, 850, bound(REC.DatePaid), "@D017B", false},
      {"RC/No.", 6050, 450, bound(REC.ReceiptNumber), "@N04", false},
      {"Amount", 6550, 718, bound(REC.Amount), "@N_11.2-", true},
  };
  Band& head = frame.header(1150);
  frame.created(head);
  frame.clubName(head, {0, 250, width, 220});
  frame.title(head, {0, 500, width, 320}, "Member status check", {.size = 14, .color = kNavy});
  const Font bold{.size = 8, .bold = true};
  for (const Column& c : columns)
    head.add(
        fixedText({c.x, 880, c.width, 180}, c.heading).withFont(bold).aligned(c.right ? Align::Right : Align::Left));
  frame.rule(head, 1100);
  // No page number: the sort status on every page.
  Band& foot = frame.footer(350);
  foot.add(fixedText({0, 100, 4500, 200}, "Sort Status: All members alphabetically.").withFont({.size = 8}));
  frame.body(1650);

  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, 560});
  detail.font = Font{.size = 8};
  // A long name or type takes a smaller size, then goes on over further
  // lines, the reason's box moving down under it; the amount keeps to its
  // line.
  detail.fit = Fit::Shrink;
  detail.add(checkBox({0, 20, 160, 160}, bound(MBR.Active)));
  for (const Column& c : columns) {
    Control field = textField({c.x, 0, c.width, 200}, c.source, c.picture);
    detail.add(c.right ? field.aligned(Align::Right).shrinks() : field);
  }
  detail.add(boxControl({250, 230, 4500, 260}));
  detail.add(textField({300, 260, 4400, 200}, bound(loc.REASON), "@s65"));

  Band& summary = l.addBand("DETAIL2", BandKind::Summary, {0, 0, 0, 800});
  summary.add(lineControl({0, 50, width, 0}));
  summary.add(fixedText({0, 120, 1300, 200}, "Membership:"));
  summary.add(textField({1350, 120, 600, 200}, bound(loc.MEMBERCOUNT), "@N5").aligned(Align::Right));
  summary.add(fixedText({0, 340, 1350, 200}, "Subscription receipts:"));
  summary.add(textField({1350, 340, 600, 200}, bound(loc.RECEIPTCOUNT), "@N5").aligned(Align::Right));
  summary.add(fixedText({0, 560, width, 200}, "All members and current subscription receipts have been tested."));
  return l;
}

}  // namespace

void Rpt_Statistics_TestValidation(fiber::Thread& t) {
  ui::message(
      "This process will test all members for...||1.  'Active' members without a subscription receipt.|2.  "
      "'Inactive' members with a subscription receipt.|3.  Members that have a cancelled receipt.",
      "Member Status Check", ui::Icon::Information, ui::Ok);
  auto& MBR = use<Members2>(t);
  auto& REC = use<SubsRC>(t);
  ValidationLocals loc;
  ReportRun run(t, "Rpt_Statistics_TestValidation", MBR);
  run.title = "Processing...";
  run.files = {&MBR, &REC};
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.fileLabel = "SubsRC";
  // AND binds tighter than OR: an active member without a receipt or with
  // a cancelled one, an inactive member's receipt that carries an amount.
  run.order = {.key = &Members2::NameKey,
               .filter = "MBR:Active=1 AND REC:Amount = 0 OR MBR:Active=0 AND REC:Amount > 0"};
  run.view = [&](db::View& v) {
    v.join(REC, SubsRC::Foreign_TransSUBKey, {expr::Ref::of(&MBR.MemberID)}, true);
    return 0;
  };
  run.layout = [&] { return validationLayout(loc, run, MBR, REC); };
  run.record = [&] {
    loc.CLIPNAME = std::string(base::leftTrim(base::clip(MBR.LastName.str()))) + ", " +
                   std::string(base::leftTrim(base::clip(MBR.FirstName.str())));
    loc.REASON = statusReason(REC.ReceiptNumber, REC.Amount.value(), MBR.Active, MBR.SPAREBYTE1);
  };
  auto takeCounts = [&] {
    loc.RECEIPTCOUNT = static_cast<std::int32_t>(db::records(REC));
    loc.MEMBERCOUNT = static_cast<std::int32_t>(db::records(MBR));
  };
  run.finished = takeCounts;
  run.nothingPrinted = [&] {
    takeCounts();
    ui::message("No Status or Subscription receipt irregularities found.||" + std::to_string(loc.MEMBERCOUNT) +
                    "  Members and " + std::to_string(loc.RECEIPTCOUNT) + " Subscription receipts checked.",
                "Process complete...", ui::Icon::Information, ui::Ok);
  };
  run.run();
}

}  // namespace qv
