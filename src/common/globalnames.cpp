/*
 * Builds one table of names bound to fields of GLO on the first call, and hands out that same
 * table from then on.
 */
#include "common/globalnames.h"

#include "common/globals.h"
#include "runtime/expr/bindings.h"

namespace qv {

namespace {

// The bindings hold references, so they depend on GLO's fields staying in place; resetGlobals
// assigns into the same object rather than replacing it.
expr::Bindings makeNames() {
  expr::Bindings b;
  b.bind("GLO:BirthdayMonth", expr::Ref::of(&GLO.BirthdayMonth));
  b.bind("GLO:PaymentMethod", expr::Ref::of(&GLO.PaymentMethod.str()));
  b.bind("GLO:GetForReportFilter", expr::Ref::of(&GLO.GetForReportFilter.str()));
  b.bind("GLO:FromDate", expr::Ref::of(&GLO.FromDate));
  b.bind("GLO:ToDate", expr::Ref::of(&GLO.ToDate));
  b.bind("GLO:PrintFromPage", expr::Ref::of(&GLO.PrintFromPage));
  b.bind("GLO:PrintToPage", expr::Ref::of(&GLO.PrintToPage));
  b.bind("GLO:TagIfPaidAnyRC", expr::Ref::of(&GLO.TagIfPaidAnyRC));
  b.bind("GLO:RetainSetNum", expr::Ref::of(&GLO.RetainSetNum));
  return b;
}

}  // namespace

const expr::Resolver& globalNames() {
  static const expr::Bindings names = makeNames();
  return names;
}

}  // namespace qv
