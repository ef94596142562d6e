/*
 * Plays the user for a program run under test: it owns a scheduler and a desktop, sends input to
 * the current window and answers questions. An action first puts its input into the model, then
 * calls run(), which drives the threads until they wait for something only a user, a test or a
 * slower timer can give. Since any run may close windows, the code looks windows up again
 * afterwards or remembers them by procedure name. A Recorder observes the desktop, keeps the
 * counts and texts, and passes events on to a renderer if one is shown.
 */
#include "runtime/ui/driver.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "runtime/ui/dialogs.h"
#include "runtime/ui/input.h"

namespace qv::ui {

class Driver::Recorder : public Observer {
 public:
  explicit Recorder(Driver& d) : d_(d) {}
  void beep() override {
    ++d_.beeps_;
    if (next) next->beep();
  }
  void asked(Question& q) override {
    d_.asked_.push_back(q.caption + ": " + q.text);
    if (next) next->asked(q);
  }
  // The window is going away, so current_ must not keep pointing at it; the procedure's name is
  // kept instead. From here current() falls back on the newest window until window() chooses
  // another.
  void closed(Window& w) override {
    if (d_.current_ == &w) {
      d_.current_ = nullptr;
      d_.closedCurrent_ = w.procedure();
    }
    if (next) next->closed(w);
  }
  // The rest only passes on to a renderer showing the run.
  void opened(Window& w) override {
    ++d_.opened_;
    if (next) next->opened(w);
  }
  void changed(Window& w, const Control* c) override {
    if (next) next->changed(w, c);
  }
  void answered(Question& q) override {
    if (next) next->answered(q);
  }
  void showHelp(const std::string& file) override {
    if (next) next->showHelp(file);
  }
  void runRequested() override {
    if (next) next->runRequested();
  }

  // Not owned; null when no renderer shows the run.
  Observer* next = nullptr;

