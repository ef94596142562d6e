#include "common/numbering.h"

#include "common/warnings.h"
#include "runtime/db/errors.h"
#include "runtime/ui/dialogs.h"

namespace qv {
namespace {

// The highest value of the key's single field plus one, read as the last
// entry of the key (members without a value have no entry: the keys are
// optional).
template <class Read>
int highestPlusOne(const db::File<Members2>& MBR, const db::KeyDecl& key, Read read, std::int32_t& out) {
  db::File<Members2> scratch;
  scratch.setName(MBR.name());
  int rc = db::open(scratch, db::ReadOnly | db::DenyNone);
  if (rc != 0) return rc;
  rc = db::set(scratch, key);
  if (rc == 0) rc = db::previous(scratch);
  if (rc == 0)
    out = read(scratch) + 1;
  else if (rc == 33)
    out = 1, rc = 0;
  // The read's error stays the last error for the caller's warning.
  const db::FileError error = db::lastError();
  db::close(scratch);
  if (rc != 0) db::fail(error.code, error.file, error.key, error.systemCode, error.systemText);
  return rc;
}

}  // namespace

int nextMemberID(const db::File<Members2>& MBR, std::int32_t& id) {
  return highestPlusOne(MBR, Members2::PRIMARYKEY, [](const Members2& m) { return m.MemberID; }, id);
}

int nextMemberNumber(const db::File<Members2>& MBR, std::int32_t& number) {
  return highestPlusOne(MBR, Members2::MEMBERNUMBERKEY, [](const Members2& m) { return m.MemberNumber; }, number);
}

int AddNumberedMember(db::File<Members2>& MBR) {
  int failures = 0;
  for (;;) {
    std::int32_t id = 0, number = 0;
    if (nextMemberID(MBR, id) != 0 || nextMemberNumber(MBR, number) != 0) {
      ShowFileWarning(35, "Members2");
      return 2;
    }
    MBR.MemberID = id;
    MBR.MemberNumber = number;
    if (db::add(MBR) == 0) return 0;
    if (++failures % 3 == 0) {
      if (ShowFileWarning(25) != ui::Retry) return 1;
      failures = 0;
    }
  }
}

}  // namespace qv
