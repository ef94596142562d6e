// Rpt_MemLowDetail, Rpt_MemMedDetail, Rpt_MemHighDetail: the members picked
// in Select & Sort, in the order chosen there, on one, two or four lines.
#include <string>

#include "common/globals.h"
#include "common/memberorder.h"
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

constexpr const char* kDate = "@D017B";
constexpr const char* kNumber = kMemberNumberPicture;

// The layout binds to these fields and the record hook refills them for the member at hand, so
// they must live as long as the run. The three bytes are the states of check boxes, 0 or 1.
struct LowLocals : ShortListLocals {
  std::uint8_t EMAILYN = 0, EXCLULETTERS = 0, EXCLULABELS = 0;
};

// The settings every Select & Sort member list shares.
void selectedMembers(ReportRun& run) {
  run.selectAndSort = true;
  run.membersListed = true;
  // Order and filter both come from the user's choice, through this one call on the view.
  run.view = [](db::View& v) { return MemberOrderAndFilter(v); };
}

// The two detailed lists read more per record: progress by bytes read, a
// tick every thousand records.
void detailedMembers(ReportRun& run) {
  // The shared settings come first, then what differs; the low detail list calls selectedMembers
  // directly and keeps the run's own progress settings.
  selectedMembers(run);
  run.recordsPerTick = 1000;
  run.progressBase = ProgressBase::Bytes;
}

// Describes the page once; the values are bound, not copied, and so follow loc and MBR from record
// to record. The x of a column is written twice, in the heading and in the detail field (Type is
// 2350 in both), so move the two together.
report::ReportLayout lowLayout(const LowLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Members Short List");
  Band& head = listHeader(f, "Member list",
                          {{0, "Name"},
                           {2350, "Type"},
                           {3300, "Categories"},
                           {4950, "Joined"},
                           {5750, "No."},
                           {6100, "Status"},
                           {6500, "Exclu."},
                           {6950, "Email"}});
  // A second, smaller line under "Exclu." that names the two boxes below it: letters at 6500,
  // labels at 6700. Swapping the boxes means swapping this text.
  head.add(report::fixedText({6500, 800, 500, 150}, "Let/Lab").withFont({.size = 6}));
  selectionFooter(f);
  Band& d = listDetail(f, l, 220);
  d.add(textField({0, 0, 2300, 200}, bound(loc.CLIPMEMBER), "@s55"));
  d.add(textField({2350, 0, 900, 200}, bound(MBR.MemberType), "@s15"));
  categoriesColumn(d, {3300, 0, 1600, 200}, bound(loc.CATEGORIESSTRING));
  d.add(textField({4950, 0, 750, 200}, bound(MBR.DateJoin), kDate));
  d.add(textField({5750, 0, 350, 200}, bound(MBR.MemberNumber), kNumber));
  d.add(checkBox({6200, 20, 160, 160}, activeBox(MBR)));
  d.add(checkBox({6500, 20, 160, 160}, bound(loc.EXCLULETTERS)));
  d.add(checkBox({6700, 20, 160, 160}, bound(loc.EXCLULABELS)));
  d.add(checkBox({6990, 20, 160, 160}, bound(loc.EMAILYN)));
  // With a rule, because the one-line details draw none of their own. The two longer lists
  // underline each member and pass false.
  grandTotal(f, l, run, true);
  return l;
}

// The lengths match the pictures in medLayout, for example 60 characters of ADDRESS with "@s60";
// widen both or the added text won't show.
struct MedLocals {
  base::FixedText<25> FIRSTNAMES;
  base::FixedText<60> ADDRESS;
  base::FixedText<40> CITY;
  base::FixedText<15> CATS;  // CAT1 to CAT12 side by side
};

