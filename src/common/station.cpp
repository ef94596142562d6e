/*
 * Finds the station's settings file from the environment and tells whether a resolved path lies
 * below the working folder or the data folder. InDataFolder needs a path already resolved by
 * RealPath, because within compares plain text.
 */
#include "common/station.h"

#include <climits>
#include <cstdlib>

#include "runtime/db/file.h"

namespace qv {

namespace {

bool within(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  if (folder == "/") return true;
  // The slash test keeps /data2/x from counting as inside /data.
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

std::string StationSettingsFile() {
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h == '/')
    base = std::string(h) + "/.config";
  else
    return {};
  return base + "/quorvale/station.ini";
}

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool InDataFolder(const std::string& real) {
  for (const std::string& f : {std::string("."), db::dataFolder()})
    if (!f.empty() && within(real, RealPath(f))) return true;
  return false;
}

}  // namespace qv