 private:
  Driver& d_;
};

Driver::Driver()
    : scheduler_(std::make_unique<fiber::Scheduler>()),
      desktop_(std::make_unique<Desktop>(*scheduler_)),
      recorder_(std::make_unique<Recorder>(*this)) {
  desktop_->observe(recorder_.get());
  // Asks held_ and holdAll_ afresh at each call, so a change made by holdTimers() takes effect
  // without touching the desktop again.
  desktop_->holdTimer = [this](const Window& w) {
    return holdAll_ || std::find(held_.begin(), held_.end(), w.procedure()) != held_.end();
  };
}

Driver::~Driver() {
  // Unwind what still runs while the desktop is there to see its windows go.
  scheduler_.reset();
  // The recorder is a member, so it outlives this body and can still be told of windows closing
  // during both resets.
  desktop_.reset();
}

void Driver::show(Observer* renderer) {
  recorder_->next = renderer;
  desktop_->observe(recorder_.get());
}

// Returns only when the program has come to rest, by which time the procedure may already have
// ended. A window chosen earlier stays current; call window() to move to the new one.
int Driver::start(std::string_view procedure) {
  closedCurrent_.clear();
  int n = fiber::start(procedure);
  run();
  return n;
}

int Driver::start(fiber::Procedure p, std::string name) {
  closedCurrent_.clear();
  int n = scheduler_->start(std::move(p), std::move(name));
  run();
  return n;
}

// Each round runs the ready threads, then tries one thing that could make more of them ready: a
// scripted answer, fast timers, or sleeping in real time until a thread's wake-up. A round that
// finds none of these is the state of rest. An ended program is looked for first, so it takes no
// more answers.
void Driver::run() {
  // A pass of a million ticks means a procedure that never stops its timer.
  for (long guard = 0; guard < 10'000'000; ++guard) {
    scheduler_->run();
    if (auto end = scheduler_->takeExit()) {
      // The program ended its process: nothing of it runs on.
      scheduler_->unwindAll();
      exit_ = std::move(end);
      scripted_.clear();
      return;
    }
    if (!scripted_.empty() && question()) {
      // Copied and popped before use, because answer() and dialog() call run() again, and that
      // inner run must find the next answer in front. An answer that names no button is used up
      // all the same, and the question stays open. Empty text closes a box or cancels a dialog.
      std::string a = scripted_.front();
      scripted_.pop_front();
      if (question()->kind == Question::Kind::Message || question()->kind == Question::Kind::Popup) answer(a);
      else dialog(a, !a.empty());
      continue;
    }
    // Slower timers do not fire here; timer() gives their ticks.
    if (desktop_->fireTimers(true) > 0) continue;
    if (auto wake = scheduler_->nextWake()) {
      std::this_thread::sleep_until(*wake);
      continue;
    }
    return;
  }
  throw std::runtime_error("the driver's run never came to rest (a timer that never stops?)");
}

std::vector<Window*> Driver::windows() const { return desktop_->windows(); }

// Searches from the newest window back, whereas window() with a number counts from the oldest: of
// two windows of one procedure, number 1 is the older and find() gives the other.
Window* Driver::find(std::string_view procedure) const {
  auto& ws = desktop_->windows();
  for (auto it = ws.rbegin(); it != ws.rend(); ++it)
    if ((*it)->procedure() == procedure) return *it;
  return nullptr;
}

Window& Driver::window(std::string_view procedure) {
  Window* w = find(procedure);
  if (!w) throw std::out_of_range("no open window of " + std::string(procedure));
  current_ = w;
  closedCurrent_.clear();
  return *w;
}

Window& Driver::window(std::string_view procedure, int n) {
  int seen = 0;
  for (Window* w : desktop_->windows())
    if (w->procedure() == procedure && ++seen == n) {
      closedCurrent_.clear();
      return *(current_ = w);
    }
  throw std::out_of_range("no window " + std::to_string(n) + " of " + std::string(procedure));
}

// The fallback is not stored, so while nothing is chosen each call gives whichever window is
// newest then.
Window& Driver::current() {
  if (current_) return *current_;
  if (desktop_->windows().empty()) throw std::out_of_range("no open window");
  return *desktop_->windows().back();
}

// The input was already sent when the argument was worked out; the threads run even if it was
// refused.
bool Driver::act(bool ok) {
  run();
  return ok;
}

bool Driver::set(std::string_view id, std::string_view text) {
  // As a user does it: the field takes the focus (its "selected" is handled
  // first), then the text is typed and the field left.
  Window& w = current();
  Control* c = w.find(id);
  if (c && w.focus() != id && c->takesFocus() && c->kind() != ControlKind::Radio) {
    // Taking the focus may end the window's procedure: keep its name, not the window.
    const std::string procedure = w.procedure();
    // Only a question raised by this change of focus holds the typing back; one that was open
    // before does not. In that case the result is true although the text has not been set.
    const bool asking = question() != nullptr;
    if (!act(input::focus(w, id))) return false;
    if (!find(procedure)) return false;
    // The field asked as it took the focus (its "selected" raised a
    // question): the user answers first, and what was to be typed waits.
    if (!asking && question() && w.focus() == id) return true;
  }
  // current() is asked again because the run after the focus change may have closed w.
  return act(input::set(current(), id, text));
}
bool Driver::press(std::string_view id) { return act(input::press(current(), id)); }
bool Driver::key(std::string_view id, Key k) { return act(input::key(current(), id, k)); }
bool Driver::tab(std::string_view sheet, int n) { return act(input::chooseTab(current(), sheet, n)); }
bool Driver::row(std::string_view list, int n) { return act(input::chooseRow(current(), list, n)); }
bool Driver::mark(std::string_view list, int n, bool on) {
  // The click chooses the row, then marks it, before the procedure sees either.
  Window& w = current();
  return act(input::chooseRow(w, list, n) && input::mark(w, list, n, on));
}
bool Driver::click(std::string_view list, int n, int column, int x) {
  if (!row(list, n)) return false;
  // The place must reach the list before the key does, since key() runs the procedure before it
  // returns.
  current().list(list).clicked(column, x);
  return key(list, Key::MouseLeft);
}
bool Driver::typeKeys(std::string_view text) { return act(input::typeKeys(current(), text)); }
bool Driver::focus(std::string_view id) { return act(input::focus(current(), id)); }
bool Driver::close() { return act(input::close(current())); }

// Queues the ticks straight to the window, so a hold does not stop them and the timer's interval
// is not waited for. Stops early when the window has no timer, is busy or closes, so the result
// may be less than n. Scripted answers are used only in the run() at the end.
int Driver::timer(int n) {
  int fired = 0;
  for (int i = 0; i < n; ++i) {
    Window& w = current();
    if (w.timer() <= 0 || !w.waiting()) break;
    // The tick may end the window's procedure: keep its name, not the window.
    const std::string procedure = w.procedure();
    w.queue({EventKind::Timer});
    ++fired;
    scheduler_->run();
    // A tick may end in a short sleep of its thread (a busy file waited
    // for, a slow machine's yield): the next tick is due once it waits in
    // its window again, as a real timer would find it.
    while (Window* again = find(procedure)) {
      if (again->waiting()) break;
      auto wake = scheduler_->nextWake();
      // Busy with no wake-up due, so waiting would not help; the next turn sees the window busy
      // and stops.
      if (!wake) break;
      std::this_thread::sleep_until(*wake);
      scheduler_->run();
    }
    if (!find(procedure)) break;
  }
  run();
  return fired;
}

// An empty name means every window, and releasing that also forgets the names held singly. While
// all are held, releasing one name frees nothing, as holdAll_ still applies.
void Driver::holdTimers(std::string_view procedure, bool hold) {
  if (procedure.empty()) {
    holdAll_ = hold;
    if (!hold) held_.clear();
    return;
  }
  std::erase(held_, std::string(procedure));
  if (hold) held_.emplace_back(procedure);
}

// Prefers the question of the current window's thread; failing that, the first in the desktop's
// list, whichever thread asked it.
Question* Driver::question() const {
  auto& qs = desktop_->questions();
  if (current_)
    for (Question* q : qs)
      if (q->thread == current_->thread()) return q;
  return qs.empty() ? nullptr : qs.front();
}

namespace {
// A button or pop-up item as a test names it: no marks, no '&', any case.
std::string plain(std::string_view s) {
  std::string r;
  // "~Page &Width" becomes "page width".
  for (char c : popupItem(s).text)
    if (c != '&' && c != '~') r += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}
}  // namespace

// Digits are a position, anything else a label compared through plain(); if two labels match, the
// later one wins. Empty text, or "close" when no button is called that, answers 0. Other text
// without a match returns false and leaves the question open.
bool Driver::answer(std::string_view button) {
  Question* q = question();
  if (!q) return false;
  int n = 0;
  if (!button.empty() && std::all_of(button.begin(), button.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    n = std::stoi(std::string(button));
  else
    for (std::size_t i = 0; i < q->buttons.size(); ++i)
      if (plain(q->buttons[i]) == plain(button)) n = static_cast<int>(i) + 1;
  if (n == 0 && plain(button) != "close" && !button.empty()) return false;
  desktop_->answer(*q, n);
  // The asking thread goes on here and its Question may be gone afterwards, so q is not used
  // again.
  run();
  return true;
}

bool Driver::dialog(std::string_view value, bool chosen) {
  Question* q = question();
  if (!q) return false;
  desktop_->answer(*q, chosen ? 1 : 0, value);
  run();
  return true;
}

namespace {
std::string quoted(std::string_view s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '\n') r += "\\n";
    else if (c == '"') r += "\\\"";
    else r += c;
  }
  return r + "\"";
}
const char* kindText(WindowKind k) {
  switch (k) {
    case WindowKind::MdiChild: return "mdi";
    case WindowKind::Window: return "window";
    case WindowKind::Modal: return "modal";
    case WindowKind::FrameModal: return "frame-modal";
    case WindowKind::Frame: return "frame";
  }
  return "";
}
}  // namespace

std::string Driver::dump(const Window& w) const {
  std::ostringstream o;
  o << "window " << w.procedure() << ' ' << quoted(w.title()) << " (" << kindText(w.kind()) << ", thread "
    << (w.thread() ? w.thread()->number() : 0) << (w.waiting() ? ", waiting" : ", busy") << ")";
  if (w.font()) o << " [font " << describe(*w.font()) << ']';
  o << '\n';
  for (auto& cp : w.controls()) {
    const Control& c = *cp;
    // Hidden controls are left out, but tabs are listed even when not visible.
    if (!c.visible() && c.kind() != ControlKind::Tab) continue;
    o << "  " << kindName(c.kind()) << ' ' << c.id();
    switch (c.kind()) {
      case ControlKind::Prompt: case ControlKind::Button: case ControlKind::Group: case ControlKind::Tab:
      case ControlKind::Menu: case ControlKind::Item: case ControlKind::Radio:
        o << ' ' << quoted(c.text());
        break;
      case ControlKind::Check:
        o << ' ' << quoted(c.text()) << (c.checked() ? " [x]" : " [ ]");
        break;
      case ControlKind::Sheet:
        o << " tab " << c.choice();
        break;
      case ControlKind::Progress:
        o << ' ' << c.progress() << '%';
        break;
      case ControlKind::Image:
        o << ' ' << c.icon();
        break;
      case ControlKind::List:
        break;
      default:
        // A password shows as one star per byte, so a dump gives its length but not its text.
        o << " = " << quoted(c.password() ? std::string(c.screen().size(), '*') : c.screen());
    }
    if ((c.kind() == ControlKind::Item || c.kind() == ControlKind::Radio) && c.checked()) o << " [x]";
    if (!c.enabled()) o << " [disabled]";
    if (c.readOnly()) o << " [read-only]";
    if (w.focus() == c.id()) o << " [focus]";
    if (c.font()) o << " [font " << describe(*c.font()) << ']';
    o << '\n';
    if (auto* l = dynamic_cast<const List*>(&c)) {
      // Rows and columns count from 1, while rows() is indexed from 0. A selected row 2 with cells
      // a and b prints as ">2 | a | b".
      for (int r = 1; r <= l->count(); ++r) {
        o << "    " << (r == l->selected() ? '>' : ' ') << r;
        for (int col = 1; col <= static_cast<int>(l->rows()[r - 1].cells.size()); ++col) o << " | " << l->shown(r, col);
        o << '\n';
      }
    }
  }
  // Empty sections are skipped without renumbering: if only the second has text, it still prints
  // as status 2.
  for (int s = 1; s <= static_cast<int>(w.statusSections().size()); ++s)
    if (!w.status(s).empty()) o << "  status " << s << ' ' << quoted(w.status(s)) << '\n';
  return o.str();
}

std::string Driver::dump(const Question& q) const {
  std::ostringstream o;
  o << "question " << quoted(q.caption) << ' ' << quoted(q.text);
  for (auto& b : q.buttons) o << " [" << b << ']';
  if (!q.value.empty()) o << " value " << quoted(q.value);
  o << '\n';
  return o.str();
}

}  // namespace qv::ui
