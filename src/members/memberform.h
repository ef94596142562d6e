// The member record form and the small windows around it. Each runs on its
// caller's logical thread, on that thread's Members2 (and MPhones) buffer,
// and answers in t.CallResponse; callers reach them through the registry.
#pragma once
#include <string>
#include <string_view>

namespace qv {

namespace fiber {
class Thread;
}

// Adds, changes, views or deletes the member in the thread's buffer, by the
// thread's request; also the handicap change (GLO.HandicapEditMode 1, taken
// and cleared when the form opens).
void Update_Members(fiber::Thread& t);
// Adds, changes or deletes one phone number of the member in the buffer.
void UpdateMPhones(fiber::Thread& t);
// The member's two long notes, read-only.
void Win_ViewMemNotes(fiber::Thread& t);
// The member's photo fitted to its window, with GLO.MULTIUSESTRG as the name.
void Win_PhotoDisplay(fiber::Thread& t);

// A picture of width x height fitted into an area, keeping its proportions
// and its top-left corner: the width fills the area unless the height then
// overflows, when the height fills it. A picture of no size is not scaled.
struct FittedSize {
  int width = 0, height = 0;
};
FittedSize fitPicture(int areaWidth, int areaHeight, int width, int height);

// The advisory e-mail check: letters, digits, '-', '.' and '_' before the
// at sign, groups of them each followed by any one character, and two to
// four letters at the end (the address taken in capitals).
bool plausibleEmail(std::string_view address);

// The photo path as stored: relative (".\Images\x.jpg") when the picture
// lies below the data folder, else as chosen.
std::string photoPathToStore(const std::string& chosen, const std::string& dataFolder);

}  // namespace qv
