/*
 * Holds what the CSV exports share: file names, failure messages and the handing of a written
 * file's descriptor from export to viewer. The descriptor waits in a slot local to the thread, so
 * both sides must run on the same one.
 */
#include <unistd.h>

#include "letters/csvexports.h"
#include "runtime/db/file.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"

namespace qv::csvexport {

std::string FileOfKind(CsvKind kind) {
  switch (kind) {
    case CsvKind::Export: return "export.csv";
    case CsvKind::MailMerge: return "merge.csv";
    case CsvKind::SubsReceipts: return "subcsv.csv";
    case CsvKind::Email: return "exprtm.csv";
    default: return {};
  }
}

std::string WorkingPath(std::string_view name) { return db::findInFolder(name); }

void ShowNotCreated(std::string_view error) {
  if (!error.empty()) ui::message(error, "Cancel selected...", ui::Icon::Exclamation);
  ui::message("CSV file not created.", "Cancel selected...", ui::Icon::Information);
}

void ShowBeingWritten(std::string_view file) {
  ui::message(std::string(file) + " is being written by another export just now.||Try again when it has finished.",
              "Export in progress...", ui::Icon::Exclamation);
  ShowNotCreated();
}

namespace {

struct Handed {
  int fd = -1;
  ~Handed() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

void HandToViewer(fiber::Thread& t, int written) {
  Handed& h = t.local<Handed>();
  // A descriptor nobody took is closed before its slot is reused.
  if (h.fd >= 0) ::close(h.fd);
  h.fd = written;
}

int TakeFromExport(fiber::Thread& t) {
  Handed& h = t.local<Handed>();
  const int fd = h.fd;
  // Emptying the slot passes ownership to the caller; otherwise Handed would close the descriptor
  // a second time.
  h.fd = -1;
  return fd;
}

}  // namespace qv::csvexport
