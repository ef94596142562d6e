// Writing and deleting through the referential-integrity functions: every
// form changes or deletes a record of a maintained file through these, never
// directly. Each works on the calling logical thread's record buffer of the
// file, frames its work in a transaction (2-second wait for other stations),
// reports a failure with a standard warning and answers with a number:
//
//   IntegrityUpdate: 0 written; 1 not written (warning shown, transaction
//     rolled back, the buffer still holds the user's values); 2 another
//     station changed the record since it was read: the buffer now holds that
//     version and the record is watched again; 3 not written: a key of the
//     file was found short of its rows and has been rebuilt (standard
//     warning 2 asked), the buffer still holding the user's values.
//   IntegrityDelete: 0 deleted; 1 not deleted (warning shown).
//   IntegritySnapshot: taken before the user edits the record.
//
// Only Members2 has dependants: a changed MBR:MemberID is carried to the
// member's phones, subscription receipts and sundry receipts in the same
// transaction, and a deleted member's phones go with it.
//
// One template serves every file; the named functions (IntegrityUpdateLetters)
// work on the running logical thread.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

namespace fiber {
class Thread;
}
namespace db {
class FileHandle;
}

struct Members2;
struct MPhones;
struct MTypes;
struct Cats;
struct PTypes;
struct SubsRC;
struct SundryRC;
struct Letters;
struct Labels;
struct Events;
struct Contacts;
struct ClubData;
struct AssetRegister;
struct Receipts;

template <class R>
void IntegritySnapshot(fiber::Thread& t);
// fromForm: the caller is a form (warning 38 when another station changed the
// record; otherwise warning 15 says so).
template <class R>
int IntegrityUpdate(fiber::Thread& t, bool fromForm = true);
template <class R>
int IntegrityDelete(fiber::Thread& t);

// The same framed write and delete for a file that no other file depends on
// and that the named functions above do not cover (a utility's own files):
// the file's buffer is written or deleted in a transaction of its own, with
// the same answers and warnings.
int IntegrityUpdateFile(db::FileHandle& f, bool fromForm = true);
int IntegrityDeleteFile(db::FileHandle& f);

#define QV_INTEGRITY_FUNCTIONS(Label)                                        \
  extern template void IntegritySnapshot<Label>(fiber::Thread&);             \
  extern template int IntegrityUpdate<Label>(fiber::Thread&, bool);          \
  extern template int IntegrityDelete<Label>(fiber::Thread&);                \
  void IntegritySnapshot##Label();                                           \
  int IntegrityUpdate##Label(bool fromForm = true);                          \
  int IntegrityDelete##Label()

QV_INTEGRITY_FUNCTIONS(Members2);
QV_INTEGRITY_FUNCTIONS(MPhones);
QV_INTEGRITY_FUNCTIONS(MTypes);
QV_INTEGRITY_FUNCTIONS(Cats);
QV_INTEGRITY_FUNCTIONS(PTypes);
QV_INTEGRITY_FUNCTIONS(SubsRC);
QV_INTEGRITY_FUNCTIONS(SundryRC);
QV_INTEGRITY_FUNCTIONS(Letters);
QV_INTEGRITY_FUNCTIONS(Labels);
QV_INTEGRITY_FUNCTIONS(Events);
QV_INTEGRITY_FUNCTIONS(Contacts);
QV_INTEGRITY_FUNCTIONS(ClubData);
QV_INTEGRITY_FUNCTIONS(AssetRegister);
QV_INTEGRITY_FUNCTIONS(Receipts);

#undef QV_INTEGRITY_FUNCTIONS

// Writes to other files that go with the next save of a record by this
// logical thread, in the save's own transaction, so that the two are never
// found half done (a receipt and the member's status it settles). A form
// sets them just before its save (its beforeSave); IntegrityUpdate and the
// form's insert take them in, and the form clears them when its save is
// over, whatever became of it. `write` runs inside the transaction after
// the record was written and asks nothing; false rolls the record back with
// it, and standard warning 15 names `failed` (the file that failed).
struct SaveAlong {
  std::vector<db::FileHandle*> files;  // open; the transaction takes them in
  std::function<bool(std::string& failed)> write;
  explicit operator bool() const { return static_cast<bool>(write); }
};
SaveAlong& saveAlong(fiber::Thread& t);

// A change of member number that the next IntegrityUpdate<Members2> of this
// logical thread writes in the same transaction as the member record: the
// phones whose MPH:MEMBERNUMBER is `from` and, with `receipts`, the
// subscription and sundry receipts of `from` take the number `to`. A record
// that cannot be rewritten rolls back the member with it (warning shown), so
// the member and its receipts and phones never disagree. The audit log
// notes the change in the same transaction, one record per file that held
// any record: "MNum <from> to <to>" for the subscription and the sundry
// receipts, "Ph/MNum <from> to <to>" for the phones. The form sets it
// before each save and clears it when it ends; from == to renumbers nothing.
struct MemberRenumbering {
  std::int32_t from = 0, to = 0;
  bool receipts = false;
  // Set by an update that renumbered and committed: which files held any
  // record.
  bool phonesHeld = false, subsHeld = false, sundryHeld = false;
};
MemberRenumbering& memberRenumbering(fiber::Thread& t);

}  // namespace qv
