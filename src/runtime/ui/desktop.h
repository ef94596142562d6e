// The program's windows, its questions and the settings that hold for
// every window at once (focus colour, Enter as Tab, placement hooks,
// help folder). A renderer observes the model through Observer and sends
// the user's input through ui/input.h; it has no behaviour of its own.
//
// How a renderer drives the program:
//   - main(): make a Scheduler, a Desktop, the renderer (observe()), start
//     the program's first procedure with Scheduler::start, post a run event;
//   - the run event (posted at the top of the main loop, never handled
//     inside a paint, data or close handler): call idle(); post it again
//     while idle() answers true; otherwise arm a single-shot timer for
//     nextWake() when it is not -1; end the program when the scheduler has
//     no threads left;
//   - Observer::runRequested(): post the run event (once; coalesce);
//   - opened/closed/changed/asked/answered: show the model as it now is;
//   - user input: the functions of ui/input.h, then post the run event.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/control.h"
#include "runtime/ui/dialogs.h"

namespace qv::fiber {
class Scheduler;
class Thread;
}  // namespace qv::fiber

namespace qv::ui {

class Window;

// A message box, common dialog or pop-up menu waiting for its answer.
struct Question {
  enum class Kind { Message, File, Folder, Printer, Font, Colour, Date, Popup };
  Kind kind = Kind::Message;
  fiber::Thread* thread = nullptr;
  Window* owner = nullptr;  // the thread's window it belongs to, if any
  std::string caption, text;
  Icon icon = Icon::None;
  std::vector<std::string> buttons;  // message buttons or pop-up items as given ("~Select")
  // Pop-up: a separator line after as many items as each entry says
  // (separators are no items: they take no number in the answer).
  std::vector<int> separators;
  int defaultButton = 0;
  FileMode fileMode = FileMode::Open;
  std::string filters;
  std::string value;  // proposal on the way in, choice on the way out
  int pageCount = 0;  // printer dialog: the pages that may be chosen (0: no choice of pages)
  // The answer: the 1-based button or item (0 = closed without one); for
  // dialogs 1 = chosen, 0 = cancelled.
  bool answered = false;
  int answer = 0;
};

// A run with nobody at the screen (a scheduled job): every question is
// handed to `say` instead of being shown, and takes the answer that gives
// up (Cancel, No or Abort), or none. An empty `say` shows them again.
void setUnattended(std::function<void(const Question&)> say);
// Whether nobody is at the screen just now.
bool isUnattended();
// Every question as it is asked, shown or not (one a thread closing down
// answers by itself included), handed to `watch` first; empty: none.
void setQuestionWatch(std::function<void(const Question&)> watch);

class Observer {
 public:
  virtual ~Observer() = default;
  virtual void opened(Window&) {}
  virtual void closed(Window&) {}
  // A control (or, with null, the window itself: title, focus, status ...) changed.
  virtual void changed(Window&, const Control*) {}
  virtual void asked(Question&) {}
  virtual void answered(Question&) {}
  virtual void beep() {}
  virtual void showHelp(const std::string& /*file*/) {}
  // Threads are ready: enter the scheduler at the top of the main loop.
  virtual void runRequested() {}
};

struct FocusHighlight {
  int colour = kDefaultColour;  // kDefaultColour: no highlight
  bool frame = false;           // a frame of that colour round the control
};

// The frame's client area, where its MDI children live, in dialog units:
// the renderer reports it when the area is sized and a child's border is
// known; headless it keeps these sizes, which tests may set.
struct ClientArea {
  int width = 640, height = 360;
  // What a child's border and caption add round the size it is given.
  int borderWidth = 4, borderHeight = 18;
  int caption = 14;  // the step between the windows of a cascade
  int iconWidth = 130, iconHeight = 14;  // a minimized child
};

// Where a window with no placement of its own opens, centred: a dialog
// over the window it opens over (its owner), an ordinary window within the
// frame's client area (and no larger), the frame and a window before any
// other (the splash) on the screen. The frame's MDI children are placed by
// the client area.
enum class Centring { None, Owner, ClientArea, Screen };
struct Opening {
  Centring on = Centring::None;
  Window* owner = nullptr;  // for Centring::Owner
};

// How the frame's Window menu arranges the MDI children.
enum class Arrangement {
  Tile,     // every child that is not minimized, side by side in a grid filling the area
  Cascade,  // stacked with a step down and right, each the same size
  Icons,    // the minimized children in a row along the bottom
};

class Desktop {
 public:
  // Make the scheduler first and end it first: ending it unwinds the
  // procedures still running, whose windows then leave the desktop.
  explicit Desktop(fiber::Scheduler& scheduler);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  static Desktop& current();  // throws when there is none
  static Desktop* find();

