// A window and its event loop. A procedure declares its window, opens it
// and takes its events until it closes:
//
//   Window w("BrowseThings", "Browse Things", WindowKind::MdiChild);
//   List& list = w.list("?Browse:1", "80L(2)|M~Name~@s30@");
//   w.button("?Close", "Cl&ose");
//   w.open();
//   while (auto e = w.accept()) {
//     if (e.accepted("?Close")) w.close();
//   }
//
// accept() suspends only the calling logical thread. Input reaches a window
// only while its thread waits in that window's accept(); otherwise the user
// hears a beep and the input is dropped.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/ui/control.h"
#include "runtime/ui/event.h"
#include "runtime/ui/list.h"

namespace qv::fiber {
class Thread;
}

namespace qv::ui {

enum class WindowKind {
  MdiChild,    // a child of the frame
  Window,      // an ordinary window of its thread
  Modal,       // modal on its caller's thread (the thread's other windows wait)
  FrameModal,  // modal to the whole program: no other window takes input
  Frame,       // the application frame: menu bar, toolbar, status bar
};

// What a window is to the background the user chose for the program's
// windows: browses take one picture, forms and dialogs another; any other
// window (the frame, previews, viewers) keeps the background it declares.
enum class WindowRole { Other, Browse, Form };

struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false, minimized = false;
  // x and y hold a position even at 0, 0 (an arrangement of the frame's
  // children put the window there); otherwise 0, 0 leaves the window
  // where the window system puts it.
  bool positioned = false;
  // Where a minimized child shows in the frame's client area; -1 leaves
  // it where the area puts it.
  int iconX = -1, iconY = -1;
};

class Within;

class Window {
 public:
  Window(std::string procedure, std::string title, WindowKind kind = WindowKind::Window);
  ~Window();  // closes the window when it is still open
  // A declared window may be handed out of the function that declares it
  // (Window w = memberFormWindow(t);) until it opens; an open one stays put.
  Window(Window&& other);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  Window& operator=(Window&&) = delete;

  // Declaring controls, in window order (the order of Tab and of accept-all).
  Control& prompt(std::string id, std::string_view text);
  Control& string(std::string id, Binding b, std::string_view picture = {});  // display only
  Control& entry(std::string id, Binding b, std::string_view picture = {});
  Control& text(std::string id, Binding b);  // multi-line
  Control& richText(std::string id, Binding b);
  Control& check(std::string id, std::string_view text, Binding b);
  Control& option(std::string id, Binding b, std::string_view text = {});
  Control& radio(std::string option, std::string id, std::string_view text, std::string_view value);
  Control& dropList(std::string id, Binding b, std::string_view choices);
  Control& combo(std::string id, Binding b, std::string_view choices);
  Control& spin(std::string id, Binding b, std::string_view picture, double low, double high, double step = 1);
  Control& sheet(std::string id);
  Control& tab(std::string sheet, std::string id, std::string_view text);
  Control& button(std::string id, std::string_view text);
  Control& image(std::string id, std::string_view file, ImageMode mode = ImageMode::Plain);
  Control& region(std::string id);
  Control& group(std::string id, std::string_view text = {});
  Control& progress(std::string id);
  List& list(std::string id, std::string_view format);
  // Menu bar: menus hold items and separators ("-" as the text).
  Control& menu(std::string id, std::string_view text, std::string_view parent = {});
  Control& item(std::string menu, std::string id, std::string_view text);
  Control& separator(std::string menu);
  // Declares controls on a container of this window (a sheet tab, group,
  // option group or region): each control declared through it sits there.
  //   auto general = w.in("?General");
  //   general.entry("?PTYP:DESCRIPTION", PTYP.DESCRIPTION, "@s20").at(72, 24, 90, 11);
  Within in(std::string_view container);
  // How the controls on the window itself are laid out (runtime/ui/layout.h);
  // a mix is a fault that open() asserts against.
  void layout(Layout l) { layout_ = l; }
  Layout layout() const { return layout_; }

  // Controls by id; throws std::out_of_range for an unknown id.
  Control& operator[](std::string_view id);
  List& list(std::string_view id);
  Control* find(std::string_view id) const;
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

  // The event loop.
  bool open();  // false while closing down: no new window opens
  Event accept();
  void close();        // accept() then returns no event and the window goes
  void cancelClose();  // refuses the CloseWindow event just taken
  bool isOpen() const { return open_; }

  void display();                  // every bound control shows its variable
  void display(std::string_view id);
  void select(std::string_view id);  // moves the focus there (stops an accept-all pass)
  const std::string& focus() const { return focus_; }
  // The text of the control with the focus is wholly selected, so typing
  // replaces it: the focus came by a key (Tab, Shift+Tab, Enter as Tab), by
  // the program or as the window opened, not by a click, and nothing has
  // been typed there since.
  bool wholeSelected() const { return wholeSelected_; }
  // Counts the times the focused text was selected whole: a screen selects
  // it again whenever the count moves, however it came to the focus.
  int selections() const { return selections_; }
  // Accept every field once more in window order; ends with Completed,
  // or stops when a field takes the focus back with select().
  void acceptAll();
  bool acceptingAll() const { return acceptAll_ >= 0; }
  void timer(int hundredths);  // 0 stops it
  int timer() const { return timer_; }
  // Keys that raise AlertKey on a control ("" = anywhere in the window).
  void alert(std::string_view id, Key k);
  bool alerted(std::string_view id, Key k) const;

