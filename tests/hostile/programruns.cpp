#include "hostile/programruns.h"

#include <regex>

#include "data/control.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "frame/runlog.h"
#include "numfind/files.h"
#include "runtime/db/copies.h"
#include "zuvidu/files.h"

namespace qv::test {

namespace {

// A record file as the record layer reaches it: the file, the journal
// SQLite keeps beside it, the -wal it looks for, the share-lock file, and
// the mark of a file being built, looked for as the file is.
template <class... R>
void recordFiles(std::vector<std::string>& out) {
  for (std::string name : {std::string(R::qvDiskName_)...})
    for (const char* side : {"", "-journal", "-wal", "-lock", "-unfinished"}) out.push_back(name + side);
}

void add(std::vector<std::string>& out, std::initializer_list<const char*> names) {
  out.insert(out.end(), names.begin(), names.end());
}

// Every program's start: its presence, and the record of a restore cut off.
void startNames(std::vector<std::string>& out) { add(out, {"running-lock", ".swap-intent"}); }

ProgramRun qvale() {
  ProgramRun r{"qvale", {}};
  recordFiles<Members2, MPhones, Cats, MTypes, DEFAULTS, LOG, SubsRC, SundryRC>(r.names);
  startNames(r.names);
  add(r.names, {"tessmere.ini", "QVal.ini", "QVale.exe", "datacopy"});
  // The safety copies of the close: each file looked for (with its mark of
  // a build), the copy of each that is there put in the copies' folder, its
  // journal removed.
  for (const char* name : kSafetyCopies)
    for (const char* side : {"", "-unfinished"}) r.names.push_back(std::string(name) + side);
  for (std::string name : {Members2::qvDiskName_, MPhones::qvDiskName_, Cats::qvDiskName_, MTypes::qvDiskName_,
                           DEFAULTS::qvDiskName_, LOG::qvDiskName_, SubsRC::qvDiskName_, SundryRC::qvDiskName_})
    for (const char* side : {"", "-journal"}) r.names.push_back("datacopy/" + name + side);
  r.names.push_back(std::string("datacopy/") + db::kCopiesTaken);
  return r;
}

ProgramRun inactive() {
  // Step 3 of the rollover: its safety copy of the member file (made by a
  // copy, which holds the copy's lock file) and the mark of the run.
  return {"inactive", {"OldMem.tps", "OldMem.tps-lock", "OldMem.tps-underway"}};
}

// What zuvidu's start and end reach: its own files and settings.
void zuviduNames(std::vector<std::string>& out) {
  recordFiles<zuvidu::CFG, zuvidu::BFLOGM, zuvidu::BFLSels>(out);
  startNames(out);
  add(out, {"bup.ini", "zuvidu.ini"});
}

ProgramRun backup() {
  ProgramRun r{"backup", {}};
  zuviduNames(r.names);
  // The files backed up (looked for under either case, read as bytes), the
  // compressed chunks of a disk's file, the sets on drives E and A, the
  // second beside the first until it is whole.
  add(r.names, {"members2.tps", "MEMBERS2.TPS", "members2.tps-journal", "members2.tps-unfinished", "club.tps",
                "CLUB.TPS", "club.tps-journal", "club.tps-unfinished", "MEMBERS2.BKX", "drive_E/1.BKP", "drive_E/1.BKP-set2-81513-3780001", "drive_A/1.BKP"});
  return r;
}

ProgramRun restore() {
  ProgramRun r{"restore", {}};
  zuviduNames(r.names);
  recordFiles<zuvidu::RESTLOG>(r.names);
  // The set read, the files it restores over (with their journals and
  // lock files), and the mark of a data folder being made.
  add(r.names, {"drive_E/1.BKP", "members2.tps", "members2.tps-journal", "members2.tps-lock", "club.tps",
                "club.tps-journal", "club.tps-lock", "mkdat.tps"});
  return r;
}

ProgramRun numfind() {
  ProgramRun r{"numfind", {}};
  recordFiles<Members2, numfind::DUMMY, TEMPMEM, numfind::UNUSED>(r.names);
  startNames(r.names);
  // The member file looked for under the name the utility gives it, the
  // register's mark while it is built, the settings.
  add(r.names, {"Members2.tps", "unused.tps-unfinished", "Numfind.ini"});
  return r;
}

}  // namespace

const std::vector<ProgramRun>& programRuns() {
  static const std::vector<ProgramRun> runs = {qvale(), inactive(), backup(), restore(), numfind()};
  return runs;
}

bool unforeseeable(const std::string& name) {
  static const std::regex fresh(
      "(^|/)(drive_[A-Z])$|-making[0-9a-f]{16}|-making-[0-9]+-[0-9a-f]+|\\.qvtmp[0-9a-f]{16}|-kept[0-9a-f]{16}|"
      "-restored[0-9a-f]{16}|-restoring[0-9a-f]{16}|-mj[0-9A-F]{9}$|^BKP236X7-[0-9a-f]{16}|\\.swap-intent\\.tmp[0-9a-f]"
      "{16}|/"
      "\\.probe-[A-Za-z0-9]{6}$");
  return std::regex_search(name, fresh);
}

}  // namespace qv::test
