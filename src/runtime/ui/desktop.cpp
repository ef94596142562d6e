/*
 * Keeps the open windows and the pending questions of one scheduler's logical threads, and passes
 * what happens to them on to an observer. add() and remove() maintain the window list and the
 * active window, on which the lookups, the opening position and the timers rely. ask() suspends
 * the calling thread until answer() stores a reply and wakes it, or until the thread closes down.
 * idle() alternates between running threads and queueing timer events, while nextWake() tells how
 * long a caller may sleep before more is due.
 */
#include "runtime/ui/desktop.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "runtime/fiber/scheduler.h"
#include "runtime/ui/window.h"

namespace qv::ui {

namespace {
// The desktop created last; each one puts its predecessor back when destroyed, so nested desktops
// must go in reverse order of creation.
Desktop* gDesktop = nullptr;
Observer gNoObserver;
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

Desktop::Desktop(fiber::Scheduler& scheduler) : scheduler_(scheduler), previous_(gDesktop) {
  gDesktop = this;
  scheduler_.onReady = [this] { observer().runRequested(); };
  scheduler_.onThreadEnd = [this](fiber::Thread& t) {
    // Questions of a thread that failed are dropped with it.
    std::erase_if(questions_, [&](Question* q) { return q->thread == &t; });
  };
}

Desktop::~Desktop() {
  // The scheduler may have gone first (it unwinds the windows still open).
  if (fiber::Scheduler::current() == &scheduler_) {
    // Both hooks capture this desktop, so a scheduler that outlives it must not keep them.
    scheduler_.onReady = nullptr;
    scheduler_.onThreadEnd = nullptr;
  }
  gDesktop = previous_;
}

Desktop& Desktop::current() {
  if (!gDesktop) throw std::logic_error("no desktop");
  return *gDesktop;
}

Desktop* Desktop::find() { return gDesktop; }

Observer& Desktop::observer() const { return observer_ ? *observer_ : gNoObserver; }

Window* Desktop::frame() const {
  for (Window* w : windows_)
    if (w->kind() == WindowKind::Frame) return w;
  return nullptr;
}

// Once the active window is removed, the most recently added one still open stands in for it.
Window* Desktop::active() const {
  if (active_) return active_;
  return windows_.empty() ? nullptr : windows_.back();
}

Opening Desktop::opening(const Window& w) const {
  const Placement& p = w.placement();
  // A place of 0,0 counts as chosen only when `positioned` is set; an empty result leaves the
  // window where its placement puts it.
  if (p.positioned || p.x > 0 || p.y > 0 || p.maximized || w.kind() == WindowKind::MdiChild) return {};
  Window* frame = this->frame();
  switch (w.kind()) {
    case WindowKind::Modal:
    case WindowKind::FrameModal: {
      // Over the window its thread opened before it, else over the frame.
      Window* owner = nullptr;
      // Windows are listed in the order they were added, and the last match wins: the newest
      // earlier window of the thread that is not hidden.
      for (Window* o : windows_)
        if (o != &w && o->thread() == w.thread() && !o->hidden() && o->number() < w.number()) owner = o;
      if (!owner && frame != &w) owner = frame;
      if (owner) return {Centring::Owner, owner};
      return {Centring::Screen};
    }
    case WindowKind::Window:
      return {frame ? Centring::ClientArea : Centring::Screen};
    default:
      return {Centring::Screen};
  }
}

Window* Desktop::windowOf(const fiber::Thread* t) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if ((*it)->thread() == t) return *it;
  return nullptr;
}

Colours Desktop::shownColours(const Control& c) const {
  Colours col = c.colours();
  bool highlighted = c.window().highlightsEntriesOnly()
                         ? c.kind() == ControlKind::Entry
                         : c.kind() != ControlKind::List && c.kind() != ControlKind::DropList &&
                               c.kind() != ControlKind::Combo;
  if (focusHighlight.colour != kDefaultColour && c.window().focus() == c.id() && highlighted)
    col.background = focusHighlight.colour;
  return col;
}

bool Desktop::focusFrame(const Control& c) const {
  return focusHighlight.frame && shownColours(c).background == focusHighlight.colour &&
         c.window().focus() == c.id() && focusHighlight.colour != kDefaultColour;
}

// Only a logical thread can wait for the others to end; called from outside one, this returns
// after the request.
void Desktop::closeDown() {
  scheduler_.closeDown(scheduler_.running());
  if (scheduler_.running()) scheduler_.joinOthers();
}

int Desktop::fireTimers(bool fast) {
  int fired = 0;
  long long now = nowMs();
  // Walks a copy, so that a change to the window list during the loop does not invalidate it.
  for (Window* w : std::vector<Window*>(windows_)) {
    // A window with events still queued is passed over, so ticks do not pile up behind them.
    if (w->timer_ <= 0 || !w->waiting() || !w->events_.empty()) continue;
    if (holdTimer && holdTimer(*w)) continue;
    // Timers count hundredths of a second. One of 50 fires on every fast pass whatever the clock
    // says, and on a slow pass after 500 ms; one of 300 fires only on a slow pass, after 3000 ms.
    bool passTimer = w->timer_ < 100;
    if (fast ? !passTimer : now - w->lastTick_ < w->timer_ * 10LL) continue;
    w->lastTick_ = now;
    w->queue({EventKind::Timer});
    ++fired;
  }
  return fired;
}

// False means no timer fired and the caller may sleep; true means timers were still firing when
// the 15 ms were used up, so it should come back soon.
bool Desktop::idle() {
  scheduler_.run();
  long long until = nowMs() + 15;
  while (nowMs() < until) {
    if (fireTimers(true) + fireTimers(false) == 0) return false;
    scheduler_.run();
  }
  return true;
}

// Milliseconds to the nearest deadline, 0 when one is already due, -1 when there is none. A timer
// of 50 last ticked at 1000 gives 300 at time 1200.
int Desktop::nextWake() const {
  long long best = -1, now = nowMs();
  if (auto wake = scheduler_.nextWake()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*wake - fiber::Scheduler::Clock::now()).count();
    best = std::max<long long>(0, left);
  }
  for (Window* w : windows_) {
    // A timer fires only while its thread waits in that window: counting
    // one that cannot fire would wake the renderer over and over for nothing.
    if (w->timer_ <= 0 || !w->waiting() || (holdTimer && holdTimer(*w))) continue;
    long long due = std::max(0LL, w->lastTick_ + w->timer_ * 10LL - now);
    if (best < 0 || due < best) best = due;
  }
  return static_cast<int>(best);
}

