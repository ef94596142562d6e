// Who may use the program: the log-on at start, the users window with its
// form and confidential list, the audit log list and the warning after a run
// that did not end cleanly.
#pragma once
#include <string_view>

namespace qv::fiber {
class Thread;
}

namespace qv {

// Registers the procedures below by their names.
void registerSecurity();

// What the users list and report show where a password would stand: the same
// for every user, so it tells nothing, not even the length.
inline constexpr std::string_view kPasswordMask = "********";

// The settings file and key of the password the first user gets when the
// log-on finds no user at all (blank unless the club has set one).
inline constexpr std::string_view kSecuritySection = "Security";
inline constexpr std::string_view kInitialPasswordKey = "InitialPassword";

void Win_LogonAuthorisedUsers(fiber::Thread& t);
void Win_ExplainNewPassword(fiber::Thread& t);
void BrowseAuthorisedUsers(fiber::Thread& t);
void UpdateAuthorisedUsers(fiber::Thread& t);
void Rpt_AuthorizedUsers(fiber::Thread& t);
void BrowseLogFile(fiber::Thread& t);
void Win_WarnShutDownError(fiber::Thread& t);

}  // namespace qv
