// Rpt_IntegrityCheck: a line for every member and every ticked check the
// member fails, with the ticks of the run in the summary.
// Rpt_IntegrityNoPhone: the members with no home, work or mobile number.
// Both read every member in name order; neither writes a record.
#include <cstdint>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/memberlines.h"
#include "data/use.h"
#include "reports/members/composers.h"
#include "reports/members/integritychecks.h"
#include "reports/members/layoutparts.h"
#include "reports/members/listings.h"
#include "reports/members/phonetable.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/report/engine.h"

namespace qv {

using namespace memberreports;

namespace {

// ---- the integrity report ------------------------------------------------------

struct CheckLocals {
  base::FixedText<55> CLIPMEMBER;
  base::FixedText<45> REASON;
  std::vector<std::string> reasons;  // the member's lines
  std::int32_t lines = 0;            // reason lines printed
  std::int64_t membership = 0;       // records in the member file at the start
  base::FixedText<70> GRANDTOTALSTRING;  // two counts whole in their line
};

// The summary: the ticks of this run beside their texts in two columns,
// the result line, and the exclusion's tick under it.
void checkedBoxes(PageFrame& f, report::ReportLayout& l, const CheckLocals& loc) {
  Band& s = l.addBand("DETAIL2", BandKind::Detail, {0, 0, 0, 2350});
  s.font = report::Font{.size = 7};
  underline(f, s, 50);
  s.add(report::fixedText({0, 150, 1500, 200}, "Checked [X]:").withFont({.size = 8, .bold = true}));
  auto box = [&](IntegrityFlag flag, int x, int y) {
    s.add(checkBox({x, y + 20, 140, 140}, bound(GLO.*flag)));
    s.add(report::fixedText({x + 200, y, 3400, 180}, integrityCheck(flag).summary));
  };
  const std::span<const IntegrityFlag> order = integritySummaryOrder();
  constexpr int kRows = 7;
  for (int i = 0; i < 2 * kRows; ++i) box(order[std::size_t(i)], i < kRows ? 0 : 3650, 400 + (i % kRows) * 190);
  s.add(textField({0, 1830, 4500, 200}, bound(loc.GRANDTOTALSTRING), "@s70").withFont({.size = 8}));
  box(order.back(), 0, 2100);
}

report::ReportLayout checkLayout(const CheckLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Integrity report");
  listHeader(f, "Integrity report:", {{0, "Name"}, {2750, "Status"}, {3150, "Type"}, {4100, "No."}, {4550, "Reason"}});
  fixedFooter(f, "Sorted by: All members");
  Band& d = listDetail(f, l, 220);
  d.add(textField({0, 0, 2700, 200}, bound(loc.CLIPMEMBER), "@s55"));
  d.add(checkBox({2850, 20, 160, 160}, activeBox(MBR)));
  d.add(textField({3150, 0, 900, 200}, bound(MBR.MemberType), "@s15"));
  d.add(textField({4100, 0, 400, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(textField({4550, 0, 2500, 200}, bound(loc.REASON), "@s45"));
  d.add(report::boxControl({f.width() - 120, 30, 120, 120}));
  checkedBoxes(f, l, loc);
  return l;
}

// However the check ends, its ticks go with it, but for the exclusion's,
// which the window's next opening clears.
struct TicksClearedAtEnd {
  TicksClearedAtEnd() = default;
  TicksClearedAtEnd(const TicksClearedAtEnd&) = delete;
  TicksClearedAtEnd& operator=(const TicksClearedAtEnd&) = delete;
  ~TicksClearedAtEnd() {
    const std::uint8_t kept = GLO.INTEGEXCLUDLETLAB;
    static_cast<IntegrityFlags&>(GLO) = {};
    GLO.INTEGEXCLUDLETLAB = kept;
  }
};

// ---- the members without phones -------------------------------------------------

struct NoPhoneLocals {
  base::FixedText<55> CLIPMEMBER;
  base::FixedText<95> CLIPADDRESS;
  std::uint8_t HASYN = 0;
  bool listed = false;     // the member in hand has no number
  std::int32_t count = 0;  // members listed
  std::int64_t membership = 0;
  base::FixedText<70> GRANDTOTALSTRING;  // two counts whole in their line
  base::FixedText<88> ZERORESULTSTRG;
};

report::ReportLayout noPhoneLayout(const NoPhoneLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Phone Integrity Report");
  Band& head = f.header(1000);
  f.title(head, {0, 0, 3400, 320}, "Phone Integrity Report", kTitleFont);
  f.clubName(head, {3500, 80, f.width() - 3500, 200});
  head.add(report::fixedText({0, 380, f.width(), 200}, "Lists all members without a Home, Work or Mobile phone number.")
               .withFont({.size = 8}));
  headings(head, 650, {{0, "Name"}, {2250, "M/No."}, {2700, "Address"}, {6250, "e-mail Y/N"}, {6850, "Status"}},
           f.width());
  f.rule(head, 880);
  fixedFooter(f, "Sorted by: All members by name");
  Band& d = listDetail(f, l, 220);
  d.add(textField({0, 0, 2200, 200}, bound(loc.CLIPMEMBER), "@s55"));
  d.add(textField({2250, 0, 400, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(textField({2700, 0, 3500, 200}, bound(loc.CLIPADDRESS), "@s95"));
  d.add(checkBox({6450, 20, 160, 160}, bound(loc.HASYN)));
  d.add(checkBox({6950, 20, 160, 160}, activeBox(MBR)));
  Band& total = l.addBand("DETAIL2", BandKind::Detail, {0, 0, 0, 650});
  total.font = report::Font{.size = 8};
  underline(f, total, 50);
  total.add(textField({0, 150, 4500, 200}, bound(loc.GRANDTOTALSTRING), "@s70"));
  total.add(textField({0, 380, f.width(), 200}, bound(loc.ZERORESULTSTRG), "@s88"));
  return l;
}

bool noNumber(const PhoneKinds& p) { return p.home.empty() && p.work.empty() && p.mobile.empty(); }

}  // namespace

void Rpt_IntegrityCheck(Thread& t) {
  TicksClearedAtEnd clear;
  runMembersReport<CheckLocals>(
      t, "Rpt_IntegrityCheck", "Creating integrity report ...", checkLayout,
      [&](ReportRun& run, CheckLocals& loc, auto& MBR) {
        run.order = {.key = &Members2::NameKey};
        run.reads = integrityFields(MBR);
        run.opened = [&] { loc.membership = db::records(MBR); };
        // The ticks are read again for every member, as the window leaves
        // them.
        run.record = [&] {
          loc.CLIPMEMBER = MBR.AltAddressName.empty() ? registerName(MBR) : MBR.AltAddressName.str();
          loc.reasons = integrityReasons(MBR, GLO, defaults().HANDICAPONOFF == 1);
        };
        run.printDetail = [&](report::Report& r) {
          for (const std::string& reason : loc.reasons) {
            loc.REASON = reason;
            r.print("detail");
            ++loc.lines;
          }
        };
        // The summary follows every member read, whether any failed or not.
        run.finished = [&] {
          loc.GRANDTOTALSTRING =
              std::to_string(loc.lines) + " results found from a total membership of " + std::to_string(loc.membership);
        };
      });
}

void Rpt_IntegrityNoPhone(Thread& t) {
  auto& MPH = use<MPhones>(t);
  PhoneTable phones;
  runMembersReport<NoPhoneLocals>(
      t, "Rpt_IntegrityNoPhone", "Please wait...", noPhoneLayout, [&](ReportRun& run, NoPhoneLocals& loc, auto& MBR) {
        run.files = {&MPH, &MBR};
        run.order = {.key = &Members2::NameKey};
        run.reads = db::fieldsOf(MBR, MBR.LastName, MBR.FirstName, MBR.ADDRESS, MBR.ADDRESS2, MBR.CITY,
                                 MBR.STATECODE, MBR.ZIPCODE, MBR.EmailAddress, MBR.MemberNumber, MBR.Active);
        readPhonesFirst(run, MPH, phones);
        run.opened = [&] { loc.membership = db::records(MBR); };
        run.record = [&] {
          loc.CLIPMEMBER = phoneListName(MBR);
          loc.CLIPADDRESS = registerAddress(MBR);
          loc.HASYN = MBR.EmailAddress.empty() ? 0 : 1;
          loc.listed = noNumber(phonesOf(phones, MBR.MemberNumber));
        };
        run.printDetail = [&](report::Report& r) {
          if (!loc.listed) return;
          r.print("detail");
          ++loc.count;
        };
        run.finished = [&] {
          loc.GRANDTOTALSTRING = membersListedLine(loc.count, loc.membership);
          loc.ZERORESULTSTRG = loc.count > 0 ? ""
                                             : "All members have been checked and all have at least a Home, Work or "
                                               "Mobile phone number.";
        };
      });
}

}  // namespace qv
