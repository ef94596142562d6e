// Printing a report's pages: the printer dialog, then every page of the
// page queue in order on the chosen printer, yielding between pages so that
// the program's other windows keep working while a long report prints.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/report/paint.h"
#include "runtime/ui/dialogs.h"

namespace qv::fiber {
class Thread;
}
namespace qv::report {
class PageQueue;
struct ReportLayout;
}

namespace qv {

// The name the print job goes by in the printer's queue (and the title of
// a PDF printed to): the report's title, else its heading; blank gives
// "Quorvale report". Copies and pages as the printer dialog chose them
// (no pages named: every page).
struct PrintJob {
  std::string name;
  int copies = 1;
  std::vector<ui::PageSpan> pages;
};
// The job of a report laid out as `layout`.
PrintJob printJobOf(const report::ReportLayout& layout);

// How a print ended. A print that Failed has said why in a box of its own
// ("Not printed"); it is never a Cancel.
enum class PrintOutcome { Printed, Cancelled, Failed };

// Shows the printer dialog with `caption`, proposing the thread's printer,
// one copy and every page; the set-up chosen there (a printer, or a file in
// a format) becomes the thread's printer and the copies of the pages chosen
// are printed there, each copy whole before the next. Cancelled when the
// dialog was cancelled (nothing printed).
PrintOutcome PrintReportPages(fiber::Thread& t, const report::PageQueue& pages, std::string_view caption,
                         const PrintJob& job = {});
// Prints the job's copies of its pages on the thread's printer (no name:
// the default printer; a file named: that file) without asking.
PrintOutcome PrintReportPages(fiber::Thread& t, const report::PageQueue& pages, const PrintJob& job = {});

// Where printed pages go (the sheets in the order they print, copies
// included): by default the thread's printer through the report engine's
// QPainter renderer (a file as a PDF written whole). Tests put in a
// recorder, handed the printer's name; null restores the default. A
// recorder that answers false stands for a printer that did not take the
// job.
using PrinterOutput =
    std::function<bool(const report::PageQueue& pages, const std::string& printer, const report::BetweenPages& between)>;
void setPrinterOutput(PrinterOutput output);
// The same with the job's name, for tests that look at it; it takes the
// place of the one above while set.
using PrintJobOutput = std::function<bool(const report::PageQueue& pages, const std::string& printer,
                                          const std::string& job, const report::BetweenPages& between)>;
void setPrintJobOutput(PrintJobOutput output);

}  // namespace qv
