// The frame's menu bar and toolbar: each item with its text, status text
// and action, and the gating of items by security level and while child
// windows are open.
//
// Ids: an item is named by the words of its text without '&' or blanks and
// without punctuation ("Program Def&aults" is ?ProgramDefaults); a text that
// comes again elsewhere gets its number of appearance behind it (the second
// "&Window Envelope" is ?WindowEnvelope2). Toolbar buttons are ?Tb and the
// words of their tip (?TbBrowseMembers).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv::ui {
class Window;
}

namespace qv {

std::string ControlIdFor(std::string_view text);

enum class ActionKind {
  None,      // a menu, or an item with no action
  Start,     // the procedure on a new thread
  Inline,    // the procedure on the frame's thread
  Help,      // a help topic
  Frame,     // handled by the frame itself
};

struct FrameAction {
  ActionKind kind = ActionKind::None;
  std::string procedure;   // Start / Inline
  std::string topic;       // Help (its "not found" text in notFound)
  std::string notFound = "Not Found";
  double limit = 0;        // security limit; 0 = not tested
  std::function<void()> before;  // globals set first
  std::function<void()> after;   // what follows a start (a global set again)
  bool levelGated = false;  // the security level gating list
  bool childGated = false;  // off while a child window is open
};

// Declares every menu, item and toolbar button of the frame on w and
// returns the actions by control id.
std::map<std::string, FrameAction> DeclareFrameMenus(ui::Window& w);

// Ids of the frame's controls the frame itself refers to.
namespace ids {
inline constexpr const char* ProgramDefaults = "?ProgramDefaults";
inline constexpr const char* SelectWallpaper = "?SelectWallpaper";
inline constexpr const char* DisplayToolbar = "?DisplayToolbar";
inline constexpr const char* HideToolbar = "?HideToolbar";
inline constexpr const char* PrintSetup = "?PrintSetup";
inline constexpr const char* AuthorizePasswords = "?AuthorizePasswords";
inline constexpr const char* RunExportUtility = "?RunExporttoCSVtextUtility";
inline constexpr const char* Exit = "?Exit";
inline constexpr const char* Cut = "?Cut";
inline constexpr const char* Copy = "?Copy";
inline constexpr const char* Paste = "?Paste";
inline constexpr const char* BrowseHandicaps = "?BrowseHandicaps";
inline constexpr const char* ViewStatistics = "?ViewStatistics";
inline constexpr const char* GeneralStatistics = "?GeneralStatistics";
inline constexpr const char* Handicaps = "?Handicaps";
inline constexpr const char* GstTaxInvoices = "?GSTTaxInvoicessubscription";
inline constexpr const char* UsingMailMerge = "?UsingMailMerge";
inline constexpr const char* MassUpdate = "?MassUpdateofMemberTypes";
inline constexpr const char* MonthlyInactive = "?ToInactiveforaSelectedMonthMonthlySubscriptionsOnly";
inline constexpr const char* MemberNumberRegister = "?MemberNumberRegister";
inline constexpr const char* BackupRestore = "?BackupRestoreData2";
inline constexpr const char* Tile = "?Tile";
inline constexpr const char* Cascade = "?Cascade";
inline constexpr const char* ArrangeIcons = "?ArrangeIcons";
inline constexpr const char* TbViewCalendar = "?TbViewCalendar";
inline constexpr const char* TbBackup = "?TbBackupRestorealldatafiles";
inline constexpr const char* TbViewStatistics = "?TbViewStatistics";
inline constexpr const char* ClubName = "?ClubName";
}  // namespace ids

}  // namespace qv
