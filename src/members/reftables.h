// The reference tables: member types, categories and sundry revenue items,
// their browses and forms, the member type in-use checks and the three lists
// of the tables.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/base/decimal.h"

namespace qv::fiber {
class Thread;
}
namespace qv::ui {
class Window;
}

namespace qv {

// Registers the procedures of the reference tables.
void registerReftables();

void BrowseMembershipTypes(fiber::Thread& t);
void Update_MemTypes(fiber::Thread& t);
void BrowseCategories(fiber::Thread& t);
void Update_Categories(fiber::Thread& t);
void BrowseRevenueTypes(fiber::Thread& t);
void Update_RevenueTypes(fiber::Thread& t);
void Rpt_ListRevenueTypes(fiber::Thread& t);
void Rpt_ListCategories(fiber::Thread& t);
void Rpt_ListMemberTypes(fiber::Thread& t);

// The in-use checks before a member type is deleted. Each scans its file
// behind a progress window, adds its audit record and answers whether the
// type is in use. A scan that did not read the whole file (cancelled, a read
// error, a view that did not open) answers true: a type is only given up for
// deletion when every record was seen.
bool ProcessTypeInUseReceipts(fiber::Thread& t, std::string_view memberType);
bool ProcessTypeInUseMembers(fiber::Thread& t, std::string_view memberType);

// The GST a fee includes at `rate` percent (15.0: 3/23 of it, 12.5: 1/9,
// 10.0: 1/11, any other rate none), held to cents; the net is the fee less
// that GST.
struct GstBreakdown {
  base::Decimal gst, net;
};
GstBreakdown BreakDownGst(const base::Decimal& fee, const base::Decimal& rate);

// The name check of the reference forms when OK gets the focus: at an
// apostrophe in `name` (as the field holds it, padded), the "Disallowed
// character..." box naming `what` ("Type", "Category", "Item"). True when
// the name was refused; the caller then blanks it and moves the focus there.
bool RefusedApostrophe(std::string_view name, std::string_view what);

// A field's text as a fixed-width field shows it: blank-padded to `width`
// characters.
std::string Padded(std::string_view text, std::size_t width);

// Whether the logged-on user may change a reference table (level 2.0 or
// lower); otherwise the security message has been shown.
bool MayMaintain();

}  // namespace qv
