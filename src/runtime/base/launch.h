// Starting other programs, the shell's "open" for links, the clipboard and
// the beep. The desktop services go through hooks that the GUI layer
// installs; without them (headless runs, tests) the clipboard text is kept
// in memory, beeps are counted and links are handed to xdg-open.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/folder.h"

namespace qv::base {

// Starts program (a path; a relative one is taken from the current folder,
// never looked up on PATH) with args, in workingFolder (empty: the current
// folder), without waiting for it. Code 2 when the program does not exist.
FileError launchProgram(const std::string& program, const std::vector<std::string>& args,
                        const std::string& workingFolder = {});

// The folder of the running program's executable.
std::string programDirectory();

// Opens target with the desktop's default handler. Only "mailto:", "http:"
// and "https:" links are opened (trailing blanks removed, at most 255
// characters); anything else is refused and false returned.
bool shellOpen(std::string_view target);

// The links that open what a record names, for data any station can edit:
// mailtoLink gives "mailto:" and the address (blanks around it removed)
// percent-encoded but for letters, digits, "-._~" and "@", so that the
// address can add no header, body or second recipient. webLink gives a
// site that names http: or https: as it stands and one that names no
// scheme with "http://" in front; a site that names any other scheme
// (file:, javascript: ...) gives "", to be refused.
std::string mailtoLink(std::string_view address);
std::string webLink(std::string_view site);

void setClipboardText(std::string_view text);
std::string clipboardText();
void beep();

struct DesktopHooks {
  std::function<void(std::string_view)> setClipboardText;
  std::function<std::string()> clipboardText;
  std::function<void()> beep;
  std::function<bool(std::string_view url)> openUrl;  // only links that passed the check
};
// Installs hooks; a hook left empty keeps the headless behaviour.
void setDesktopHooks(DesktopHooks hooks);

// Headless behaviour, for tests.
int headlessBeepCount();
void resetHeadlessDesktop();  // clears the clipboard text and the beep count

}  // namespace qv::base
