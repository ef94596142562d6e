// The free-number utility: a register of the member numbers in use and
// free, built in three steps from the member file and a list of candidate
// numbers, shown in three browses and printed in four reports.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::fiber {
class Thread;
}

namespace qv::numfind {

// Window placement; kept in the data folder (there is no system folder
// shared by the stations to keep it in).
inline constexpr std::string_view kIniFile = "Numfind.ini";
inline constexpr std::string_view kTitle = "Member Number Register - A free Quorvale utility program";
inline constexpr std::string_view kHelpKeyword = "Numfind member numbers";
inline constexpr std::size_t kStack = 25000;

// Disk names the utility tests, removes and copies by name.
inline constexpr std::string_view kMembersFile = "Members2.tps";
inline constexpr std::string_view kDummyFile = "dummy.tps";
inline constexpr std::string_view kRegisterFile = "unused.tps";
inline constexpr std::string_view kCopyFile = "TempMem.tps";

// The settings file's path in the data folder.
std::string iniPath();

// Registers the utility's procedures and the program "Numfind".
void registerNumfind();
// The program: the start-up checks, then the frame.
void numfindProgram(fiber::Thread& t, const std::vector<std::string>& args);

// The build of the register ended here: the file layer's error text in a
// "Stop" box, then the process ends.
[[noreturn]] void StopWithErrorText();

// Clears GLO:ChildWindowOpen and tells the frame, which sets its buttons
// again (it may not otherwise have an event to handle).
void ChildWindowClosed();

// Writes the delivered candidate list: numbers 1 to 9999, blank names.
// 0, or the file layer's error.
int WriteDummyFile();

// ---- procedures --------------------------------------------------------------

void Main(fiber::Thread& t);
void About(fiber::Thread& t);
void MakeConfirmation(fiber::Thread& t);
void Win_Make(fiber::Thread& t);
void ProcessNumberRange(fiber::Thread& t);
void SetConfirmStartEnd(fiber::Thread& t);
void ProcessBuildRegister(fiber::Thread& t);
enum class Variant { Both, Free, Used };
void BrowseUsedUnused(fiber::Thread& t, Variant v);
void RptSelection(fiber::Thread& t);
void Rpt_RegisterLarge(fiber::Thread& t);
void Rpt_RegisterLargeFree(fiber::Thread& t);
void Rpt_RegisterSmall(fiber::Thread& t);
void Rpt_RegisterSmallFree(fiber::Thread& t);

// The registered names of the three browse variants.
inline constexpr const char* kBrowseBoth = "BrowseUsedUnusedBoth";
inline constexpr const char* kBrowseFree = "BrowseUsedUnusedFree";
inline constexpr const char* kBrowseUsed = "BrowseUsedUnusedUsed";

}  // namespace qv::numfind