  // The window's help topic: F1 (when no procedure alerted it) and a
  // "?Help" button open it; a topic with no page says `notFound`.
  void helpTopic(std::string_view topic, std::string_view notFound = "Not Found") {
    helpTopic_ = std::string(topic);
    helpNotFound_ = std::string(notFound);
  }
  const std::string& helpTopic() const { return helpTopic_; }

  const std::string& procedure() const { return procedure_; }
  WindowKind kind() const { return kind_; }
  const std::string& title() const { return title_; }
  void title(std::string_view t);
  const std::string& icon() const { return icon_; }
  void icon(std::string_view file);
  // The font of the window's texts and fields; a control's own font takes
  // the face and size it leaves open from here.
  const std::optional<Font>& font() const { return font_; }
  void font(Font f);
  void font(std::string_view name, int size = 0, int style = Regular) { font(ui::font(name, size, style)); }
  const Placement& placement() const { return placement_; }
  void placement(const Placement& p);
  // Whether the user can resize the window (its border can be dragged and
  // its stored size is restored). Set before open(); only the frame is
  // resizable unless its procedure says so.
  void resizable(bool on) { resizable_ = on; }
  bool resizable() const { return resizable_; }
  void minSize(int width, int height);
  void maxSize(int width, int height);
  Rect sizeLimits() const { return limits_; }  // x, y: least width and height
  void background(std::string_view file, ImageMode mode);
  const std::string& background() const { return background_; }
  // The window's role for the program's chosen background, declared before
  // open(); undeclared, a modal window counts as a dialog (Form) and every
  // other window as Other. The desktop's chooseBackground hook reads it.
  void role(WindowRole r) {
    role_ = r;
    roleDeclared_ = true;
  }
  WindowRole role() const;
  ImageMode backgroundMode() const { return backgroundMode_; }
  bool waitCursor() const { return waitCursor_; }
  void waitCursor(bool on);
  // A window that is never seen (a pass that shows no progress): it takes
  // its events and timers as a shown one does.
  bool hidden() const { return hidden_; }
  void hide(bool on = true);
  // The program's focus highlight on one-line entries only (forms whose
  // checks, buttons and texts keep their colours); the default is every
  // control but lists, drop lists and combos.
  void highlightEntriesOnly(bool on) { entriesOnly_ = on; }
  bool highlightsEntriesOnly() const { return entriesOnly_; }

  // Frame parts: status bar sections (1-based) and the toolbar.
  void statusSections(std::vector<int> widths);
  const std::vector<int>& statusSections() const { return statusWidths_; }
  void status(int section, std::string_view text);
  // Section 1 shows the status text of the highlighted menu item or of
  // the control with the focus, when it has one.
  std::string status(int section) const;
  bool toolbarShown() const { return toolbar_; }
  void showToolbar(bool on);

  // The runtime's side: owner thread, the input gate and the event queue.
  fiber::Thread* thread() const { return thread_; }
  bool waiting() const { return waiting_; }  // its thread waits in this accept()
  bool takesInput() const;
  void queue(Event e, bool needsFocus = false);
  // A click on a check or radio: it goes through only while control still
  // has the focus when the procedure takes the event (its "selected" may
  // have sent the focus elsewhere); apply() then changes the value.
  void queuePress(Event e, std::string_view control, std::function<void()> apply);
  void setFocus(std::string_view id, bool wholeSelected = false);  // the user moved the focus
  void typedOver() {  // the selection is gone once typed into
    wholeSelected_ = false;
    refusedKeyDone();
  }
  // The field refused the text typed into it (Control::refusedAsTyped):
  // the window's thread says why in a message box before its next event.
  void refuseTyped(const Control& c);
  // A key or a paste the focused control cannot take was refused: the
  // beep, and a line naming the control and what it takes, which the
  // window's first status section shows until the focus moves or typing
  // lands (ui::keyRefusalText).
  void refuseKey(std::string line);
  const std::string& refusedLine() const { return refusedLine_; }
  // The field's screen was changed since it last showed the variable:
  // leaving the field then accepts it. Untouched, it leaves the variable
  // alone, even when the procedure changed it without display().
  bool edited(const Control& c) const;
  // The fields whose screen was changed since they last showed their variable.
  std::vector<const Control*> typedFields() const { return edited_; }
  void highlight(std::string_view menuItem);  // the user is on a menu item
  void changed(const Control* c);      // tells the renderer
  int number() const { return number_; }  // order of opening, for dumps