void Desktop::add(Window& w) {
  windows_.push_back(&w);
  active_ = &w;
  observer().opened(w);
}

void Desktop::remove(Window& w) {
  std::erase(windows_, &w);
  std::erase(stacked_, &w);
  if (active_ == &w) active_ = nullptr;
  observer().closed(w);
}

void Desktop::activate(Window& w) {
  active_ = &w;
  observer().changed(w, nullptr);
}

namespace {
// While closing down every question takes its Cancel answer, else No,
// else it is closed without an answer; with nobody at the screen Abort
// gives up too.
std::function<void(const Question&)>& unattended() {
  static std::function<void(const Question&)> say;
  return say;
}

// Returns a button's 1-based position, or 0 for no answer. "&Yes", "&No", "Cancel" gives 3,
// "&Yes", "&No" gives 2, and a lone "OK" gives 0.
int closingAnswer(const Question& q, bool unattended = false) {
  if (q.kind != Question::Kind::Message) return 0;
  for (const char* wanted : {"Cancel", "No", unattended ? "Abort" : "Cancel"})
    for (std::size_t i = 0; i < q.buttons.size(); ++i) {
      std::string b;
      for (char ch : q.buttons[i])
        if (ch != '&') b += ch;
      if (b == wanted) return static_cast<int>(i) + 1;
    }
  return 0;
}
}  // namespace

std::function<void(const Question&)>& questionWatch() {
  static std::function<void(const Question&)> watch;
  return watch;
}

void setUnattended(std::function<void(const Question&)> say) { unattended() = std::move(say); }
bool isUnattended() { return bool(unattended()); }
void setQuestionWatch(std::function<void(const Question&)> watch) { questionWatch() = std::move(watch); }

void Desktop::ask(Question& q) {
  fiber::Thread* t = scheduler_.running();
  if (!t) throw std::logic_error("a question is asked on a logical thread only");
  q.thread = t;
  if (!q.owner) q.owner = windowOf(t);
  if (questionWatch()) questionWatch()(q);
  // Answered on the spot: such a question is never listed and the observer hears nothing of it,
  // though the watch above has seen it.
  if (t->closingDown() || unattended()) {
    if (unattended() && !t->closingDown()) unattended()(q);
    q.answer = closingAnswer(q, bool(unattended()));
    q.answered = true;
    return;
  }
  questions_.push_back(&q);
  // A thread stopped while it waits unwinds from here: the question on its
  // stack must not stay listed.
  struct Unlist {
    std::vector<Question*>& list;
    Question& q;
    ~Unlist() { std::erase(list, &q); }
  } unlist{questions_, q};
  observer().asked(q);
  // Being resumed is not proof of an answer, so both conditions are tested again after every
  // suspend.
  while (!q.answered) {
    if (t->closingDown()) {
      q.answer = closingAnswer(q);
      q.answered = true;
      break;
    }
    scheduler_.suspend();
  }
  std::erase(questions_, &q);
  observer().answered(q);
}

bool Desktop::answer(Question& q, int answer, std::string_view value) {
  if (q.answered) return false;
  q.answer = answer;
  // A message keeps its earlier value when none is given; for other kinds an empty value is itself
  // a reply and is stored.
  if (!value.empty() || q.kind != Question::Kind::Message) q.value = std::string(value);
  q.answered = true;
  if (q.thread) scheduler_.wake(*q.thread);
  return true;
}

void Desktop::beep() { observer().beep(); }

}  // namespace qv::ui
