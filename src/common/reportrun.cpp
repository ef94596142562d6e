#include "common/reportrun.h"

#include <algorithm>

#include "common/opendatafile.h"
#include "common/preview.h"
#include "common/printing.h"
#include "common/warnings.h"
#include "data/control.h"
#include "data/use.h"
#include "runtime/base/text.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/engine.h"
#include "runtime/report/metrics.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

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

const report::FontMetrics& installedFonts() {
  static report::QtMetrics metrics;
  return metrics;
}

// "  7% Completed": the percentage three wide.
std::string percentText(int percent) {
  std::string n = std::to_string(percent);
  return std::string(n.size() < 3 ? 3 - n.size() : 0, ' ') + n + "% Completed";
}

}  // namespace

// The progress window and what its controls show.
struct ReportRun::Progress {
  explicit Progress(const std::string& procedure) : window(procedure, "Progress...") {
    window.progress("?PROGRESS:THERMOMETER");
    window.string("?PROGRESS:USERSTRING", userString);
    window.string("?PROGRESS:PCTTEXT", pctText);
    window.button("?PROGRESS:CANCEL", "Cancel");
  }
  void show(int percent) {
    window["?PROGRESS:THERMOMETER"].progress(percent);
    pctText = percentText(percent);
    window.display("?PROGRESS:PCTTEXT");
  }
  ui::Window window;
  std::string userString, pctText;
};

ReportRun::ReportRun(fiber::Thread& t, std::string procedure) : t_(t), procedure_(std::move(procedure)) {}

ReportRun::~ReportRun() = default;

void ReportRun::openFiles() {
  for (db::FileHandle* f : files) {
    UseDataFile(*f);
    opened_.push_back(f);
  }
  filesOpen_ = true;
}

void ReportRun::closeFiles() {
  if (!filesOpen_) return;
  view_.reset();
  for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) ReleaseDataFile(**it);
  opened_.clear();
  filesOpen_ = false;
}

bool ReportRun::openView() {
  view_ = std::make_unique<db::View>(*primary);
  names_ = std::make_unique<FileNames>(files);
  view_->bind(*names_);
  int err = view ? view(*view_) : 0;
  if (err == 0) err = view_->open();
  if (err != 0) {
    ShowFileWarning(36);
    return false;
  }
  return true;
}

bool ReportRun::nextRecord() {
  int err = view_->next();
  if (err != 0) {
    if (err != db::NoRecord) ShowFileWarning(35, primary->layout().label);
    localResponse_ = 2;
    return false;
  }
  localResponse_ = 1;
  if (record) record();
  processed_ += progressBase == ProgressBase::Bytes ? db::recordSize(*primary) : 1;
  if (percent_ < 100) {
    std::int64_t p = base_ > 0 ? processed_ * 100 / base_ : 0;
    percent_ = static_cast<int>(std::min<std::int64_t>(p, 100));
  }
  if (percent_ != shownPercent_) {
    shownPercent_ = percent_;
    progress_->show(shownPercent_);
  }
  return true;
}

void ReportRun::tick() {
  for (int i = 0; i < std::max(recordsPerTick, 1); ++i) {
    if (compute) compute();
    if (report_) {
      if (printDetail) printDetail(*report_);
      else report_->print(detailBand);
    }
    ++printed_;
    if (!nextRecord()) {
      localResponse_ = 1;
      progress_->window.close();
      return;
    }
    // A close by any other means than the end of the view is a cancel.
    localResponse_ = 2;
  }
}

void ReportRun::run() {
  localResponse_ = 2;
  t_.CallRequest = 0;
  t_.CallResponse = 0;
  previewOff_ = defaults().USERNOTWANTPREVIEW != 0;

  openFiles();
  std::int64_t records = primary ? std::max<std::int64_t>(db::records(*primary), 0) : 0;
  switch (progressBase) {
    case ProgressBase::Records: base_ = records; break;
    case ProgressBase::Bytes: base_ = records * (primary ? db::recordSize(*primary) : 0); break;
    case ProgressBase::Fixed: base_ = fixedBase; break;
  }
  processed_ = 0;
  percent_ = shownPercent_ = 0;

  bool go = true;
  if (selectAndSort && fiber::available(kSelectAndSort)) {
    fiber::call(kSelectAndSort, t_);
    if (t_.CallResponse == 2) go = false;
  }
  if (go && questions && !questions()) go = false;
  if (go && primary) {
    progress_ = std::make_unique<Progress>(procedure_);
    ui::Window& w = progress_->window;
    if (w.open()) {
      w.title("Generating Report");
      progress_->show(0);
      progress_->pctText = "0% Completed";
      progress_->userString.clear();
      w.display();
      if (!progressTitle.empty()) w.title(progressTitle);
      db::send(*primary, "QUICKSCAN=on");
      RPTDATE = base::Clock::today();
      RPTTIME = base::Clock::now();
      while (auto e = w.accept()) {
        if (e.is(ui::EventKind::OpenWindow)) {
          if (!openView()) {
            failed_ = true;
            w.close();
          } else if (!nextRecord()) {
            w.close();
          } else {
            if (layout) report_ = std::make_unique<report::Report>(layout(), metrics ? *metrics : installedFonts());
            w.select("?PROGRESS:CANCEL");
            w.timer(1);
          }
        } else if (e.timer()) {
          tick();
        } else if (e.accepted("?PROGRESS:CANCEL")) {
          localResponse_ = 2;
          w.close();
        }
      }
      finish();
    }
    progress_.reset();
  }
  closeFiles();
  t_.CallResponse = localResponse_ != 0 ? localResponse_ : 2;
}

void ReportRun::finish() {
  if (failed_) {
    // The view could not be set up as asked: nothing is printed or written.
    if (report_) report_->cancel();
    localResponse_ = 2;
    return;
  }
  if (printed_ > 0) {
    if (report_) report_->print(summaryBand);
  } else {
    if (!nothingToPrint.empty())
      ui::message(nothingToPrint, "Nothing to print...", ui::Icon::Exclamation, ui::Ok);
    if (report_) report_->cancel();
    localResponse_ = 2;
    return;
  }
  db::send(*primary, "QUICKSCAN=off");
  if (localResponse_ == 1) {
    if (finished) finished();
    if (report_) {
      report_->finish();
      printPages();
    }
  } else if (report_) {
    report_->cancel();  // a cancelled run shows and prints nothing
  }
  report_.reset();
}

void ReportRun::printPages() {
  const report::PageQueue& pages = report_->pages();
  if (previewOff_) t_.CallResponse = 1;
  else PreviewReport(t_, pages);
  if (t_.CallResponse != 1) {
    localResponse_ = 2;
    return;
  }
  bool done = printerCaption.empty() ? PrintReportPages(t_, pages) : PrintReportPages(t_, pages, printerCaption);
  if (!done) localResponse_ = 2;
}

}  // namespace qv
