// The report run: how every printed report (and every pass over a file
// behind a progress window) reads its records. It opens the report's files
// under this thread's use counts, optionally lets the user pick a selection
// in Select & Sort, reads a view of the primary file behind the progress
// window a number of records per timer tick, prints a detail band for each
// record into the report's page queue, prints the summary band at the end
// and then shows the pages in the preview or prints them straight away.
//
// A report fills in its settings and hooks and runs:
//
//   ReportRun run(t, "Rpt_MemLowDetail", MBR);   // the file the view reads
//   run.title = "Creating a low detail members report ...";
//   run.files = {&MPH, &MBR};
//   run.selectAndSort = true;
//   run.layout = [&] { return lowDetailLayout(locals, run); };
//   run.view = [&](db::View& v) { return MemberOrderAndFilter(v); };   // or run.order = {...}
//   run.record = [&] { ... the report's own fields ... };
//   run.run();                      // leaves the outcome in t.CallResponse
//
// Settings and hooks mean what the pass's of the same name mean.
//
// A view whose filter does not compile, or that does not open, gives
// standard warning 36 and ends the run with nothing printed or written:
// going on without the filter would print everybody as if they were the
// selection.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/codes.h"
#include "common/passrun.h"
#include "common/preview.h"
#include "common/progress.h"
#include "runtime/base/date.h"
#include "runtime/expr/bindings.h"
#include "runtime/report/layout.h"
#include "runtime/ui/dialogs.h"

namespace qv::fiber {
class Thread;
}
namespace qv::db {
class FileHandle;
class View;
}  // namespace qv::db
namespace qv::expr {
class Resolver;
}
namespace qv::report {
class FontMetrics;
class PageQueue;
class Report;
}  // namespace qv::report

namespace qv {

class ReportRun {
 public:
  // procedure: the report's name, also its progress window's placement
  // section; primary: the file the view reads.
  ReportRun(fiber::Thread& t, std::string procedure, db::FileHandle& primary);
  ~ReportRun();
  ReportRun(const ReportRun&) = delete;
  ReportRun& operator=(const ReportRun&) = delete;

  // ---- settings -------------------------------------------------------------
  std::string title;                         // of the progress window; empty: "Generating Report"
  bool hidden = false;                       // the progress window opens hidden
  std::vector<db::FileHandle*> files;        // opened in this order; empty: the primary file
  ViewOrder order;                           // default: the order records were added
  // The primary file's fields the report prints and its hooks and groups
  // read (db::fieldsOf), as PassRun::reads: the view reads only those and
  // the fields its order, filter and joins go by; the others read blank.
  // Empty: every field.
  std::vector<int> reads;
  bool selectAndSort = false;                // calls Win_SelectNSort (when it is registered)
  int recordsPerTick = 25;
  int tickTime = -1;  // as PassRun::tickTime
  ProgressBase progressBase = ProgressBase::Records;
  std::int64_t fixedBase = 0;
  std::string fileLabel;  // inserted in warning 35; default: the primary file's label
  // Reads no file: the detail band prints once, with what the record hook
  // fills in (see PassRun::single).
  bool single = false;
  // The primary CSV file as a descriptor (a file this thread wrote and
  // kept open): the run reads it, never the name, where another station's
  // file or anything else may stand by now, and closes it at the end.
  int heldCsv = -1;
  std::string nothingToPrint = "There are no records to print.";
  // The summary band prints, and the pages go out, also when the view gave
  // no record (a valuation of an empty file prints its zero totals).
  bool summaryWhenEmpty = false;
  // The caption and icon of the nothing-to-print message (one OK button).
  std::string nothingCaption = "Nothing to print...";
  ui::Icon nothingIcon = ui::Icon::Exclamation;
  // The printer dialog's caption; empty prints on the default printer
  // without asking.
  std::string printerCaption = "Choose Printer";
  // Shows the preview even when the defaults say to print without it.
  bool alwaysPreview = false;
  // Fills GRANDTOTALSTRING before the summary band prints: how many
  // members were listed out of the primary file's record count.
  bool membersListed = false;
  // Prints the first record's detail band only and ends there (a one-page
  // description of a file whose first record is its example).
  bool firstRecordOnly = false;
  std::string detailBand = "detail";
  std::string summaryBand = "DETAIL2";  // empty: none
  // How the preview opens.
  PreviewStart previewStart{};
  // Null: the installed fonts.
  const report::FontMetrics* metrics = nullptr;

  // Names the view's filter may use besides the files' fields: report
  // locals such as "Report:Save::MBR:MemberNumber", bound by reference.
  // The globals a filter names ("GLO:BirthdayMonth") are bound for every
  // run (common/globalnames.h), after these.
  expr::Bindings names;

