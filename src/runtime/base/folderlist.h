// Folder services of the file system: listing a folder's entries by a mask
// (without regard to case), making a folder, free space and the bytes a
// folder holds. Names are relative to the current folder or absolute.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/date.h"
#include "runtime/base/folder.h"

namespace qv::base {

struct FolderEntry {
  std::string name;         // as the folder spells it
  std::uint64_t size = 0;   // bytes; 0 for folders
  Date date = 0;            // last write, local time
  Time time = 0;
  bool isFolder = false;
};

// True when name matches mask ('*' any run, '?' one character) without
// regard to ASCII case; "*.*" also matches names without a dot.
bool matchesMask(std::string_view name, std::string_view mask);

// The entries of `folder` whose names match `mask`, in byte order of their
// names; "." and ".." are never listed. files/folders choose the kinds.
// A folder that cannot be read gives an empty list and, in err, why.
std::vector<FolderEntry> listFolder(std::string_view folder, std::string_view mask, bool files = true,
                                    bool folders = false, FileError* err = nullptr);
// The same for the folder the descriptor `folder` holds, no link looked
// through (a link is neither a file nor a folder there).
std::vector<FolderEntry> listFolder(int folder, std::string_view mask, bool files = true, bool folders = false,
                                    FileError* err = nullptr);

// Makes one folder; its parent must exist (no parents are made).
FileError makeFolder(std::string_view folder);
bool folderExists(std::string_view folder);
// Free bytes for an ordinary user on the file system that holds path;
// -1 when it cannot be measured.
long long freeSpace(std::string_view path);
// Bytes of the files below folder, sub-folders included.
long long folderBytes(std::string_view folder);
// True when a file can be created in folder (tried and removed again).
bool folderWritable(std::string_view folder);

// A file's last write as a day number and time.
void fileStamp(long long secondsSinceEpoch, Date& date, Time& time);

}  // namespace qv::base
