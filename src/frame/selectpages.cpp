// The number-range window: the first and last number of a range of pages
// or member numbers, left in GLO.PrintFromPage and GLO.PrintToPage.
#include "common/codes.h"
#include "common/globals.h"
#include "common/rangechecks.h"
#include "frame/selectsort.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

using ui::Window;

constexpr const char* kFrom = "?GLO:PRINTFROMPAGE";
constexpr const char* kTo = "?GLO:PRINTTOPAGE";

Window rangeWindow() {
  Window w("Win_SelectPagesToPrint", "Print a selected number range only...", ui::WindowKind::Window);
  w.role(ui::WindowRole::Form);
  w.prompt("?PROMPT1", "&START printing at:");
  w.entry(kFrom, GLO.PrintFromPage, "@n7B");
  w.prompt("?PROMPT2", "&END printing at:");
  w.entry(kTo, GLO.PrintToPage, "@n7B");
  w.button("?CLOSE", "&OK").makeDefault();
  w.button("?CANCEL", "&Cancel");
  return w;
}

}  // namespace

void Win_SelectPagesToPrint(fiber::Thread& t) {
  TakeRequest(t);
  GLO.PrintFromPage = 0;
  GLO.PrintToPage = 0;
  Window w = rangeWindow();
  if (w.open()) {
    w.select(kFrom);
    while (auto e = w.accept()) {
      if (RangeConfirmed(e, "?CLOSE", [&] { return NumberRangeHolds(w, kFrom); })) {
        w.close();
      } else if (e.accepted("?CANCEL") || e.closing()) {
        // Closing by the close box is a cancel too: the caller would
        // otherwise take an unchecked range for a chosen one.
        GLO.PrintFromPage = 0;
        GLO.PrintToPage = 0;
        w.close();
      }
    }
  }
  t.CallResponse = RequestCancelled;
}

}  // namespace qv
