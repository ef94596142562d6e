#include "common/integrity.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/audit.h"
#include "common/opendatafile.h"
#include "common/warnings.h"
#include "data/control.h"
#include "data/members.h"
#include "data/reference.h"
#include "data/use.h"
#include "runtime/db/file.h"
#include "runtime/db/transaction.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

namespace {

constexpr int kLockWaitSeconds = 2;

// MBR:MemberID as the member was read, per logical thread.
struct MemberSnapshot {
  std::int32_t id = 0;
};

// A step inside a transaction that failed: its error is saved, and the
// warning it names is shown once the transaction has been rolled back (a
// logical thread never waits in a box with a transaction open).
struct Failure {
  int warning = 0;
  std::string label;
};

// Saves the last file error and names the warning; false, for the step to
// return.
bool failed(Failure& out, int warning, std::string label) {
  SaveLastFileError();
  out = {warning, std::move(label)};
  return false;
}

using Step = std::function<bool(Failure&)>;  // false: failed

// The files of a save's transaction: the record's own, then those of the
// writes that go with it.
std::vector<db::FileHandle*> withAlong(std::vector<db::FileHandle*> frames, const SaveAlong& along) {
  frames.insert(frames.end(), along.files.begin(), along.files.end());
  return frames;
}

// The writes that go with the save, as a step of its transaction.
bool writeAlong(const SaveAlong& along, Failure& failure) {
  std::string failedLabel;
  if (!along || along.write(failedLabel)) return true;
  return failed(failure, 15, failedLabel);
}

int updateFramed(db::FileHandle& f, const std::vector<db::FileHandle*>& frames, bool fromForm,
                 const Step& cascade) {
  const std::string& label = f.layout().label;
  const SaveAlong& along = saveAlong(fiber::currentThread());
  db::Transaction tx(withAlong(frames, along), kLockWaitSeconds);
  if (tx.begun() != db::NoError) {
    SaveLastFileError();
    ShowFileWarning(34, "Update", label);
    return 1;
  }
  const db::Position saved = db::position(f);
  if (db::put(f) != db::NoError) {
    const int code = db::errorCode();
    SaveLastFileError();
    tx.rollback();
    if (code == db::ChangedByOther) {
      if (fromForm)
        ShowFileWarning(38);
      else
        ShowFileWarning(15, "Record Changed by Another Station");
      db::watch(f);
      db::reget(f, saved);
      return 2;
    }
    if (code == db::BadKeyFile) {
      RebuildDamagedKeys(f);
      return 3;
    }
    ShowFileWarning(15, label);
    return 1;
  }
  Failure failure;
  if ((cascade && !cascade(failure)) || !writeAlong(along, failure)) {
    tx.rollback();
    ShowFileWarning(failure.warning, failure.label);
    return 1;
  }
  // A commit that fails leaves nothing written: say so rather than report
  // the record as saved.
  if (tx.commit() != db::NoError) {
    SaveLastFileError();
    ShowFileWarning(15, label);
    return 1;
  }
  return 0;
}

int deleteFramed(db::FileHandle& f, const std::vector<db::FileHandle*>& frames, const Step& dependants) {
  const std::string& label = f.layout().label;
  const db::Position saved = db::position(f);
  db::Transaction tx(frames, kLockWaitSeconds);
  if (tx.begun() != db::NoError) {
    SaveLastFileError();
    ShowFileWarning(34, "Delete", label);
    return 1;
  }
  Failure failure;
  if (db::reget(f, saved) != db::NoError) {
    failed(failure, 17, label);
  } else if (dependants && !dependants(failure)) {
  } else if (db::erase(f) != db::NoError || tx.commit() != db::NoError) {
    failed(failure, 17, label);
  } else {
    return 0;
  }
  tx.rollback();
  ShowFileWarning(failure.warning, failure.label);
  return 1;
}

// The positions of the dependants of member `id` in `key` (whose first part
// is the member id; the buffer's other parts are cleared, so reading starts
// at the member's first record). Collected before any is rewritten: a record
// whose id changes moves within the key being read, and reading on from its
// new place would skip the rest. False after warning 35.
template <class D>
bool collect(db::File<D>& f, const db::KeyDecl& key, std::int32_t D::*idField, std::int32_t id,
             std::vector<db::Position>& found, Failure& failure) {
  db::clear(f);
  f.*idField = id;
  db::set(f, key, db::At::Values);
  for (;;) {
    int rc = db::next(f);
    if (rc == db::NoRecord) return true;
    if (rc != db::NoError) return failed(failure, 35, f.layout().label);
    if (f.*idField != id) return true;
    found.push_back(db::position(f));
  }
}

// Carries a changed member id to one dependant file.
template <class D>
bool carryMemberId(fiber::Thread& t, const db::KeyDecl& key, std::int32_t D::*idField, std::int32_t oldId,
                   std::int32_t newId, Failure& failure) {
  auto& f = use<D>(t);
  std::vector<db::Position> found;
  if (!collect(f, key, idField, oldId, found, failure)) return false;
  for (const db::Position& p : found) {
    if (db::reget(f, p) != db::NoError) return failed(failure, 35, f.layout().label);
    IntegritySnapshot<D>(t);
    f.*idField = newId;
    if (db::put(f) != db::NoError) return failed(failure, 15, f.layout().label);
  }
  return true;
}

// Deletes every phone of member `id`.
bool deletePhones(fiber::Thread& t, std::int32_t id, Failure& failure) {
  auto& MPH = use<MPhones>(t);
  std::vector<db::Position> found;
  if (!collect(MPH, MPhones::MEMBERIDKEY, &MPhones::MemberID, id, found, failure)) return false;
  for (const db::Position& p : found) {
    if (db::reget(MPH, p) != db::NoError) return failed(failure, 35, "MPhones");
    if (db::erase(MPH) != db::NoError) return failed(failure, 17, "MPhones");
  }
  return true;
}

// Gives every record of file D whose member number is `from` the number
// `to`, inside the caller's transaction. Positions are collected first, in
// file order, then each record is read again and rewritten. Sets `held` when
// the file holds any record. False after a warning.
template <class D>
bool renumber(fiber::Thread& t, std::int32_t D::*numberField, std::int32_t from, std::int32_t to, bool& held,
              Failure& failure) {
  auto& f = use<D>(t);
  std::vector<db::Position> found;
  db::set(f);
  for (;;) {
    int rc = db::next(f);
    if (rc == db::NoRecord) break;
    if (rc != db::NoError) return failed(failure, 35, f.layout().label);
    held = true;
    if (f.*numberField == from) found.push_back(db::position(f));
  }
  for (const db::Position& p : found) {
    if (db::reget(f, p) != db::NoError) return failed(failure, 35, f.layout().label);
    f.*numberField = to;
    if (db::put(f) != db::NoError) return failed(failure, 15, f.layout().label);
  }
  return true;
}

bool renumberMember(fiber::Thread& t, MemberRenumbering& r, db::File<LOG>& log, Failure& failure) {
  if (r.from == r.to) return true;
  bool phones = false, subs = false, sundry = false;
  if (!renumber(t, &MPhones::MEMBERNUMBER, r.from, r.to, phones, failure)) return false;
  if (r.receipts && (!renumber(t, &SubsRC::MemberNumber, r.from, r.to, subs, failure) ||
                     !renumber(t, &SundryRC::MemNumber, r.from, r.to, sundry, failure)))
    return false;
  const std::string span = std::to_string(r.from) + " to " + std::to_string(r.to);
  const std::pair<bool, const char*> notes[] = {{subs, "MNum "}, {sundry, "MNum "}, {phones, "Ph/MNum "}};
  for (const auto& [held, action] : notes)
    if (held && AddAuditRecord(log, action + span) != db::NoError) return failed(failure, 15, "LOG");
  r.phonesHeld = phones;
  r.subsHeld = subs;
  r.sundryHeld = sundry;
  return true;
}

}  // namespace