// Two text lines per member, at 0 and 210, with the light rule at 440 inside a band 480 deep. A
// further line needs a deeper band and a lower rule.
report::ReportLayout medLayout(const MedLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Members List");
  listHeader(f, "Member list",
             {{0, "Name"}, {1900, "Address"}, {4800, "Categories"}, {5700, "Type/Joined/No./Status"}});
  selectionFooter(f);
  Band& d = listDetail(f, l, 480);
  d.add(textField({0, 0, 1850, 200}, bound(MBR.LastName), "@s25"));
  d.add(textField({1900, 0, 3700, 200}, bound(loc.ADDRESS), "@s60"));
  d.add(textField({5700, 0, 1000, 200}, bound(MBR.MemberType), "@s15"));
  d.add(textField({0, 210, 1850, 200}, bound(loc.FIRSTNAMES), "@s25"));
  d.add(textField({1900, 210, 2850, 200}, bound(loc.CITY), "@s40"));
  // The picture is given because CATS holds 15 characters; the column's default is for the 30
  // character marks of the other two lists.
  categoriesColumn(d, {4800, 210, 850, 200}, bound(loc.CATS), "@s15");
  d.add(textField({5700, 210, 750, 200}, bound(MBR.DateJoin), kDate));
  d.add(textField({6500, 210, 350, 200}, bound(MBR.MemberNumber), kNumber));
  d.add(checkBox({6950, 230, 160, 160}, activeBox(MBR)));
  underline(f, d, 440);
  grandTotal(f, l, run, false);
  return l;
}

struct HighLocals {
  base::FixedText<25> LASTNAME;
  base::FixedText<35> CLIPFIRSTNAMES;
  base::FixedText<40> CITY;
  base::FixedText<30> CATEGORIESSTRING;
};

// Four text lines per member, 210 apart (0, 210, 420, 630), then the rule at 860 in a band 900
// deep. The three column starts, 0, 2900 and 5400, are those of the headings, whose texts list
// what stands below them from top to bottom.
report::ReportLayout highLayout(const HighLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Members List");
  listHeader(f, "Member List",
             {{0, "Name\\Address"}, {2900, "Occupation\\email"}, {5400, "Type\\Cats\\Status\\Joined\\HC"}});
  selectionFooter(f);
  Band& d = listDetail(f, l, 900);
  d.add(textField({0, 0, 1500, 200}, bound(loc.LASTNAME), "@s25"));
  d.add(textField({1550, 0, 2300, 200}, bound(loc.CLIPFIRSTNAMES), "@s35"));
  d.add(textField({5400, 0, 1000, 200}, bound(MBR.MemberType), "@s15"));
  d.add(textField({6500, 0, 400, 200}, bound(MBR.MemberNumber), kNumber));
  d.add(textField({0, 210, 2800, 200}, bound(MBR.ADDRESS), "@s35"));
  categoriesColumn(d, {5400, 210, 1500, 200}, bound(loc.CATEGORIESSTRING));
  d.add(checkBox({6950, 230, 160, 160}, activeBox(MBR)));
  // Bound to the record buffer itself, so it prints what the record hook leaves there, which may
  // be the city line instead of a second address.
  d.add(textField({0, 420, 2800, 200}, bound(MBR.ADDRESS2), "@s35"));
  d.add(textField({2900, 420, 1500, 200}, bound(MBR.OCCUPATION), "@s20"));
  d.add(textField({5400, 420, 750, 200}, bound(MBR.DateJoin), kDate));
  d.add(textField({0, 630, 2800, 200}, bound(loc.CITY), "@s40"));
  d.add(textField({2900, 630, 2450, 200}, bound(MBR.EmailAddress), "@s60"));
  d.add(textField({5400, 630, 400, 200}, bound(MBR.HandicapNumber), "@N(5)B"));
  d.add(textField({5850, 630, 600, 200}, bound(MBR.HandicapString), "@s10"));
  d.add(textField({6500, 630, 750, 200}, bound(MBR.HandicapDate), kDate));
  underline(f, d, 860);
  grandTotal(f, l, run, false);
  return l;
}

}  // namespace

// The setup passed here only fills in the run; runMembersReport starts it afterwards, with
// lowLayout supplying the page. Unlike the two detailed lists, this one leaves
// GLO.AllowRangeOptions as it finds it.
void Rpt_MemLowDetail(Thread& t) {
  runMembersReport<LowLocals>(t, "Rpt_MemLowDetail", "Creating a low detail members report ...", lowLayout,
                              [&](ReportRun& run, LowLocals& loc, auto& MBR) {
                                run.files = {&use<MPhones>(t), &MBR};
                                selectedMembers(run);
                                run.printerCaption = "Choose Print Device";
                                // Has to cover both the fields the layout binds and those the hook
                                // below works from. EmailAddress is never printed here, yet the
                                // Email box depends on it.
                                run.reads = db::fieldsOf(MBR, MBR.LastName, MBR.FirstName, MBR.MIDDLENAME,
                                                         MBR.SALUTATION, MBR.Cat, MBR.EmailAddress,
                                                         MBR.EXCLUFROMLETTERS, MBR.EXCLUFROMMAILINGLABELS,
                                                         MBR.MemberType, MBR.DateJoin, MBR.MemberNumber, MBR.Active);
                                // Called after this setup has returned, so it may capture only
                                // what outlives it. loc and MBR belong to runMembersReport and
                                // last until the run is over; a variable local to this setup would
                                // dangle.
                                run.record = [&] {
                                  loc.CLIPMEMBER = clipMember(MBR);
                                  loc.CATEGORIESSTRING = categoryMarks(MBR);
                                  loc.EMAILYN = MBR.EmailAddress.empty() ? 0 : 1;
                                  // flagBox is used as in activeBox, so that a stored value other
                                  // than 0 or 1 shows as an empty box.
                                  loc.EXCLULETTERS = flagBox(MBR.EXCLUFROMLETTERS);
                                  loc.EXCLULABELS = flagBox(MBR.EXCLUFROMMAILINGLABELS);
                                };
                              });
}

