// Writing a comma-separated record file in blocks: the lines are collected
// and written some 64 KiB at a time (one system call a block, not a line).
// A failed write is then reported by the add whose block failed or by
// close, and every line since the last good block is lost: for a file that
// is kept whole or not at all (the member export), never for one whose
// lines must each be on the disk once added.
#pragma once
#include "runtime/db/csvfile.h"

namespace qv::db {

// As open(f, mode), the lines then written in blocks until the file is closed.
int openInBlocks(CsvFileHandle& f, int mode = SharedReadWrite);

}  // namespace qv::db
