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

// Shows the printer dialog with `caption`, proposing the thread's printer,
// one copy and every page; when the user chooses a printer it becomes the
// thread's printer and the copies of the pages chosen are printed on it,
// each copy whole before the next. False when the dialog was cancelled
// (nothing printed) or printing failed.
bool PrintReportPages(fiber::Thread& t, const report::PageQueue& pages, std::string_view caption,
                      const PrintJob& job = {});
// Prints the job's copies of its pages on the thread's printer (blank: the
// default printer) without asking.
bool PrintReportPages(fiber::Thread& t, const report::PageQueue& pages, const PrintJob& job = {});

// Where printed pages go (the sheets in the order they print, copies
// included): by default the printer of that name (blank: the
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
