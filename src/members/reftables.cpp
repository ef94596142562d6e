// What the reference tables share: their registration, the GST breakdown of
// a fee, the name check of their forms and the level test of their browses.
#include "members/reftables.h"

#include "common/authorised.h"
#include "common/globals.h"
#include "runtime/base/text.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"

namespace qv {

void registerReftables() {
  fiber::registerProcedure("BrowseMembershipTypes", BrowseMembershipTypes);
  fiber::registerProcedure("Update_MemTypes", Update_MemTypes);
  fiber::registerProcedure("BrowseCategories", BrowseCategories);
  fiber::registerProcedure("Update_Categories", Update_Categories);
  fiber::registerProcedure("BrowseRevenueTypes", BrowseRevenueTypes);
  fiber::registerProcedure("Update_RevenueTypes", Update_RevenueTypes);
  fiber::registerProcedure("Rpt_ListRevenueTypes", Rpt_ListRevenueTypes);
  fiber::registerProcedure("Rpt_ListCategories", Rpt_ListCategories);
  fiber::registerProcedure("Rpt_ListMemberTypes", Rpt_ListMemberTypes);
}

GstBreakdown BreakDownGst(const base::Decimal& fee, const base::Decimal& rate) {
  base::Decimal gst;
  if (rate == base::Decimal::fromUnits(150, 1))
    gst = fee * base::Decimal(3) / base::Decimal(23);
  else if (rate == base::Decimal::fromUnits(125, 1))
    gst = fee / base::Decimal(9);
  else if (rate == base::Decimal::fromUnits(100, 1))
    gst = fee / base::Decimal(11);
  gst = gst.round(2);
  return {gst, fee - gst};
}

bool RefusedApostrophe(std::string_view name, std::string_view what) {
  if (name.find('\'') == std::string_view::npos) return false;
  std::string text = "Please remove the APOSTROPHE in:  ";
  text += name;
  text += "||";
  text += what;
  text += " will be deleted, please ";
  text += "re-enter without an apostrophe.||Please also avoid using characters such as @#!:&;}]?<>~$ ";
  text += "etc.";
  ui::message(text, "Disallowed character...", ui::Icon::Cross);
  return true;
}

std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text);
  for (std::size_t n = base::charCount(text); n < width; ++n) s += ' ';
  return s;
}

bool MayMaintain() { return !RefusedAtLevel(2.0); }

}  // namespace qv
