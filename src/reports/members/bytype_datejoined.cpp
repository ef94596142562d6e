// Rpt_MemGroupedByType: every member in member-type order on one line.
// Rpt_MembersByDateJoined: every member with a join date, in the order of
// joining, with the term of membership to the day of the run.
#include <string>

#include "common/globals.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/memberlines.h"
#include "data/use.h"
#include "reports/members/composers.h"
#include "reports/members/layoutparts.h"
#include "reports/members/memberreports.h"
#include "runtime/db/view.h"

namespace qv {

using namespace memberreports;

namespace {

// Both reports here share these locals; the list by type never sets DATESTRING and has no column
// for it.
struct ListLocals : ShortListLocals {
  base::FixedText<30> DATESTRING;
};

// The columns are bound to loc and MBR rather than given text, so the strings in loc must be
// composed for a member before its detail line prints; the record step in Rpt_MemGroupedByType
// does that.
report::ReportLayout byTypeLayout(const ListLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Members Short List");
  listHeader(f, "All Members Grouped by Member Type",
             {{0, "Name"}, {3000, "Type"}, {4000, "Categories"}, {5700, "Joined"}, {6500, "No."}, {6900, "Status"}});
  Band& foot = f.footer(550);
  const report::Font grey{.size = 8, .color = kGrey};
  foot.add(report::fixedText({0, 100, 2500, 200}, "Sorted by: Member Type").withFont(grey));
  foot.add(report::fixedText({0, 320, 900, 200}, "Sort Status:").withFont(grey));
  foot.add(textField({950, 320, 2000, 200}, bound(GLO.GetForReportFilter), "@s20").withFont(grey).shrinks());
  f.pageNumber(foot, {f.width() - 1300, 100, 1300, 200});
  // Column starts repeat those of the headings above, but for the status box, set 50 further in. A
  // column ends 50 before the next begins (3000 + 950 = 3950, then 4000), so moving one means
  // changing both places.
  Band& d = listDetail(f, l, 220);
  d.add(textField({0, 0, 2950, 200}, bound(loc.CLIPMEMBER), "@s55"));
  d.add(textField({3000, 0, 950, 200}, bound(MBR.MemberType), "@s15"));
  categoriesColumn(d, {4000, 0, 1650, 200}, bound(loc.CATEGORIESSTRING));
  d.add(textField({5700, 0, 750, 200}, bound(MBR.DateJoin), "@D017B"));
  d.add(textField({6500, 0, 350, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(checkBox({6950, 20, 160, 160}, activeBox(MBR)));
  grandTotal(f, l, run, true);
  return l;
}

report::ReportLayout dateJoinedLayout(const ListLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Members Short List");
  listHeader(f, "Members by date joined",
             {{0, "Joined"},
              {750, "Term to date"},
              {2200, "Name"},
              {4300, "Type"},
              {5250, "Categories"},
              {6550, "No."},
              {6900, "Status"}});
  // This puts the run's DateJoin filter into words, so the two have to change together.
  fixedFooter(f, "Sorted by: Term   (Excludes members with no date joined)");
  Band& d = listDetail(f, l, 220);
  d.add(textField({0, 0, 700, 200}, bound(MBR.DateJoin), "@D017B"));
  d.add(textField({750, 0, 1400, 200}, bound(loc.DATESTRING), "@s30"));
  d.add(textField({2200, 0, 2050, 200}, bound(loc.CLIPMEMBER), "@s50"));
  d.add(textField({4300, 0, 900, 200}, bound(MBR.MemberType), "@s15"));
  categoriesColumn(d, {5250, 0, 1250, 200}, bound(loc.CATEGORIESSTRING));
  d.add(textField({6550, 0, 350, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(checkBox({6950, 20, 160, 160}, activeBox(MBR)));
  grandTotal(f, l, run, true);
  return l;
}

}  // namespace

// No filter is set, so inactive members and those without a join date are listed too.
void Rpt_MemGroupedByType(Thread& t) {
  runMembersReport<ListLocals>(t, "Rpt_MemGroupedByType", "Grouped by Type report ...", byTypeLayout,
                               [&](ReportRun& run, ListLocals& loc, auto& MBR) {
                                 run.files = {&use<MPhones>(t), &MBR};
                                 run.membersListed = true;
                                 run.nothingToPrint = "There are no members to print.";
                                 run.order = {.key = &Members2::TypeKey};
                                 // clipMember needs the four name parts and categoryDots needs
                                 // Cat; the other fields go straight into columns. A field newly
                                 // used by the layout or a composer belongs in this list as well.
                                 run.reads = db::fieldsOf(MBR, MBR.LastName, MBR.FirstName, MBR.MIDDLENAME,
                                                          MBR.SALUTATION, MBR.Cat, MBR.MemberType, MBR.DateJoin,
                                                          MBR.MemberNumber, MBR.Active);
                                 // This is stored in the run and called after the setup function
                                 // has returned. It may capture loc and MBR because they are
                                 // references to objects held by the caller; a local variable of
                                 // the setup function would be gone by then.
                                 run.record = [&] {
                                   loc.CLIPMEMBER = clipMember(MBR);
                                   loc.CATEGORIESSTRING = categoryDots(MBR);
                                 };
                               });
}

void Rpt_MembersByDateJoined(Thread& t) {
  runMembersReport<ListLocals>(t, "Rpt_MembersByDateJoined", "Creating a membership report ...", dateJoinedLayout,
                               [&](ReportRun& run, ListLocals& loc, auto& MBR) {
                                 run.membersListed = true;
                                 // The progress stays at "0% Completed": the members are not counted first.
                                 run.progressBase = ProgressBase::Fixed;
                                 run.fixedBase = 0;
                                 // Going by join date puts the longest term first. The filter also
                                 // means that termOfMembership is not handed an empty date from
                                 // this list.
                                 run.order = {.key = &Members2::DATEJOINEDKEY, .filter = "MBR:DateJoin > 0"};
                                 // MIDDLENAME is not in this list, unlike the one by type, because
                                 // dateJoinedName does not use it.
                                 run.reads = db::fieldsOf(MBR, MBR.DateJoin, MBR.LastName, MBR.FirstName,
                                                          MBR.SALUTATION, MBR.Cat, MBR.MemberType, MBR.MemberNumber,
                                                          MBR.Active);
                                 run.record = [&] {
                                   loc.CLIPMEMBER = dateJoinedName(MBR);
                                   loc.CATEGORIESSTRING = categoryMarks(MBR);
                                   // The term runs to the report's own date: joined 15 March 2010
                                   // and reported on 10 May 2024, the column shows "14 years 1
                                   // month".
                                   loc.DATESTRING = termOfMembership(MBR.DateJoin, run.RPTDATE);
                                 };
                               });
}

}  // namespace qv
