// Reading a whole file others may write (a setting, a picture, a mark, a
// text shown or printed): only a plain file is read, never through a link,
// a pipe or a device (a pipe would hold the program until someone writes to
// it, a device such as /dev/zero never ends), and only up to a cap. This is
// the one reader of a file of the data folder; see infolder.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/base/folder.h"

namespace qv::base {

// The file it read, when asked (one file under two names is one file).
struct FileId {
  std::uint64_t device = 0, inode = 0;
};

// Who may have written a file for it to be taken. A setting one account
// takes over into its own settings (a drive table: where a backup writes,
// what a restore brings in) must have been written by that account alone.
enum class Writers {
  Anyone,
  // The running account alone: a file it owns, with one name (no hard link
  // another account made to it), writable by nobody else, in a folder owned
  // by it (or the system) that nobody else can write (where another account
  // could rename a file of the user's in, or rewrite the name meanwhile).
  // Anything else is refused with EPERM, its text naming the file.
  ThisAccountAlone,
};

// The bytes of the file at name (resolved without regard to case) into
// bytes, opened as openPlainFile opens it: anything but a plain file of at
// most `cap` bytes fails with a FileError naming it (EFBIG for a larger
// one, ELOOP for a link, EINVAL for a pipe, device or folder).
FileError readPlainFile(std::string_view name, std::size_t cap, std::string& bytes, FileId* id = nullptr,
                        Writers writers = Writers::Anyone);
// The same from a descriptor the caller holds (a file it wrote and kept
// open, whatever stands at its name since), read from its start; `name`
// only names it in a refusal. The descriptor stays open.
FileError readPlainFile(int fd, std::string_view name, std::size_t cap, std::string& bytes);

}  // namespace qv::base
