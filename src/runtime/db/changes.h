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

}  // namespace qv::db
