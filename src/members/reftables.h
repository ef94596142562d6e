// The reference tables: member types, categories and sundry revenue items,
// their browses and forms, the member type in-use checks and the three lists
// of the tables.
#pragma once
#include <string>
#include <string_view>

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

}  // namespace qv
