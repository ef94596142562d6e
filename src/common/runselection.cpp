/*
 * Copies the shared selection values into a run's own record, keeps one such record per logical
 * thread, and applies a record to a view's order and filter and to the range tests on each member.
 * The hold that finds the thread empty stores the record and clears it when it ends; code on that
 * thread reads it in between.
 */
#include "common/runselection.h"

#include <optional>

#include "common/globals.h"
#include "common/memberorder.h"
#include "data/control.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/base/text.h"
#include "runtime/db/view.h"
#include "runtime/fiber/thread.h"

namespace qv {

namespace {

// The empty optional means no hold is in force, which a selection with blank fields could not
// tell.
struct HeldSelection {
  std::optional<RunSelection> selection;
};

}  // namespace

RunSelection RunSelection::shared() {
  auto& CTRL = defaults();
  RunSelection s;
  s.reportKey = CTRL.REPORTKEY.str();
  s.reportFilter = CTRL.REPORTFILTER.str();
  s.pageRange = GLO.PRINTPAGERANGEYN;
  s.memberNumberRange = GLO.PRINTMEMNUMRANGEYN;
  s.from = GLO.PrintFromPage;
  s.to = GLO.PrintToPage;
  s.ignoreAltName = GLO.FORCEIGNOREALTNAME;
  s.ignoreExcludedFromLabels = GLO.FORCEIGNOREEXCLUFROMLABELS;
  s.ignoreExcludedFromLetters = GLO.FORCEIGNOREEXCLUFROMLETTERS;
  s.sortedBy = GLO.REPORTSORTMSG1.str();
  s.sortStatus = GLO.REPORTSORTMSG2.str();
  s.invoiceUseOverride = GLO.InvoiceUseOverride;
  return s;
}

RunSelectionHold::RunSelectionHold(fiber::Thread& t) : RunSelectionHold(t, RunSelection::shared()) {}

RunSelectionHold::RunSelectionHold(fiber::Thread& t, const RunSelection& selection) : t_(t) {
  auto& held = t.local<HeldSelection>();
  // An inner hold leaves owner_ false, so its end does not clear the outer copy; a selection
  // passed to it is ignored.
  if (held.selection) return;
  held.selection = selection;
  owner_ = true;
}

RunSelectionHold::~RunSelectionHold() {
  if (owner_) t_.local<HeldSelection>().selection.reset();
}

const RunSelection* heldRunSelection(fiber::Thread& t) {
  auto& held = t.local<HeldSelection>();
  // Points into the thread's own storage, so it must not be used after the owning hold has ended.
  return held.selection ? &*held.selection : nullptr;
}

int MemberOrderAndFilter(db::View& v, RunSelection& selection, const MemberSelectionExtra& extra) {
  MemberOrder order = memberOrderFor(selection.reportKey);
  // The key's filter replaces the old one before the extra condition is joined on; the other way
  // round the condition would be lost. The caller's selection keeps the result.
  if (order.filter) selection.reportFilter = *order.filter;
  if (!extra.andAlso.empty()) selection.reportFilter = joinedFilter(selection.reportFilter, extra.andAlso);
  if (extra.leading.empty()) {
    orderForRun(v, *order.key);
  } else if (int err = v.order(std::string(extra.leading) + ",MBR:" + order.key->name)) {
    return err;
  }
  return v.filter(base::clip(selection.reportFilter));
}

bool RangeTest::passes(std::int32_t memberNumber) {
  // Call once for each member delivered, since refused ones take a number too. With from 3 and to
  // 5, the page range passes the third to fifth calls, and the member-number range passes numbers
  // 3 to 5; with both on, a member must meet both.
  ++delivered_;
  if (s_.pageRange == 1 && (delivered_ < s_.from || delivered_ > s_.to)) return false;
  if (s_.memberNumberRange == 1 && (memberNumber < s_.from || memberNumber > s_.to)) return false;
  return true;
}

}  // namespace qv
