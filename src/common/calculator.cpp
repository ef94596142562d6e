// The calculator the receipt windows start. It is chosen on the station,
// never by a file of the data folder: whoever can write the shared folder
// could otherwise run a program of their choosing on every station.
#include "common/calculator.h"

#include "common/station.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/base/ini.h"
#include "runtime/base/launch.h"
#include "runtime/base/text.h"

namespace qv {

namespace {

// The calculators looked for, the desktop's own first.
constexpr const char* kInstalled[] = {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "xcalc"};

// The real path of an executable file outside the data folder, else "".
std::string runnable(const std::string& path) {
  if (path.empty() || path[0] != '/') return {};
  const std::string real = RealPath(path);
  struct stat st;
  if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(real.c_str(), X_OK) != 0)
    return {};
  return InDataFolder(real) ? std::string() : real;
}

// The first of the known calculators on PATH (its absolute folders only:
// an empty or relative entry means the working folder) or in /usr/bin.
std::string installed() {
  std::string folders;
  if (const char* p = std::getenv("PATH")) folders = p;
  folders += ":/usr/bin";
  for (const char* name : kInstalled) {
    for (std::size_t at = 0; at <= folders.size();) {
      std::size_t end = folders.find(':', at);
      if (end == std::string::npos) end = folders.size();
      const std::string folder = folders.substr(at, end - at);
      at = end + 1;
      if (std::string found = runnable(folder + "/" + name); !found.empty()) return found;
    }
  }
  return {};
}

}  // namespace

std::string CalculatorProgram() {
  // A settings file that lies in the data folder (a home folder that is
  // the data folder) is the folder's, not the station's.
  const std::string settings = StationSettingsFile();
  const std::string real = settings.empty() ? std::string() : RealPath(settings);
  if (!real.empty() && !InDataFolder(real)) {
    const std::string chosen(base::clip(base::leftTrim(base::readIni(real, "Calculator", "Program"))));
    if (!chosen.empty()) return runnable(chosen);
  }
  return installed();
}

void StartCalculator() {
  if (const std::string program = CalculatorProgram(); !program.empty()) base::launchProgram(program, {});
}

}  // namespace qv
