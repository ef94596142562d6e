// Files of the working folder by name, without regard to letter case: the
// program names its files in any case (EXPORT.CSV and export.csv are one
// file), as the folders it was made for did.
//
// Names are relative to the current folder (the working folder) or
// absolute; "\" separates folders as "/" does. Where several entries match
// a name, one spelled exactly so wins, else the first in byte order.
#pragma once
#include <string>
#include <string_view>

namespace qv::base {

// What a failed file operation reports: a code of the file layer and its
// text; for code 90 ("File System Error") the system's own error behind it.
struct FileError {
  int code = 0;  // 0: no error
  std::string text;
  int systemCode = 0;
  std::string systemText;

  explicit operator bool() const { return code != 0; }  // true when failed
  // The text a message box shows: "File Not Found (2)", or for code 90
  // the system's text and code: "No space left on device (28)".
  std::string describe() const;
  // creating: the name is being created, so a missing part of it can only
  // be its folder (3 "Path Not Found").
  static FileError fromErrno(int err, bool creating = false);
  static FileError make(int code);  // with the layer's text for code
};

// The existing entry name stands for, with each part matched without
// regard to case; parts that do not exist stay as written.
std::string resolveName(std::string_view name);

bool fileExists(std::string_view name);  // a file or folder of that name
// Copies a file, replacing the target; the target keeps the source's
// modification time. The old target stays as it was when the copy fails.
FileError copyFile(std::string_view from, std::string_view to);
// The same from the file a descriptor the caller holds reads, from its start.
FileError copyFile(int from, std::string_view to);
// Renames a file; fails (without touching either) when the target exists.
FileError renameFile(std::string_view from, std::string_view to);

// Who may give a name meanwhile: anyone, or only a holder of a lock the
// caller holds now (the record layer's exclusive use of a data file).
enum class NameGuard { None, Held };
// Gives the file at path `from` the path `to` unless a file has that name
// already, whatever the file system offers (a network share or user-space
// file system may refuse the one call that does it, and hard links too):
// 0, EEXIST when the name is taken (nothing moved), or another errno.
int moveToFreshName(const std::string& from, const std::string& to, NameGuard guard = NameGuard::None);
// The same for `from` in the folder the descriptor fromDir holds and `to`
// in toDir's (AT_FDCWD: the working folder).
int moveToFreshName(int fromDir, const std::string& from, int toDir, const std::string& to,
                    NameGuard guard = NameGuard::None);
FileError removeFile(std::string_view name);
// Gives the file at `from` the name `to` in one step, over a file of that
// name when there is one (a reader finds the old file or the new, whole),
// and syncs the folder, so that the change outlasts a power cut.
FileError replaceFile(std::string_view from, std::string_view to);
// Syncs the folder that holds `path`: names made, changed or removed in it
// outlast a power cut.
FileError syncFolderOf(std::string_view path);

}  // namespace qv::base
