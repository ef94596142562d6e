// The backup utility's own data files: the configuration record with the
// set counter (cfg.tps), the backup log (BFLOG.TPS, one table of sets and
// one of their files), the selection of files to restore (BFLSels.tps) and
// the restore log (RestLog.tps). None of them is ever backed up.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/base/date.h"
#include "runtime/base/text.h"
#include "runtime/db/record.h"

namespace qv::zuvidu {

// One record. Its open that denies other writers is the single-copy check.
struct CFG {
  QV_DB_RECORD(CFG, "CFG", "cfg.tps");
  QV_FIELD(SYSID, std::int32_t);                 // always 1
  QV_FIELD(DRIVE, base::FixedText<1>);           // "1" A:, "2" B:, else the letter
  QV_FIELD(LASTDATE, base::Date);                // last completed backup
  QV_FIELD(LASTTIME, base::Time);
  QV_FIELD(MSPATH, base::FixedText<40>);         // not used
  QV_FIELD(SPARE11, std::int32_t);               // the number of the next backup set
  QV_FIELD(SPARE12, std::int32_t);               // not used
  QV_KEY(K_SYSID, db::Primary, "SYSID");
};

// One record per backup set. It is added, marked cut off, before the run
// erases or overwrites anything on the destination, and the mark goes only
// in the commit that follows the sync of the set's last disk: a set whose
// run was killed, abandoned or failed keeps it. Records of runs that never
// marked their set (older ones) read as complete, as they always did.
struct BFLOGM {
  QV_DB_RECORD(BFLOGM, "BFL1", "BFLOG.TPS", "BFLOGM");
  QV_FIELD(SetID, std::int32_t);
  QV_FIELD(DATE, base::Date);                    // when the run started writing
  QV_FIELD(Time, base::Time);
  QV_FIELD(VERSION, base::FixedText<5>);         // "4.5"
  QV_FIELD(USERID, base::FixedText<30>);
  QV_FIELD(TOTALFILES, std::int32_t);
  QV_FIELD(TOTALBYTES, std::int32_t);            // uncompressed
  QV_FIELD(TOTALDISKS, std::int16_t);            // disks the completed set used
  QV_FIELD(USER1, base::FixedText<30>);          // kSetCutOff until the set is complete, then blank
  QV_FIELD(USER2, base::FixedText<30>);
  QV_FIELD(USER3, base::FixedText<30>);
  QV_FIELD(DESTINATION, base::FixedText<70>);    // "E:\BACKUP\", upper case
  QV_KEY(K_SETID, db::Dup, "SetID");
  QV_KEY(K_DATE, db::Dup, "DATE, Time");
};

inline constexpr std::string_view kSetCutOff = "CUT OFF";
inline bool setCutOff(const BFLOGM& r) { return r.USER1.str() == kSetCutOff; }
// How the log and the choice of files to restore name a set that never
// completed, and the set's destination as the log shows it: behind those
// words when the set is one.
inline constexpr std::string_view kCutOffWords = "INCOMPLETE (cut off)";
inline std::string shownDestination(const BFLOGM& r) {
  const std::string d(r.DESTINATION.str());
  return setCutOff(r) ? std::string(kCutOffWords) + " " + d : d;
}

// One record per file of a set.
struct BFLOGI {
  QV_DB_RECORD(BFLOGI, "BFL2", "BFLOG.TPS", "BFLOGI");
  QV_FIELD(SetID, std::int32_t);
  QV_FIELD(DATE, base::Date);                    // the file's last write
  QV_FIELD(TIME, base::Time);
  QV_FIELD(FILENAME, base::FixedText<90>);       // upper case, no folder
  QV_FIELD(FILESIZE, std::int32_t);              // uncompressed
  QV_FIELD(ShortName, base::FixedText<50>);      // upper case with extension
  QV_FIELD(TAGFIELD, base::FixedText<1>);
  QV_FIELD(DISKNO, std::int16_t);
  QV_FIELD(USER1, base::FixedText<30>);
  QV_FIELD(USER2, base::FixedText<30>);
  QV_FIELD(USER3, base::FixedText<30>);
  QV_KEY(K_NAME, db::Dup, "SetID, ShortName");
  QV_KEY(K_SETID, db::Dup, "SetID");
};

// A file of the data folder the backup left out of its set (a link, a pipe,
// a folder ...): logged with the set so that the log says which, its name
// followed by why, and never offered for a restore.
inline constexpr std::string_view kLeftOut = "LEFT OUT";
inline bool leftOut(const BFLOGI& r) { return r.USER1.str() == kLeftOut; }

// The files of the set being restored, tagged "1" when chosen.
struct BFLSels {
  QV_DB_RECORD(BFLSels, "BFLS", "BFLSels.tps");
  QV_FIELD(FILEDATE, base::Date);
  QV_FIELD(TIME, base::Time);
  QV_FIELD(Filename, base::FixedText<90>);
  QV_FIELD(TAGFIELD, base::FixedText<1>);
  QV_FIELD(FILESIZE, std::int32_t);
  QV_KEY(K_NAME, db::Dup, "Filename");
};

// One record per restore run.
struct RESTLOG {
  QV_DB_RECORD(RESTLOG, "RES", "RestLog.tps");
  QV_FIELD(RDATE, base::Date);
  QV_FIELD(RTime, base::Time);
  QV_FIELD(FIRSTFILE, base::FixedText<80>);
  QV_FIELD(RESTOREDTO, base::FixedText<80>);
  QV_FIELD(TAGIFPATHDIFF, std::uint8_t);
  QV_FIELD(SPARESTRG1, base::FixedText<20>);
  QV_FIELD(SPARESTRG2, base::FixedText<20>);
  QV_FIELD(SPAREBYTE1, std::uint8_t);
  QV_FIELD(SPAREBYTE2, std::uint8_t);
  QV_KEY(DATEKEY, db::Dup, "RDATE, RTime");
};

}  // namespace qv::zuvidu
