// The select and sort dialog, through which every print or export run that
// works on a selection of members asks which members and in which order,
// and the number-range window it (and the application-form run) opens.
#pragma once
#include "runtime/base/text.h"

namespace qv::fiber {
class Thread;
}

namespace qv {

// Asks for the selection on the caller's thread. filter and key are the
// shared defaults record's report filter and report key; both change only
// when the user completes the dialog with OK (response 1, and
// GLO.SelectionAccepted 1). Otherwise the response is 2.
void Win_SelectNSort(fiber::Thread& t, base::FixedText<3000>& filter, base::FixedText<20>& key);

// Asks for a number range into GLO.PrintFromPage and GLO.PrintToPage; both
// are 0 when the window was cancelled or closed. The response is always 2.
void Win_SelectPagesToPrint(fiber::Thread& t);

// Registers both procedures by name; Win_SelectNSort takes the shared
// defaults record's report filter and key, as every run hands them.
void registerSelectsort();

}  // namespace qv
