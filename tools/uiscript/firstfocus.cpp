/*
 * Runs a script on the Qt backend and checks, at each rest between steps, the text selection in
 * the window that has the keyboard. A window is looked at once while it stays open, and a result,
 * good or bad, goes to the transcript. Script failures and selection failures are added up for the
 * caller.
 */
#include "firstfocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <ostream>
#include <set>

#include "onscreen.h"
#include "runtime/qtui/renderer.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/window.h"
#include "screen.h"

namespace qv::demo {

namespace {

// The one-line field the user types into when the focus is on w.
QLineEdit* lineOf(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
  // Typing goes to the line edit inside these; one without such a child gives null and is passed
  // over.
  if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) return w->findChild<QLineEdit*>();
  return nullptr;
}

class FirstFocus {
 public:
  explicit FirstFocus(std::ostream& out) : out_(out) {}

  // Called whenever the screen is at rest between two steps.
  void operator()(ui::Driver& d, qtui::Renderer& r) {
    const auto open = d.windows();
    // Windows no longer open are forgotten, so a later one at the same address is judged anew.
    std::erase_if(seen_, [&](const ui::Window* w) { return std::find(open.begin(), open.end(), w) == open.end(); });
    const OnScreen at = keyboardAt(d, r);
    // The insert comes last, so a window with a question up is not marked and can be judged later.
    if (!at.window || at.question || !seen_.insert(at.window).second) return;
    QLineEdit* e = lineOf(at.widget);
    if (!e || e->text().isEmpty()) return;  // nothing there to type over
    const std::string where =
        at.window->procedure() + " opens on " + at.control + ", \"" + e->text().toStdString() + "\"";
    if (e->selectionStart() == 0 && e->selectedText().size() == e->text().size()) {
      out_ << "  " << where << " wholly selected\n";
      return;
    }
    ++failures;
    out_ << "FAIL first focus: " << where
         << (e->hasSelectedText() ? " with only \"" + e->selectedText().toStdString() + "\" selected"
                                  : " with nothing selected, the cursor at " + std::to_string(e->cursorPosition()))
         << '\n';
  }

  int failures = 0;

 private:
  std::ostream& out_;
  std::set<const ui::Window*> seen_;
};

}  // namespace

int runCheckingFirstFocus(std::istream& script, std::ostream& transcript, int argc, char** argv) {
  FirstFocus check(transcript);
  ScreenWork work;
  work.atRest = [&check](ui::Driver& d, qtui::Renderer& r) { check(d, r); };
  const int failures = runOnScreen(script, transcript, 1280, 800, argc, argv, work);
  return failures + check.failures;
}

}  // namespace qv::demo
