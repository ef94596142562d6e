// Rpt_MT_All_MembersPerType, Rpt_MT_Active_MembersPerType,
// Rpt_MT_Inactive_MembersPerType: how many members each member type has.
//
// The counts read this run's own Members2, opened once with the run, over
// the type's range of the type key only, and check every read: a count that
// could not be made stops the run with warning 35 rather than print 0 as if
// it were true.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/opendatafile.h"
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
#include "runtime/db/view.h"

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

// The members of one type that pass the status test: the type key's range
// of that name, written exactly so (the key ignores case). The layer counts
// them reading each member's type and status only, or no member at all
// when every status counts. Null when the count failed (warning 35 shown).
class TypeCounts {
 public:
  TypeCounts(db::File<Members2>& MBR, Status s) : file_(MBR), members_(MBR) {
    members_.order(Members2::TypeKey);
    members_.rangeEquals({expr::Ref::of(&type_)}, true);
    members_.readFields(db::fieldsOf(MBR, MBR.MemberType, MBR.Active));
    if (s != Status::Both) members_.filter(s == Status::Active ? "MBR:Active=1" : "MBR:Active=0");
  }
  std::optional<std::int32_t> of(std::string_view type) {
    type_ = std::string(base::clip(type));
    members_.close();
    const std::int64_t n = members_.open() == 0 ? members_.count() : -1;
    if (n < 0) {
      SayReadFailed(file_, db::errorCode(), "Members2");
      return std::nullopt;
    }
    return std::int32_t(n);
  }

 private:
  db::File<Members2>& file_;
  std::string type_;
  db::View members_;
};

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
  TypeCounts counts(MBR, fam.status);
  run.record = [&] {
    std::optional<std::int32_t> n = counts.of(TYP.MemberType.str());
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
