// Win_ViewAgreementText: the agreement text file in a list, with find and
// print.
#include <algorithm>
#include <string>
#include <vector>

#include "common/codes.h"
#include "common/globals.h"
#include "common/textlines.h"
#include "frame/frameparts.h"
#include "runtime/base/text.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"

namespace qv {

using fiber::Thread;
using ui::Window;

namespace {

constexpr const char* kAgreementFile = "ViewLic.txt";

}  // namespace

void Win_ViewAgreementText(Thread& t) {
  std::vector<std::string> lines;
  std::string loaded;
  SearchSettings settings;
  Window w("Win_ViewAgreementText", "The Licence Agreement.", ui::WindowKind::Modal);
  w.layout(ui::Layout::Rows);
  // The list takes the room a page of text needs; the buttons stay in a row
  // under it as the window is made larger.
  ui::List& list = w.list("?List", "1020L(2)|M@s255@");
  w["?List"].at(0, 0, 380, 190);
  w.button("?Close", "Cl&ose");
  w.button("?Print", "&Print");
  w.button("?Find", "&Find...");
  w.button("?FindNext", "Find Next");
  w.resizable(true);
  if (!w.open()) return;
  w["?FindNext"].disable();
  auto refresh = [&] {
    if (loaded == kAgreementFile) return;
    GLO.ViewerFileName = kAgreementFile;
    lines.clear();
    list.clear();
    bool ok = !base::clip(GLO.ViewerFileName).empty() && LoadTextLines(t, GLO.ViewerFileName, lines);
    w["?List"].enable(ok);
    FillTextList(list, lines);
    loaded = kAgreementFile;
  };
  while (auto e = w.accept()) {
    if (e.is(ui::EventKind::OpenedWindow) || e.is(ui::EventKind::GainFocus) || e.posted(ui::posted::Refresh)) {
      refresh();
    } else if (e.accepted("?Print")) {
      w.waitCursor(true);
      PrintTextLines(t, w.procedure(), lines);
      w.waitCursor(false);
    } else if (e.accepted("?Find")) {
      bool go = AskSearch(settings);
      w["?FindNext"].enable(go);
      if (go) SearchTextLines(w, list, lines, settings);
    } else if (e.accepted("?FindNext")) {
      SearchTextLines(w, list, lines, settings);
    } else if (e.accepted("?Close")) {
      w.close();
    }
  }
  t.CallResponse = RequestCancelled;
}

}  // namespace qv
