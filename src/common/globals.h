// The program's global data: what procedures hand to each other across
// logical threads. One Globals object for the process, reached as GLO:
//
//   GLO.UserID = "Password Off";
//   if (GLO.AccessLevel > 2.0) ShowNotAuthorised();
//
// Fibers never run at once, so the members are plain data without locks; a
// procedure sets what another reads before it starts or calls that one, and
// between logical threads the last writer wins. Everything starts blank or
// zero. The per-thread request, response and navigation codes are not here:
// they live on the thread (t.CallRequest, t.CallResponse, t.CallNavRequest).
//
// Each program and subsystem declares its block of globals in a header of
// its own (common/globals_*.h) and adds it to the bases of Globals below;
// every global is still reached as GLO.Name.
#pragma once
#include <cstdint>

#include "common/globals_club.h"
#include "common/globals_csv.h"
#include "common/globals_integrity.h"
#include "common/globals_letters.h"
#include "common/globals_member.h"
#include "common/globals_numfind.h"
#include "common/globals_program.h"
#include "common/globals_receipts.h"
#include "common/globals_selectsort.h"
#include "common/globals_stats.h"
#include "common/globals_subscriptions.h"
#include "common/globals_windows.h"
#include "common/globals_zuvidu.h"

namespace qv {

struct Globals : ProgramGlobals,
                 SelectSortGlobals,
                 WindowGlobals,
                 SelectedMemberGlobals,
                 ZuviduGlobals,
                 NumfindGlobals,
                 ReceiptReportGlobals,
                 LettersGlobals,
                 SubscriptionGlobals,
                 StatisticsGlobals,
                 ClubGlobals,
                 CsvGlobals,
                 IntegrityFlags {};

// The one Globals object of the process.
Globals& globals();
inline Globals& GLO = globals();

// Back to the start-up values (tests, and a program start).
void resetGlobals();

}  // namespace qv

namespace qv {

// The month a monthly run was started for, kept on the run's own thread:
// the shared GLO.BirthdayMonth may be set again by another report before
// the run reads it.
struct RunMonth {
  std::uint8_t month = 0;
};

}  // namespace qv
