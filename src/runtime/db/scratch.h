// The file for a build from nothing (file.h: beginScratch) when there is
// none yet.
#pragma once
#include "runtime/db/file.h"

namespace qv::db {

// A missing file for such a build: made as create() makes it, but marked
// unfinished before it takes its name, so that a program killed before its
// build begins never leaves an empty file that looks finished. Until
// beginScratch this process alone sees it; the handle stays closed.
int createForBuild(FileHandle& f);

}  // namespace qv::db
