// Reaching a file or folder of the data folder without following a link.
//
// Another account of the club's group can write the shared folder: it can
// put a link at any name the programs use (to a private file of this user,
// which the program would then read, write or remove as this user), a named
// pipe (which holds an open or a read until someone writes to it), a device
// or a sparse file of any size. So the folder is opened once, and every name
// in it is reached relative to that descriptor without following a link in
// any of its parts (openat2 with RESOLVE_BENEATH|RESOLVE_NO_SYMLINKS, else
// part by part with O_NOFOLLOW), opened without waiting (O_NONBLOCK), and
// used only once the open descriptor shows it is a plain file (or a folder)
// of a size that fits what it is.
//
//   int fd = -1;
//   if (auto e = base::openPlainFile("tessmere.ini", O_RDONLY, base::kSettingsCap, fd))
//     ... e.describe() names the file and says what stands there ...
//
// A relative name lies in the working folder (which the process holds by
// descriptor); an absolute one inside the home folder (setHomeFolder) lies
// beneath the home folder's descriptor.
// Any other absolute name (a folder the user chose: a drive, a picture's
// own place) is reached through its folder as named, its last part never
// through a link.
#pragma once
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/folder.h"

namespace qv::base {

// Caps by kind: what a file of that kind can reasonably hold.
inline constexpr std::uint64_t kSettingsCap = 4u << 20;   // an INI file, a mark, a side file's text
inline constexpr std::uint64_t kPictureCap = 64u << 20;   // a background, a photo, a letter's picture
inline constexpr std::uint64_t kTextCap = 256u << 20;     // a text shown, printed or read back (an export)
inline constexpr std::uint64_t kDataFileCap = 4ull << 30;  // a data file's bytes read as they are (a backup)

// The data folder ("" for the working folder). Its descriptor is opened on
// first use and kept until the home folder is set again (even to the same
// name: a folder made anew under it is then the one held).
void setHomeFolder(std::string path);
// The home folder's descriptor (the caller must not close it; AT_FDCWD for
// the working folder), or -1 with errno.
int homeFolderFd();

// A path as a folder descriptor and a name beneath it. The descriptor is
// the home folder's, AT_FDCWD, or one opened for an outside folder, which
// the object closes.
class Place {
 public:
  explicit Place(std::string_view path);
  ~Place();
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  int dir() const { return dir_; }
  const std::string& name() const { return name_; }  // "" for the folder itself
  // 0, or errno when the folder of an outside path could not be opened.
  int error() const { return err_; }

 private:
  int dir_ = -1;
  bool owned_ = false;
  int err_ = 0;
  std::string name_;
};

// The one rule for a name below a folder, kept by every walker of one (the
// opens here, a backup's held folders, the drive table's names): its parts
// are split at "/" and "\" (as the programs and their users write names),
// empty and "." parts are passed over (they name the same folder), and a
// ".." part is refused, as is an absolute name: a name below a folder never
// leads out of it, however it is spelled. An empty name is the folder
// itself: no parts. False, with parts cleared, for a name refused.
bool partsBelow(std::string_view name, std::vector<std::string>& parts);

// Opens `name` beneath the folder `dir` (a descriptor or AT_FDCWD), with
// O_NOFOLLOW|O_NONBLOCK|O_CLOEXEC added to flags: the name's parts as
// partsBelow takes them (a refused name fails with EXDEV), none of them a
// link. A descriptor, or -1 with errno (ELOOP for a link on the way or at
// the end).
int openBeneath(int dir, std::string_view name, int flags, unsigned mode = 0);
// The same for any path, by its Place.
int openIn(std::string_view path, int flags, unsigned mode = 0);

// Opens the plain file at path (its name resolved without regard to case)
// for reading or writing (flags: O_RDONLY, O_RDWR, O_WRONLY, and O_CREAT
// with mode for a file the caller may make). Anything other than a plain
// file of at most `cap` bytes is refused with a FileError whose text names
// it: "<path> is a link ...", "... is not a plain file", "... is larger
// than ...". The descriptor returned waits as usual (O_NONBLOCK cleared).
FileError openPlainFile(std::string_view path, int flags, std::uint64_t cap, int& fd);
// A folder at path, opened (O_RDONLY|O_DIRECTORY) without following a link
// in any part of its name; a refusal names it.
FileError openFolderIn(std::string_view path, int& fd);
// The same, the folder made first (newFolderMode) when nothing has its name.
FileError openOrMakeFolderIn(std::string_view path, int& fd);

// A folder opened as every folder here is (openIn: beneath the home folder
// with no link in any part; a folder the user chose outside it as named),
// held by descriptor for the object's life, and the names in it acted on by
// their last part alone (a name with a folder part is refused, EXDEV): no
// link at a name is followed, and whatever the folder's name or a folder
// above it comes to stand for meanwhile, every call acts in the folder
// opened. Each call answers as its system call does (-1 with errno; the
// folder's own error when it could not be opened).
//
//   base::OpenFolder dir(db::dataFolder());
//   if (dir.rename(made, dir, "members2.tps") != 0) ... errno ...
//   dir.sync();
class OpenFolder {
 public:
  OpenFolder() = default;
  explicit OpenFolder(std::string_view path);
  ~OpenFolder();
  OpenFolder(OpenFolder&& o) noexcept;
  OpenFolder& operator=(OpenFolder&& o) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  bool ok() const { return fd_ >= 0; }
  int error() const { return err_; }
  int fd() const { return fd_; }  // O_RDONLY|O_DIRECTORY, the object's

  int stat(std::string_view leaf, struct stat& st) const;  // no link followed
  // Whether anything (a link too) has the name; false with errno otherwise.
  bool has(std::string_view leaf) const;
  int open(std::string_view leaf, int flags, unsigned mode = 0) const;  // openBeneath
  int remove(std::string_view leaf) const;
  // Renames (replacing what has `toLeaf`) or links (a second name, never
  // over one) an entry of this folder to one of `to` (this one or another).
  int rename(std::string_view leaf, const OpenFolder& to, std::string_view toLeaf) const;
  int link(std::string_view leaf, const OpenFolder& to, std::string_view toLeaf) const;
  // Names made, changed or removed in the folder outlast a power cut.
  int sync() const;
  // The names of its entries, "." and ".." left out (none when it cannot
  // be listed).
  std::vector<std::string> list() const;

 private:
  bool usable(std::string_view leaf) const;
  int fd_ = -1;
  int err_ = EBADF;
};
// Whether anything (a link too) has the last part of `path` in its folder,
// looked at as OpenFolder does.
bool entryThere(std::string_view path);
// A path's folder ("." for a bare name, "/" for one just under the root)
// and its last part.
std::string folderPart(std::string_view path);
std::string lastPart(std::string_view path);

// Whether the refusal is about what stands at the name (a link, pipe,
// device, folder or oversize file, or a file another account could have
// written where only the user's own is taken), not its absence or a fault
// of the disk.
bool isRefusal(const FileError& e);
// Says once on the program's error output what was refused and why, for a
// refusal the run goes on past (an optional setting or picture).
void noteRefusal(const FileError& e);

}  // namespace qv::base
