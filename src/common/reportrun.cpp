#include "common/reportrun.h"

#include <unistd.h>

#include <algorithm>

#include "common/fileuses.h"
#include "common/globalnames.h"
#include "common/preview.h"
#include "common/printing.h"
#include "common/warnings.h"
#include "data/control.h"
#include "data/use.h"
#include "runtime/base/text.h"
#include "runtime/db/csvfile.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/engine.h"
#include "runtime/report/metrics.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

constexpr const char* kSelectAndSort = "Win_SelectNSort";

// The fields of the report's other files, by name, for the view's filter
// (the view itself knows its primary file and its joins).
class FileNames final : public expr::Resolver {
 public:
  explicit FileNames(const std::vector<db::FileHandle*>& files) : files_(files) {}
  std::optional<expr::Ref> resolve(std::string_view name) const override {
    for (db::FileHandle* f : files_) {
      const std::string& prefix = f->layout().prefix;
      if (name.size() <= prefix.size() || name[prefix.size()] != ':' ||
          base::upper(name.substr(0, prefix.size())) != base::upper(prefix))
        continue;
      int index = f->layout().fieldIndex(name);
      if (index >= 0) return db::fieldRef(*f, index);
    }
    return std::nullopt;
  }

 private:
  const std::vector<db::FileHandle*>& files_;
};

const report::FontMetrics* testMetrics = nullptr;
const report::FontMetrics* checkMetrics = nullptr;
ReportLayoutCheck& layoutCheck() {
  static ReportLayoutCheck check;
  return check;
}

}  // namespace

const report::FontMetrics& ReportFontMetrics() {
  if (testMetrics) return *testMetrics;
  static report::QtMetrics metrics;
  return metrics;
}

void setReportMetrics(const report::FontMetrics* metrics) { testMetrics = metrics; }

void setReportLayoutCheck(const report::FontMetrics* metrics, ReportLayoutCheck check) {
  checkMetrics = metrics;
  layoutCheck() = metrics ? std::move(check) : nullptr;
}

void CheckReportLayout(const std::string& report,
                       const std::function<report::PageQueue(const report::FontMetrics&)>& layOut) {
  if (!checkMetrics || !layoutCheck()) return;
  layoutCheck()(report, layOut(*checkMetrics));
}

std::string membersListedLine(std::int64_t listed, std::int64_t total) {
  return std::to_string(listed) + " members listed from a total membership of " + std::to_string(total);
}

ReportRun::ReportRun(fiber::Thread& t, std::string procedure, db::FileHandle& primary)
    : t_(t), procedure_(std::move(procedure)), primary_(primary) {}

ReportRun::~ReportRun() = default;

int ReportRun::percent() const { return pass_ ? pass_->percent() : percent_; }

bool ReportRun::openView(db::View& v) {
  names_ = std::make_unique<FileNames>(files);
  v.bind(*names_);
  v.bind(names);
  v.bind(globalNames());
  return applyOrder(v, order, view, OrderReader::Run);
}

