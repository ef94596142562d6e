// The registration of the member reports: each report goes into the
// program's registry under the name the frame's menus and the member
// browse start it by.
#pragma once

namespace qv {

void registerMemberReports();

}  // namespace qv
