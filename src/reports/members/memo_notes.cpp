// Rpt_MemoList: the members with a memo line, and on request every member
// with a reminder date, with counts of both.
// Rpt_WithALTERNATIVEaddress: the members with an alternative address name.
// Rpt_MemberNotes: the members with notes or honours and awards.
// All three list the members picked in Select & Sort.
#include <cstdint>
#include <string>

#include "common/globals.h"
#include "common/memberorder.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/memberlines.h"
#include "data/use.h"
#include "reports/members/composers.h"
#include "reports/members/layoutparts.h"
#include "reports/members/listings.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/report/engine.h"
#include "runtime/ui/dialogs.h"

namespace qv {

using namespace memberreports;

namespace {

// Tests what base::clip leaves rather than the raw length of the field, so text that clips to
// nothing counts as blank here.
bool blank(std::string_view s) { return base::clip(s).empty(); }

// ---- the memo list ------------------------------------------------------------

struct MemoLocals {
  // Starts at 1 and changes to 0 on the answer No alone. The view's condition, the wording of the
  // totals and the blanking of the date column all go by this one value.
  std::uint8_t REMINDERS = 1;  // every member with a reminder date is listed too
  // Column heading for the reminder dates. It stays empty unless the answer is Yes, so a box that
  // was closed lists the dates without a heading.
  base::FixedText<10> REMINDSTRG;
  base::FixedText<55> CLIPMEMBER;
  // The two counts are independent: a member with both a memo and a reminder date raises both. One
  // member with a memo, one with a date and one with both give MEMOS 2 and REMINDED 2 for three
  // members, so the sum is not the number of lines.
  std::int32_t MEMOS = 0, REMINDED = 0;
  // Taken from db::records before the list is read, so it is not narrowed by the memo condition
  // that picks the lines.
  std::int64_t MEMBERSHIP = 0;
  base::FixedText<100> GRANDTOTALSTRING1;
  base::FixedText<50> GRANDTOTALSTRING2;
};

// The controls are bound to the locals and to the Members2 buffer instead of being given finished
// text. What prints is therefore what the callbacks of Rpt_MemoList last put there, and loc has to
// live as long as the layout is in use.
report::ReportLayout memoLayout(const MemoLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Members Short List");
  Band& head = listHeader(f, "Member Memo Report",
                          {{0, "Name"}, {2500, "Memo"}, {5650, "Type"}, {6500, "No./Status"}});
  // Placed over the date column at 4850 and kept out of the fixed headings above, because its text
  // depends on the answer in askReminders.
  head.add(textField({4850, 650, 750, 200}, bound(loc.REMINDSTRG), "@s10").withFont({.size = 8, .bold = true}));
  selectionFooter(f);
  Band& d = listDetail(f, l, 220);
  d.add(textField({0, 0, 2450, 200}, bound(loc.CLIPMEMBER), "@s55"));
  d.add(textField({2500, 0, 2300, 200}, bound(MBR.SpareStrg3), "@s50"));
  // The record step sets this date to 0 when the reminders are left out, which is what empties the
  // column for a member who was picked for the memo alone.
  d.add(textField({4850, 0, 750, 200}, bound(MBR.SpareDate1), "@D017B"));
  d.add(textField({5650, 0, 800, 200}, bound(MBR.MemberType), "@s15"));
  d.add(textField({6500, 0, 350, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(checkBox({6950, 20, 160, 160}, activeBox(MBR)));
  // Holds the two total lines, whose texts countMemo keeps up to date while the members are read.
  Band& total = l.addBand("DETAIL2", BandKind::Detail, {0, 0, 0, 400});
  underline(f, total, 50);
  total.add(textField({0, 150, 4500, 200}, bound(loc.GRANDTOTALSTRING1), "@s80"));
  total.add(textField({4600, 150, f.width() - 4600, 200}, bound(loc.GRANDTOTALSTRING2), "@s50"));
  return l;
}

// "Include 'Reminder Dates' in the report?": Yes adds them with a note of
// what that does to the selection, No leaves them out, closing the box
// adds them without the column heading.
void askReminders(MemoLocals& loc) {
  // The answers are numbered in the order of the buttons: 1 is Yes and 2 is No. Any other result
  // falls to the default and leaves the starting values, REMINDERS 1 and an empty heading.
  switch (ui::message("Include 'Reminder Dates' in the report?", "Report option...", ui::Icon::Question,
                      "&Yes|&No")) {
    case 1:
      loc.REMINDERS = 1;
      loc.REMINDSTRG = "Reminder";
      ui::message("All members with a 'Reminder Date' will be included.||Due to this some sorting and/or "
                  "filtering maybe ignored",
                  "Please note...", ui::Icon::Information);
      break;
    case 2:
      loc.REMINDERS = 0;
      loc.REMINDSTRG = "";
      break;
    default: break;
  }
}

// Rewrites both total lines at each member read, so no closing step is needed: after the last
// member they hold the final figures. With 12 memos and 5 dates the first line reads "12 Members
// have a memo and 5 have a reminder date."
void countMemo(MemoLocals& loc, const Members2& MBR) {
  if (!blank(MBR.SpareStrg3.str())) ++loc.MEMOS;
  // Also counted when the reminders are left out, but the figure is then not part of the text.
  if (MBR.SpareDate1 > 0) ++loc.REMINDED;
  if (loc.REMINDERS == 1) {
    loc.GRANDTOTALSTRING1 = std::to_string(loc.MEMOS) + " Members have a memo and " + std::to_string(loc.REMINDED) +
                            " have a reminder date.";
    // Replaces whatever sort status this global held, since the reminder dates widen the
    // selection. It is shared with other reports, for example the notes report, which prints it
    // after "Sort Status:".
    GLO.REPORTSORTMSG1 = "+ All with a Reminder Date.";
  } else {
    loc.GRANDTOTALSTRING1 = std::to_string(loc.MEMOS) + " Members have a memo.";
  }
  loc.GRANDTOTALSTRING2 = "Total Membership: " + std::to_string(loc.MEMBERSHIP);
}

// ---- the alternative-address list ---------------------------------------------

struct AltLocals {
  base::FixedText<120> CLIPNAME;
};

// "Last, First Address, Address2, City", the second line and its comma only
// when there is one.
std::string altAddressLine(const Members2& m) {
  // Trims both ends, so that padding in a field does not end up before the commas and spaces added
  // here.
  auto part = [](std::string_view s) { return std::string(base::clip(base::leftTrim(s))); };
  // For Jones, Jim, "1 High St" and Leeds this gives "Jones, Jim 1 High St, Leeds"; with "Flat 2"
  // as the second address line it gives "Jones, Jim 1 High St, Flat 2, Leeds".
  std::string s = part(m.LastName) + ", " + part(m.FirstName) + ' ' + part(m.ADDRESS) + ", ";
  if (!blank(m.ADDRESS2.str())) s += part(m.ADDRESS2) + ", ";
  return s + part(m.CITY);
}

report::ReportLayout altLayout(const AltLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Alt Address");
  listHeader(f, "Members with an alternative address name", {{0, "No."}, {500, "Name"}, {4700, "Alternative address name"}});
  selectionFooter(f);
  Band& d = listDetail(f, l, 220);
  d.add(textField({0, 0, 450, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(textField({500, 0, 4150, 200}, bound(loc.CLIPNAME), "@s120"));
  d.add(textField({4700, 0, f.width() - 4700, 200}, bound(MBR.AltAddressName), "@s45"));
  grandTotal(f, l, run, true);
  return l;
}

// ---- the notes report ----------------------------------------------------------

report::ReportLayout notesLayout(const ShortListLocals& loc, ReportRun& run, Members2& MBR) {
  // Lays a member out as three bands, "detail", "honours" and "rule". Rpt_MemberNotes prints them
  // by these names, so a band renamed here must be renamed in its printDetail too.
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Members Notes Report");
  // No column headings are passed, as a member is a block of text here and not a row of columns.
  listHeader(f, "Members Notes Report ", {});
  Band& foot = f.footer(550);
  const report::Font grey{.size = 8, .color = kGrey};
  foot.add(report::fixedText({0, 100, 900, 200}, "Sorted by:").withFont(grey));
  foot.add(textField({950, 100, 2200, 200}, bound(GLO.REPORTSORTMSG2), "@s30").withFont(grey));
  foot.add(report::fixedText({3200, 100, 3000, 200}, "Excludes members without any notes at all.").withFont(grey));
  foot.add(report::fixedText({0, 320, 900, 200}, "Sort Status:").withFont(grey));
  foot.add(textField({950, 320, 2200, 200}, bound(GLO.REPORTSORTMSG1), "@s30").withFont(grey));
  f.pageNumber(foot, {f.width() - 1300, 100, 1300, 200});
  // The notes and the honours in bands of their own, so that long notes
  // push the honours down instead of running into them.
  Band& d = listDetail(f, l, 450);
  const report::Font bold{.size = 8, .bold = true};
  d.add(textField({0, 0, 2900, 200}, bound(loc.CLIPMEMBER), "@s55").withFont(bold));
  d.add(textField({3000, 0, 750, 200}, bound(MBR.DateJoin), "@D017B"));
  d.add(textField({3850, 0, 1000, 200}, bound(MBR.MemberType), "@s15"));
  d.add(textField({4950, 0, 400, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(report::fixedText({6300, 0, 500, 200}, "Status:"));
  d.add(checkBox({6950, 20, 160, 160}, activeBox(MBR)));
  // Starts at 230, below the line with the name and number, which ends at 200, and takes the full
  // page width.
  d.add(report::memoField({0, 230, f.width(), 200}, bound(MBR.Notes.str())));
  Band& honours = l.addBand("honours", BandKind::Detail, {0, 0, 0, 320});
  honours.font = report::Font{.size = 8};
  underline(f, honours, 20);
  honours.add(report::memoField({0, 60, f.width(), 200}, bound(MBR.HONOURSAWARDS.str())));
  Band& rule = l.addBand("rule", BandKind::Detail, {0, 0, 0, 100});
  report::Control line = report::lineControl({0, 40, f.width(), 0});
  rule.add(line);
  return l;
}

}  // namespace

void Rpt_MemoList(Thread& t) {
  // The setup function asks its question first, because the view condition, the totals and the
  // record step all depend on the answer.
  runMembersReport<MemoLocals>(t, "Rpt_MemoList", "Creating a memo report ...", memoLayout,
                               [&](ReportRun& run, MemoLocals& loc, auto& MBR) {
                                 // Asked before any file is opened.
                                 askReminders(loc);
                                 run.files = {&use<MPhones>(t), &MBR};
                                 run.selectAndSort = true;
                                 // Covers the fields used by the layout, the counts and the name
                                 // line. A field newly printed or tested in this report has to be
                                 // added here as well.
                                 run.reads = db::fieldsOf(MBR, MBR.SpareStrg3, MBR.SpareDate1, MBR.LastName,
                                                          MBR.FirstName, MBR.MIDDLENAME, MBR.SALUTATION,
                                                          MBR.MemberType, MBR.MemberNumber, MBR.Active);
                                 run.view = [&](db::View& v) {
                                   // Set before the first member is read, because countMemo puts
                                   // it into the total line from the first record on.
                                   loc.MEMBERSHIP = db::records(MBR);
                                   // With reminders, a member qualifies by a memo or by a date, so
                                   // one with a date and no memo is listed. Without them the memo
                                   // is required.
                                   return MemberOrderAndFilter(
                                       v, {.andAlso = loc.REMINDERS == 1 ? "CLIP(MBR:SpareStrg3)>' ' OR MBR:SpareDate1>0"
                                                                         : "CLIP(MBR:SpareStrg3)>' '"});
                                 };
                                 run.afterRead = [&] { countMemo(loc, MBR); };
                                 run.record = [&] {
                                   loc.CLIPMEMBER = registerName(MBR);
                                   // Blank in the buffer only: the record is not written back.
                                   if (loc.REMINDERS == 0) MBR.SpareDate1 = 0;
                                 };
                               });
}

void Rpt_WithALTERNATIVEaddress(Thread& t) {
  runMembersReport<AltLocals>(t, "Rpt_WithALTERNATIVEaddress", "Alternative address name report ...", altLayout,
                              [&](ReportRun& run, AltLocals& loc, auto& MBR) {
                                run.selectAndSort = true;
                                run.membersListed = true;
                                // The members are not counted first: 500 stand for the whole.
                                run.progressBase = ProgressBase::Fixed;
                                run.fixedBase = 500;
                                run.reads = db::fieldsOf(MBR, MBR.MemberNumber, MBR.AltAddressName, MBR.LastName,
                                                         MBR.FirstName, MBR.ADDRESS, MBR.ADDRESS2, MBR.CITY);
                                // The condition on the alternative name is not part of the view:
                                // the order and filter stay those of Select & Sort, and
                                // run.include tests the member afterwards.
                                run.view = [](db::View& v) { return MemberOrderAndFilter(v); };
                                run.include = [&] { return !blank(MBR.AltAddressName.str()); };
                                run.record = [&] { loc.CLIPNAME = altAddressLine(MBR); };
                              });
}

void Rpt_MemberNotes(Thread& t) {
  runMembersReport<ShortListLocals>(
      t, "Rpt_MemberNotes", "Creating a notes report ...", notesLayout,
      [&](ReportRun& run, ShortListLocals& loc, auto& MBR) {
        run.files = {&use<MPhones>(t), &MBR};
        run.selectAndSort = true;
        // notesLayout adds no band for totals, so there is no summary to print.
        run.summaryBand.clear();
        run.reads = db::fieldsOf(MBR, MBR.Notes, MBR.HONOURSAWARDS, MBR.LastName, MBR.FirstName, MBR.MIDDLENAME,
                                 MBR.SALUTATION, MBR.DateJoin, MBR.MemberType, MBR.MemberNumber, MBR.Active);
        run.view = [](db::View& v) { return MemberOrderAndFilter(v); };
        // The members without either are left out by the record layer, unread.
        run.order.anyNonBlank = db::fieldsOf(MBR, MBR.Notes, MBR.HONOURSAWARDS);
        run.record = [&] { loc.CLIPMEMBER = registerName(MBR); };
        // Takes the place of a single detail print: three bands go out for a member, in reading
        // order. The closing rule comes last, so it stands below the honours however long the
        // texts are.
        run.printDetail = [](report::Report& r) {
          r.print("detail");
          r.print("honours");
          r.print("rule");
        };
      });
}

}  // namespace qv
