// The member browse: the register's main window.
#pragma once
#include <string_view>

#include "common/browse.h"

namespace qv {

// Registers BrowseMembers.
void registerMembersbrowse();

// The member list's sort order (1 to 27) for a tab (1 to 21) and the status
// filter ("Active", "Inactive" or "All"), and what the order reads.
int memberSortOrder(int tab, std::string_view browseFilter);
ViewOrder memberBrowseOrder(int sortOrder);

// The window title of a tab.
std::string_view memberBrowseTitle(int tab);

}  // namespace qv
