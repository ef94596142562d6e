/*
 * Sends a report's page queue to a printer or a PDF file and tells the user when that fails. The
 * overload with a caption asks first, stores the chosen printer in the thread and hands on to the
 * other, which works out the sheets and picks the target: a replacement output if one is set, else
 * printOnPrinter. Failure travels as text: an empty string means success, anything else becomes
 * the reason in the message box.
 */
#include "common/printing.h"

#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <algorithm>

#include "runtime/base/cooperative.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/layout.h"
#include "runtime/report/pages.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

std::string printerNamed(const fiber::Printer& printer) {
  return printer.name.empty() ? std::string("the default printer") : "the printer " + printer.name;
}

// Empty when printed; otherwise why not.
std::string printOnPrinter(const report::PageQueue& pages, const fiber::Printer& target, const std::string& job,
                           const report::BetweenPages& between) {
  // A file is written as a PDF, the one format this platform's printing
  // writes a file in, whatever format the dialog named.
  if (!target.file.empty()) {
    // Callers read an empty result as printed, so a failing writePdf has to leave its reason here.
    std::string why;
    return report::writePdf(pages, target.file, between, &why, job) ? std::string() : why;
  }
  QPrinter printer(QPrinter::HighResolution);
  if (!target.name.empty()) printer.setPrinterName(QString::fromStdString(target.name));
  // QPrinter can fall back to PDF output when it finds no native printer, so being valid is not
  // enough: the format is tested too.
  if (!printer.isValid() || printer.outputFormat() != QPrinter::NativeFormat)
    return target.name.empty() ? "no printer is set up on this computer"
                               : printerNamed(target) + " is not set up on this computer";
  // Positions on the pages are taken from the paper's corner.
  printer.setFullPage(true);
  // Page sizes are in thousandths of an inch: 8500 by 11000 gives 8.5 by 11 inches.
  printer.setPageSize(QPageSize(QSizeF(pages.pageWidth() / 1000.0, pages.pageHeight() / 1000.0), QPageSize::Inch));
  printer.setPageMargins(QMarginsF(0, 0, 0, 0));
  printer.setDocName(QString::fromStdString(job));
  if (report::printPages(pages, printer, between)) return {};
  // Asked only after a failure, to tell a page that was lost from a printer that refused.
  if (pages.unreadPages()) return "a page of the report could not be read back";
  return printerNamed(target) + " did not take the pages";
}

PrinterOutput& output() {
  static PrinterOutput o;
  return o;
}

PrintJobOutput& jobOutput() {
  static PrintJobOutput o;
  return o;
}

}  // namespace

// A null function tests false in PrintReportPages, which then goes to printOnPrinter.
void setPrinterOutput(PrinterOutput o) { output() = std::move(o); }
void setPrintJobOutput(PrintJobOutput o) { jobOutput() = std::move(o); }

PrintJob printJobOf(const report::ReportLayout& layout) {
  PrintJob job;
  job.name = layout.title.empty() ? layout.heading() : layout.title;
  return job;
}

PrintOutcome PrintReportPages(fiber::Thread& t, const report::PageQueue& all, const PrintJob& job) {
  const std::string name = job.name.empty() ? std::string("Quorvale report") : job.name;
  // Adds the full stop itself, so each reason is a phrase without one.
  auto failed = [&](const std::string& why) {
    ui::message(name + " was not printed:|" + why + ".", "Not printed", ui::Icon::Exclamation);
    return PrintOutcome::Failed;
  };
  if (all.empty()) return failed("the report has no pages");
  // Every page once is the queue itself; otherwise the printer is sent the
  // chosen pages copy after copy.
  report::PageQueue chosen;
  if (job.copies > 1 || !job.pages.empty()) {
    std::vector<int> sheets;
    for (int copy = 0; copy < std::max(job.copies, 1); ++copy) {
      if (job.pages.empty())
        for (int i = 0; i < all.size(); ++i) sheets.push_back(i);
      // Spans count from 1 and are cut to the report, sheets count from 0: pages 4 to 9 of a
      // 6-page report give sheets 3, 4 and 5. A span wholly outside or running backwards adds
      // nothing; overlapping spans repeat their pages.
      for (const ui::PageSpan& span : job.pages)
        for (int n = std::max(span.from, 1); n <= std::min(span.to, all.size()); ++n) sheets.push_back(n - 1);
    }
    if (sheets.empty()) return failed("none of the pages chosen is in the report");
    chosen = all.sheets(sheets);
  }
  const report::PageQueue& pages = chosen.empty() ? all : chosen;
  // Between two pages the other logical threads get their turn.
  report::BetweenPages between = [] {
    base::cooperativeSleep(0);
    return true;
  };
  if (jobOutput() || output()) {
    const bool taken = jobOutput() ? jobOutput()(pages, t.printer.name, name, between)
                                   : output()(pages, t.printer.name, between);
    return taken ? PrintOutcome::Printed : failed(printerNamed(t.printer) + " did not take the pages");
  }
  const std::string why = printOnPrinter(pages, t.printer, name, between);
  return why.empty() ? PrintOutcome::Printed : failed(why);
}

PrintOutcome PrintReportPages(fiber::Thread& t, const report::PageQueue& pages, std::string_view caption,
                         const PrintJob& job) {
  ui::PrintChoice choice{t.printer, job.copies, job.pages};
  if (!ui::printerDialog(caption, choice, pages.size())) return PrintOutcome::Cancelled;
  // Stored before the call below, which takes its target from the thread; a cancelled dialog never
  // gets here.
  t.printer = choice.printer;
  PrintJob chosen = job;
  chosen.copies = choice.copies;
  chosen.pages = choice.pages;
  return PrintReportPages(t, pages, chosen);
}

}  // namespace qv
