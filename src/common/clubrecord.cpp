/*
 * Fetches the first record in file order into the caller's buffer, opening the file only when
 * needed and leaving it open or closed as it was found.
 */
#include "common/clubrecord.h"

#include "runtime/db/errors.h"

namespace qv {

ClubRead ReadClubRecord(db::File<ClubData>& CLB) {
  db::clear(CLB);
  if (!CLB.isOpen() && !db::exists(CLB.name())) return ClubRead::None;
  const bool wasOpen = CLB.isOpen();
  if (!wasOpen && db::open(CLB, db::SharedReadWrite) != db::NoError) return ClubRead::Failed;
  ClubRead outcome = ClubRead::Read;
  int rc = db::set(CLB);
  if (rc == db::NoError) rc = db::next(CLB);
  if (rc == db::NoRecord)
    outcome = ClubRead::None;
  else if (rc != db::NoError)
    outcome = ClubRead::Failed;
  if (outcome != ClubRead::Read) db::clear(CLB);
  // The read's error stays the last one for the caller's message.
  const db::FileError error = db::lastError();
  if (!wasOpen) db::close(CLB);
  // Closing may replace the last error, so the one saved before the close is raised again here.
  if (outcome == ClubRead::Failed) db::fail(error.code, error.file, error.key, error.systemCode, error.systemText);
  return outcome;
}

}  // namespace qv