void Rpt_MemMedDetail(Thread& t) {
  // Cleared before the run is created, so the whole run sees 0; it is not put back afterwards.
  GLO.AllowRangeOptions = 0;
  runMembersReport<MedLocals>(t, "Rpt_MemMedDetail", "Creating a detailed members report ...", medLayout,
                              [&](ReportRun& run, MedLocals& loc, auto& MBR) {
                                detailedMembers(run);
                                // STATECODE and ZIPCODE have no field of their own in medLayout;
                                // they are listed for the composed address lines. Keep them when
                                // trimming this list.
                                run.reads = db::fieldsOf(MBR, MBR.LastName, MBR.FirstName, MBR.MIDDLENAME,
                                                         MBR.SALUTATION, MBR.ADDRESS, MBR.ADDRESS2, MBR.CITY,
                                                         MBR.STATECODE, MBR.ZIPCODE, MBR.Cat, MBR.MemberType,
                                                         MBR.DateJoin, MBR.MemberNumber, MBR.Active);
                                run.record = [&] {
                                  loc.FIRSTNAMES = firstNames(MBR);
                                  loc.ADDRESS = addressAndSecond(MBR);
                                  loc.CITY = cityLine(MBR);
                                  // Cells rather than the marks used by the other two lists: this
                                  // form fits the 15 characters of CATS.
                                  loc.CATS = categoryCells(MBR);
                                };
                              });
}

// Works like the medium list but also changes the record buffer in its hook, so the order of the
// steps there matters.
void Rpt_MemHighDetail(Thread& t) {
  GLO.AllowRangeOptions = 0;
  runMembersReport<HighLocals>(t, "Rpt_MemHighDetail", "Creating a detailed members report ...", highLayout,
                               [&](ReportRun& run, HighLocals& loc, auto& MBR) {
                                 detailedMembers(run);
                                 run.reads = db::fieldsOf(
                                     MBR, MBR.LastName, MBR.FirstName, MBR.MIDDLENAME, MBR.SALUTATION, MBR.Cat,
                                     MBR.ADDRESS, MBR.ADDRESS2, MBR.CITY, MBR.STATECODE, MBR.ZIPCODE, MBR.MemberType,
                                     MBR.MemberNumber, MBR.Active, MBR.OCCUPATION, MBR.DateJoin, MBR.EmailAddress,
                                     MBR.HandicapNumber, MBR.HandicapString, MBR.HandicapDate);
                                 run.record = [&] {
                                   loc.LASTNAME = MBR.LastName.str();
                                   loc.CLIPFIRSTNAMES = firstNames(MBR);
                                   loc.CATEGORIESSTRING = categoryMarks(MBR);
                                   // Must be composed before the test below, which may move this
                                   // text and then empty it.
                                   loc.CITY = cityLine(MBR);
                                   // The city line moves up into an empty second address line (in the
                                   // buffer only: the record is not written back).
                                   if (MBR.ADDRESS2.empty()) {
                                     // Cut to 35 characters, the width ADDRESS2 is printed in,
                                     // while loc.CITY holds up to 40: a city line of 38 characters
                                     // loses its last three when it moves up.
                                     MBR.ADDRESS2 = std::string(base::firstChars(loc.CITY.str(), 35));
                                     // Emptied so that the city isn't printed twice. A member with
                                     // no second address thus shows the city on the third line and
                                     // nothing at the left of the fourth.
                                     loc.CITY = "";
                                   }
                                 };
                               });
}

}  // namespace qv
