// The globals of the backup utility (zuvidu). Part of the one Globals
// object (common/globals.h).
#pragma once
#include <cstdint>
#include <string>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"

namespace qv {

struct ZuviduGlobals {
  base::FixedText<80> COMMANDSTRING;  // what a backup copies: the working folder and "\*.tps"
  base::FixedText<20> DatePicture;
  base::FixedText<20> TimePicture;
  std::int32_t CompressThreshold = 0;  // files above this many bytes are compressed
  std::uint8_t CompressEstimate = 0;   // percent of the total assumed when compressed
  std::uint8_t Unattended = 0;         // started with /PATH
  base::FixedText<1> UnattendedDrive;
  base::FixedText<60> PATH;  // "\BACKUP\" or blank for the drive's root
  std::uint8_t CompressYN = 0;
  std::uint8_t CompressMethod = 0;  // 1 zlib
  std::int32_t BFLFLOPPYSIZE = 0;   // 1 = 1.4 MB disks, 2 = 120 MB
  std::int32_t FSIZES = 0;          // bytes to back up
  base::FixedText<126> DataFolder;
  base::FixedText<40> BackupID;
  std::string Destination;  // "A:\BACKUP\" while a backup runs
  std::int32_t BrowseLogThread = 0;
  std::int32_t RestoreLogThread = 0;
  base::FixedText<80> RestoreFirstFile;  // first file of the disk whose header was shown last
  std::uint8_t OVERRIDEOPTION = 0;       // 1 restore to the original location, 2 to OVERRIDEPATH
  base::FixedText<80> OVERRIDEPATH;
  std::uint8_t SELECTIVERESTORE = 0;  // 1: the user picks the files to restore
  std::int32_t RetainSetNum = 0;      // the set the backup log browse has highlighted
  std::int32_t Purgestart = 0;        // the range of sets the last purge was given
  std::int32_t PurgeEnd = 0;
};

}  // namespace qv
