// ProcessSubReceiptsCSV: every subscription receipt, in receipt-number
// order, as one line of subcsv.csv, then the viewer of that file.
#include <string>

#include "common/audit.h"
#include "common/exportguard.h"
#include "common/globals.h"
#include "common/passrun.h"
#include "data/receipts.h"
#include "data/use.h"
#include "letters/csvexports.h"
#include "letters/csvrecords.h"
#include "runtime/base/folder.h"
#include "runtime/base/wholetext.h"
#include "runtime/db/errors.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"

namespace qv {

using fiber::Thread;

namespace {

// The receipts file is written whole beside its name and takes it only
// once complete, never over an older one; the member export's file goes
// once it is in place, as the receipts export has always replaced it.
constexpr const char* kReceiptsFile = "subcsv.csv";
constexpr const char* kReplacedFile = "EXPORT.CSV";

}  // namespace

void ProcessSubReceiptsCSV(Thread& t) {
  ExportGuard guard(kReceiptsFile);
  if (!guard.held()) return;
  auto& REC = use<SubsRC>(t);
  GLO.COUNT = 0;
  base::WholeTextWriter out;
  std::string failure;
  auto write = [&](const std::string& line) {
    if (base::FileError e = out.writeLine(line)) failure = e.describe();
    return failure.empty();
  };
  // Written in blocks: a failed write anywhere discards the whole file.
  if (base::FileError e = out.open(csvexport::WorkingPath(kReceiptsFile), base::TextWriter::Writes::Collected,
                                   base::WholeTextWriter::Over::Nothing)) {
    if (e.code == db::IsLocked)
      csvexport::ShowBeingWritten(kReceiptsFile);
    else
      csvexport::ShowNotCreated(e.describe());
    return;
  }
  if (ui::message("Add a file header record?", "Header?", ui::Icon::Question, "&Yes|&No", 1) == 1)
    write(csvexport::ReceiptsHeaderLine());

  PassRun pass(t, "ProcessSubReceiptsCSV", REC);
  pass.title = "Processing Records";
  pass.cancelTip = "Cancel Process";
  pass.watchWrites = false;
  pass.order = {.key = &SubsRC::ReceiptNumberKey};
  pass.before = [&] { return failure.empty(); };
  pass.record = [&] {
    if (!write(csvexport::ReceiptLine(REC))) return PassStep::skip().andStop();
    ++GLO.COUNT;
    return PassStep::skip();
  };
  pass.run();
  using End = PassCounts::End;
  const End how = pass.counts().end;
  if (failure.empty() && how != End::ViewError)
    if (base::FileError e = out.close()) failure = e.describe();
  if (!failure.empty() || how == End::ViewError) {
    out.abandon();
    csvexport::ShowNotCreated(failure);
    return;
  }
  const std::string replaced = csvexport::WorkingPath(kReplacedFile);
  if (base::fileExists(replaced)) base::removeFile(replaced);
  if (how == End::Cancelled)
    ui::message(std::to_string(GLO.COUNT) + " receipts in this file.", "Cancel selected...", ui::Icon::Information);
  GLO.CSVKind = CsvKind::SubsReceipts;
  csvexport::HandToViewer(t, out.takeWritten());
  fiber::call("Win_ViewCSVFile", t);
}

}  // namespace qv