int IntegrityUpdateFile(db::FileHandle& f, bool fromForm) { return updateFramed(f, {&f}, fromForm, {}); }

int IntegrityDeleteFile(db::FileHandle& f) { return deleteFramed(f, {&f}, {}); }

MemberRenumbering& memberRenumbering(fiber::Thread& t) { return t.local<MemberRenumbering>(); }

SaveAlong& saveAlong(fiber::Thread& t) { return t.local<SaveAlong>(); }

template <class R>
void IntegritySnapshot(fiber::Thread& t) {
  if constexpr (std::is_same_v<R, Members2>) t.local<MemberSnapshot>().id = use<Members2>(t).MemberID;
}

template <class R>
int IntegrityUpdate(fiber::Thread& t, bool fromForm) {
  auto& f = use<R>(t);
  if constexpr (std::is_same_v<R, Members2>) {
    auto& MPH = use<MPhones>(t);
    auto& REC = use<SubsRC>(t);
    auto& REC2 = use<SundryRC>(t);
    DataFileUse phones(MPH), subs(REC), sundry(REC2);
    MemberRenumbering& renumbering = memberRenumbering(t);
    renumbering.phonesHeld = renumbering.subsHeld = renumbering.sundryHeld = false;
    // A renumbering's audit records go in its transaction.
    std::vector<db::FileHandle*> frames{&f, &MPH, &REC, &REC2};
    db::File<LOG> log;
    if (renumbering.from != renumbering.to) {
      if (OpenAuditLog(log) != db::NoError) {
        SaveLastFileError();
        ShowFileWarning(34, "Update", "LOG");
        return 1;
      }
      frames.push_back(&log);
    }
    int rc = updateFramed(f, frames, fromForm, [&t, &f, &renumbering, &log](Failure& failure) {
      const std::int32_t oldId = t.local<MemberSnapshot>().id;
      const std::int32_t newId = f.MemberID;
      if (newId != oldId &&
          !(carryMemberId(t, MPhones::MEMBERIDKEY, &MPhones::MemberID, oldId, newId, failure) &&
            carryMemberId(t, SubsRC::Foreign_TransSUBKey, &SubsRC::MemberID, oldId, newId, failure) &&
            carryMemberId(t, SundryRC::FOREIGN_TRANSSUNKEY, &SundryRC::Members2ID, oldId, newId, failure)))
        return false;
      return renumberMember(t, renumbering, log, failure);
    });
    if (rc != 0) renumbering.phonesHeld = renumbering.subsHeld = renumbering.sundryHeld = false;
    return rc;
  } else {
    return updateFramed(f, {&f}, fromForm, {});
  }
}

