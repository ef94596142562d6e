// The drive table: drive letters as the backup utility names them ("A:\",
// "E:\BACKUP\2.BKP") mapped onto folders of this system. Each letter maps to
// a folder, a removable flag and an optional capacity in bytes (so that a
// small "disk" can be made of any folder). The table is kept in a section of
// a settings file (the backup utility's is the station user's own):
//
//   [drives]
//   A=/media/usb-stick
//   A.Removable=1
//   A.Capacity=1457664
//   E=/srv/backups
//
// A relative folder is taken from the working folder. Nothing here changes
// the current folder.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "runtime/base/folder.h"

namespace qv::base {

// What the drive-type query answers.
enum DriveType : int { DriveUnmapped = 0, DriveRemovable = 2, DriveFixed = 3 };

struct Drive {
  std::string folder;        // "" when the letter is not mapped
  bool removable = false;
  long long capacity = 0;    // 0: the file system's own free space only
};

// The name below the drive's folder a drive text ("E:\\BACKUP\\1.BKP")
// gives: what follows "X:", its leading "\\" (the drive's folder itself)
// passed over.
std::string_view belowDrive(std::string_view text);

class DriveTable {
 public:
  // Reads the table from `section` of `iniFile`.
  static DriveTable load(std::string_view iniFile, std::string_view section = "drives");
  void set(char letter, Drive d);
  const Drive& drive(char letter) const;  // an unmapped letter gives an empty Drive

  int GetDriveTypeA(char letter) const;
  // Free bytes on the drive: the file system's free space, or less when the
  // drive has a capacity (capacity minus the bytes already in its folder);
  // 0 when it cannot be measured or the letter is unmapped.
  long long freeSpace(char letter) const;
  // The drive's folder exists and a file can be made in it.
  bool probe(char letter) const;
  // The folder or file of this system that `text` ("E:\BACKUP\1.BKP") names:
  // below the drive's folder, each part matched without regard to case.
  // False for an unmapped letter, a text without "X:" and a name below the
  // drive's folder that partsBelow (infolder.h) refuses: a ".." part
  // never leads out of the drive's folder ("." is the folder it stands in).
  bool resolve(std::string_view text, std::string& host) const;
  // The other way round: the drive whose folder holds `host` (the deepest
  // when folders nest) and the rest as a text ("\BACKUP\", "\" for the
  // drive's folder itself). False when no drive holds it.
  bool locate(std::string_view host, char& letter, std::string& rest) const;

 private:
  std::array<Drive, 26> drives_{};
};

}  // namespace qv::base
