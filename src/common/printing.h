// Printing a report's pages: the printer dialog, then every page of the
// page queue in order on the chosen printer, yielding between pages so that
// the program's other windows keep working while a long report prints.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "runtime/report/paint.h"

namespace qv::fiber {
class Thread;
}
namespace qv::report {
class PageQueue;
}

namespace qv {

// The name the print job goes by in the printer's queue (and the title of
// a PDF printed to): the report's title; blank gives "Quorvale report".
struct PrintJob {
  std::string name;
};

// Shows the printer dialog with `caption`, proposing the thread's printer;
// when the user chooses one it becomes the thread's printer and every page
// is printed on it. False when the dialog was cancelled (nothing printed)
// or printing failed.
bool PrintReportPages(fiber::Thread& t, const report::PageQueue& pages, std::string_view caption,
                      const PrintJob& job = {});
// Prints every page on the thread's printer (blank: the default printer)
// without asking.
bool PrintReportPages(fiber::Thread& t, const report::PageQueue& pages, const PrintJob& job = {});

// Where printed pages go: by default the printer of that name (blank: the
// system's default printer) through the report engine's QPainter renderer.
// Tests put in a recorder; null restores the default.
using PrinterOutput =
    std::function<bool(const report::PageQueue& pages, const std::string& printer, const report::BetweenPages& between)>;
void setPrinterOutput(PrinterOutput output);
// The same with the job's name, for tests that look at it; it takes the
// place of the one above while set.
using PrintJobOutput = std::function<bool(const report::PageQueue& pages, const std::string& printer,
                                          const std::string& job, const report::BetweenPages& between)>;
void setPrintJobOutput(PrintJobOutput output);

}  // namespace qv
