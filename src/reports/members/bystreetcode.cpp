// Rpt_MemLowDetail_ByStreetCode: the members picked in Select & Sort that
// have a street or area code, in code order and within one code in the
// order chosen there, with the address on the member's line.
#include <string>

#include "common/memberorder.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/memberlines.h"
#include "data/use.h"
#include "reports/members/composers.h"
#include "reports/members/layoutparts.h"
#include "reports/members/memberreports.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/report/engine.h"
#include "runtime/ui/dialogs.h"

namespace qv {

using namespace memberreports;

namespace {

constexpr const char* kNoStreetCodes = "There are no members with a street code";
constexpr const char* kNoCodesForSelection =
    "There are no Street/Area codes for the member selection.||If not in use this code can be entered under Update "
    "Members |but only if it has been turned on (ticked). ||See the 'Extra fields' tab in 'Program Defaults'.";

struct StreetLocals {
  base::FixedText<55> CLIPMEMBER;
  base::FixedText<90> ADDRESS;
  std::int64_t streetCodeCount = 0;
};

report::ReportLayout streetLayout(const StreetLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Members Short List");
  listHeader(f, "Member list by Street Code",
             {{0, "St/Code"}, {600, "Name"}, {2900, "Address"}, {5650, "Type"}, {6550, "No./Status"}});
  selectionFooter(f).add(
      report::fixedText({3100, 100, 3000, 200}, "Only members with a street code are included.").withFont(kFooterFont));
  Band& d = listDetail(f, l, 220);
  d.add(textField({0, 0, 500, 200}, bound(MBR.STREETCODE), "@N6B"));
  d.add(textField({600, 0, 2250, 200}, bound(loc.CLIPMEMBER), "@s55"));
  d.add(textField({2900, 0, 2700, 200}, bound(loc.ADDRESS), "@s90"));
  d.add(textField({5650, 0, 650, 200}, bound(MBR.MemberType), "@s15"));
  // Two small boxes left empty, for ticking by hand on the printed list.
  d.add(report::boxControl({6320, 40, 100, 100}));
  d.add(report::boxControl({6440, 40, 100, 100}));
  d.add(textField({6600, 0, 350, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(checkBox({6990, 20, 160, 160}, activeBox(MBR)));
  grandTotal(f, l, run, true);
  return l;
}

}  // namespace

void Rpt_MemLowDetail_ByStreetCode(Thread& t) {
  const MembersRunOutcome outcome = runMembersReport<StreetLocals>(
      t, "Rpt_MemLowDetail_ByStreetCode", "Creating a Street Code members report ...", streetLayout,
      [&](ReportRun& run, StreetLocals& loc, auto& MBR) {
        run.selectAndSort = true;
        run.reads = db::fieldsOf(MBR, MBR.STREETCODE, MBR.LastName, MBR.FirstName, MBR.MIDDLENAME, MBR.SALUTATION,
                                 MBR.ADDRESS, MBR.ADDRESS2, MBR.CITY, MBR.MemberType, MBR.MemberNumber, MBR.Active);
        run.view = [](db::View& v) { return MemberOrderAndFilter(v, {.leading = "+MBR:STREETCODE"}); };
        // Every member read counts as handled (the nothing-to-print test
        // counts those); only those with a street code are printed.
        run.afterRead = [&] {
          if (loc.streetCodeCount == 0) run.GRANDTOTALSTRING = kNoStreetCodes;
        };
        run.record = [&] {
          loc.CLIPMEMBER = clipMember(MBR);
          loc.ADDRESS = streetAddress(MBR);
        };
        run.printDetail = [&](report::Report& r) {
          if (MBR.STREETCODE <= 0) return;
          ++loc.streetCodeCount;
          run.GRANDTOTALSTRING = membersListedLine(loc.streetCodeCount, run.membership());
          r.print("detail");
        };
      });
  // Nobody handled from a selection that was made and read (not Select &
  // Sort cancelled, nor a view that could not be set up): say why.
  using End = PassCounts::End;
  if (outcome.handled == 0 && (outcome.counts.end == End::Completed || outcome.counts.end == End::Cancelled))
    ui::message(kNoCodesForSelection, "Nothing to print because...", ui::Icon::Information, ui::Ok);
}

}  // namespace qv
