// The change counter of a data file: a number that changes whenever the file
// changed, whether by this process (any logical thread, any instance) or by
// another connection or station. A list compares it with the value it read
// its page at, so a save made elsewhere shows without the saver telling it.
//
// It reads no table: the writes of this process are counted in the layer,
// and SQLite's data version (which moves when another connection commits)
// comes from the file header the connection checks anyway when it takes its
// read lock.
#pragma once
#include <cstdint>

#include "runtime/db/file.h"

namespace qv::db {

// 0 for a closed file. Only equality means anything: compare it with an
// earlier value of the same open file.
std::uint64_t changeCount(FileHandle& f);

// The same for the lists and panels of a window that each look whether a
// file changed as they handle one event: the counter is read from the file
// at the first look of the event's turn (base::eventTurn) and the later
// looks of that turn take that reading, this process's own writes still
// counted at once. A save made at another station meanwhile shows at the
// next event; outside an event's turn every look reads the file.
std::uint64_t changeCountThisTurn(FileHandle& f);

// For tests: the files' times read as a file system that keeps whole seconds
// only gives them.
void setWholeSecondTimes(bool on);

}  // namespace qv::db
