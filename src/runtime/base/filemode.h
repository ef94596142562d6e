// Who may read the files the programs make. Member data, receipts and the
// users' hashes are never readable by every account of the machine: a new
// file is its owner's alone (0600), or its owner's and the group's (0660)
// when its folder is shared with a group (the folder grants the group write
// or is set-group-id). A file made anew over an old one is no wider than
// the old one was, and a copy keeps the mode of the file it copies, so a
// club that narrows its files keeps them narrow.
//
//   const unsigned mode = base::newFileMode(path);   // before the file is made
//   int fd = ::open(path, O_CREAT | ..., mode);
//   base::setFileMode(fd, mode);                      // past the umask
#pragma once
#include <string_view>

namespace qv::base {

// The permission bits for a file about to be made at `path`: 0600 or 0660
// by its folder, and no wider than a file already at `path`.
unsigned newFileMode(std::string_view path);
// The permission bits for a file that takes the place of the file at `path`
// (a restored file): that file's own, else newFileMode's.
unsigned replacingFileMode(std::string_view path);
// The same for a folder made at `path` (0700 or 0770).
unsigned newFolderMode(std::string_view path);
// The same for `leaf` in the folder the descriptor `dir` holds, never
// looking through a link at the leaf.
unsigned newFileMode(int dir, std::string_view leaf);
unsigned replacingFileMode(int dir, std::string_view leaf);
// A folder made in the folder `dir` holds.
unsigned newFolderMode(int dir);
// Gives the file the permission bits `mode` (only those of 0777), past
// the umask, which would take the group's write away in a shared folder.
// A file of another owner keeps its mode. 0 or errno.
int setFileMode(int fd, unsigned mode);
int setFileMode(std::string_view path, unsigned mode);

}  // namespace qv::base
