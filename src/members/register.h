// The registration functions of the members subsystem: each puts its
// procedures into the program's registry.
#pragma once

namespace qv {

// Every procedure of the members subsystem (the families below).
void registerMembers();

// Update_Members, UpdateMPhones, Win_ViewMemNotes, Win_PhotoDisplay.
void registerMemberForm();

}  // namespace qv