  // ---- hooks (an empty hook does nothing) -----------------------------------
  // The report structure, made when the first record has been read. A pass
  // that prints nothing leaves it empty.
  std::function<report::ReportLayout()> layout;
  // Before Select & Sort (a run that picks what it prints on first, such as
  // its label layout); false cancels.
  std::function<bool()> beforeSelection;
  // The report's own questions before the progress window; false cancels.
  std::function<bool()> questions;
  // The progress window has opened, before the view is set up: a question
  // whose answer sets the view's order is asked here.
  std::function<void()> opened;
  // Sets up the view beyond `order` (joins, bound names, or an order of its
  // own; see applyOrder); 0, or the file layer's code of the failure.
  ViewSetUp view;
  // After every successful read, the first included (counting, the
  // members-listed line).
  std::function<void()> afterRead;
  // Whether the record in hand belongs to the report (a range the filter
  // cannot state); one it refuses is neither printed nor counted. Empty:
  // every record of the view.
  std::function<bool()> include;
  // The work on the record in hand: the report's own fields, just before
  // its detail band prints (a pass without a report does its work here).
  std::function<void()> record;
  // Once, when the first record the report takes is in hand and before its
  // band prints: what is asked only when there is something to print (the
  // printer the pages are rendered for, a font for the whole report that
  // changes report()->layout()). False ends the run there: nothing is
  // printed and nothing said.
  std::function<bool()> firstTaken;
  // Prints the record's band(s); the default prints detailBand.
  std::function<void(report::Report&)> printDetail;
  // Once after the last record, before the summary band.
  std::function<void()> finished;
  // No record was printed: says so in place of the nothing-to-print
  // message.
  std::function<void()> nothingPrinted;
  // The run completed and its last page is ended: just before the pages
  // are shown or printed (a note on what was left out).
  std::function<void()> beforePages;

  // ---- the run --------------------------------------------------------------
  // The whole run: its outcome is in the thread's CallResponse:
  // RequestCompleted when it completed (and, for a report, its pages were
  // printed), RequestCancelled otherwise. Leaving the preview or cancelling
  // the printer dialog counts as cancelled, so a caller never takes an
  // unprinted report for a printed one.
  void run();
  // As readFailed, but nothing at all is printed: for a report whose every
  // line depends on the figure that could not be read (a count per type
  // whose grand total would be wrong).
  void fail() { failed_ = true; }

  // Called by `record` when a look-up its line needs failed and standard
  // warning 35 was shown: that record is not printed, and the run ends as a
  // read error of its view ends it (the lines before are finished and
  // shown). A line never goes out with part of its figures.
  void readFailed() { readFailed_ = true; }

  // ---- state the hooks and the report's controls may read --------------------
  base::Date RPTDATE = 0;  // date and time of the run, set before the first record
  base::Time RPTTIME = 0;
  std::string GRANDTOTALSTRING;  // the members-listed line (membersListed)
  // The primary file's record count when the run opened it.
  std::int64_t membership() const { return membership_; }
  int printed() const { return printed_; }
  // How the last run's pass ended (NotStarted: Select & Sort or a question
  // was cancelled); set before the closing hooks (finished, nothingPrinted).
  const PassCounts& counts() const { return counts_; }
  int percent() const;
  int localResponse() const { return localResponse_; }
  // The printer dialog after the pass was cancelled: nothing was printed.
  // A print that failed is no Cancel (it said why).
  bool printerCancelled() const { return printerCancelled_; }
  report::Report* report() { return report_.get(); }
  fiber::Thread& thread() { return t_; }
  db::FileHandle& primary() { return primary_; }
  const std::string& procedure() const { return procedure_; }

 private:
  bool openView(db::View& v);
  void makeReport();
  void finish(const PassCounts& counts);
  void printPages();

  fiber::Thread& t_;
  std::string procedure_;
  db::FileHandle& primary_;
  std::unique_ptr<expr::Resolver> names_;
  std::unique_ptr<report::Report> report_;
  PassRun* pass_ = nullptr;
  int localResponse_ = RequestCancelled;
  int printed_ = 0, percent_ = 0;
  std::int64_t membership_ = 0;
  PassCounts counts_;
  bool previewOff_ = false;
  bool failed_ = false;
  bool readFailed_ = false;
  bool taken_ = false;     // the first record was taken
  bool abandoned_ = false;  // firstTaken said no
  bool printerCancelled_ = false;
};

// "N members listed from a total membership of M".
std::string membersListedLine(std::int64_t listed, std::int64_t total);

// Tests lay every report out with these metrics instead of the installed
// fonts, so that golden files do not change with the machine's fonts; null
// goes back to the installed fonts. A run's own `metrics` comes first.
void setReportMetrics(const report::FontMetrics* metrics);

// What reports are measured with: the installed fonts, or the metrics a
// test put in.
const report::FontMetrics& ReportFontMetrics();

// Tests also lay every report out with `metrics` (the installed fonts) and
// hand those pages to `check`, with the report's name, whenever a report's
// pages are printed; a null metrics ends it.
using ReportLayoutCheck = std::function<void(const std::string& report, const report::PageQueue& pages)>;
void setReportLayoutCheck(const report::FontMetrics* metrics, ReportLayoutCheck check);

// Pages printed without a report run go through the same check: while one
// is set, `layOut` lays the pages out again with its metrics and the check
// is handed them under `report`'s name. Does nothing otherwise.
void CheckReportLayout(const std::string& report,
                       const std::function<report::PageQueue(const report::FontMetrics&)>& layOut);

}  // namespace qv
