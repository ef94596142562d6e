// Rpt_MembershipRegister and Rpt_MembershipByNumber: every member, by name
// with the postal address, or by member number on one line.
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

struct RegisterLocals {
  base::FixedText<10> SHOWSTATUS2;
  base::FixedText<55> CLIPFIRSTNAMES;
  base::FixedText<105> CLIPADDRESS;
};

// Two printed lines per member: the columns at the top of the band and the address below them at
// 210. The address runs from 200 for 7000 and so ends at 7200, level with the end of the Joined
// column (6300 + 900).
report::ReportLayout registerLayout(const RegisterLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Members List");
  // Each heading position repeats the x of its field in the detail band, such as 5500 for Status,
  // so moving a column means changing both places.
  listHeader(f, "Membership register",
             {{0, "Member"}, {3500, "Occupation"}, {5000, "No."}, {5500, "Status"}, {6300, "Joined"}});
  fixedFooter(f, "Sort Status: All Members Alphabetically.");
  Band& d = listDetail(f, l, 480);
  d.add(textField({0, 0, 3450, 200}, bound(loc.CLIPFIRSTNAMES), "@s55"));
  d.add(textField({3500, 0, 1450, 200}, bound(MBR.OCCUPATION), "@s20"));
  d.add(textField({5000, 0, 450, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(textField({5500, 0, 750, 200}, bound(loc.SHOWSTATUS2), "@s10"));
  d.add(textField({6300, 0, 900, 200}, bound(MBR.DateJoin), "@D017B"));
  d.add(textField({200, 210, 7000, 200}, bound(loc.CLIPADDRESS), "@s105"));
  underline(f, d, 440);
  grandTotal(f, l, run, false);
  return l;
}

using ByNumberLocals = ShortListLocals;

// One line per member in a band 220 high. The name and the category marks come from the locals;
// the other columns are bound straight to the record.
report::ReportLayout byNumberLayout(const ByNumberLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Members Short List");
  listHeader(f, "All Members by Member Number",
             {{0, "No."}, {450, "Name"}, {3100, "Type"}, {4100, "Categories"}, {5800, "Joined"}, {6700, "Status"}});
  fixedFooter(f, "Sorted by: All members by Member Number.");
  Band& d = listDetail(f, l, 220);
  d.add(textField({0, 0, 400, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(textField({450, 0, 2600, 200}, bound(loc.CLIPMEMBER), "@s55"));
  d.add(textField({3100, 0, 950, 200}, bound(MBR.MemberType), "@s15"));
  categoriesColumn(d, {4100, 0, 1650, 200}, bound(loc.CATEGORIESSTRING));
  d.add(textField({5800, 0, 850, 200}, bound(MBR.DateJoin), "@D017B"));
  // The box sits 100 to the right of its heading at 6700. At 160 high and 20 down it ends at 180,
  // inside the 200 height of the text beside it.
  d.add(checkBox({6800, 20, 160, 160}, activeBox(MBR)));
  grandTotal(f, l, run, true);
  return l;
}

}  // namespace

void Rpt_MembershipRegister(Thread& t) {
  // A program-wide value, cleared before the run starts and not put back afterwards. The report by
  // number leaves it alone.
  GLO.AllowRangeOptions = 0;
  runMembersReport<RegisterLocals>(t, "Rpt_MembershipRegister", "Creating a membership report ...", registerLayout,
                                   [&](ReportRun& run, RegisterLocals& loc, auto& MBR) {
                                     run.membersListed = true;
                                     // A key and no filter: active and inactive members are both
                                     // listed, and the Status column tells them apart.
                                     run.order = {.key = &Members2::NameKey};
                                     // The buffer holds only the fields named here, so the list
                                     // must cover what the composers take as well as what the
                                     // layout binds. The address parts, for example, are bound to
                                     // no field and reach the page through registerAddress.
                                     run.reads = db::fieldsOf(MBR, MBR.Active, MBR.LastName, MBR.FirstName,
                                                              MBR.MIDDLENAME, MBR.SALUTATION, MBR.ADDRESS,
                                                              MBR.ADDRESS2, MBR.CITY, MBR.STATECODE, MBR.ZIPCODE,
                                                              MBR.OCCUPATION, MBR.MemberNumber, MBR.DateJoin);
                                     // Called after this setup function has returned. It works on
                                     // the run's locals and record by reference, so they have to
                                     // last as long as the run does.
                                     run.record = [&] {
                                       loc.SHOWSTATUS2 = statusText(MBR.Active);
                                       loc.CLIPFIRSTNAMES = registerName(MBR);
                                       loc.CLIPADDRESS = registerAddress(MBR);
                                     };
                                   });
}

void Rpt_MembershipByNumber(Thread& t) {
  runMembersReport<ByNumberLocals>(t, "Rpt_MembershipByNumber", "Creating a membership report ...", byNumberLayout,
                                   [&](ReportRun& run, ByNumberLocals& loc, auto& MBR) {
                                     run.files = {&use<MPhones>(t), &MBR};
                                     run.membersListed = true;
                                     run.order = {.key = &Members2::MEMBERNUMBERKEY};
                                     // No address parts here, since no column prints them. Cat is
                                     // read for categoryMarks, and a new column needs its field
                                     // added to this list.
                                     run.reads = db::fieldsOf(MBR, MBR.MemberNumber, MBR.LastName, MBR.FirstName,
                                                              MBR.MIDDLENAME, MBR.SALUTATION, MBR.MemberType, MBR.Cat,
                                                              MBR.DateJoin, MBR.Active);
                                     run.record = [&] {
                                       loc.CLIPMEMBER = clipMember(MBR);
                                       loc.CATEGORIESSTRING = categoryMarks(MBR);
                                     };
                                   });
}

}  // namespace qv
