// Rpt_MemSingleRecord: the member the browse has loaded, read again by its
// number on the browse's own thread, so that its files are the browse's
// when the report returns. It reads the fields it prints; the buffer holds
// only those then, and the browse reads its member whole again.
#include <string>

#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/memberlines.h"
#include "data/use.h"
#include "reports/members/composers.h"
#include "reports/members/layoutparts.h"
#include "reports/members/memberreports.h"
#include "runtime/base/text.h"
#include "runtime/db/view.h"
#include "runtime/report/engine.h"

namespace qv {

using namespace memberreports;
using report::fixedText;

namespace {

struct SingleLocals {
  std::int32_t saveMemberNumber = 0;  // Report:Save::MBR:MemberNumber
  base::FixedText<10> SHOWSTATUS;
  base::FixedText<35> ADDLINE1, ADDLINE2, ADDLINE3;
  base::FixedText<50> CLIPMEMBER2;
  base::FixedText<15> CATS;  // CAT1 to CAT12 side by side
};

report::ReportLayout singleLayout(const SingleLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Members Short List");
  Band& head = f.header(1900);
  // The member's lines stand where they stand: a long one takes a smaller
  // size rather than losing its end.
  head.fit = report::Fit::Shrink;
  f.created(head);
  f.clubName(head, {3400, 0, f.width() - 3400, 200});
  const report::Font bold{.size = 9, .bold = true};
  head.add(textField({0, 300, 3300, 220}, bound(loc.CLIPMEMBER2), "@s45").withFont({.size = 11, .bold = true}));
  head.add(textField({0, 550, 3400, 200}, bound(loc.ADDLINE1), "@s35"));
  head.add(textField({0, 760, 3400, 200}, bound(loc.ADDLINE2), "@s35"));
  head.add(textField({0, 970, 3400, 200}, bound(loc.ADDLINE3), "@s35"));
  const std::pair<const char*, int> labels[] = {
      {"Occupation:", 300}, {"Member Type:", 510}, {"Member Number:", 720}, {"Categories:", 930}};
  for (const auto& [text, y] : labels) head.add(fixedText({3500, y, 1300, 200}, text).withFont(bold));
  head.add(textField({4850, 300, 2000, 200}, bound(MBR.OCCUPATION), "@s20"));
  head.add(textField({4850, 510, 1500, 200}, bound(MBR.MemberType), "@s15"));
  head.add(textField({4850, 720, 600, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  categoriesColumn(head, {4850, 930, 1500, 200}, bound(loc.CATS), "@s15");
  head.add(fixedText({0, 1250, 600, 200}, "e-mail:").withFont(bold));
  head.add(textField({650, 1250, 4300, 200}, bound(MBR.EmailAddress), "@s60"));
  head.add(fixedText({5000, 1250, 700, 200}, "Joined:").withFont(bold));
  head.add(textField({5750, 1250, 1000, 200}, bound(MBR.DateJoin), "@D017B"));
  head.add(fixedText({0, 1480, 600, 200}, "Memo:").withFont(bold));
  head.add(textField({650, 1480, 4300, 200}, bound(MBR.SpareStrg3), "@s50"));
  head.add(fixedText({5000, 1480, 700, 200}, "Status:").withFont(bold));
  head.add(report::checkBox({5750, 1500, 160, 160}, activeBox(MBR)));
  head.add(textField({6000, 1480, 900, 200}, bound(loc.SHOWSTATUS), "@s10"));
  f.rule(head, 1800);
  f.pageNumber(f.footer(350), {f.width() - 1300, 100, 1300, 200});
  f.body(2350);
  // Each note in a band of its own, so that a long first note pushes the
  // second down instead of running into it.
  Band& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, 450});
  d.add(fixedText({0, 0, 1000, 200}, "Notes 1:").withFont(bold));
  d.add(report::memoField({0, 220, f.width(), 200}, bound(MBR.Notes.str())));
  Band& notes2 = l.addBand("notes2", BandKind::Detail, {0, 0, 0, 480});
  underline(f, notes2, 30);
  notes2.add(fixedText({0, 60, 1000, 200}, "Notes 2:").withFont(bold));
  notes2.add(report::memoField({0, 280, f.width(), 200}, bound(MBR.HONOURSAWARDS.str())));
  return l;
}

}  // namespace

void Rpt_MemSingleRecord(Thread& t) {
  runMembersReport<SingleLocals>(
      t, "Rpt_MemSingleRecord", "Creating a single members report ...", singleLayout,
      [&](ReportRun& run, SingleLocals& loc, auto& MBR) {
        run.progressBase = ProgressBase::Fixed;
        run.fixedBase = 500;
        run.nothingToPrint.clear();  // a member deleted meanwhile prints nothing, silently
        run.summaryBand.clear();
        // The member the browse loaded, read again from the file by its number.
        loc.saveMemberNumber = MBR.MemberNumber;
        run.names.bind("Report:Save::MBR:MemberNumber", expr::Ref::of(&loc.saveMemberNumber));
        run.order = {.key = &Members2::MEMBERNUMBERKEY, .filter = "MBR:MemberNumber = Report:Save::MBR:MemberNumber"};
        run.reads = db::fieldsOf(MBR, MBR.LastName, MBR.FirstName, MBR.SALUTATION, MBR.ADDRESS, MBR.ADDRESS2,
                                 MBR.CITY, MBR.STATECODE, MBR.ZIPCODE, MBR.OCCUPATION, MBR.MemberType,
                                 MBR.MemberNumber, MBR.Cat, MBR.EmailAddress, MBR.DateJoin, MBR.SpareStrg3,
                                 MBR.Active, MBR.Notes, MBR.HONOURSAWARDS);
        run.printDetail = [](report::Report& r) {
          r.print("detail");
          r.print("notes2");
        };
        run.record = [&] {
          loc.SHOWSTATUS = statusText(MBR.Active);
          loc.ADDLINE1 = MBR.ADDRESS.str();
          loc.ADDLINE2 = MBR.ADDRESS2.str();
          loc.ADDLINE3 = cityLine(MBR);
          if (loc.ADDLINE2.empty()) {
            loc.ADDLINE2 = loc.ADDLINE3.str();
            loc.ADDLINE3 = "";
          }
          loc.CLIPMEMBER2 = singleRecordName(MBR);
          loc.CATS = categoryCells(MBR);
        };
      });
}

}  // namespace qv
