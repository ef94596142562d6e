#pragma once

namespace qv::demo {

// The member form and a caller for it that scripts can start.
void registerMemberFormCaller();

}  // namespace qv::demo
