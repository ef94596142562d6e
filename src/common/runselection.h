// The member selection a run prints for, kept on the run's own thread. The
// shared defaults record and the Select & Sort globals hold the selection
// last made by anyone: a letter or invoice run that offers matching labels
// afterwards holds its own copy, so the labels follow the pages it printed
// even when another thread's Select & Sort changed the shared values since.
//
//   RunSelectionHold hold(t);            // after the run's Select & Sort
//   ... Rpt_LabelsMailing, called with 0, reads heldRunSelection(t) ...
//
// A run reads its view and its range and override tests from one
// RunSelection: held, or taken from the shared values when it starts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/memberorder.h"

namespace qv::fiber {
class Thread;
}
namespace qv::db {
class View;
}

namespace qv {

struct RunSelection {
  std::string reportKey, reportFilter;  // CTRL:REPORTKEY, CTRL:REPORTFILTER
  std::uint8_t pageRange = 0;           // GLO:PRINTPAGERANGEYN
  std::uint8_t memberNumberRange = 0;   // GLO:PRINTMEMNUMRANGEYN
  std::int32_t from = 0, to = 0;        // GLO:PrintFromPage, GLO:PrintToPage
  std::uint8_t ignoreAltName = 0;       // GLO:FORCEIGNOREALTNAME
  std::uint8_t ignoreExcludedFromLabels = 0;
  std::uint8_t ignoreExcludedFromLetters = 0;
  std::string sortedBy, sortStatus;     // GLO:REPORTSORTMSG1, GLO:REPORTSORTMSG2
  std::uint8_t invoiceUseOverride = 0;  // GLO:InvoiceUseOverride: the invoice run's fee choice

  // The shared values as they stand now.
  static RunSelection shared();
};

// Holds the shared selection on this thread for the hold's scope (nested
// holds keep the outer one's copy).
class RunSelectionHold {
 public:
  explicit RunSelectionHold(fiber::Thread& t);
  // Holds `selection` in place of the shared values (a run that made
  // choices of its own besides Select & Sort's).
  RunSelectionHold(fiber::Thread& t, const RunSelection& selection);
  ~RunSelectionHold();
  RunSelectionHold(const RunSelectionHold&) = delete;
  RunSelectionHold& operator=(const RunSelectionHold&) = delete;

 private:
  fiber::Thread& t_;
  bool owner_ = false;
};

// The selection a run on this thread holds; null when none.
const RunSelection* heldRunSelection(fiber::Thread& t);

// MemberOrderAndFilter (common/memberorder.h) over a run's own selection: a
// category, tag or highlight key rewrites the selection's filter, not the
// shared record; the extras as there.
int MemberOrderAndFilter(db::View& v, RunSelection& selection, const MemberSelectionExtra& extra = {});

// The range tests of a run that follows Select & Sort's number-range
// window: the n-th member the view delivers (from 1) must lie in the range
// when the page range is on, its member number when the member-number
// range is on. Every member the view delivers is counted, taken or not.
class RangeTest {
 public:
  explicit RangeTest(const RunSelection& selection) : s_(selection) {}
  bool passes(std::int32_t memberNumber);
  std::int64_t delivered() const { return delivered_; }

 private:
  const RunSelection& s_;
  std::int64_t delivered_ = 0;
};

}  // namespace qv
