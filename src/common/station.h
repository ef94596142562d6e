// The station's own settings: a file in the user's configuration folder,
// never one of the shared data folder, which every account of the club's
// group may write. What the station chooses there (the calculator, the
// backup utility's drive letters) no other account can choose for it.
#pragma once
#include <string>

namespace qv {

// $XDG_CONFIG_HOME/quorvale/station.ini, else ~/.config/quorvale/station.ini
// ("" without either).
std::string StationSettingsFile();
// The real path of `path` ("" when it does not exist).
std::string RealPath(const std::string& path);
// Whether the real path `real` lies in the data folder (the working folder
// or the layer's data folder): a station file found there (a home folder
// that is the data folder) is the folder's, not the station's.
bool InDataFolder(const std::string& real);

}  // namespace qv
