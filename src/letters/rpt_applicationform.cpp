// Rpt_ApplicationForm: blank membership application forms, one page each,
// for a prospective member to fill in by hand. The user names a range of
// numbers; one form prints for each numbered UTILITY record in it.
#include <string>

#include "common/globals.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/reference.h"
#include "data/use.h"
#include "letters/letterlists.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/layout.h"

namespace qv {

namespace {

using namespace report;

constexpr const char* kRangeWindow = "Win_SelectPagesToPrint";
constexpr int kLine = 220;
constexpr int kRow = 450;       // from one line of the form to the next
constexpr int kRight = 3800;    // where the right-hand texts of a line start
constexpr int kFormHeight = 9900;  // fills the body: one form a page

// The form's lines, top to bottom: the left text and, on some lines, a
// text printed beside it.
struct FormLine {
  const char* left;
  const char* right;
};

constexpr FormLine kApplicant[] = {
    {"Last Name: ________________________________", "Title (Mr, Mrs etc.): ______"},
    {"First Name: ________________________________", "Initials: ____________"},
    {"Address:     __________________________________________", nullptr},
    {"                    __________________________________________", nullptr},
    {"City/Town: ________________________________", "Post Code: ______________"},
    {"Occupation:  ________________________________", nullptr},
    {"Date of Birth:  ______ / ______ /  ___________       (if applicable)", nullptr},
    {"e-mail address:  __________________________________________________________  (if applicable)", nullptr},
    {"Phone:  (         )  _________________________  (Home)",
     "Phone:  (         )  _________________________  (Mobile)"},
    {"Phone:  (         )  _________________________  (Work)", "Fax:  (         )  _________________________"},
    {"Signed:  ________________________________", "Date: ______ /  _______  /  _______________"},
};

constexpr FormLine kOfficial[] = {
    {"Member Number: _____________", "Member Type: __________________________________"},
    {"Date Joined: ______ /  _______  /  _______________", "Date processed: ______ /  _______  /  _______________"},
    {"Member Categories:    [1]     [2]     [3]     [4]     [5]     [6]     [7]     [8]     [9]     [10]    [11]    "
     "[12]      (circle)",
     nullptr},
};

int printLines(Band& form, const FormLine* lines, std::size_t count, int y, int width) {
  for (std::size_t i = 0; i < count; ++i, y += kRow) {
    const FormLine& line = lines[i];
    form.add(fixedText({0, y, line.right ? kRight - 50 : width, kLine}, line.left));
    if (line.right) form.add(fixedText({kRight, y, width - kRight, kLine}, line.right));
  }
  return y;
}

ReportLayout applicationFormLayout(const ReportRun& run) {
  ReportLayout l;
  l.font = Font{.face = "MS Sans Serif", .size = 8};
  PageFrame frame(l, run, {}, "Application Form");
  const int width = frame.width();
  Band& head = frame.header(600);
  frame.clubName(head, {0, 0, width, 320}, Align::Center);
  head.controls.back().font = Font{.face = "MS Sans Serif", .size = 14, .bold = true};
  frame.rule(head, 450);
  frame.body(1100);  // no page footer: the form goes down to the bottom margin

  Band& form = l.addBand("detail", BandKind::Detail, {0, 0, 0, kFormHeight});
  form.add(fixedText({0, 0, width, 280}, "Please print clearly...").withFont({.face = "MS Sans Serif", .size = 11,
                                                                               .bold = true}));
  int y = printLines(form, kApplicant, std::size(kApplicant), 600, width);
  form.add(lineControl({0, y, width, 0}));
  form.add(fixedText({0, y + 120, width, kLine}, "Official use only:").withFont({.face = "MS Sans Serif", .size = 9,
                                                                                 .bold = true}));
  y = printLines(form, kOfficial, std::size(kOfficial), y + 450, width);
  form.add(fixedText({0, y, width, kLine}, "Notes:"));
  for (int i = 1; i <= 7; ++i) form.add(lineControl({0, y + i * 300, width, 0}));
  return l;
}

}  // namespace

void Rpt_ApplicationForm(fiber::Thread& t) {
  auto& UTIL = use<UTILITY>(t);
  ReportRun run(t, "Rpt_ApplicationForm", UTIL);
  run.order = {.key = &UTILITY::RECORDNUMBERKEY,
               .filter = "UTIL:RecordNumber >= GLO:PrintFromPage AND UTIL:RecordNumber <= GLO:PrintToPage"};
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.summaryBand.clear();
  run.nothingToPrint.clear();
  run.alwaysPreview = true;
  run.printerCaption.clear();
  // The forms print the range the window leaves, however it was closed: a
  // cancel leaves 0 to 0, which no delivered record holds.
  run.questions = [&] {
    if (fiber::available(kRangeWindow)) fiber::call(kRangeWindow, t);
    return true;
  };
  run.layout = [&] { return applicationFormLayout(run); };
  run.run();
  GLO.PrintFromPage = 0;
  GLO.PrintToPage = 0;
}

}  // namespace qv
