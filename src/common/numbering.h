// Numbering of new records: the next member id and number, category number
// and (later) receipt number.
#pragma once
#include "runtime/db/errors.h"
#include "runtime/db/file.h"

namespace qv {

// The next value of a numbered field: the highest in use plus one (1 when
// none is in use), read as the last entry of `key`, whose only part is
// `field` (a record without a value has no entry in an optional key), so
// the number of a deleted record is not reused. The file named by `file`
// is read through an instance of its own, leaving `file`'s buffer and
// position as they were. Nothing reserves the number: two stations may get
// the same one, and the add of the second then fails on the unique key.
// Returns 0, or the error of opening or reading the file (never 33), which
// stays the last error for the caller's warning.
//
//   nextNumber(MBR, Members2::MEMBERNUMBERKEY, &Members2::MemberNumber, number);
template <class R, class B, class T>
int nextNumber(const db::File<R>& file, const db::KeyDecl& key, T B::*field, T& next) {
  db::File<R> scratch;
  scratch.setName(file.name());
  int rc = db::open(scratch, db::ReadOnly | db::DenyNone);
  if (rc != 0) return rc;
  rc = db::set(scratch, key);
  if (rc == 0) rc = db::previous(scratch);
  if (rc == 0)
    next = static_cast<T>(scratch.*field + 1);
  else if (rc == db::NoRecord)
    next = 1, rc = 0;
  const db::FileError error = db::lastError();
  db::close(scratch);
  if (rc != 0) db::fail(error.code, error.file, error.key, error.systemCode, error.systemText);
  return rc;
}

}  // namespace qv
