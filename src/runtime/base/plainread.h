// Reading a whole file others may write (a setting, a picture, a mark):
// only a plain file is read, never through a link, a pipe or a device (a
// pipe would hold the program until someone writes to it, a device such as
// /dev/zero never ends), and only up to a cap. See infolder.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/base/folder.h"

namespace qv::base {

// The bytes of the file at name (resolved without regard to case) into
// bytes, opened as openPlainFile opens it: anything but a plain file of at
// most `cap` bytes fails with a FileError naming it (EFBIG for a larger
// one, ELOOP for a link, EINVAL for a pipe, device or folder).
// The file it read, when asked (one file under two names is one file).
struct FileId {
  std::uint64_t device = 0, inode = 0;
};
FileError readPlainFile(std::string_view name, std::size_t cap, std::string& bytes, FileId* id = nullptr);

}  // namespace qv::base