 private:
  Event nextEvent();  // accept()'s event, before its turn begins
  struct Queued {
    Queued(Event e, bool needs, std::string on = {}, std::function<void()> a = {})
        : event(std::move(e)), needsFocus(needs), focusOn(std::move(on)), apply(std::move(a)) {}
    Event event;
    bool needsFocus;
    std::string focusOn;  // the control that must have the focus ("" = event.control)
    std::function<void()> apply;
  };
  friend bool requestHelp(Window& w);
  friend class Control;
  void markEdited(const Control& c, bool on);
  Control& add(std::unique_ptr<Control> c);
  Control& value(ControlKind k, std::string id, Binding b, std::string_view picture);
  bool nextAcceptAll(Event& out);
  bool openedHelp(const Event& e);
  void finish();

  void refusedKeyDone() {
    if (refusedLine_.empty()) return;
    refusedLine_.clear();
    changed(nullptr);
  }
  void selectWhole() {
    wholeSelected_ = true;
    ++selections_;
  }

  bool wholeSelected_ = false;
  int selections_ = 0;
  std::string procedure_, title_, icon_, background_, focus_, highlighted_, helpTopic_, helpNotFound_ = "Not Found";
  Layout layout_ = Layout::Inferred;
  bool helpRequested_ = false;
  std::string refusal_;  // a field's refusal not yet said
  std::string refusedLine_;  // the last key refused, in words
  WindowKind kind_;
  std::vector<std::unique_ptr<Control>> controls_;
  // The controls by id (each id is kept by its control, which never moves):
  // a procedure names its controls at every event.
  std::unordered_map<std::string_view, Control*> byId_;
  std::deque<Queued> events_;
  std::vector<std::pair<std::string, Key>> alerts_;
  std::vector<const Control*> edited_;
  std::vector<int> statusWidths_;
  std::vector<std::string> statusTexts_;
  Placement placement_;
  std::optional<Font> font_;
  Rect limits_;
  bool resizable_;
  ImageMode backgroundMode_ = ImageMode::Plain;
  WindowRole role_ = WindowRole::Other;
  bool roleDeclared_ = false;
  fiber::Thread* thread_ = nullptr;
  int timer_ = 0, acceptAll_ = -1, number_ = 0;
  bool open_ = false, waiting_ = false, closing_ = false, closeDownSent_ = false;
  bool lastWasClose_ = false, toolbar_ = true, waitCursor_ = false, entriesOnly_ = false, hidden_ = false;
  long long lastTick_ = 0;  // steady clock, milliseconds
  friend class Desktop;
};

// The declarations of one container's controls (Window::in): each control
// takes the container as its parent. Made from a window alone, it declares
// on the window itself, so a layout helper takes either.
class Within {
 public:
  Within(Window& w, std::string container = {}) : w_(w), container_(std::move(container)) {}  // NOLINT
  Window& window() const { return w_; }
  const std::string& container() const { return container_; }
  // The container's layout (the window's, when it is the window).
  Within& layout(Layout l);

  Control& prompt(std::string id, std::string_view text) { return put(w_.prompt(std::move(id), text)); }
  Control& string(std::string id, Binding b, std::string_view picture = {}) {
    return put(w_.string(std::move(id), std::move(b), picture));
  }
  Control& entry(std::string id, Binding b, std::string_view picture = {}) {
    return put(w_.entry(std::move(id), std::move(b), picture));
  }
  Control& text(std::string id, Binding b) { return put(w_.text(std::move(id), std::move(b))); }
  Control& check(std::string id, std::string_view text, Binding b) {
    return put(w_.check(std::move(id), text, std::move(b)));
  }
  Control& option(std::string id, Binding b, std::string_view text = {}) {
    return put(w_.option(std::move(id), std::move(b), text));
  }
  Control& dropList(std::string id, Binding b, std::string_view choices) {
    return put(w_.dropList(std::move(id), std::move(b), choices));
  }
  Control& combo(std::string id, Binding b, std::string_view choices) {
    return put(w_.combo(std::move(id), std::move(b), choices));
  }
  Control& spin(std::string id, Binding b, std::string_view picture, double low, double high, double step = 1) {
    return put(w_.spin(std::move(id), std::move(b), picture, low, high, step));
  }
  Control& sheet(std::string id) { return put(w_.sheet(std::move(id))); }
  Control& button(std::string id, std::string_view text) { return put(w_.button(std::move(id), text)); }
  Control& image(std::string id, std::string_view file, ImageMode mode = ImageMode::Plain) {
    return put(w_.image(std::move(id), file, mode));
  }
  Control& region(std::string id) { return put(w_.region(std::move(id))); }
  Control& group(std::string id, std::string_view text = {}) { return put(w_.group(std::move(id), text)); }
  Control& progress(std::string id) { return put(w_.progress(std::move(id))); }
  List& list(std::string id, std::string_view format) {
    List& l = w_.list(std::move(id), format);
    put(l);
    return l;
  }

 private:
  Control& put(Control& c) { return container_.empty() ? c : c.parent(container_); }
  Window& w_;
  std::string container_;
};

inline Within Window::in(std::string_view container) { return Within(*this, std::string(container)); }

}  // namespace qv::ui
