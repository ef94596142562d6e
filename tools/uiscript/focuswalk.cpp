#include "focuswalk.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <ostream>

#include "runtime/qtui/renderer.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/layout.h"
#include "runtime/ui/window.h"
#include "onscreen.h"
#include "screen.h"

namespace qv::demo {

namespace {

// One key at a time, each taken when the screen is quiet again: Tab round
// the whole chain, then Shift+Tab back round it. After each key Qt's focus
// must be on the widget of the control the model has the focus on, and
// that control must be the chain's next stop.
class Walk {
 public:
  Walk(std::ostream& out, int shot) : out_(out), shot_(shot) {}

  bool operator()(const std::string& name, ui::Driver& d, qtui::Renderer& r) {
    if (++seen_ < shot_) return true;  // an earlier picture: nothing to do
    if (!w_ && !begin(name, d)) return finish(true);
    if (d.question()) {
      out_ << "walk stopped at " << w_->focus() << ": the window asks \"" << d.question()->caption << "\"\n";
      return finish(true);
    }
    if (!d.find(procedure_) || !w_->takesInput()) {
      out_ << "walk stopped at " << last_ << ": the window went or takes no input\n";
      return finish(true);
    }
    const std::string qt = focusedControl(*w_, r);
    if (qt != w_->focus()) return fail("Qt's focus is on " + orNothing(qt) + ", the model's on " + orNothing(w_->focus()));
    if (w_->focus() != expected_)
      return fail((back_ ? "Shift+Tab" : "Tab") + std::string(" from ") + last_ + " went to " + w_->focus() +
                  ", the chain goes to " + expected_);
    out_ << (back_ ? " <" : " >") << w_->focus();
    if (++steps_ > stops_) {
      if (back_) return finish(true);
      back_ = true;
      steps_ = 1;
    }
    last_ = w_->focus();
    expected_ = ui::nextTabStop(*w_, last_, back_);
    QWidget* f = QApplication::focusWidget();
    QTest::keyClick(f, Qt::Key_Tab, back_ ? Qt::ShiftModifier : Qt::NoModifier);
    return false;
  }

 private:
  bool begin(const std::string& name, ui::Driver& d) {
    if (d.windows().empty() || !d.closedCurrent().empty()) return false;
    w_ = &d.current();
    procedure_ = w_->procedure();
    if (!w_->takesInput() || w_->focus().empty()) {
      out_ << "walk at " << name << ": " << procedure_ << " takes no keys\n";
      return false;
    }
    stops_ = static_cast<int>(ui::tabStops(*w_).size());
    last_ = expected_ = w_->focus();
    out_ << "walk at " << name << ", " << procedure_ << ":";
    return true;
  }

  static std::string orNothing(const std::string& id) { return id.empty() ? std::string("nothing") : id; }

  bool fail(const std::string& why) {
    out_ << "\nFAIL focus walk: " << why << '\n';
    ++failures_;
    return finish(true);
  }

  bool finish(bool done) {
    if (w_) out_ << '\n';
    QCoreApplication::exit(0);  // the run ends with the walk
    return done;
  }

  std::ostream& out_;
  int shot_, seen_ = 0, stops_ = 0, steps_ = 0;
  ui::Window* w_ = nullptr;
  std::string procedure_, last_, expected_;
  bool back_ = false;

 public:
  int failures_ = 0;
};

}  // namespace

int runWalkingFocus(std::istream& script, std::ostream& transcript, int shot, int argc, char** argv) {
  Walk walk(transcript, shot);
  int failures = runOnScreen(script, transcript, 1280, 800, argc, argv,
                             [&walk](const std::string& name, ui::Driver& d, qtui::Renderer& r) {
                               return walk(name, d, r);
                             });
  return failures + walk.failures_;
}

}  // namespace qv::demo