  fiber::Scheduler& scheduler() const { return scheduler_; }
  void observe(Observer* o) { observer_ = o; }
  Observer& observer() const;

  // Open windows in the order they opened.
  const std::vector<Window*>& windows() const { return windows_; }
  Window* frame() const;
  Window* active() const;  // the window the user works in
  // The window a thread now waits in (its newest open window).
  Window* windowOf(const fiber::Thread* t) const;
  const std::vector<Question*>& questions() const { return questions_; }

  // Settings for every window.
  FocusHighlight focusHighlight;
  bool enterAsTab = false;
  bool toolTips = true;  // tool tips anywhere in the program
  std::string helpFolder;  // where help/<topic>.html pages are looked up
  std::function<void(Window&)> restorePlacement;  // called when a window opens
  std::function<void(Window&)> savePlacement;     // called when it closes
  // Called when a window opens, before its placement is restored: the
  // program sets the window's background from its role, once for all
  // windows, so no procedure paints its own.
  std::function<void(Window&)> chooseBackground;
  // Timers of these windows fire only when a test asks (the driver's hold).
  std::function<bool(const Window&)> holdTimer;

  const ClientArea& clientArea() const { return area_; }
  // The area was sized: minimized children lined up along its bottom stay
  // there.
  void clientArea(const ClientArea& a);
  // Places the frame's MDI children (ordinary and modal windows keep
  // theirs). Tile and Cascade restore maximized children and leave the
  // bottom rows of the area to the icons of minimized ones, lined up there.
  void arrange(Arrangement how);
  // How many arrangements there were: when the count changes, a renderer
  // shows the children in the placements and states the model gives them,
  // whatever state it held them in, and raises the children the last
  // arrangement stacked (a cascade's, back to front; none for the others).
  int arrangements() const { return arrangements_; }
  const std::vector<Window*>& stacked() const { return stacked_; }

  // Where a window opening now is centred (Centring::None when it has a
  // placement: a stored one, or one its procedure set).
  Opening opening(const Window& w) const;

  // The colours a control shows: with the focus highlight when it has the
  // focus (never on lists, drop lists and combos).
  Colours shownColours(const Control& c) const;
  bool focusFrame(const Control& c) const;

  // The frame closes: every other thread gets a close-down and runs to its
  // end before this returns. Called on the frame's own thread.
  void closeDown();

  // Due timers: a window whose thread waits in its accept() gets its Timer
  // event. fast: only timers shorter than a second (passes), which fire
  // back to back while nothing else is pending. Returns how many fired.
  int fireTimers(bool fast);
  // What a renderer calls from its run event when no input is pending:
  // runs the ready threads, then due timers back to back for about 15 ms.
  // True when timers are still due (post the run event again).
  bool idle();
  // Milliseconds until the earliest timer falls due or a sleeping thread
  // wakes; -1 when nothing waits for time.
  int nextWake() const;

  // The runtime's side.
  void add(Window& w);
  void remove(Window& w);
  void ask(Question& q);  // blocks the calling thread until q is answered
  bool answer(Question& q, int answer, std::string_view value = {});
  void beep();
  void activate(Window& w);

 private:
  fiber::Scheduler& scheduler_;
  Observer* observer_ = nullptr;
  std::vector<Window*> windows_;
  std::vector<Question*> questions_;
  Window* active_ = nullptr;
  ClientArea area_;
  std::vector<Window*> stacked_;
  int arrangements_ = 0;
  Desktop* previous_ = nullptr;
  int opened_ = 0;
  friend class Window;
};

}  // namespace qv::ui
