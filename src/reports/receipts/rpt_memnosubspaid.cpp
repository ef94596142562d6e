// Rpt_MemNoSubsPaid: the members, in name order, who have no subscription
// receipt at all, and the cancelled subscription receipts, each counted.
#include <algorithm>
#include <cstdint>
#include <string>

#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "reports/receipts/receiptlistings.h"
#include "runtime/base/text.h"
#include "runtime/db/view.h"
#include "runtime/report/layout.h"

namespace qv {

using fiber::Thread;

namespace {

// The run's hooks write these fields and the layout's controls are bound to them, so the object
// must outlive the run; Rpt_MemNoSubsPaid declares it before the run for that reason.
struct NoSubsLocals {
  base::FixedText<55> CLIPFIRSTNAMES;
  base::FixedText<10> SHOWSTATUS2;
  base::FixedText<25> DESCRIPTION;
  // 32-bit: a club with more than 32,767 such members still counts right.
  std::int32_t noReceipt = 0, cancelled = 0;
  // The longer sentence has 52 characters after its count, so a ten-digit count makes 62 of the
  // 70.
  base::FixedText<70> GRANDTOTALSTRING1, GRANDTOTALSTRING2;  // two counts whole in their line
};

constexpr std::uint32_t kNavy = report::rgb(0, 0, 128);

report::ReportLayout noSubsLayout(const NoSubsLocals& loc, ReportRun& run, const db::File<Members2>& MBR,
                                  const db::File<SubsRC>& REC) {
  using namespace report;
  ReportLayout l;
  PageFrame frame(l, run, {}, "Members List");
  const int width = frame.width();
  struct Column {
    const char* heading;
    int x, width;
    Source source;
    const char* picture;
  };
  // Headings and detail fields are both built from this table, so they stay aligned. Each column
  // starts 50 after the one before it ends (0 + 3000, then 3050), and the last ends at 6700 + 568
  // = 7268; widening one means moving those to its right.
  const Column columns[] = {
      {"Member", 0, 3000, bound(loc.CLIPFIRSTNAMES), "@s55"}, {"RC/No", 3050, 550, bound(REC.ReceiptNumber), "@N04B"},
      {"Reason", 3650, 1500, bound(loc.DESCRIPTION), "@s25"}, {"M/No.", 5200, 550, bound(MBR.MemberNumber), kMemberNumberPicture},
      {"Type", 5800, 850, bound(MBR.MemberType), "@s15"},     {"Status", 6700, 568, bound(loc.SHOWSTATUS2), "@s10"}};
  Band& head = frame.header(1150);
  frame.created(head);
  frame.clubName(head, {0, 260, width, 220});
  frame.title(head, {0, 540, width, 320},
              "Members with a zero subscription receipt total:", {.size = 14, .color = kNavy});
  for (const Column& c : columns) head.add(fixedText({c.x, 900, c.width, 200}, c.heading).withFont({.bold = true}));
  frame.rule(head, 1120);
  Band& foot = frame.footer(350);
  foot.add(fixedText({0, 100, 4000, 200}, "Sort Status:   All Members Alphabetically."));
  frame.pageNumber(foot, {width - 1500, 100, 1500, 200});
  frame.body(1650);
  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, 220});
  detail.fit = Fit::Shrink;  // a long name or type: smaller, then over further lines
  for (const Column& c : columns) detail.add(textField({c.x, 0, c.width, 200}, c.source, c.picture));
  Band& summary = l.addBand("DETAIL2", BandKind::Summary, {0, 0, 0, 550});
  summary.add(lineControl({0, 50, width, 0}));
  summary.add(textField({0, 120, width, 200}, bound(loc.GRANDTOTALSTRING1), "@s70"));
  summary.add(textField({0, 340, width, 200}, bound(loc.GRANDTOTALSTRING2), "@s70"));
  return l;
}

}  // namespace

// The cut comes after the parts are joined, so an overlong name loses its end first and keeps the
// last name.
std::string noSubsMemberName(const Members2& m) { return cutName(trimmedFullName(m), 55); }

// Sets up the run through hooks that capture the locals by reference, then runs it before
// returning, so those references stay valid. Each hook has to be in place before run.run().
void Rpt_MemNoSubsPaid(Thread& t) {
  auto& MBR = use<Members2>(t);
  auto& REC = use<SubsRC>(t);
  NoSubsLocals loc;
  ReportRun run(t, "Rpt_MemNoSubsPaid", MBR);
  run.title = "Creating a membership report ...";
  run.files = {&MBR, &REC};
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.fileLabel = "SubsRC";
  run.layout = [&] { return noSubsLayout(loc, run, MBR, REC); };
  // One test serves both groups: a member without a receipt has no amount, and a cancelled receipt
  // passes when its amount is zero. A receipt of 25.00 drops its row.
  run.order = {.key = &Members2::NameKey, .filter = "REC:Amount=0 "};
  run.view = [&](db::View& v) {
    // The last argument keeps members with no matching receipt in the view; without it the join
    // would drop the very members this listing looks for.
    v.join(REC, SubsRC::Foreign_TransSUBKey, {expr::Ref::of(&MBR.MemberID)}, true);
    // Counts the whole member file, which suits a message meant for a run that selected nobody.
    run.nothingToPrint = std::to_string(db::records(MBR)) + "  (All) members have a subscription receipt.";
    return 0;
  };
  // Counts the row and rebuilds both sentences each time, so the summary band finds them complete
  // after whichever row is last. Two rows without a receipt and one cancelled leave counts of 2
  // and 1.
  run.afterRead = [&] {
    // Only this exact description marks a cancelled receipt; any other row that passed the filter
    // goes to the other count.
    const bool cancelled = REC.DESCRIPTION.str() == "Cancelled";
    ++(cancelled ? loc.cancelled : loc.noReceipt);
    loc.DESCRIPTION = cancelled ? "Receipt cancelled" : "No receipt";
    loc.GRANDTOTALSTRING1 = std::to_string(loc.noReceipt) + "  members do not have a subscription receipt at all.";
    loc.GRANDTOTALSTRING2 = std::to_string(loc.cancelled) + "  members have a cancelled subscription receipt.";
  };
  run.record = [&] {
    // Blank for a status that is neither, never the previous member's.
    loc.SHOWSTATUS2 = MBR.Active == 1 ? "Active" : MBR.Active == 0 ? "Inactive" : "";
    loc.CLIPFIRSTNAMES = noSubsMemberName(MBR);
  };
  run.run();
}

}  // namespace qv
