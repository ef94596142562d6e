// ProcessCreateMembersCSV: the members of a Select & Sort selection into
// export.csv (the fields ticked in the field selection window), merge.csv
// (the mail-merge record) or exprtm.csv (name and e-mail address), then the
// viewer of that file.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/audit.h"
#include "common/codes.h"
#include "common/exportguard.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/memberorder.h"
#include "common/passrun.h"
#include "common/typefees.h"
#include "data/csvfiles.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/use.h"
#include "letters/csvexports.h"
#include "letters/csvrecords.h"
#include "runtime/base/folder.h"
#include "runtime/db/csvblocks.h"
#include "runtime/db/errors.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"

namespace qv {

using fiber::Thread;

namespace {

// The member types' fees, read once for the run: one shared read instead
// of a deny-write open of MTypes per member, which fails while another
// station has the file open. False when MTypes could not be read.
bool readFees(Thread& t, MemberTypeFees& fees) {
  auto& TYP = use<MTypes>(t);
  FileUses uses(TYP);
  return fees.read(TYP) == 0;
}

bool askEmailHeader() {
  return ui::message(
             "Some programs expect a header record when 'Importing' a CSV file. |A header record describes the "
             "fields within the file. In this case as...||                         FirstLastName, EmailAddress||"
             "                      Include the above header record?",
             "Add a header record?", ui::Icon::Question, "&Yes|&No", 1) == 1;
}

// Select & Sort titled for this run's kind, whatever kind another export
// started since has left in the shared run kind.
bool selectMembers(Thread& t, CsvKind kind) {
  if (!fiber::available("Win_SelectNSort")) return true;
  GLO.SelectRunKind = kind == CsvKind::MailMerge ? SelectRun::MailMerge
                      : kind == CsvKind::Email   ? SelectRun::ExportEmail
                                                 : SelectRun::ExportData;
  fiber::call("Win_SelectNSort", t);
  return GLO.SelectionAccepted != 0 && t.CallResponse != RequestCancelled;
}

std::string countMessage(CsvKind kind, std::int64_t selected, std::int64_t emails) {
  switch (kind) {
    case CsvKind::Export: return std::to_string(selected) + " members total in this file.";
    case CsvKind::MailMerge: return std::to_string(selected) + " members total in this mail merge file.";
    default:
      return std::to_string(emails) + " members found with an e-mail address from a selection of " +
             std::to_string(selected);
  }
}

// The member fields the export record takes with this choice of fields:
// the view reads only those.
std::vector<int> exportFields(const db::File<Members2>& MBR, const csvexport::FieldChoice& c) {
  std::vector<int> fields;
  auto add = [&](const std::vector<int>& more) { fields.insert(fields.end(), more.begin(), more.end()); };
  if (c.memberNumber) add(db::fieldsOf(MBR, MBR.MemberNumber));
  if (c.memberType) add(db::fieldsOf(MBR, MBR.MemberType));
  if (c.lastName || c.formatName) add(db::fieldsOf(MBR, MBR.LastName));
  if (c.firstName || c.formatName) add(db::fieldsOf(MBR, MBR.FirstName));
  if (c.title || c.formatName) add(db::fieldsOf(MBR, MBR.SALUTATION));
  if (c.initials || c.formatName) add(db::fieldsOf(MBR, MBR.MIDDLENAME));
  if (c.address) add(db::fieldsOf(MBR, MBR.ADDRESS, MBR.ADDRESS2, MBR.CITY, MBR.ZIPCODE));
  // None at all would read every field: the number stands in.
  if (fields.empty()) add(db::fieldsOf(MBR, MBR.MemberNumber));
  return fields;
}

// One member export: the file of its kind, how a member's record is made,
// the counts and the first failure.
struct MemberExport {
  Thread& t;
  CsvKind kind;
  db::CsvFileHandle& out;
  std::function<bool()> fill;  // builds the record of the member in hand; false: not written
  std::vector<int> fields;     // the member fields `fill` reads: the view reads only those
  std::int64_t selected = 0, emails = 0;
  std::string failure{};  // the text of a failed write: the export stops

