// A folder held open while a run works in it: the destination of a backup,
// the source of a restore, the restore's staging folder.
//
// A folder of sets may lie where other accounts can write (a backup folder
// the club shares), and the staging folder lies in the shared data folder:
// whoever can write there can rename a folder away and put a link at its
// name, or plant a link where a part of a typed path is foreseen. So the
// folder is opened once and every name in it is reached through that
// descriptor (openat, renameat, unlinkat, fstatat without following a
// link), whatever stands at the folder's own name by then; it is never
// named by a path again. Below a drive's folder (the user's own choice, followed as given) each
// part of a typed path is opened relative to the one before without
// following a link.
#pragma once
#include <string>
#include <string_view>

namespace qv::zuvidu {

class HeldFolder {
 public:
  HeldFolder() = default;
  ~HeldFolder() { close(); }
  HeldFolder(HeldFolder&& o) noexcept;
  HeldFolder& operator=(HeldFolder&& o) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void close();

  // Holds the folder at `path`, following a link there. 0 or errno.
  int hold(const std::string& path);
  // Takes `fd`, a folder's descriptor, from the caller. 0 or errno.
  int adopt(int fd);
  // Holds instead the folder `name` in this one (matched without regard to
  // case), opened by base::openBeneath: one part as base::partsBelow takes
  // it (EINVAL otherwise), never through a link: ELOOP for a link, ENOTDIR
  // for anything else that is not a folder, ENOENT when missing and not
  // `make`. A folder made takes the mode for its place. 0 or errno.
  int enter(std::string_view name, bool make);
  // The entry spelled as the folder spells it (entryIn).
  std::string entry(std::string_view name) const;

 private:
  int fd_ = -1;
};

// The entry `name` of the folder the descriptor `folder` holds, spelled as
// the folder spells it, matched without regard to case (one spelled exactly
// so wins, else the first in byte order); `name` itself when none matches.
std::string entryIn(int folder, std::string_view name);

// Holds the folder a set's text names ("E:\BACKUP\", "E:\"): the drive's
// folder as the drive table gives it, then each part below it, never
// through a link; with `makeLast` a missing last part is made. 0 or errno;
// failedAt: the text up to the part that failed ("E:\BACKUP"), or the
// drive ("E:") when its folder cannot be held.
int holdSetFolder(std::string_view text, bool makeLast, HeldFolder& out, std::string* failedAt = nullptr);

// The words for why holdSetFolder failed at `failedAt`, for a message.
std::string setFolderRefusal(int err, const std::string& failedAt);

}  // namespace qv::zuvidu
