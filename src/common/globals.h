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
// Subsystems add the globals they own to this one object, with their own
// names, so every global is found in one place.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"

namespace qv {

struct Globals {
  // ---- the program and the user -----------------------------------------
  base::FixedText<60> ClubName;       // read at start from the club details record
  base::FixedText<15> UserID;         // "Password Off" when protection is off
  std::int32_t UserLevel = 0;         // 1..4; 0 when protection is off
  double AccessLevel = 0;             // compared with each action's highest allowed level
  base::Time LogOnTime = 0;
  base::FixedText<255> UserIniFile;   // ".\tessmere.ini"
  base::Dec<5, 1> GST;                // rate in percent for this run
  std::uint8_t AutoPrintReceipt = 0;
  std::int32_t GolfClubID = 0;
  std::uint8_t ENTERASTAB = 0;
  std::uint8_t TIPFLAG = 0;           // 1 = tool tips off everywhere
  std::uint8_t WALLPAPERONOFF = 0;    // the chosen window background
  base::Date LETTERSINVDATE = 0;      // one-off date on letters and invoices; 0 = today
  std::uint8_t RestartRequired = 0;

  // ---- the backup utility (zuvidu) --------------------------------------------
  base::FixedText<80> COMMANDSTRING;  // what a backup copies: the working folder and "\*.tps"
  base::FixedText<20> DatePicture;
  base::FixedText<20> TimePicture;
  std::int32_t CompressThreshold = 0; // files above this many bytes are compressed
  std::uint8_t CompressEstimate = 0;  // percent of the total assumed when compressed
  std::uint8_t Unattended = 0;        // started with /PATH
  base::FixedText<1> UnattendedDrive;
  base::FixedText<60> PATH;           // "\BACKUP\" or blank for the drive's root
  std::uint8_t CompressYN = 0;
  std::uint8_t CompressMethod = 0;    // 1 zlib
  std::int32_t BFLFLOPPYSIZE = 0;     // 1 = 1.4 MB disks, 2 = 120 MB
  std::int32_t FSIZES = 0;            // bytes to back up
  base::FixedText<126> DataFolder;
  base::FixedText<40> BackupID;
  std::string Destination;            // "A:\BACKUP\" while a backup runs
  std::int32_t BrowseLogThread = 0;
  std::int32_t RestoreLogThread = 0;
  base::FixedText<80> RestoreFirstFile;  // first file of the disk whose header was shown last
  std::uint8_t OVERRIDEOPTION = 0;    // 1 restore to the original location, 2 to OVERRIDEPATH
  base::FixedText<80> OVERRIDEPATH;
  std::uint8_t SELECTIVERESTORE = 0;  // 1: the user picks the files to restore
  std::int32_t RetainSetNum = 0;      // the set the backup log browse has highlighted
  std::int32_t Purgestart = 0;        // the range of sets the last purge was given
  std::int32_t PurgeEnd = 0;

  // ---- the free-number utility (Numfind) -------------------------------------
  std::int32_t START = 0;             // lowest member number of the register range
  std::int32_t END = 0;               // highest
  base::Time TIMEELASPED = 0;         // hundredths the build pass has taken
  std::uint8_t ChildWindowOpen = 0;   // 1 while a browse or the report selection is open
  std::uint8_t CopyDone = 0;          // the build wizard's steps done
  std::uint8_t RangeDone = 0;         // 2 when the range form was reached, 0 cancelled
  std::uint8_t RegisterDone = 0;
  std::uint8_t BrowseBothThread = 0;  // the running instance of each window, 0 when none
  std::uint8_t BrowseFreeThread = 0;
  std::uint8_t BrowseUsedThread = 0;
  std::uint8_t RptSelectionThread = 0;
  std::uint8_t MakeConfirmationThread = 0;
  std::int32_t WinMakeThread = 0;     // the wizard's thread, told when a step's pass ends

  // ---- Select & Sort and the runs that use it ------------------------------
  std::uint8_t SelectRunKind = 0;
  std::uint8_t AllowRangeOptions = 0;
  std::uint8_t ShowOverrideOptions = 0;
  base::FixedText<35> REPORTSORTMSG1;
  base::FixedText<30> REPORTSORTMSG2;
  std::uint8_t SelectionAccepted = 0;
  std::uint8_t NoMemNumRange = 0;     // 1: the member-number range box shows anyway
  std::uint8_t FORCEIGNOREALTNAME = 0;
  std::uint8_t FORCEIGNOREEXCLUFROMLETTERS = 0;
  std::uint8_t FORCEIGNOREEXCLUFROMLABELS = 0;
  std::uint8_t PRINTPAGERANGEYN = 0;  // print only pages PrintFromPage..PrintToPage
  std::uint8_t PRINTMEMNUMRANGEYN = 0;  // print only member numbers PrintFromPage..PrintToPage
  std::int32_t PrintFromPage = 0;     // the range of the number-range window
  std::int32_t PrintToPage = 0;
  std::uint8_t CSVKind = 0;           // 1 export.csv, 2 merge.csv, 3 subcsv.csv, 4 exprtm.csv
  std::uint8_t RunFlag = 0;

  // ---- windows and runs that tell each other their state --------------------
  std::uint8_t CategoriesViewOnly = 0;
  std::uint8_t StatsToWindow = 0;
  std::uint8_t StatsReportRunning = 0;
  std::uint8_t StatsWindowOpen = 0;
  std::uint8_t BrowseMembersThread = 0;
  std::uint8_t BrowseMemberTypesThread = 0;   // the running member types browse
  std::uint8_t BrowseCategoriesThread = 0;    // the running categories browse
  std::uint8_t BrowseRevenueTypesThread = 0;  // the running revenue items browse
  std::uint8_t BirthdayMonth = 0;     // 1..12; 13 = that month's report found nothing
  std::int32_t SelMemberID = 0;
  std::int32_t SelMemberNumber = 0;
  std::string ViewerFileName;         // the text file a viewer shows

  // ---- the selected member, handed by the member browse to what it calls -----
  base::Dec<11, 2> TYPEFEE;           // the member's effective fee
  base::Dec<15, 2> TOTALSUBSPAID;     // the member's subscription receipts
  std::uint8_t ProposedActive = 0;
  std::uint8_t ReceiptSaved = 0;      // a receipt window saved one; the caller clears it
  std::uint8_t TagIfPaidAnyRC = 0;    // the member has receipts above zero
  std::uint8_t MemberHasReceipts = 0; // the same, read by the member form
  std::uint8_t PRINTDEVICEYN = 0;
  base::FixedText<50> MULTIUSESTRG;   // the photo window's name line
  std::uint8_t HandicapEditMode = 0;  // 1: the member form opens to change a handicap
};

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
