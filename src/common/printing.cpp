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

PrintJob printJobOf(const report::ReportLayout& layout) {
  PrintJob job;
  job.name = layout.title.empty() ? layout.heading() : layout.title;
  return job;
}

bool PrintReportPages(fiber::Thread& t, const report::PageQueue& all, const PrintJob& job) {
  if (all.empty()) return false;
  // Every page once is the queue itself; otherwise the printer is sent the
  // chosen pages copy after copy.
  report::PageQueue chosen;
  if (job.copies > 1 || !job.pages.empty()) {
    std::vector<int> sheets;
    for (int copy = 0; copy < std::max(job.copies, 1); ++copy) {
      if (job.pages.empty())
        for (int i = 0; i < all.size(); ++i) sheets.push_back(i);
      for (const ui::PageSpan& span : job.pages)
        for (int n = std::max(span.from, 1); n <= std::min(span.to, all.size()); ++n) sheets.push_back(n - 1);
    }
    if (sheets.empty()) return false;
    chosen = all.sheets(sheets);
  }
  const report::PageQueue& pages = chosen.empty() ? all : chosen;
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
  ui::PrintChoice choice{t.printer, job.copies, job.pages};
  if (!ui::printerDialog(caption, choice, pages.size())) return false;
  t.printer = choice.printer;
  PrintJob chosen = job;
  chosen.copies = choice.copies;
  chosen.pages = choice.pages;
  return PrintReportPages(t, pages, chosen);
}

}  // namespace qv
