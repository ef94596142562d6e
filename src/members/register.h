// The registration functions of the members subsystem: each puts its
// procedures into the program's registry.
#pragma once

namespace qv {

// Update_Members, UpdateMPhones, Win_ViewMemNotes, Win_PhotoDisplay.
void registerMemberForm();

}  // namespace qv
