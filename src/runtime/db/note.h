// A note kept inside a data file under a name of its writer's own. It goes
// wherever the file's content goes (a copy, a backup and its restore carry
// it, another station sees it under any path), so that a writer can tell
// whether the file now under a name is the one it wrote the note into, or
// another put there since (an older file restored over it).
#pragma once
#include <string>
#include <string_view>

#include "runtime/db/file.h"

namespace qv::db {

// Sets the note `name` of the open file f, in a write of its own (or in the
// caller's transaction).
int writeNote(FileHandle& f, std::string_view name, std::string_view value);
// The note `name` of the open file f; empty when it holds none.
int readNote(FileHandle& f, std::string_view name, std::string& value);

}  // namespace qv::db
