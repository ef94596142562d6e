/*
 * Turns a report key's text into a view's order and, for flag choices, a filter.
 * MemberOrderAndFilter passes a copy of the shared selection to the overload that takes one, then
 * stores only the resulting filter back. The other functions choose how a key is read and join
 * filter texts.
 */
#include "common/memberorder.h"

#include "common/runselection.h"
#include "data/control.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "runtime/base/text.h"
#include "runtime/db/record.h"
#include "runtime/db/view.h"

namespace qv {

MemberOrder memberOrderFor(std::string_view reportKey) {
  // The whole field is compared: MBR:CatKey10 is category 10, not 1.
  std::string_view key = base::clip(reportKey);
  if (key == "MBR:NameKey") return {&Members2::NameKey, std::nullopt};
  if (key == "MBR:TypeKey") return {&Members2::TypeKey, std::nullopt};
  // "MBR:CatKey12" matches at n = 12 and gives "MBR:Cat12=1" in name order; "MBR:CatKey13" falls
  // through to member-number order.
  for (int n = 1; n <= 12; ++n)
    if (key == "MBR:CatKey" + std::to_string(n))
      return {&Members2::NameKey, "MBR:Cat" + std::to_string(n) + "=1"};
  if (key == "MBR:TagKey") return {&Members2::NameKey, "MBR:TagMember=1"};
  if (key == "MBR:HLKey") return {&Members2::NameKey, "MBR:HL=1"};
  return {&Members2::MEMBERNUMBERKEY, std::nullopt};
}

bool memberNumberKey(const db::KeyDecl& key) {
  // Keys are compared by address, so a copy of a key declaration would not match.
  return &key == &Members2::MEMBERNUMBERKEY || &key == &SubsRC::MEMBERNUMBERKEY || &key == &SundryRC::MEMBERNUMBER2KEY;
}

void orderForRun(db::View& v, const db::KeyDecl& key) {
  if (&key == &Members2::NameKey || &key == &Members2::TypeKey || memberNumberKey(key)) v.orderAll(key);
  else v.order(key);
}

std::string joinedFilter(std::string_view filter, std::string_view andAlso) {
  std::string_view clipped = base::clip(filter);
  if (andAlso.empty()) return std::string(clipped);
  if (clipped.empty()) return std::string(andAlso);
  return std::string(clipped) + " AND " + std::string(andAlso);
}

int MemberOrderAndFilter(db::View& v, const MemberSelectionExtra& extra) {
  // The shared selection, whose rewritten filter the follow-up reports
  // inherit.
  RunSelection selection = RunSelection::shared();
  int rc = MemberOrderAndFilter(v, selection, extra);
  // Stored even when rc is not 0.
  defaults().REPORTFILTER = selection.reportFilter;
  return rc;
}

}  // namespace qv
