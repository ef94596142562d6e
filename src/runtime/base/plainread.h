// Reading a whole file whose name came from data others may write (a
// picture a letter names): only a plain file is read, never a pipe or a
// device (a pipe would hold the program until someone writes to it, a
// device such as /dev/zero never ends), and only up to a cap.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/base/folder.h"

namespace qv::base {

// The bytes of the file at name (resolved without regard to case) into
// bytes. Opened without waiting, then checked on the open descriptor: a
// file that is not a plain one fails with EINVAL, one of more than `cap`
// bytes with EFBIG.
FileError readPlainFile(std::string_view name, std::size_t cap, std::string& bytes);

}  // namespace qv::base
