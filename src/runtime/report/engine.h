// The report engine: prints bands of a declared report into a page queue.
//
// The caller drives it one record at a time: it puts the record's values in
// the variables the controls are bound to and prints a detail band. The
// engine starts pages (page header), moves to a new page when a band no
// longer fits (page footer, then header), prints group headers and footers
// when a break value changes, keeps the totals, and lays bands narrower
// than the body area side by side (labels). finish() closes the last page;
// cancel() throws every page away.
//
//   ReportLayout l = ...;              // bands and controls bound to run variables
//   Report r(std::move(l), metrics);
//   while (next record) { fill variables; r.print("detail"); }
//   r.print("summary");
//   r.finish();                        // r.pages() now holds every page
//
// A group break is seen when the next detail band is printed, so a group
// footer is printed after the variables already hold the next record: its
// totals are the group's, but a control bound to a record field shows the
// new record's value.
#pragma once
#include <memory>
#include <string_view>

#include "runtime/report/layout.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"

namespace qv::report {

class Report {
 public:
  // metrics must outlive the report.
  Report(ReportLayout layout, const FontMetrics& metrics);
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // The declaration; changes made while the report runs (band and control
  // geometry, fonts, the body area) apply to what is printed afterwards.
  ReportLayout& layout();

  // Prints the named band. Printing a detail band first closes and opens
  // the groups whose break value changed; printing a summary band closes
  // every open group. Returns false for an unknown band or a report that
  // was finished or cancelled.
  bool print(std::string_view band);
  // Closes the open groups and the last page.
  void finish();
  // Starts the first page when nothing was printed yet, so that a report
  // whose records printed no band still has its one blank page to show.
  void blankPage();
  // Discards every page; what is printed afterwards is ignored.
  void cancel();

  // Lays every band out a second time, with other metrics, into pages of
  // its own (a check of the layout with the installed fonts while the
  // pages themselves are measured with fixed ones). Only before the first
  // page; metrics must outlive the report.
  void layOutAlso(const FontMetrics& metrics);
  const PageQueue* alsoLaidOut() const;  // null without layOutAlso

  // Some rich text kept to its box (Control::keepsBox) had lines that did
  // not fit and were left out.
  bool textCut() const;

  bool finished() const;
  bool cancelled() const;
  int pageNumber() const;  // of the page being printed; 0 before the first
  Value total(int index) const;

  const PageQueue& pages() const;
  PageQueue& pages();

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace qv::report
