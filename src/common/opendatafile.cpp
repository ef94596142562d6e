/*
 * Opens data files on their first use and closes them on their last, turning open errors into a
 * repair or a standard warning. UseDataFile calls OpenDataFile only at count zero. Comma-separated
 * files take a shorter path, with no lock recovery, key rebuild or seeding. Several branches run
 * on after a warning, so they depend on ShowFileWarning ending the program.
 */
#include "common/opendatafile.h"

#include "common/halt.h"
#include "common/passrun.h"
#include "common/warnings.h"
#include "data/control.h"
#include "data/use.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

void OpenDataFile(db::FileHandle& file, bool allowCreate, int openMode) {
  if (db::CsvFileHandle* csv = db::csvFile(file)) return OpenDataFile(*csv, allowCreate, openMode);
  const std::string name = file.name();
  int rc = db::open(file, openMode);
  if (rc == db::IsLocked) {
    // A station that stopped inside a transaction may have left it locked.
    db::send(file, "Recover=10");
    // The new code replaces the first, so a file still locked reaches the default case and ends in
    // warning 30 and Halt.
    rc = db::open(file, openMode);
  }
  switch (rc) {
    case db::NoError:
    case db::AlreadyOpen:
      return;
    case db::FileNotFound:
      if (!allowCreate) ShowFileWarning(4, name);  // ends the program
      if (db::create(file) != db::NoError) ShowFileWarning(4, name);
      rc = db::open(file, openMode);
      if (rc != db::NoError && rc != db::AlreadyOpen) ShowFileWarning(5, name);
      // Only a file created just now is seeded; one that was already there returned above.
      if (SeedNewDataFile(file) != db::NoError) ShowFileWarning(4, name);
      return;
    case db::BadDeclaration:
      ShowFileWarning(1, name);
      return;
    case db::BadKeyFile:
      RebuildDamagedKeys(file);
      // Tested after the switch, so keys still bad lead to warning 30, not to a second rebuild.
      rc = db::open(file, openMode);
      break;
    default:
      break;
  }
  if (rc != db::NoError && rc != db::AlreadyOpen) {
    ShowFileWarning(30, name);
    Halt("Disk Error");
  }
}

void RebuildDamagedKeys(db::FileHandle& file) {
  const std::string name = file.name();
  ShowFileWarning(2, name);  // No ends the program
  if (db::build(file) != db::NoError) ShowFileWarning(3, name);
}

void SayReadFailed(db::FileHandle& file, int rc, std::string_view label) {
  if (rc == db::BadKeyFile) {
    // With no current scheduler there is no thread, hence no run to defer to, and the rebuild
    // happens at once.
    fiber::Scheduler* s = fiber::Scheduler::current();
    fiber::Thread* t = s ? s->running() : nullptr;
    if (PassRun* run = t ? PassRun::runningIn(*t) : nullptr)
      run->keysFoundShort(file);
    else
      RebuildDamagedKeys(file);
    return;
  }
  ShowFileWarning(35, label);
}

void OpenDataFile(db::CsvFileHandle& file, bool allowCreate, int openMode) {
  const std::string name = file.name();
  int rc = db::open(file, openMode);
  if (rc == db::FileNotFound) {
    if (!allowCreate) ShowFileWarning(4, name);  // ends the program
    if (db::create(file) != db::NoError) ShowFileWarning(4, name);
    rc = db::open(file, openMode);
    if (rc != db::NoError && rc != db::AlreadyOpen) ShowFileWarning(5, name);
    return;
  }
  if (rc != db::NoError && rc != db::AlreadyOpen) {
    ShowFileWarning(30, name);
    Halt("Disk Error");
  }
}

int& DefaultsOpenCount() { return defaults().useCount; }

void UseDataFile(db::FileHandle& file, bool allowCreate, int openMode) {
  // While the count is above zero, a later use's allowCreate and openMode have no effect.
  if (file.useCount == 0) OpenDataFile(file, allowCreate, openMode);
  ++file.useCount;
}

void ReleaseDataFile(db::FileHandle& file) {
  if (--file.useCount != 0) return;
  if (db::CsvFileHandle* csv = db::csvFile(file)) db::close(*csv);
  else db::close(file);
}

}  // namespace qv
