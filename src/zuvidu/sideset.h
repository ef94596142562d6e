// A set written to a fixed drive replaces the set before it only once it
// is complete: its backup file is written under a side name beside the
// folder's 1.BKP and renamed over it after the commit that records the set
// complete in the log. Until then the set before stays whole on the drive,
// so a run cut off anywhere (power, a full disk, a kill) never leaves the
// club without the backup the log shows as its newest complete one.
//
// A run stopped between that commit and the rename leaves the new set
// under its side name: whoever next reads or writes the folder (a restore
// from it, the next backup to it) puts it in place first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/base/date.h"
#include "runtime/base/folder.h"

namespace qv::zuvidu {

struct BFLOGM;

// The side name of a set's backup file, after its log record (set number,
// date and time the run began), so that it names that run's set alone even
// where set numbers were brought back into step: "1.BKP-set12-80012-3600001".
std::string sideSetName(const BFLOGM& set);

// What earlier runs left under side names in `folder` (a folder of this
// system): the set the log records complete is put in place, as is one the
// log knows nothing of (another computer's run) that ends whole by its own
// end record; any other (a
// run cut off before its completing commit) is removed when `dropOthers`
// (the backup run to this folder), else left.
// The folder is the descriptor of one held open (heldfolder.h); -1: none.
void settleSideSets(int folder, bool dropOthers);

// Puts the set under the side name `side` in place of the folder's set:
// renamed over 1.BKP, then the set before's other backup files removed.
// held: when given, the files that go are held open there, so that the
// caller frees their blocks when it suits it (a large set frees slowly).
base::FileError putSetInPlace(int folder, const std::string& side, std::vector<int>* held = nullptr);
// Removes the backup file `leaf` of the folder; with `held`, it is held
// open there while its name goes (false when it could not be removed).
bool removeBackupFile(int folder, const std::string& leaf, std::vector<int>* held = nullptr);

}  // namespace qv::zuvidu
