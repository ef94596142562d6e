// Writing a comma-separated record file in blocks: the lines are collected
// and written some 64 KiB at a time (one system call a block, not a line).
// A failed write is then reported by the add whose block failed or by
// close, and every line since the last good block is lost: for a file that
// is kept whole or not at all (the member export), never for one whose
// lines must each be on the disk once added.
//
// A file made by create() is kept whole or not at all whichever way it is
// written: the handle's next open writes it beside the old one, and close
// syncs it and puts it in place in one rename. A program killed meanwhile,
// or a write or close that fails, leaves the old file (or none) as it was,
// never a part of the new one.
#pragma once
#include "runtime/db/csvfile.h"

namespace qv::db {

// As open(f, mode), the lines then written in blocks until the file is closed.
int openInBlocks(CsvFileHandle& f, int mode = SharedReadWrite);

// Closes a file made by create() without putting it in place: the old file
// stays. A file opened to append keeps what it was given.
void drop(CsvFileHandle& f);

// After the close of a file made by create(): a descriptor (read only) of
// the file it put in place, the caller's to close; -1 when there is none.
// It reads what this handle wrote whatever is done with the name since.
int takeWritten(CsvFileHandle& f);

}  // namespace qv::db
