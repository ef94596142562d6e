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
#include "runtime/base/textfile.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"

namespace qv {

using fiber::Thread;

namespace {

// The lines are written under the work name and moved to their own name
// only once complete.
constexpr const char* kWorkFile = "EXPORT.CSV";
constexpr const char* kReceiptsFile = "subcsv.csv";

void discard() {
  const std::string work = csvexport::WorkingPath(kWorkFile);
  if (base::fileExists(work)) base::removeFile(work);
}

}  // namespace

void ProcessSubReceiptsCSV(Thread& t) {
  ExportGuard guard(kReceiptsFile);
  if (!guard.held()) return;
  auto& REC = use<SubsRC>(t);
  GLO.COUNT = 0;
  base::TextWriter out;
  std::string failure;
  auto write = [&](const std::string& line) {
    if (base::FileError e = out.writeLine(line)) failure = e.describe();
    return failure.empty();
  };
  // Written in blocks: a failed write anywhere discards the whole file.
  if (base::FileError e = out.open(csvexport::WorkingPath(kWorkFile), base::TextWriter::Mode::Replace,
                                   base::TextWriter::Writes::Collected)) {
    discard();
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
  if (base::FileError e = out.close(); e && failure.empty()) failure = e.describe();
  using End = PassCounts::End;
  const End how = pass.counts().end;
  if (failure.empty() && how != End::ViewError)
    if (base::FileError e = base::renameFile(csvexport::WorkingPath(kWorkFile), csvexport::WorkingPath(kReceiptsFile))) failure = e.describe();
  if (!failure.empty() || how == End::ViewError) {
    discard();
    csvexport::ShowNotCreated(failure);
    return;
  }
  if (how == End::Cancelled)
    ui::message(std::to_string(GLO.COUNT) + " receipts in this file.", "Cancel selected...", ui::Icon::Information);
  GLO.CSVKind = CsvKind::SubsReceipts;
  fiber::call("Win_ViewCSVFile", t);
}

}  // namespace qv