template <class R>
int IntegrityDelete(fiber::Thread& t) {
  auto& f = use<R>(t);
  if constexpr (std::is_same_v<R, Members2>) {
    auto& MPH = use<MPhones>(t);
    DataFileUse phones(MPH);
    return deleteFramed(f, {&f, &MPH}, [&t, &f](Failure& failure) { return deletePhones(t, f.MemberID, failure); });
  } else {
    return deleteFramed(f, {&f}, {});
  }
}

#define QV_INTEGRITY_DEFINE(Label)                                                                      \
  template void IntegritySnapshot<Label>(fiber::Thread&);                                               \
  template int IntegrityUpdate<Label>(fiber::Thread&, bool);                                            \
  template int IntegrityDelete<Label>(fiber::Thread&);                                                  \
  void IntegritySnapshot##Label() { IntegritySnapshot<Label>(fiber::currentThread()); }                 \
  int IntegrityUpdate##Label(bool fromForm) { return IntegrityUpdate<Label>(fiber::currentThread(), fromForm); } \
  int IntegrityDelete##Label() { return IntegrityDelete<Label>(fiber::currentThread()); }

QV_INTEGRITY_DEFINE(Members2)
QV_INTEGRITY_DEFINE(MPhones)
QV_INTEGRITY_DEFINE(MTypes)
QV_INTEGRITY_DEFINE(Cats)
QV_INTEGRITY_DEFINE(PTypes)
QV_INTEGRITY_DEFINE(SubsRC)
QV_INTEGRITY_DEFINE(SundryRC)
QV_INTEGRITY_DEFINE(Letters)
QV_INTEGRITY_DEFINE(Labels)
QV_INTEGRITY_DEFINE(Events)
QV_INTEGRITY_DEFINE(Contacts)
QV_INTEGRITY_DEFINE(ClubData)
QV_INTEGRITY_DEFINE(AssetRegister)
QV_INTEGRITY_DEFINE(Receipts)

}  // namespace qv
