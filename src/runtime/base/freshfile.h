// New files and folders in a folder other accounts may write to (a data
// folder shared by a club's group). Such an account can put a link, or a
// file of its own, at any name it can foresee; a program that opened that
// name to write would write wherever the link points, as the station's
// user. So every file or folder the programs make is made here: under a
// name nobody can foresee ("<leaf><tag><random>", beside the name it is
// for), created relative to the folder's own descriptor with
// O_CREAT|O_EXCL|O_NOFOLLOW, which fails on anything already there, link or
// not. It reaches its final name only by a rename (or moveToFreshName),
// which replaces a name and never writes through it.
//
//   base::FreshFile f;
//   if (auto e = base::makeFresh("members.ini", ".qvtmp", base::newFileMode("members.ini"), f)) ...
//   write(f.fd(), ...);  ... f.giveName("members.ini");
//
// The folder is reached as infolder.h reaches it (no link in any part of its
// name) and held by descriptor for the file's life: the rename and a drop
// act in that folder, whatever its name has come to stand for since.
#pragma once
#include <string>
#include <string_view>

#include "runtime/base/folder.h"

namespace qv::base {

// A file just made, open for reading and writing; closed with the object
// (the file stays unless dropped).
class FreshFile {
 public:
  FreshFile() = default;
  ~FreshFile();
  FreshFile(FreshFile&& o) noexcept;
  FreshFile& operator=(FreshFile&& o) noexcept;
  FreshFile(const FreshFile&) = delete;
  FreshFile& operator=(const FreshFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // The folder it was made in (held as long as the object).
  int folderFd() const { return dir_; }
  // Its leaf name in that folder.
  const std::string& leaf() const { return leaf_; }
  // Renames it in its folder to `leaf`, over a file of that name (never
  // through a link there: the name is replaced); from then on it is no
  // longer dropped. 0 or errno.
  int giveName(std::string_view leaf);
  // Syncs the folder it was made in: names given there outlast a power cut.
  // 0 or errno.
  int syncFolder() const;
  // The descriptor, the caller's to close from now on.
  int release();
  // 0 or errno.
  int close();
  // Closes and removes the file.
  void drop();

 private:
  friend FileError makeFresh(std::string_view, std::string_view, unsigned, FreshFile&);
  friend FileError makeFresh(int, std::string_view, std::string_view, unsigned, FreshFile&);
  int fd_ = -1;
  int dir_ = -1;
  std::string path_;
  std::string leaf_;
};

// A name nobody can foresee beside `beside` ("<leaf><tag><random>"), for a
// file moved there by moveToFreshName, which never replaces anything.
std::string freshName(std::string_view beside, std::string_view tag);

// Makes a new file beside `beside` (in its folder, named after its last
// part with `tag` and a random part after it), with the permission bits
// `mode` past the umask. `beside` itself is neither looked at nor touched.
FileError makeFresh(std::string_view beside, std::string_view tag, unsigned mode, FreshFile& out);
// The same in the folder the descriptor `dir` holds, beside its entry
// `leaf` (path() is then the leaf alone).
FileError makeFresh(int dir, std::string_view leaf, std::string_view tag, unsigned mode, FreshFile& out);

// The same for a folder, made in the folder `dir` holds beside its entry
// `leaf`: made anew (never one that stood there), then opened without
// following a link and proven a folder of this user's own, still empty,
// before anything goes in it. A set-group-id bit it took from its folder
// stays. Its descriptor in fd (the caller's to close; the folder is used
// through it alone) and its leaf in made.
FileError makeFreshFolder(int dir, std::string_view leaf, std::string_view tag, unsigned mode, int& fd,
                          std::string& made);

// A side file every station opens under one known name (a lock file): the
// one standing there, opened without following a link and only when it is
// a plain file, or else one made by makeFresh and given the name, never
// over one that took it meanwhile. A descriptor (read and write), or -1
// with errno (ELOOP or EINVAL: something other than a plain file has the
// name).
int openSideFile(const std::string& path, unsigned mode);

}  // namespace qv::base
