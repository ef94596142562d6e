// Rpt_MembersDateJoinedForSelMonth: the members who joined in one month of
// any year, with their status and whether they keep it at the rollover; the
// "before" and "after" lists of the monthly make-inactive run. It tells its
// caller that nobody joined in that month by leaving GLO.BirthdayMonth 13.
#include <string>

#include "common/globals.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/memberlines.h"
#include "data/use.h"
#include "reports/members/composers.h"
#include "reports/members/layoutparts.h"
#include "reports/members/memberreports.h"
#include "runtime/base/text.h"
#include "runtime/db/view.h"

namespace qv {

using namespace memberreports;

namespace {

// The month report's "nobody joined" answer to its caller.
constexpr std::uint8_t kNobodyJoined = 13;

struct MonthLocals : ShortListLocals {
  base::FixedText<45> HEADERSTRG;
  int month = 0;  // as chosen, for the summary line
  std::int64_t listed = 0;
};

report::ReportLayout monthLayout(const MonthLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Members Short List");
  Band& head = listHeader(f, "",
                          {{0, "Joined"},
                           {800, "Name"},
                           {3700, "Type"},
                           {4650, "Categories"},
                           {6050, "No."},
                           {6450, "Status"},
                           {6900, "Status"}});
  head.add(textField({0, 250, 5000, 300}, bound(loc.HEADERSTRG), "@s45").withFont({.size = 12, .color = kNavy}));
  head.add(report::fixedText({6950, 800, 800, 150}, "Retained Y/N").withFont({.size = 6}));
  fixedFooter(f, "Excludes members with no Date Joined.");
  Band& d = listDetail(f, l, 220);
  d.add(textField({0, 0, 750, 200}, bound(MBR.DateJoin), "@D017B"));
  d.add(textField({800, 0, 2850, 200}, bound(loc.CLIPMEMBER), "@s50"));
  d.add(textField({3700, 0, 900, 200}, bound(MBR.MemberType), "@s15"));
  categoriesColumn(d, {4650, 0, 1350, 200}, bound(loc.CATEGORIESSTRING));
  d.add(textField({6050, 0, 350, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(checkBox({6500, 20, 160, 160}, activeBox(MBR)));
  d.add(checkBox({7000, 20, 160, 160}, report::compute([&MBR] { return std::int64_t{flagBox(MBR.SPAREBYTE1)}; })));
  grandTotal(f, l, run, true);
  return l;
}

}  // namespace

void Rpt_MembersDateJoinedForSelMonth(Thread& t) {
  chooseMonthOnly(t);
  const MembersRunOutcome outcome = runMembersReport<MonthLocals>(
      t, "Rpt_MembersDateJoinedForSelMonth", "", monthLayout, [&](ReportRun& run, MonthLocals& loc, auto& MBR) {
        loc.month = GLO.BirthdayMonth;
        loc.HEADERSTRG = "Members with a Date Joined in " + std::string(base::monthName(loc.month));
        run.hidden = true;  // no progress and no Cancel: the monthly run goes straight on
        run.progressBase = ProgressBase::Fixed;
        run.fixedBase = 0;
        run.order = {.key = &Members2::DATEJOINEDKEY, .filter = "MONTH(MBR:DateJoin)=GLO:BirthdayMonth"};
        run.reads = db::fieldsOf(MBR, MBR.DateJoin, MBR.LastName, MBR.FirstName, MBR.SALUTATION, MBR.Cat,
                                 MBR.MemberType, MBR.MemberNumber, MBR.Active, MBR.SPAREBYTE1);
        run.afterRead = [&] { run.GRANDTOTALSTRING = monthJoinedLine(++loc.listed, loc.month); };
        run.record = [&] {
          loc.CLIPMEMBER = dateJoinedName(MBR);
          loc.CATEGORIESSTRING = categoryMarks(MBR);
        };
      });
  if (outcome.handled == 0 && outcome.counts.end == PassCounts::End::Completed) GLO.BirthdayMonth = kNobodyJoined;
}

}  // namespace qv