void ReportRun::run() {
  localResponse_ = RequestCancelled;
  printed_ = 0;
  failed_ = false;
  readFailed_ = false;
  taken_ = false;
  abandoned_ = false;
  printerCancelled_ = false;
  counts_ = {};
  TakeRequest(t_);
  previewOff_ = defaults().USERNOTWANTPREVIEW != 0 && !alwaysPreview;

  // The report's files stay open until its pages are shown and printed.
  struct Held {
    int& fd;
    ~Held() {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  } held{heldCsv};
  if (files.empty() && !single && heldCsv < 0) files = {&primary_};
  FileUses uses;
  for (db::FileHandle* f : files) uses.use(*f);

  PassRun pass(t_, procedure_, primary_);
  pass_ = &pass;
  pass.title = title.empty() ? "Generating Report" : title;
  pass.completedText.clear();
  pass.hidden = hidden;
  pass.keepPlacement = true;
  pass.files = files;  // already in use: the pass only counts them once more
  pass.reads = reads;
  pass.recordsPerTick = recordsPerTick;
  pass.tickTime = tickTime;
  pass.progressBase = progressBase;
  pass.fixedBase = fixedBase;
  pass.fileLabel = fileLabel;
  pass.single = single;
  pass.heldCsv = heldCsv;
  pass.watchWrites = false;
  pass.before = [&] {
    // The membership the members-listed line names is the file as the run
    // opened it, whatever is added or deleted while it prints.
    membership_ = single || db::csvFile(primary_) ? 0 : db::records(primary_);
    if (beforeSelection && !beforeSelection()) return false;
    if (selectAndSort && fiber::available(kSelectAndSort)) {
      fiber::call(kSelectAndSort, t_);
      if (t_.CallResponse == RequestCancelled) return false;
    }
    return !questions || questions();
  };
  pass.opened = [&] {
    RPTDATE = base::Clock::today();
    RPTTIME = base::Clock::now();
    if (opened) opened();
  };
  if (db::csvFile(primary_))
    pass.order = order;  // a CSV file is read in its own order, through the filter
  else
    pass.view = [&](db::View& v) { return openView(v); };
  pass.first = [&] { makeReport(); };
  pass.afterRead = [&] {
    if (afterRead) afterRead();
  };
  pass.record = [&] {
    if (include && !include()) return PassStep::skip();
    if (!taken_) {
      taken_ = true;
      if (firstTaken && !firstTaken()) {
        abandoned_ = true;
        return PassStep::skip().andStop();
      }
    }
    if (record) record();
    if (failed_ || readFailed_) return PassStep::skip().andStop();
    if (report_) {
      if (printDetail)
        printDetail(*report_);
      else
        report_->print(detailBand);
    }
    ++printed_;
    return firstRecordOnly ? PassStep::skip().andStop() : PassStep::skip();
  };
  pass.end = [&](const PassCounts& c) { finish(c); };
  pass.run();
  percent_ = pass.percent();
  counts_ = pass.counts();
  pass_ = nullptr;
  report_.reset();
  uses.release();
  t_.CallResponse = localResponse_ != NoResponse ? localResponse_ : RequestCancelled;
}

void ReportRun::makeReport() {
  if (!layout || report_) return;
  report_ = std::make_unique<report::Report>(layout(), metrics ? *metrics : ReportFontMetrics());
  if (checkMetrics) report_->layOutAlso(*checkMetrics);
}

void ReportRun::finish(const PassCounts& counts) {
  using End = PassCounts::End;
  counts_ = counts;  // for the hooks called from here
  if (counts.end == End::ViewError || failed_ || abandoned_) {
    // The view could not be set up as asked, or the run was given up at its
    // first record: nothing is printed or written.
    if (report_) report_->cancel();
    localResponse_ = RequestCancelled;
    return;
  }
  // A read error after the first record ends the run as its end would.
  const bool readError = counts.end == End::ReadError || (counts.end == End::Stopped && readFailed_);
  // A run stopped on purpose (after its first record) has done its work.
  localResponse_ = counts.finished() || readError ? RequestCompleted : RequestCancelled;
  if (printed_ == 0 && summaryWhenEmpty && counts.end == End::Completed) makeReport();
  if (printed_ > 0 || (summaryWhenEmpty && report_)) {
    if (finished) finished();
    if (membersListed) GRANDTOTALSTRING = membersListedLine(printed_, membership_);
    if (report_ && !summaryBand.empty()) report_->print(summaryBand);
  } else {
    if (nothingPrinted)
      nothingPrinted();
    else if (!nothingToPrint.empty())
      ui::message(nothingToPrint, nothingCaption, nothingIcon, ui::Ok);
    if (report_) report_->cancel();
    localResponse_ = RequestCancelled;
    return;
  }
  if (localResponse_ == RequestCompleted) {
    if (report_) {
      report_->finish();
      if (beforePages) beforePages();
      printPages();
    }
  } else if (report_) {
    report_->cancel();  // a cancelled run shows and prints nothing
  }
}

void ReportRun::printPages() {
  const report::PageQueue& pages = report_->pages();
  if (previewOff_)
    t_.CallResponse = RequestCompleted;
  else PreviewReport(t_, pages, previewStart);
  if (t_.CallResponse != RequestCompleted) {
    localResponse_ = RequestCancelled;
    return;
  }
  PrintJob job = printJobOf(report_->layout());
  const PrintOutcome printed =
      printerCaption.empty() ? PrintReportPages(t_, pages, job) : PrintReportPages(t_, pages, printerCaption, job);
  if (printed != PrintOutcome::Printed) {
    // Nothing was printed; only a dialog cancelled is the user's Cancel (a
    // print that failed has said why).
    localResponse_ = RequestCancelled;
    printerCancelled_ = printed == PrintOutcome::Cancelled;
  } else if (const report::PageQueue* also = report_->alsoLaidOut(); also && layoutCheck()) {
    layoutCheck()(procedure_, *also);
  }
}

}  // namespace qv
