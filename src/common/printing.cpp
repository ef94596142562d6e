#include "common/printing.h"

#include <QPageSize>
#include <QPrinter>
#include <QString>

#include "runtime/base/cooperative.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/pages.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

bool printOnPrinter(const report::PageQueue& pages, const std::string& name, const std::string& job,
                    const report::BetweenPages& between) {
  QPrinter printer(QPrinter::HighResolution);
  if (!name.empty()) printer.setPrinterName(QString::fromStdString(name));
  if (!printer.isValid()) return false;
  // Positions on the pages are taken from the paper's corner.
  printer.setFullPage(true);
  printer.setPageSize(QPageSize(QSizeF(pages.pageWidth() / 1000.0, pages.pageHeight() / 1000.0), QPageSize::Inch));
  printer.setPageMargins(QMarginsF(0, 0, 0, 0));
  printer.setDocName(QString::fromStdString(job));
  return report::printPages(pages, printer, between);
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

void setPrinterOutput(PrinterOutput o) { output() = std::move(o); }
void setPrintJobOutput(PrintJobOutput o) { jobOutput() = std::move(o); }

bool PrintReportPages(fiber::Thread& t, const report::PageQueue& pages, const PrintJob& job) {
  if (pages.empty()) return false;
  // Between two pages the other logical threads get their turn.
  report::BetweenPages between = [] {
    base::cooperativeSleep(0);
    return true;
  };
  const std::string name = job.name.empty() ? std::string("Quorvale report") : job.name;
  if (jobOutput()) return jobOutput()(pages, t.printer, name, between);
  return output() ? output()(pages, t.printer, between) : printOnPrinter(pages, t.printer, name, between);
}

bool PrintReportPages(fiber::Thread& t, const report::PageQueue& pages, std::string_view caption,
                      const PrintJob& job) {
  std::string printer = t.printer;
  if (!ui::printerDialog(caption, printer)) return false;
  t.printer = printer;
  return PrintReportPages(t, pages, job);
}

}  // namespace qv
