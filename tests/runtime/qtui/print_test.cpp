// A report printed through the real printer dialog: the set-up chosen there
// (a file and its format, the copies, the pages) reaches the print whole.
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>

#include "common/printing.h"
#include "fixture.h"
#include "runtime/report/engine.h"
#include "runtime/report/metrics.h"

namespace qv::qtuitest {
namespace {

// Appends exactly the n bytes fread returned each time round, so output longer than the 4096-byte
// buffer arrives whole. A popen that fails gives an empty string and the exit status is dropped,
// so callers have to look for the text they expect. Only standard output is read.
std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

class Print : public QtUi {
 protected:
  // Four pages, "Sheet 1" to "Sheet 4".
  void SetUp() override {
    QtUi::SetUp();
    report::ReportLayout l;
    l.body = {500, 500, 7000, 10000};
    report::Band& b = l.addBand("d", report::BandKind::Detail, {0, 0, 0, 300});
    b.pageBreakAfter = true;
    // The field is bound to the member line_, which the loop below sets before each print, so one
    // band yields four different pages.
    b.add(report::textField({0, 0, 3000, 300}, report::bound(line_)));
    report_ = std::make_unique<report::Report>(l, metrics_);
    for (int n = 1; n <= 4; ++n) {
      line_ = "Sheet " + std::to_string(n);
      report_->print("d");
    }
    report_->finish();
    // The lambda holds this fixture and reads report_ only when a test starts the procedure;
    // TearDown() unregisters it before the members go.
    fiber::registerProcedure("Printing", [this](fiber::Thread& t) {
      PrintJob job;
      job.name = "Sheets";
      outcome_ = PrintReportPages(t, report_->pages(), "Choose Printer", job);
    });
  }
  void TearDown() override {
    fiber::unregisterProcedure("Printing");
    QtUi::TearDown();
  }
  // Null unless exactly one question is open and it is a QPrintDialog, so one ASSERT_TRUE in a
  // test covers both failures.
  QPrintDialog* dialog() {
    if (desktop_->questions().size() != 1) return nullptr;
    return qobject_cast<QPrintDialog*>(renderer_->question(*desktop_->questions().front()));
  }

  std::string line_;
  report::FixedMetrics metrics_;
  std::unique_ptr<report::Report> report_;
  // Starts as Cancelled, so Printed can only come from the procedure having run.
  PrintOutcome outcome_ = PrintOutcome::Cancelled;
};

TEST_F(Print, APrintToAPdfFileThroughTheDialogWritesThePagesChosen) {
  QTemporaryDir dir;
  // The blank in the name is why the shell commands below put the path in quotes.
  const std::string pdf = dir.path().toStdString() + "/sheets, chosen.pdf";
  start("Printing");
  QPrintDialog* d = dialog();
  ASSERT_TRUE(d);
  // As the user sets it up: the printer list's file entry, the file named,
  // two copies of pages 2 to 3.
  auto* printers = d->findChild<QComboBox*>("printers");
  ASSERT_TRUE(printers);
  // An empty list would give -1 here, which the next check stops before it is used as an index.
  const int toFile = printers->count() - 1;  // the list ends with printing to a file
  ASSERT_GE(toFile, 0);
  printers->setCurrentIndex(toFile);
  auto* file = d->findChild<QLineEdit*>("filename");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->isEnabled()) << printers->itemText(toFile).toStdString();
  file->setText(QString::fromStdString(pdf));
  auto* copies = d->findChild<QSpinBox*>("copies");
  ASSERT_TRUE(copies);
  copies->setValue(2);
  auto* range = d->findChild<QRadioButton*>("printRange");
  auto* from = d->findChild<QSpinBox*>("from");
  auto* to = d->findChild<QSpinBox*>("to");
  ASSERT_TRUE(range && from && to);
  range->setChecked(true);
  from->setValue(2);
  to->setValue(3);
  QMetaObject::invokeMethod(d, "accept");
  // The procedure's thread has to resume and finish PrintReportPages before outcome_ and the file
  // can be checked.
  settle();
  EXPECT_EQ(outcome_, PrintOutcome::Printed);
  EXPECT_TRUE(desktop_->questions().empty());
  const std::string quoted = "'" + pdf + "'";
  const std::string info = commandOutput("pdfinfo " + quoted);
  const std::size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << "no PDF written: " << info;
  // "Pages:" is six characters long, so the number starts after pages + 6, and stoi skips the
  // blanks before it. Pages 2 to 3 are two pages, and two copies of them make 4.
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), 4) << "two copies of pages 2 and 3";
  EXPECT_NE(info.find("Sheets"), std::string::npos) << "the job's name is the title: " << info;
  // The "-" makes pdftotext write to standard output, where commandOutput can read it.
  const std::string text = commandOutput("pdftotext " + quoted + " -");
  for (const char* shown : {"Sheet 2", "Sheet 3"}) EXPECT_NE(text.find(shown), std::string::npos) << shown;
  for (const char* left : {"Sheet 1", "Sheet 4"}) EXPECT_EQ(text.find(left), std::string::npos) << left;
}

// The dialog proposes the set-up the thread printed with before: the file
// and its format come back into it.
TEST_F(Print, TheDialogProposesTheFileChosenBefore) {
  bool chose = false;
  ui::PrintChoice c;
  // The lambda borrows chose and c from the test body, so the dialog is answered and the procedure
  // unregistered before the body ends.
  fiber::registerProcedure("Asking", [&](fiber::Thread&) {
    c.printer = {"", "/tmp/elsewhere/sheets.pdf", fiber::Printer::Format::Pdf};
    c.copies = 3;
    chose = ui::printerDialog("Choose Printer", c, 4);
  });
  start("Asking");
  QPrintDialog* d = dialog();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->printer()->outputFileName(), "/tmp/elsewhere/sheets.pdf");
  EXPECT_EQ(d->printer()->outputFormat(), QPrinter::PdfFormat);
  EXPECT_EQ(d->printer()->copyCount(), 3);
  QMetaObject::invokeMethod(d, "reject");
  settle();
  EXPECT_FALSE(chose);
  fiber::unregisterProcedure("Asking");
}

}  // namespace
}  // namespace qv::qtuitest
