/*
 * Keeps a window's declared controls and turns what happens to them into events for one logical
 * thread. A procedure declares controls, calls open(), then loops on accept(), which hands out one
 * event at a time and suspends the thread when nothing is pending. Input arrives through queue()
 * and queuePress(), or as a stored flag or text, and wakes that thread, so messages and help run
 * there. These steps share focus_, events_, acceptAll_ and the closing flags, and changes to an
 * open window are reported to the desktop's observer.
 */
#include "runtime/ui/window.h"

#include "runtime/base/cooperative.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "runtime/fiber/scheduler.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/layout.h"
#include "runtime/ui/refusal.h"

namespace qv::ui {

namespace {
fiber::Thread* runningThread() {
  auto* s = fiber::Scheduler::current();
  return s ? s->running() : nullptr;
}
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

Window::Window(std::string procedure, std::string title, WindowKind kind)
    : procedure_(std::move(procedure)),
      title_(std::move(title)),
      kind_(kind),
      resizable_(kind == WindowKind::Frame),
      thread_(runningThread()) {
  if (kind_ == WindowKind::Frame) statusWidths_ = {-1};
}

Window::~Window() { finish(); }

namespace {
// Lets the move constructor refuse an open window from its initializer list, since the desktop was
// handed a reference to that object in open().
Window& movable(Window& w) {
  if (w.isOpen()) throw std::logic_error("an open window cannot move");
  return w;
}
}  // namespace

Window::Window(Window&& o)
    : procedure_(std::move(movable(o).procedure_)),
      title_(std::move(o.title_)),
      icon_(std::move(o.icon_)),
      background_(std::move(o.background_)),
      focus_(std::move(o.focus_)),
      highlighted_(std::move(o.highlighted_)),
      helpTopic_(std::move(o.helpTopic_)),
      helpNotFound_(std::move(o.helpNotFound_)),
      layout_(o.layout_),
      kind_(o.kind_),
      controls_(std::move(o.controls_)),
      byId_(std::move(o.byId_)),
      alerts_(std::move(o.alerts_)),
      statusWidths_(std::move(o.statusWidths_)),
      statusTexts_(std::move(o.statusTexts_)),
      placement_(o.placement_),
      limits_(o.limits_),
      resizable_(o.resizable_),
      backgroundMode_(o.backgroundMode_),
      role_(o.role_),
      roleDeclared_(o.roleDeclared_),
      thread_(o.thread_),
      timer_(o.timer_),
      toolbar_(o.toolbar_),
      waitCursor_(o.waitCursor_),
      entriesOnly_(o.entriesOnly_) {
  // The controls live on the heap, so the pointers in byId_ survive the move; only their back
  // pointers to the window need renewing.
  for (auto& c : controls_) c->window_ = this;
}

// The duplicate check comes before the control is stored, so controls_ and byId_ hold the same
// controls. controls_ keeps declaration order, which nextAcceptAll() follows.
Control& Window::add(std::unique_ptr<Control> c) {
  if (find(c->id())) throw std::invalid_argument("control declared twice: " + c->id());
  controls_.push_back(std::move(c));
  Control& added = *controls_.back();
  byId_.emplace(added.id(), &added);
  return added;
}

Control& Window::value(ControlKind k, std::string id, Binding b, std::string_view picture) {
  Control& c = add(std::make_unique<Control>(*this, k, std::move(id)));
  c.picture_ = std::string(picture);
  c.bind(std::move(b));
  return c;
}

Control& Window::prompt(std::string id, std::string_view text) {
  return add(std::make_unique<Control>(*this, ControlKind::Prompt, std::move(id))).text(text);
}
Control& Window::string(std::string id, Binding b, std::string_view picture) {
  return value(ControlKind::String, std::move(id), std::move(b), picture);
}
Control& Window::entry(std::string id, Binding b, std::string_view picture) {
  return value(ControlKind::Entry, std::move(id), std::move(b), picture);
}
Control& Window::text(std::string id, Binding b) { return value(ControlKind::Text, std::move(id), std::move(b), {}); }
Control& Window::richText(std::string id, Binding b) {
  return value(ControlKind::RichText, std::move(id), std::move(b), {});
}
Control& Window::check(std::string id, std::string_view text, Binding b) {
  return value(ControlKind::Check, std::move(id), std::move(b), {}).text(text);
}
Control& Window::option(std::string id, Binding b, std::string_view text) {
  return value(ControlKind::Option, std::move(id), std::move(b), {}).text(text);
}
Control& Window::radio(std::string option, std::string id, std::string_view text, std::string_view value) {
  Control& c = add(std::make_unique<Control>(*this, ControlKind::Radio, std::move(id)));
  c.text_ = std::string(text);
  c.parent_ = std::move(option);
  c.trueValue_ = std::string(value);
  return c;
}
Control& Window::dropList(std::string id, Binding b, std::string_view choices) {
  return value(ControlKind::DropList, std::move(id), std::move(b), {}).choices(choices);
}
Control& Window::combo(std::string id, Binding b, std::string_view choices) {
  return value(ControlKind::Combo, std::move(id), std::move(b), {}).choices(choices);
}
Control& Window::spin(std::string id, Binding b, std::string_view picture, double low, double high, double step) {
  return value(ControlKind::Spin, std::move(id), std::move(b), picture).range(low, high, step);
}
Control& Window::sheet(std::string id) { return add(std::make_unique<Control>(*this, ControlKind::Sheet, std::move(id))); }
Control& Window::tab(std::string sheet, std::string id, std::string_view text) {
  Control& c = add(std::make_unique<Control>(*this, ControlKind::Tab, std::move(id)));
  c.text_ = std::string(text);
  c.parent_ = std::move(sheet);
  return c;
}
Control& Window::button(std::string id, std::string_view text) {
  return add(std::make_unique<Control>(*this, ControlKind::Button, std::move(id))).text(text);
}
Control& Window::image(std::string id, std::string_view file, ImageMode mode) {
  Control& c = add(std::make_unique<Control>(*this, ControlKind::Image, std::move(id)));
  c.icon_ = std::string(file);
  c.imageMode_ = mode;
  return c;
}
Control& Window::region(std::string id) { return add(std::make_unique<Control>(*this, ControlKind::Region, std::move(id))); }
Control& Window::group(std::string id, std::string_view text) {
  return add(std::make_unique<Control>(*this, ControlKind::Group, std::move(id))).text(text);
}
Control& Window::progress(std::string id) {
  return add(std::make_unique<Control>(*this, ControlKind::Progress, std::move(id)));
}
List& Window::list(std::string id, std::string_view format) {
  auto l = std::make_unique<List>(*this, std::move(id), format);
  List& ref = *l;
  add(std::move(l));
  return ref;
}
Control& Window::menu(std::string id, std::string_view text, std::string_view parent) {
  Control& c = add(std::make_unique<Control>(*this, ControlKind::Menu, std::move(id)));
  c.text_ = std::string(text);
  c.parent_ = std::string(parent);
  return c;
}
Control& Window::item(std::string menu, std::string id, std::string_view text) {
  Control& c = add(std::make_unique<Control>(*this, ControlKind::Item, std::move(id)));
  c.text_ = std::string(text);
  c.parent_ = std::move(menu);
  return c;
}
Control& Window::separator(std::string menu) {
  // add() refuses a repeated id, so the separator is numbered by its place: after four controls it
  // becomes "-5", and the count grows with each one added.
  Control& c = add(std::make_unique<Control>(*this, ControlKind::Separator,
                                             "-" + std::to_string(controls_.size() + 1)));
  c.text_ = "-";
  c.parent_ = std::move(menu);
  return c;
}

Control* Window::find(std::string_view id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

Control& Window::operator[](std::string_view id) {
  Control* c = find(id);
  if (!c) throw std::out_of_range("no control " + std::string(id) + " in " + procedure_);
  return *c;
}

List& Window::list(std::string_view id) {
  auto* l = dynamic_cast<List*>(&(*this)[id]);
  if (!l) throw std::out_of_range(std::string(id) + " is not a list");
  return *l;
}

// False only when the thread or the scheduler is closing down; an open window answers true without
// queuing its opening events again.
bool Window::open() {
  if (open_) return true;
  assert(layoutFault(*this).empty() && "a container mixes placed and unplaced controls");
  if (!thread_) thread_ = runningThread();
  if (thread_ && thread_->closingDown()) return false;
  Desktop* d = Desktop::find();
  if (d && d->scheduler().closingDown()) return false;
  open_ = true;
  // Left set from an earlier opening, closing_ or lastWasClose_ would make the first accept()
  // finish the window, and closeDownSent_ would hold back its CloseDown.
  closing_ = lastWasClose_ = closeDownSent_ = false;
  edited_.clear();  // a window opened again shows its variables afresh
  for (auto& c : controls_) c->display();
  // The first control of the Tab chain that takes input, its text wholly
  // selected so that typing replaces what was primed.
  focus_ = firstFocus(*this);
  selectWhole();
  events_.push_back({{EventKind::OpenWindow}, false});
  events_.push_back({{EventKind::OpenedWindow}, false});
  lastTick_ = nowMs();
  if (d) {
    d->add(*this);
    number_ = ++d->opened_;
    if (d->chooseBackground) d->chooseBackground(*this);
    if (d->restorePlacement) d->restorePlacement(*this);
    // An ordinary window opening within the frame's client area is no larger than it.
    if (d->opening(*this).on == Centring::ClientArea) {
      // Done after restorePlacement, so a size set there is cut too. With a client width of 800
      // and a border of 10 the window gets at most 790; a size of 0 or less stays as it is.
      const ClientArea& a = d->clientArea();
      if (placement_.width > 0) placement_.width = std::min(placement_.width, std::max(1, a.width - a.borderWidth));
      if (placement_.height > 0)
        placement_.height = std::min(placement_.height, std::max(1, a.height - a.borderHeight));
    }
  }
  return true;
}

void Window::finish() {
  if (!open_) return;
  Desktop* d = Desktop::find();
  if (d && d->savePlacement) d->savePlacement(*this);
  open_ = false;
  waiting_ = false;
  events_.clear();
  if (d) d->remove(*this);
}

// Only marks the window: the next accept() finishes it and returns an empty event, dropping
// whatever is still queued.
void Window::close() { closing_ = true; }

// Works between the accept() that returned CloseWindow and the next one, which would finish the
// window; it does not take back close().
void Window::cancelClose() {
  if (thread_ && thread_->closingDown()) return;  // a close-down is not refused
  lastWasClose_ = false;
}

// Moves the pass on by one field per call, with acceptAll_ as the index of the next control to
// try. With usable fields at 0 and 2 and a hidden one at 1, three calls give Accepted, Accepted
// and Completed. False means a field refused its text and the pass is over.
bool Window::nextAcceptAll(Event& out) {
  while (acceptAll_ < static_cast<int>(controls_.size())) {
    Control& c = *controls_[acceptAll_++];
    if (!c.isField() || !c.visible() || !c.enabled() || c.readOnly()) continue;
    if (!c.take()) {
      // A text the field cannot read stops the pass there, as a field
      // that takes the focus back does: the text stays, and the message
      // says what the field takes.
      if (c.refusedAsTyped()) {
        refusal_ = refusalText(c);
      } else {
        c.replaceTyped();  // a spin's value before
        if (Desktop* d = Desktop::find()) d->beep();
      }
      // select() also sets acceptAll_ to -1, which ends the pass.
      select(c.id());
      return false;
    }
    out = {EventKind::Accepted, c.id()};
    return true;
  }
  acceptAll_ = -1;
  out = {EventKind::Completed};
  return true;
}

Event Window::accept() {
  Event e = nextEvent();
  // The procedure's handling of the events that stand queued together (a
  // click on a tab is two) is one turn: the turn ends as the logical thread
  // waits or any other runs, and the first event after that begins another.
  if (!e) base::endTurn();
  else if (base::eventTurn() == 0) base::beginEventTurn();
  return e;
}

// Takes the sources in a fixed order: a pending close, the thread's close-down, the accept-all
// pass, a refusal message, help, queued events, then posted numbers. With none left it suspends
// and, once woken, looks again. An empty event means the window is closed or has no thread to wait
// on.
Event Window::nextEvent() {
  if (!open_) return {};
  // The caller came back after a close event without cancelClose(), or close() was called: this is
  // where the window really goes.
  if (lastWasClose_ || closing_) {
    finish();
    return {};
  }
  for (;;) {
    if (thread_ && thread_->closingDown() && !closeDownSent_) {
      // closeDownSent_ makes this happen once per opening, and lastWasClose_ makes the next
      // accept() finish the window, as cancelClose() does nothing during a close-down.
      closeDownSent_ = lastWasClose_ = true;
      events_.clear();
      acceptAll_ = -1;
      return {EventKind::CloseDown};
    }
    if (acceptAll_ >= 0) {
      Event e;
      if (nextAcceptAll(e)) return e;
    }
    if (!refusal_.empty()) {
      // Said here, on the window's own thread, before the events after it.
      const std::string text = std::exchange(refusal_, std::string());
      // refusal_ was emptied before this call, so coming round the loop does not say it twice.
      message(text, kRefusalCaption, Icon::Exclamation);
      continue;
    }
    if (helpRequested_) {
      // Help is opened here, on the window's own thread: a missing topic asks.
      helpRequested_ = false;
      help(helpTopic_, helpNotFound_);
      continue;
    }
    while (!events_.empty()) {
      Queued q = std::move(events_.front());
      events_.pop_front();
      // A press goes through only while its control still has the focus:
      // the handler of its "selected" may have sent the focus elsewhere.
      if (q.needsFocus && (q.focusOn.empty() ? q.event.control : q.focusOn) != focus_) continue;
      // Runs after the focus check, so a press that is dropped never applies its change.
      if (q.apply) q.apply();
      if (q.event.kind == EventKind::CloseWindow) lastWasClose_ = true;
      if (openedHelp(q.event)) continue;
      return q.event;
    }
    if (thread_ && !thread_->posted().empty()) {
      // One number per call. CloseWindow and GainFocus have meanings of their own; any other
      // number travels in a Posted event.
      int n = thread_->posted().front();
      thread_->posted().pop_front();
      if (n == posted::CloseWindow) {
        lastWasClose_ = true;
        return {EventKind::CloseWindow};
      }
      if (n == posted::GainFocus) {
        placement_.minimized = false;
        if (Desktop* d = Desktop::find()) d->activate(*this);
        return {EventKind::GainFocus};
      }
      Event e{EventKind::Posted};
      e.number = n;
      return e;
    }
    auto* s = fiber::Scheduler::current();
    if (!thread_ || !s || s->running() != thread_) return {};  // nobody to wait
    // The control with the focus was disabled or hidden (a form that opens
    // its name field only for an insert): the focus moves on to the next
    // stop, as the screen moves it, before the user can type anywhere.
    if (const Control* f = find(focus_); f && !f->takesFocus()) {
      focus_ = nextTabStop(*this, focus_);
      selectWhole();
    }
    // takesInput() answers true only while waiting_ is set, so it is set before the observer is
    // told and the thread suspends.
    waiting_ = true;
    changed(nullptr);
    s->suspend();
    waiting_ = false;
    if (!open_) return {};
  }
}

void Window::display() {
  for (auto& c : controls_) c->display();
}

void Window::display(std::string_view id) { (*this)[id].display(); }

// Breaks off an accept-all pass and moves the focus at once, while the Selected event waits its
// turn behind those already queued.
void Window::select(std::string_view id) {
  acceptAll_ = -1;
  focus_ = std::string(id);
  selectWhole();
  events_.push_back({{EventKind::Selected, focus_}, false});
  changed(nullptr);
}

void Window::acceptAll() { acceptAll_ = 0; }

// A negative interval counts as 0. The interval starts afresh from now; lastTick_ is in
// milliseconds, timer_ in hundredths.
void Window::timer(int hundredths) {
  timer_ = hundredths < 0 ? 0 : hundredths;
  lastTick_ = nowMs();
}

// An empty id covers all controls of the window, so once a key is alerted that way, a later alert
// for a single control adds no entry.
void Window::alert(std::string_view id, Key k) {
  if (!alerted(id, k)) alerts_.emplace_back(std::string(id), k);
}

bool Window::alerted(std::string_view id, Key k) const {
  for (auto& [i, key] : alerts_)
    if (key == k && (i.empty() || i == id)) return true;
  return false;
}

void Window::title(std::string_view t) {
  title_ = std::string(t);
  changed(nullptr);
}
void Window::icon(std::string_view file) {
  icon_ = std::string(file);
  changed(nullptr);
}
void Window::font(Font f) {
  font_ = std::move(f);
  changed(nullptr);
}
void Window::placement(const Placement& p) {
  placement_ = p;
  changed(nullptr);
}
// limits_ holds both bounds in one record: x and y are the minimum size, width and height the
// maximum.
void Window::minSize(int width, int height) {
  limits_.x = width;
  limits_.y = height;
}
void Window::maxSize(int width, int height) {
  limits_.width = width;
  limits_.height = height;
}
void Window::background(std::string_view file, ImageMode mode) {
  background_ = std::string(file);
  backgroundMode_ = mode;
  changed(nullptr);
}
WindowRole Window::role() const {
  if (roleDeclared_) return role_;
  bool dialog = kind_ == WindowKind::Modal || kind_ == WindowKind::FrameModal;
  return dialog ? WindowRole::Form : WindowRole::Other;
}
void Window::waitCursor(bool on) {
  waitCursor_ = on;
  changed(nullptr);
}

void Window::hide(bool on) {
  hidden_ = on;
  changed(nullptr);
}

void Window::statusSections(std::vector<int> widths) {
  statusWidths_ = std::move(widths);
  changed(nullptr);
}

// Sections count from 1, and a smaller number is ignored. Setting section 3 of an empty list makes
// three texts, the first two blank.
void Window::status(int section, std::string_view text) {
  if (section < 1) return;
  if (static_cast<int>(statusTexts_.size()) < section) statusTexts_.resize(section);
  statusTexts_[section - 1] = std::string(text);
  changed(nullptr);
}

// Section 1 is shared: a refused key's line comes first, then the highlighted menu item's text,
// then the focused control's, and last the text set for the section. Other sections show only
// their own text, blank when never set.
std::string Window::status(int section) const {
  if (section == 1) {
    if (!refusedLine_.empty()) return refusedLine_;
    if (Control* m = find(highlighted_); m && !m->statusText().empty()) return m->statusText();
    if (Control* c = find(focus_); c && !c->statusText().empty()) return c->statusText();
  }
  if (section < 1 || section > static_cast<int>(statusTexts_.size())) return {};
  return statusTexts_[section - 1];
}

void Window::showToolbar(bool on) {
  toolbar_ = on;
  changed(nullptr);
}

bool Window::takesInput() const {
  if (!open_ || !waiting_) return false;
  if (Desktop* d = Desktop::find())
    for (Window* w : d->windows())
      if (w != this && w->kind_ == WindowKind::FrameModal) return false;
  return true;
}

// A second Sized while one still waits is dropped without a wake, since the first already asked
// for it.
void Window::queue(Event e, bool needsFocus) {
  if (e.kind == EventKind::Sized)
    for (auto& q : events_)
      if (q.event.kind == EventKind::Sized) return;  // coalesced
  events_.push_back({std::move(e), needsFocus});
  auto* s = fiber::Scheduler::current();
  if (s && thread_) s->wake(*thread_);
}

// The focus test looks at control, unless it is blank, rather than at the event's own control, and
// apply runs just before the event is handed out.
void Window::queuePress(Event e, std::string_view control, std::function<void()> apply) {
  events_.push_back({std::move(e), true, std::string(control), std::move(apply)});
  auto* s = fiber::Scheduler::current();
  if (s && thread_) s->wake(*thread_);
}

// A help button opens its topic here, on the window's own thread, as F1
// does: the procedure has nothing to do for it.
bool Window::openedHelp(const Event& e) {
  if (e.kind != EventKind::Accepted || e.control.empty()) return false;
  const Control* c = find(e.control);
  if (!c || c->kind() != ControlKind::Button) return false;
  if (!c->helpTopic().empty()) {
    help(c->helpTopic(), c->helpNotFound(), c->helpCaption());
    return true;
  }
  // A button without a topic opens the window's when its id is ?help in upper or lower case, so
  // ?HELP matches; others go to the procedure.
  if (helpTopic_.empty() || base::lower(e.control) != "?help") return false;
  help(helpTopic_, helpNotFound_);
  return true;
}

Within& Within::layout(Layout l) {
  if (container_.empty()) w_.layout(l);
  else w_[container_].layout(l);
  return *this;
}

// Only sets the flag and wakes the thread, as help must open from nextEvent(); false when the
// window has no topic.
bool requestHelp(Window& w) {
  if (w.helpTopic_.empty()) return false;
  w.helpRequested_ = true;
  auto* s = fiber::Scheduler::current();
  if (s && w.thread_) s->wake(*w.thread_);
  return true;
}

// Unlike select(), this queues no event and leaves an accept-all pass running. A refused key's
// line goes only when the focus moves to a different control.
void Window::setFocus(std::string_view id, bool wholeSelected) {
  if (focus_ != id) refusedLine_.clear();
  focus_ = std::string(id);
  wholeSelected_ = false;
  if (wholeSelected) selectWhole();
  changed(nullptr);
}

void Window::refuseKey(std::string line) {
  refusedLine_ = std::move(line);
  if (Desktop* d = Desktop::find()) d->beep();
  changed(nullptr);
}

void Window::refuseTyped(const Control& c) {
  refusal_ = refusalText(c);
  auto* s = fiber::Scheduler::current();
  if (s && thread_) s->wake(*thread_);
}

bool Window::edited(const Control& c) const {
  return std::find(edited_.begin(), edited_.end(), &c) != edited_.end();
}

// Erasing first keeps a control from being listed twice, so one call with on false is enough to
// clear it.
void Window::markEdited(const Control& c, bool on) {
  std::erase(edited_, &c);
  if (on) edited_.push_back(&c);
}

void Window::highlight(std::string_view menuItem) {
  highlighted_ = std::string(menuItem);
  changed(nullptr);
}

// A null control stands for the window as a whole. A closed window reports nothing, so its setters
// can run while it is being declared.
void Window::changed(const Control* c) {
  if (!open_) return;
  if (Desktop* d = Desktop::find()) d->observer().changed(*this, c);
}

}  // namespace qv::ui