  bool append() {
    if (db::add(out) == 0) return true;
    failure = LastFileErrorText();
    return false;
  }
  // A failed export leaves the file as it was before the run: the lines
  // written so far never take its place.
  void discard() { db::drop(out); }
  // Nothing exported: no file of this kind is left either.
  void discardAll() {
    discard();
    db::remove(out);
  }
  bool prepare();
  void run();
};

// Removes the other kinds' old files, starts this kind's anew and writes
// its header; false (the user told) when that failed or the user cancelled.
bool MemberExport::prepare() {
  GLO.COUNT = 0;
  // Every member export ends with none of the other two files, so that one
  // left by another kind is never taken for this one's.
  for (const char* name : {"export.csv", "merge.csv", "exprtm.csv"})
    if (name != csvexport::FileOfKind(kind) && base::fileExists(csvexport::WorkingPath(name)))
      base::removeFile(csvexport::WorkingPath(name));
  // Created anew: records never go after an old file's content, and the
  // old file stands until the new one is whole. Written in blocks: a failed
  // write anywhere discards the whole file anyway.
  if (db::create(out) != 0 || db::openInBlocks(out) != 0) {
    const bool beingWritten = db::errorCode() == db::IsLocked;
    std::string error = LastFileErrorText();
    discard();
    if (beingWritten)
      csvexport::ShowBeingWritten(csvexport::FileOfKind(kind));
    else
      csvexport::ShowNotCreated(error);
    return false;
  }
  bool header = false;
  if (kind == CsvKind::MailMerge) {
    csvexport::FillMergeHeader(use<MER>(t));
    header = true;
  } else if (kind == CsvKind::Email && askEmailHeader()) {
    csvexport::FillEmailHeader(use<EXPM>(t));
    header = true;
  }
  if (header && !append()) {
    discard();
    csvexport::ShowNotCreated(failure);
    return false;
  }
  if (!selectMembers(t, kind)) {
    discardAll();
    csvexport::ShowNotCreated();
    return false;
  }
  return true;
}

void MemberExport::run() {
  auto& MBR = use<Members2>(t);
  PassRun pass(t, "ProcessCreateMembersCSV", MBR);
  pass.title = "Processing Records";
  pass.watchWrites = false;
  pass.view = [&](db::View& v) {
    v.readFields(fields);
    return MemberOrderAndFilter(v);
  };
  pass.record = [&] {
    ++selected;
    if (!fill()) return PassStep::skip();
    if (!append()) return PassStep::skip().andStop();
    if (kind == CsvKind::Email)
      ++emails;
    else
      ++GLO.COUNT;
    return PassStep::skip();
  };
  pass.run();
  using End = PassCounts::End;
  const End how = pass.counts().end;
  // The last block is written by the close: its failure is the export's.
  if (failure.empty() && how != End::ViewError && how != End::NotStarted && db::close(out) != 0)
    failure = LastFileErrorText();
  if (!failure.empty() || how == End::ViewError || how == End::NotStarted) {
    discard();
    csvexport::ShowNotCreated(failure);
    return;
  }
  // A cancelled run keeps what it wrote and shows it, but says it was cut short.
  ui::message(countMessage(kind, selected, emails),
              how == End::Cancelled ? "Cancel selected..." : "Process complete...", ui::Icon::Information);
  GLO.CSVKind = kind;
  csvexport::HandToViewer(t, db::takeWritten(out));
  fiber::call("Win_ViewCSVFile", t);
}

}  // namespace

void ProcessCreateMembersCSV(Thread& t) {
  // The kind the menu asked for, taken as the run starts: from here on the
  // run reads only its own.
  const CsvKind kind = GLO.CSVKind;
  const std::string file = csvexport::FileOfKind(kind);
  if (kind == CsvKind::SubsReceipts || file.empty()) return;
  ExportGuard guard(file);
  if (!guard.held()) return;
  csvexport::CreateMembersCsv(t, kind);
}

void csvexport::CreateMembersCsv(Thread& t, CsvKind kind) {
  auto& MBR = use<Members2>(t);
  std::function<bool()> fill;
  std::vector<int> fields;
  db::CsvFileHandle* out = nullptr;
  MemberTypeFees fees;
  if (kind == CsvKind::Export) {
    auto& EXP_ = use<EXP>(t);
    out = &EXP_;
    const csvexport::FieldChoice choice = csvexport::FieldChoice::fromGlobals();
    fields = exportFields(MBR, choice);
    fill = [&, choice] {
      csvexport::FillExportRecord(EXP_, MBR, choice);
      return true;
    };
  } else if (kind == CsvKind::MailMerge) {
    auto& MER_ = use<MER>(t);
    out = &MER_;
    fields = db::fieldsOf(MBR, MBR.MemberNumber, MBR.MemberType, MBR.LastName, MBR.FirstName, MBR.SALUTATION,
                          MBR.ADDRESS, MBR.ADDRESS2, MBR.CITY, MBR.ZIPCODE);
    fill = [&, feeTexts = std::map<const base::Decimal*, std::string>()]() mutable {
      // Each type's fee is written once for the run, not once per member.
      const base::Decimal* fee = fees.exact(MBR.MemberType.str());
      auto text = feeTexts.find(fee);
      if (text == feeTexts.end()) text = feeTexts.emplace(fee, fee ? csvexport::MergeFee(*fee) : std::string()).first;
      csvexport::FillMergeRecord(MER_, MBR, text->second);
      return true;
    };
  } else {
    auto& EXPM_ = use<EXPM>(t);
    out = &EXPM_;
    fields = db::fieldsOf(MBR, MBR.FirstName, MBR.LastName, MBR.EmailAddress);
    fill = [&] {
      if (MBR.EmailAddress.empty()) return false;
      csvexport::FillEmailRecord(EXPM_, MBR);
      return true;
    };
  }
  MemberExport run{t, kind, *out, fill, std::move(fields)};
  if (!run.prepare()) return;
  if (kind == CsvKind::MailMerge && !readFees(t, fees)) {
    std::string error = LastFileErrorText();
    run.discard();
    csvexport::ShowNotCreated(error);
    return;
  }
  run.run();
}

}  // namespace qv
