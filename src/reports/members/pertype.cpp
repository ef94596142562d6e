// Rpt_MT_All_MembersPerType, Rpt_MT_Active_MembersPerType,
// Rpt_MT_Inactive_MembersPerType: how many members each member type has.
//
// The counts read this run's own Members2, opened once with the run, over
// the type's range of the type key only, and check every read: a count that
// could not be made stops the run with warning 35 rather than print 0 as if
// it were true.
#include <cstdint>
#include <string>

#include "common/reportframe.h"
#include "common/reportrun.h"
#include "common/warnings.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/use.h"
#include "reports/members/layoutparts.h"
#include "reports/members/listings.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"

namespace qv {

using namespace memberreports;

namespace {

enum class Status { Both, Active, Inactive };

struct Family {
  const char* procedure;
  Status status;
  const char* countHeading;
  const char* title;
  const char* statusLine;
};

constexpr Family kAll{"Rpt_MT_All_MembersPerType", Status::Both, "Members per Type",
                      "Members per Member Type  (all members)", "Status: Both Active and Inactive"};
constexpr Family kActive{"Rpt_MT_Active_MembersPerType", Status::Active, "Active members per Type",
                         "Members per Member Type  (Active only)", "Status:  Active only"};
constexpr Family kInactive{"Rpt_MT_Inactive_MembersPerType", Status::Inactive, "Inactive members per Type",
                           "Members per Member Type  (Inactive only)", "Status:  Inactive only"};

bool counted(const Members2& m, Status s) {
  switch (s) {
    case Status::Both: return true;
    case Status::Active: return m.Active == 1;
    case Status::Inactive: return m.Active == 0;
  }
  return false;
}

// The members of `type` that pass the status test: the type key's range of
// that name (the key ignores case), each member's type then compared
// exactly. Null when a read failed (warning 35 shown).
std::optional<std::int32_t> countOfType(db::File<Members2>& MBR, std::string_view type, Status s) {
  const std::string wanted = base::upper(base::clip(type));
  db::clear(MBR);
  MBR.MemberType = std::string(type);
  std::int32_t n = 0;
  int code = db::set(MBR, Members2::TypeKey, db::At::Values);
  while (code == 0 && (code = db::next(MBR)) == 0) {
    if (base::upper(base::clip(MBR.MemberType.str())) != wanted) break;
    if (base::clip(MBR.MemberType.str()) == base::clip(type) && counted(MBR, s)) ++n;
  }
  if (code != 0 && code != 33) {
    ShowFileWarning(35, "Members2");
    return std::nullopt;
  }
  return n;
}

struct PerTypeLocals {
  std::int32_t COUNTMEM = 0;
};

report::ReportLayout perTypeLayout(const Family& fam, const PerTypeLocals& loc, ReportRun& run, MTypes& TYP) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "List Member Types");
  Band& head = listHeader(f, fam.title, {{0, "Qty"}, {600, "Member Type"}, {2300, "Default Subscription"}});
  head.add(report::fixedText({3900, 650, 2000, 200}, fam.countHeading)
               .withFont({.size = 8, .bold = true})
               .aligned(report::Align::Right));
  const int members = l.addTotal(report::Total::sum(bound(loc.COUNTMEM)));
  const int lines = l.addTotal(report::Total::count());
  Band& foot = f.footer(550);
  const report::Font grey{.size = 8, .color = kGrey};
  foot.add(report::fixedText({0, 100, 3000, 200}, fam.statusLine).withFont(grey));
  foot.add(report::fixedText({3900, 100, 1200, 200}, "Grand Total:").withFont({.size = 8, .bold = true}));
  foot.add(report::totalField({5400, 100, 500, 200}, members, "@N4").aligned(report::Align::Right));
  Band& d = listDetail(f, l, 220);
  d.add(report::totalField({0, 0, 400, 200}, lines, "@N4B"));
  d.add(textField({600, 0, 1500, 200}, bound(TYP.MemberType), "@s15"));
  d.add(textField({2300, 0, 1200, 200}, bound(TYP.SUBSCRIPTIONFEE), "@N_11.2-").aligned(report::Align::Right));
  d.add(textField({5400, 0, 500, 200}, bound(loc.COUNTMEM), "@N4").aligned(report::Align::Right));
  return l;
}

void membersPerType(Thread& t, const Family& fam) {
  auto& TYP = use<MTypes>(t);
  auto& MBR = use<Members2>(t);
  PerTypeLocals loc;
  ReportRun run(t, fam.procedure, TYP);
  run.files = {&TYP, &MBR};
  run.order = {.key = &MTypes::MEMBERTYPEKEY};
  run.summaryBand.clear();
  run.nothingToPrint = "There are no types defined.||To insert see 'Maintenance' then 'Member Types'.";
  run.layout = [&] { return perTypeLayout(fam, loc, run, TYP); };
  run.record = [&] {
    std::optional<std::int32_t> n = countOfType(MBR, TYP.MemberType.str(), fam.status);
    if (!n) return run.fail();
    loc.COUNTMEM = *n;
  };
  run.run();
}

}  // namespace

void Rpt_MT_All_MembersPerType(Thread& t) { membersPerType(t, kAll); }
void Rpt_MT_Active_MembersPerType(Thread& t) { membersPerType(t, kActive); }
void Rpt_MT_Inactive_MembersPerType(Thread& t) { membersPerType(t, kInactive); }

}  // namespace qv
