#include "runtime/qtui/renderer.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QShortcut>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QScreen>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cassert>
#include <chrono>
#include <stdexcept>

#include "runtime/fiber/scheduler.h"
#include "runtime/qtui/guard.h"
#include "runtime/qtui/questions.h"
#include "runtime/qtui/views.h"
#include "runtime/ui/input.h"
#include "runtime/ui/list.h"
#include "runtime/picture/pictures.h"
#include "runtime/ui/window.h"

namespace qv::qtui {

using ui::Control;
using ui::ControlKind;
using ui::Window;
using ui::WindowKind;

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string ss(const QString& s) { return s.toStdString(); }
QColor colourOf(int c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }

DialogUnits::DialogUnits(const QFont& f) {
  QFontMetrics fm(f);
  static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  baseX_ = std::max(1, static_cast<int>((fm.horizontalAdvance(letters) / 26 + 1) / 2));
  baseY_ = std::max(1, fm.height());
}

ControlView* viewOf(WindowView& v, std::string_view id) {
  Control* c = v.window->find(id);
  if (!c) return nullptr;
  auto it = v.controls.find(c);
  return it == v.controls.end() ? nullptr : &it->second;
}

int VirtualGuard::depth_ = 0;

namespace {
int barHeight(const QWidget* bar) {
  if (!bar || bar->isHidden()) return 0;
  return bar->isVisible() ? bar->height() : bar->sizeHint().height();
}
}  // namespace

QSize chromeOf(const WindowView& v) {
  int w = 0, h = barHeight(v.menuBar) + barHeight(v.statusBar);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(v.top.data())) {
    QMargins m = sub->contentsMargins();
    w += m.left() + m.right();
    h += m.top() + m.bottom();
  }
  return {w, h};
}

QSize clientSize(const WindowView& v) { return v.top ? v.top->size() - chromeOf(v) : QSize(); }

namespace {

constexpr QEvent::Type kPumpEvent = static_cast<QEvent::Type>(QEvent::User + 417);

// Receives the posted event that enters the scheduler.
class Pump : public QObject {
 public:
  explicit Pump(Renderer& r) : r_(r) {}
  bool event(QEvent* e) override {
    if (e->type() != kPumpEvent) return QObject::event(e);
    r_.pump();
    return true;
  }
  // Keys reach the model before the widget sees them.
  bool eventFilter(QObject* o, QEvent* e) override {
    // With tool tips off, none shows anywhere (toolbar buttons would
    // otherwise fall back to their text).
    if (e->type() == QEvent::ToolTip) return !r_.toolTips();
    // Some of Qt's own context menus run a loop of their own (scroll bars,
    // spin boxes, the main window's toolbar menu): they never open here.
    // The same goes for the file dialog's menu and its Delete key, which
    // asks in a box of its own.
    if (e->type() == QEvent::ContextMenu) {
      auto* w = qobject_cast<QWidget*>(o);
      for (QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QScrollBar*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QToolBar*>(p))
          return true;
        if (p == w && qobject_cast<QMainWindow*>(p)) return true;
        if (p->isWindow()) return qobject_cast<QFileDialog*>(p) != nullptr;
      }
      return false;
    }
    if (e->type() == QEvent::Shortcut && qobject_cast<QShortcut*>(o) && qobject_cast<QFileDialog*>(o->parent()))
      return static_cast<QShortcutEvent*>(e)->key().matches(QKeySequence::Delete) == QKeySequence::ExactMatch;
    if (e->type() == QEvent::FocusIn) {
      r_.focusIn(o, static_cast<QFocusEvent*>(e)->reason());
      return false;
    }
    if (e->type() == QEvent::MouseButtonPress) {
      r_.mousePressed(o, static_cast<QMouseEvent*>(e));
      return false;  // the widget still takes its click
    }
    // Alt with a letter the focused child window marks on one of its
    // controls is that window's, not the menu bar's: the override keeps Qt
    // from taking it as a shortcut, and the press goes to the model.
    if (e->type() == QEvent::ShortcutOverride) {
      if (!r_.mnemonicKey(o, static_cast<QKeyEvent*>(e), false)) return false;
      e->accept();
      return true;
    }
    if (e->type() != QEvent::KeyPress) return false;
    if (r_.mnemonicKey(o, static_cast<QKeyEvent*>(e), true)) return true;
    return r_.keyPressed(o, static_cast<QKeyEvent*>(e));
  }

 private:
  Renderer& r_;
};

// A window whose close box asks the model instead of closing.
template <class Base>
class Closable : public Base {
 public:
  using Base::Base;
  std::function<void()> onClose;

 protected:
  void closeEvent(QCloseEvent* e) override {
    VirtualGuard g;
    e->ignore();
    if (onClose) onClose();
  }
};

// The frame's client area with its picture.
// A window's background picture over `area`, as its mode says.
void drawBackground(QPainter& p, const QRect& area, const QImage& picture, ui::ImageMode mode) {
  switch (mode) {
    case ui::ImageMode::Stretched:
      p.drawImage(area, picture);
      break;
    case ui::ImageMode::Tiled:
      p.fillRect(area, QBrush(QPixmap::fromImage(picture)));
      break;
    default: {
      QRect r = picture.rect();
      r.moveCenter(area.center());
      p.drawImage(r.topLeft(), picture);
    }
  }
}

class ClientArea : public QMdiArea {
 public:
  QImage picture;
  ui::ImageMode mode = ui::ImageMode::Plain;

 protected:
  void paintEvent(QPaintEvent* e) override {
    VirtualGuard g;
    QMdiArea::paintEvent(e);
    if (picture.isNull()) return;
    QPainter p(viewport());
    drawBackground(p, viewport()->rect(), picture, mode);
  }
};

// The background of a window's form, painted under its controls.
class FormBackground : public QObject {
 public:
  static constexpr const char* kName = "qvFormBackground";  // found by name: no meta-object of its own
  FormBackground(QWidget* form, QImage picture, ui::ImageMode mode)
      : QObject(form), form_(form), picture_(std::move(picture)), mode_(mode) {
    setObjectName(kName);
    form_->installEventFilter(this);
    form_->update();
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == form_ && e->type() == QEvent::Paint) {
      VirtualGuard g;
      QPainter p(form_);
      drawBackground(p, form_->rect(), picture_, mode_);
    }
    return false;
  }

 private:
  QWidget* form_;
  QImage picture_;
  ui::ImageMode mode_;
};

ui::Key keyOf(const QKeyEvent& e) {
  bool ctrl = e.modifiers() & Qt::ControlModifier;
  switch (e.key()) {
    case Qt::Key_Return: case Qt::Key_Enter: return ctrl ? ui::Key::CtrlEnter : ui::Key::Enter;
    case Qt::Key_Tab: return e.modifiers() & Qt::ShiftModifier ? ui::Key::BackTab : ui::Key::Tab;
    case Qt::Key_Backtab: return ui::Key::BackTab;
    case Qt::Key_Left: return ui::Key::Left;
    case Qt::Key_Right: return ui::Key::Right;
    case Qt::Key_Escape: return ui::Key::Escape;
    case Qt::Key_Insert: return ui::Key::Insert;
    case Qt::Key_Delete: return ui::Key::Delete;
    case Qt::Key_Up: return ui::Key::Up;
    case Qt::Key_Down: return ui::Key::Down;
    case Qt::Key_PageUp: return ui::Key::PageUp;
    case Qt::Key_PageDown: return ui::Key::PageDown;
    case Qt::Key_Home: return ui::Key::Home;
    case Qt::Key_End: return ui::Key::End;
    // The ditto keys; without Ctrl they are plain typing.
    case Qt::Key_Apostrophe: return ctrl ? ui::Key::CtrlApostrophe : ui::Key::None;
    case Qt::Key_QuoteLeft: return ctrl ? ui::Key::CtrlGrave : ui::Key::None;
    default:
      if (e.key() >= Qt::Key_F1 && e.key() <= Qt::Key_F12)
        return static_cast<ui::Key>(static_cast<int>(ui::Key::F1) + (e.key() - Qt::Key_F1));
      return ui::Key::None;
  }
}

bool isNavigation(ui::Key k) {
  switch (k) {
    case ui::Key::Up: case ui::Key::Down: case ui::Key::PageUp: case ui::Key::PageDown: case ui::Key::Home:
    case ui::Key::End:
      return true;
    default:
      return false;
  }
}

}  // namespace

struct Renderer::Impl {
  Renderer& self;
  ui::Desktop& desktop;
  fiber::Scheduler& scheduler;
  Pump pumpObject;
  QFont font;
  DialogUnits units;
  std::map<Window*, std::unique_ptr<WindowView>> views;
  std::map<int, WindowView*> bySerial;
  std::vector<QPointer<QWidget>> doomed;
  std::map<ui::Question*, QPointer<QWidget>> questionWidgets;
  QTimer wakeTimer;
  QPointer<QWidget> appliedActive;
  QPointer<QWidget> refusedClick;  // a pressed widget whose focus the model refused
  Window* lastActive = nullptr;
  int nextSerial = 0;
  bool pumpPosted = false, inPump = false, syncing = false, everStarted = false;
  bool toolTips = true;  // as the windows show them

  Impl(Renderer& r, ui::Desktop& d)
      : self(r), desktop(d), scheduler(d.scheduler()), pumpObject(r), font(QApplication::font()), units(font) {}

  WindowView* frameView() const {
    for (auto& [w, v] : views)
      if (w->kind() == WindowKind::Frame && v->mdi) return v.get();
    return nullptr;
  }

  WindowView* viewOfWidget(QWidget* w, Control** control) {
    *control = nullptr;
    std::string id;
    bool haveId = false;
    for (QWidget* p = w; p; p = p->parentWidget()) {
      if (!haveId) {
        QVariant c = p->property("qvControl");
        if (c.isValid()) {
          id = ss(c.toString());
          haveId = true;
        }
      }
      QVariant s = p->property("qvSerial");
      if (s.isValid()) {
        auto it = bySerial.find(s.toInt());
        if (it == bySerial.end()) return nullptr;
        if (haveId) *control = it->second->window->find(id);
        return it->second;
      }
      // A window of its own (a message box, a common dialog, a pop-up list
      // or menu) is not the window it was opened over: its keys and clicks
      // are its own, even while that window waits for its answer.
      if (p->isWindow()) return nullptr;
    }
    return nullptr;
  }

  int appliedArrangements = 0;
  void reportArea();
  void createTop(WindowView& v);
  void syncWindow(WindowView& v);
  void sync();
  void applyActive();
  void applyFocus(WindowView& v);
  void centre(WindowView& v);
  void scheduleTimers();
};

Renderer::Renderer(ui::Desktop& desktop) : d_(std::make_unique<Impl>(*this, desktop)) {
  if (!qApp) throw std::logic_error("the Qt backend needs a QApplication");
  pictures::registerPictures();
  // Every window, box and dialog that names no icon of its own carries the
  // program's, never the toolkit's.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/program.png")));
  desktop.observe(this);
  d_->wakeTimer.setSingleShot(true);
  QObject::connect(&d_->wakeTimer, &QTimer::timeout, [this] { requestPump(); });
  qApp->installEventFilter(&d_->pumpObject);
  requestPump();
}

Renderer::~Renderer() {
  if (qApp) qApp->removeEventFilter(&d_->pumpObject);
  if (&d_->desktop.observer() == this) d_->desktop.observe(nullptr);
  for (auto& [q, w] : d_->questionWidgets)
    if (w) delete w.data();
  std::vector<QPointer<QWidget>> tops;
  for (auto& [w, v] : d_->views)
    if (v->top) tops.push_back(v->top);
  // Children of the frame go with it; delete the others first.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (*it) delete it->data();
  for (auto& w : d_->doomed)
    if (w) delete w.data();
}

ui::Desktop& Renderer::desktop() const { return d_->desktop; }
bool Renderer::toolTips() const { return d_->desktop.toolTips; }
bool Renderer::syncing() const { return d_->syncing; }
const QFont& Renderer::font() const { return d_->font; }
const DialogUnits& Renderer::units() const { return d_->units; }

WindowView* Renderer::view(int serial) const {
  auto it = d_->bySerial.find(serial);
  return it == d_->bySerial.end() ? nullptr : it->second;
}

QWidget* Renderer::widget(const Window& w) const {
  auto it = d_->views.find(const_cast<Window*>(&w));
  return it == d_->views.end() ? nullptr : it->second->top.data();
}

QWidget* Renderer::control(const Window& w, std::string_view id) const {
  auto it = d_->views.find(const_cast<Window*>(&w));
  if (it == d_->views.end()) return nullptr;
  ControlView* cv = viewOf(*it->second, id);
  return cv ? cv->widget.data() : nullptr;
}

QWidget* Renderer::question(const ui::Question& q) const {
  auto it = d_->questionWidgets.find(const_cast<ui::Question*>(&q));
  return it == d_->questionWidgets.end() ? nullptr : it->second.data();
}

QWidget* Renderer::frame() const {
  WindowView* f = d_->frameView();
  return f ? f->top.data() : nullptr;
}

bool Renderer::input(int serial, const std::function<bool(Window&)>& act) {
  if (d_->syncing) return false;
  WindowView* v = view(serial);
  if (!v || !v->window->isOpen()) return false;
  bool ok = act(*v->window);
  if (!ok) v->dirty = true;
  requestPump();
  return ok;
}

// ---- the model tells -------------------------------------------------------

void Renderer::opened(Window& w) {
  auto v = std::make_unique<WindowView>();
  v->window = &w;
  v->serial = ++d_->nextSerial;
  v->arrangement = d_->desktop.arrangements();
  d_->bySerial[v->serial] = v.get();
  d_->views[&w] = std::move(v);
  requestPump();
}

void Renderer::closed(Window& w) {
  auto it = d_->views.find(&w);
  if (it == d_->views.end()) return;
  WindowView& v = *it->second;
  for (auto& [c, cv] : v.controls) detachList(cv);
  // The widgets go after the fiber has yielded; until then nothing may
  // reach the model through them.
  if (v.top) {
    v.top->setProperty("qvSerial", QVariant());
    v.top->setProperty("qvDead", true);
    d_->doomed.push_back(v.top);
  }
  d_->bySerial.erase(v.serial);
  if (d_->lastActive == &w) d_->lastActive = nullptr;
  d_->views.erase(it);
  requestPump();
}

void Renderer::changed(Window& w, const Control* c) {
  if (d_->syncing) return;
  auto it = d_->views.find(&w);
  if (it != d_->views.end()) {
    // A child's focus or highlight may change the frame's status bar.
    if (WindowView* f = d_->frameView(); f && f != it->second.get() && !c) f->dirty = true;
    it->second->dirty = true;
    if (c && c->kind() == ControlKind::List) it->second->dirtyLists.insert(c);
  }
  requestPump();
}

void Renderer::asked(ui::Question&) { requestPump(); }

void Renderer::answered(ui::Question& q) {
  auto it = d_->questionWidgets.find(&q);
  if (it != d_->questionWidgets.end()) {
    if (it->second) d_->doomed.push_back(it->second);
    d_->questionWidgets.erase(it);
  }
  // The box took the keyboard from the window it asked for; once it goes,
  // the active window takes it back (no window system hands it on alone).
  d_->lastActive = nullptr;
  requestPump();
}

void Renderer::beep() {
  QApplication::beep();
  for (auto& [w, v] : d_->views) v->dirty = true;
  requestPump();
}

void Renderer::showHelp(const std::string& file) { QDesktopServices::openUrl(QUrl::fromLocalFile(qs(file))); }

void Renderer::runRequested() { requestPump(); }

void Renderer::requestPump() {
  if (d_->pumpPosted || d_->inPump) return;
  d_->pumpPosted = true;
  QCoreApplication::postEvent(&d_->pumpObject, new QEvent(kPumpEvent), Qt::LowEventPriority);
}

// ---- the main context ------------------------------------------------------

void Renderer::pump() {
  assert(VirtualGuard::depth() == 0 && "the scheduler is not entered from inside a Qt virtual");
  assert(!d_->inPump && !d_->scheduler.running());
  if (d_->inPump || d_->scheduler.running() || VirtualGuard::depth() != 0)
    throw std::logic_error("the scheduler is entered from the pump only");
  d_->inPump = true;
  d_->pumpPosted = false;
  bool again = false;
  try {
    if (d_->scheduler.count() > 0) d_->everStarted = true;
    // Ready threads, then due timers back to back for a slice; input gets
    // its turn before the next slice.
    again = d_->desktop.idle();
    d_->sync();
    d_->reportArea();
  } catch (...) {
    d_->inPump = false;
    d_->syncing = false;
    throw;
  }
  d_->inPump = false;
  if (d_->everStarted && d_->scheduler.count() == 0) {
    if (onAllEnded) onAllEnded();
    return;
  }
  if (again || d_->scheduler.hasReady()) requestPump();
  else d_->scheduleTimers();
}

void Renderer::Impl::scheduleTimers() {
  int ms = desktop.nextWake();
  if (ms >= 0) wakeTimer.start(ms);
  else wakeTimer.stop();
}

bool Renderer::quiet() const {
  if (d_->pumpPosted || d_->inPump || d_->scheduler.hasReady()) return false;
  for (auto& [w, v] : d_->views)
    if (v->dirty || !v->shown) return false;
  for (ui::Question* q : d_->desktop.questions())
    if (!d_->questionWidgets.count(q)) return false;
  return true;
}

bool Renderer::settle(int ms) {
  QEventLoop loop;
  QTimer poll;
  int idleTicks = 0;
  bool idle = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The time allowed is the renderer's: only a renderer still at work when
  // it is up has not come to rest. Qt's own work (a file dialog reading a
  // large or busy folder) can hold the loop past it between two polls, and
  // a renderer found quiet then still gets its quiet polls.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const bool now = quiet();
    idleTicks = now ? idleTicks + 1 : 0;
    if (idleTicks >= 3) {
      idle = true;
      loop.quit();
    } else if (!now && std::chrono::steady_clock::now() > deadline) {
      loop.quit();
    }
  });
  poll.start(2);
  loop.exec();
  return idle;
}

// The model arranges the frame's children from the client area's size and
// a child's border: both as they now show.
void Renderer::Impl::reportArea() {
  WindowView* f = frameView();
  if (!f || !f->mdi || !f->shown) return;
  ui::ClientArea a = desktop.clientArea();
  QSize room = f->mdi->viewport()->size();
  a.width = units.toX(room.width());
  a.height = units.toY(room.height());
  for (QMdiSubWindow* s : f->mdi->subWindowList())
    if (!s->isMinimized() && !s->isMaximized() && s->isVisible()) {
      QMargins m = s->contentsMargins();
      a.borderWidth = units.toX(m.left() + m.right());
      a.borderHeight = units.toY(m.top() + m.bottom());
      // A minimized child is its caption bar, as wide as the style says.
      a.caption = a.iconHeight = units.toY(m.top());
      a.iconWidth = units.toX(s->style()->pixelMetric(QStyle::PM_MdiSubWindowMinimizedWidth, nullptr, s));
      break;
    }
  const ui::ClientArea& was = desktop.clientArea();
  if (a.width != was.width || a.height != was.height || a.borderWidth != was.borderWidth ||
      a.borderHeight != was.borderHeight || a.caption != was.caption || a.iconWidth != was.iconWidth ||
      a.iconHeight != was.iconHeight)
    desktop.clientArea(a);
}

// ---- building and refreshing -------------------------------------------------

void Renderer::Impl::createTop(WindowView& v) {
  Window& w = *v.window;
  int serial = v.serial;
  auto requestClose = [this, serial] {
    self.input(serial, [](Window& win) { return ui::input::close(win); });
  };
  WindowView* f = frameView();
  QWidget* frameTop = f ? f->top.data() : nullptr;
  switch (w.kind()) {
    case WindowKind::Frame: {
      auto* mw = new Closable<QMainWindow>();
      mw->onClose = requestClose;
      auto* area = new ClientArea();
      area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      mw->setCentralWidget(area);
      v.mdi = area;
      // Sized: the model hears of it at the end of the next pump.
      struct AreaSized : QObject {
        Impl& d;
        AreaSized(Impl& dd, QObject* parent) : QObject(parent), d(dd) {}
        bool eventFilter(QObject*, QEvent* e) override {
          if (e->type() == QEvent::Resize) d.self.requestPump();
          return false;
        }
      };
      area->viewport()->installEventFilter(new AreaSized(*this, area));
      v.menuBar = mw->menuBar();
      v.toolBar = mw->addToolBar(QStringLiteral("Toolbar"));
      v.toolBar->setMovable(false);
      v.toolBar->setIconSize(QSize(16, 16));
      v.toolBar->setFixedHeight(units.y(ui::kToolbarHeight));
      v.statusBar = mw->statusBar();
      v.top = mw;
      QObject::connect(area, &QMdiArea::subWindowActivated, [this](QMdiSubWindow* s) {
        if (!s || syncing) return;
        Control* c = nullptr;
        if (WindowView* cv = viewOfWidget(s, &c); cv && desktop.active() != cv->window) {
          lastActive = cv->window;
          self.input(cv->serial, [](Window& win) { return ui::input::activate(win); });
        }
      });
      // Three quarters of the screen until a stored placement says otherwise.
      if (QScreen* screen = QGuiApplication::primaryScreen())
        mw->resize(screen->availableSize() * 3 / 4);
      else
        mw->resize(units.x(420), units.y(280));
      break;
    }
    case WindowKind::MdiChild:
      if (f && f->mdi) {
        auto* sub = new Closable<QMdiSubWindow>();
        sub->onClose = requestClose;
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* body = new QWidget();
        sub->setWidget(body);
        f->mdi->addSubWindow(sub);
        v.top = sub;
        v.body = body;
        break;
      }
      [[fallthrough]];
    default: {
      Qt::WindowFlags flags = w.kind() == WindowKind::Window || w.kind() == WindowKind::MdiChild
                                  ? Qt::Window
                                  : Qt::Dialog;
      auto* t = new Closable<QWidget>(frameTop, flags);
      t->onClose = requestClose;
      // Only windows modal to the whole program are modal to Qt; the
      // others wait through the model's input gate.
      if (w.kind() == WindowKind::FrameModal) t->setWindowModality(Qt::ApplicationModal);
      v.top = t;
      v.body = t;
    }
  }
  v.top->setProperty("qvSerial", serial);
  v.top->setAttribute(Qt::WA_DeleteOnClose, false);
  // The user activating a top-level window makes it the model's active one.
  struct Activation : QObject {
    Impl& d;
    int serial;
    Activation(Impl& dd, int s, QObject* parent) : QObject(parent), d(dd), serial(s) {}
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::WindowActivate && !d.syncing) {
        WindowView* v = d.self.view(serial);
        if (v && v->window->kind() != WindowKind::MdiChild && d.desktop.active() != v->window) {
          d.lastActive = v->window;
          d.self.input(serial, [](Window& win) { return ui::input::activate(win); });
        }
      }
      if (e->type() == QEvent::WindowStateChange && !d.syncing) {
        // Maximized or minimized by the user: the placement says so when it is saved.
        WindowView* v = d.self.view(serial);
        if (v && v->shown && v->top == o) {
          ui::Placement p = v->window->placement();
          p.maximized = v->top->isMaximized();
          p.minimized = v->top->isMinimized();
          d.syncing = true;
          v->window->placement(p);
          d.syncing = false;
        }
      }
      if (e->type() == QEvent::Move && !d.syncing) {
        // A minimized child the area or the user moved: the model knows where its icon is.
        WindowView* v = d.self.view(serial);
        if (v && v->shown && v->top == o && v->top->isMinimized()) {
          ui::Placement p = v->window->placement();
          p.iconX = d.units.toX(v->top->x());
          p.iconY = d.units.toY(v->top->y());
          d.syncing = true;
          v->window->placement(p);
          d.syncing = false;
        }
      }
      if ((e->type() == QEvent::Resize || e->type() == QEvent::Move) && !d.syncing) {
        WindowView* v = d.self.view(serial);
        if (v && v->shown && v->top == o && !v->top->isMaximized() && !v->top->isMinimized()) {
          ui::Placement p = v->window->placement();
          QPoint at = v->top->pos();
          QSize size = clientSize(*v);
          int x = d.units.toX(at.x()), y = d.units.toY(at.y());
          int wd = d.units.toX(size.width()), ht = d.units.toY(size.height());
          if (e->type() == QEvent::Move && (p.x != x || p.y != y)) {
            p.x = x;
            p.y = y;
            d.syncing = true;  // our own echo needs no refresh
            v->window->placement(p);
            d.syncing = false;
          } else if (e->type() == QEvent::Resize && (p.width != wd || p.height != ht)) {
            d.self.input(serial, [&](Window& win) { return ui::input::resize(win, wd, ht); });
          }
        }
      }
      return false;
    }
  };
  v.top->installEventFilter(new Activation(*this, serial, v.top));
  buildForm(self, v);
}

void Renderer::Impl::syncWindow(WindowView& v) {
  Window& w = *v.window;
  QString title = qs(w.title());
  if (v.top->windowTitle() != title) v.top->setWindowTitle(title);
  if (!w.icon().empty() && v.top->property("qvIcon").toString() != qs(w.icon())) {
    v.top->setProperty("qvIcon", qs(w.icon()));
    QImage icon = loadImage(w.icon());
    if (!icon.isNull()) v.top->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
  }
  // On the form, not a child window's border, whose cursor Qt sets itself.
  QWidget* surface = v.body ? v.body.data() : v.top.data();
  showFont(self, surface, w.font());
  if (w.waitCursor()) {
    if (surface->cursor().shape() != Qt::WaitCursor) surface->setCursor(Qt::WaitCursor);
  } else if (surface->testAttribute(Qt::WA_SetCursor)) {
    surface->unsetCursor();
  }
  if (v.toolBar) v.toolBar->setVisible(w.toolbarShown() && !v.toolBar->actions().isEmpty());
  if (auto* area = static_cast<ClientArea*>(v.mdi.data());
      area && (w.background() != v.appliedBackground || static_cast<int>(w.backgroundMode()) != v.appliedBackgroundMode)) {
    v.appliedBackground = w.background();
    v.appliedBackgroundMode = static_cast<int>(w.backgroundMode());
    area->picture = w.background().empty() ? QImage() : loadImage(w.background(), &v.pictureBudget);
    area->mode = w.backgroundMode();
    area->viewport()->update();
  } else if (!area && v.body && (w.background() != v.appliedBackground ||
                                 static_cast<int>(w.backgroundMode()) != v.appliedBackgroundMode)) {
    v.appliedBackground = w.background();
    v.appliedBackgroundMode = static_cast<int>(w.backgroundMode());
    delete v.body->findChild<QObject*>(QString::fromLatin1(FormBackground::kName), Qt::FindDirectChildrenOnly);
    QImage picture = w.background().empty() ? QImage() : loadImage(w.background(), &v.pictureBudget);
    if (!picture.isNull()) new FormBackground(v.body, std::move(picture), w.backgroundMode());
    else v.body->update();
  }
  // A window the user may not resize holds the size it was given.
  bool fixed = !w.resizable() && w.kind() != WindowKind::Frame && v.shown;
  ui::Rect limits = w.sizeLimits();
  if (fixed) limits = {};
  // Limits measure the client area as sizes do.
  QSize chrome = chromeOf(v);
  if (limits.x > 0 || limits.y > 0)
    v.top->setMinimumSize(limits.x > 0 ? units.x(limits.x) + chrome.width() : 0,
                          limits.y > 0 ? units.y(limits.y) + chrome.height() : 0);
  if (limits.width > 0 || limits.height > 0)
    v.top->setMaximumSize(limits.width > 0 ? units.x(limits.width) + chrome.width() : QWIDGETSIZE_MAX,
                          limits.height > 0 ? units.y(limits.height) + chrome.height() : QWIDGETSIZE_MAX);
  const ui::Placement& p = w.placement();
  // An arrangement puts a maximized child back to its normal state; Qt may
  // hold one maximized that the model does not (it maximizes a child
  // activated while another was), so the widget's state is looked at.
  if (v.arrangement != desktop.arrangements()) {
    v.arrangement = desktop.arrangements();
    if (v.shown && !p.maximized && !p.minimized && v.top->isMaximized()) v.top->showNormal();
  }
  if (p.width > 0 && p.height > 0) {
    QPoint at(units.x(p.x), units.y(p.y));
    QSize want = QSize(units.x(p.width), units.y(p.height)) + chromeOf(v);
    // A child that would run past the client area it lives in is moved
    // left and up into it first, and made smaller only where it cannot fit
    // at all; the window is told the size it got, so that it lays itself
    // out in it. Its placement keeps where it was put.
    bool bounded = false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(v.top.data()); sub && sub->mdiArea()) {
      const QSize room = sub->mdiArea()->viewport()->size();
      if (!room.isEmpty()) {
        if (!fixed) {
          bounded = want.width() > room.width() || want.height() > room.height();
          want = want.boundedTo(room);
        }
        at = QPoint(std::max(0, std::min(at.x(), room.width() - want.width())),
                    std::max(0, std::min(at.y(), room.height() - want.height())));
      }
    }
    if (!v.top->isMaximized() && !v.top->isMinimized()) {
      QSize size = clientSize(v);
      if (units.toX(size.width()) != p.width || units.toY(size.height()) != p.height) {
        if (fixed) v.top->setFixedSize(want);
        else v.top->resize(want);
        if (bounded) {
          const int serial = v.serial;
          QMetaObject::invokeMethod(
              v.top,
              [this, serial] {
                WindowView* got = self.view(serial);
                if (!got || !got->top) return;
                const QSize client = clientSize(*got);
                const int wd = units.toX(client.width()), ht = units.toY(client.height());
                self.input(serial, [&](Window& win) { return ui::input::resize(win, wd, ht); });
              },
              Qt::QueuedConnection);
        }
      }
      QPoint now = v.top->pos();
      // Only a placement the window is not at yet moves it: one the user
      // dragged partly out of the area stays where it was dropped.
      if (p.x > 0 || p.y > 0 || p.positioned)
        if (units.toX(now.x()) != p.x || units.toY(now.y()) != p.y) v.top->move(at);
    }
  }
  if (v.shown) {
    if (p.maximized && !v.top->isMaximized()) v.top->showMaximized();
    else if (p.minimized && !v.top->isMinimized()) v.top->showMinimized();
  }
  if (v.shown && p.minimized && p.iconX >= 0 && v.top->isMinimized()) {
    QPoint icon(units.x(p.iconX), units.y(p.iconY));
    if (units.toX(v.top->x()) != p.iconX || units.toY(v.top->y()) != p.iconY) v.top->move(icon);
  }
}

// A window with no placement of its own opens centred where the model says.
void Renderer::Impl::centre(WindowView& v) {
  const ui::Opening o = desktop.opening(*v.window);
  QScreen* screen = v.top->screen() ? v.top->screen() : QGuiApplication::primaryScreen();
  QRect room = screen ? screen->availableGeometry() : QRect();
  auto onScreen = [](const QWidget* t) {
    return t->isWindow() ? t->frameGeometry() : QRect(t->mapToGlobal(QPoint(0, 0)), t->size());
  };
  switch (o.on) {
    case ui::Centring::None:
      return;
    case ui::Centring::Owner:
      if (auto it = views.find(o.owner); it != views.end() && it->second->top && it->second->shown)
        room = onScreen(it->second->top);
      break;
    case ui::Centring::ClientArea:
      if (WindowView* f = frameView(); f && f->mdi && f->shown) room = onScreen(f->mdi->viewport());
      break;
    case ui::Centring::Screen:
      break;
  }
  if (room.isEmpty()) return;
  const QSize outer = v.top->frameGeometry().size();
  v.top->move(room.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

void selectWhole(QWidget* w) {
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
  else if (auto* box = qobject_cast<QComboBox*>(w); box && box->lineEdit()) box->lineEdit()->selectAll();
  else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) spin->selectAll();
}

void Renderer::Impl::applyFocus(WindowView& v) {
  if (!v.body) return;
  bool active = v.top->isActiveWindow();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(v.top.data())) active = sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
  ControlView* cv = viewOf(v, v.window->focus());
  if (!cv || !cv->widget || !cv->widget->isVisibleTo(v.top)) return;
  // An inactive window gets its focus when the user comes back to it
  // (Qt gives back the widget that had it, which the model chose).
  if (!active) return;
  if (!cv->widget->hasFocus()) cv->widget->setFocus(Qt::OtherFocusReason);
  // Entered by a key, by the program or as the window opened: a one-line
  // field's whole text is selected, so that typing replaces it (as the
  // model's typing does). Qt may have given the field the focus itself (the
  // first widget of a window as it becomes active, or the widget that had it
  // when the user comes back), so what counts is whether the model selected
  // the text since the screen last did, not how the focus came.
  if (!cv->widget->hasFocus() || v.selected == v.window->selections()) return;
  v.selected = v.window->selections();
  if (v.window->wholeSelected()) selectWhole(cv->widget);
}

void Renderer::Impl::applyActive() {
  Window* a = desktop.active();
  if (!a || a == lastActive) return;
  auto it = views.find(a);
  if (it == views.end() || !it->second->top || !it->second->shown) return;
  lastActive = a;
  WindowView& v = *it->second;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(v.top.data())) {
    if (sub->isMinimized() && !a->placement().minimized) sub->showNormal();
    if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
  } else if (a->kind() != WindowKind::Frame) {
    v.top->raise();
    v.top->activateWindow();
  }
  // The frame (for itself or its child) takes the keyboard and shows its
  // toolbar's tips, which Qt shows only in the active window; it is not
  // raised over the dialogs of the program.
  if (a->kind() == WindowKind::Frame || a->kind() == WindowKind::MdiChild)
    if (WindowView* f = frameView(); f && f->top && !f->top->isActiveWindow()) f->top->activateWindow();
}

void Renderer::Impl::sync() {
  syncing = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{syncing};
  for (auto& w : doomed)
    if (w) {
      w->hide();
      w->deleteLater();
    }
  doomed.clear();
  // Tool tips switched on or off: every window shows them again or not.
  if (desktop.toolTips != toolTips) {
    toolTips = desktop.toolTips;
    for (auto& [w, v] : views) v->dirty = true;
  }
  // Windows in the order they opened, so the frame comes before its children.
  for (Window* w : desktop.windows()) {
    auto it = views.find(w);
    if (it == views.end()) {
      self.opened(*w);
      it = views.find(w);
    }
    WindowView& v = *it->second;
    if (!v.top) createTop(v);
    if (w->controls().size() != v.declared) {
      // Controls declared after the window was built: build it again.
      QPointer<QWidget> oldBody = v.body;
      v.controls.clear();
      v.appliedBackgroundMode = -1;  // painted again on the new form
      if (v.body && v.body != v.top) {
        auto* sub = qobject_cast<QMdiSubWindow*>(v.top.data());
        auto* body = new QWidget();
        if (sub) sub->setWidget(body);
        v.body = body;
        if (oldBody) oldBody->deleteLater();
      } else if (v.body) {
        qDeleteAll(v.body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        delete v.body->layout();
      }
      if (v.menuBar) v.menuBar->clear();
      if (v.toolBar) v.toolBar->clear();
      buildForm(self, v);
      v.dirty = true;
    }
    if (v.dirty) {
      v.dirty = false;
      syncWindow(v);
      syncForm(self, v);
    }
    if (!v.shown) {
      v.shown = true;
      if (v.body && v.body != v.top) v.body->adjustSize();
      if (w->placement().width <= 0 && w->kind() != WindowKind::Frame) {
        v.top->adjustSize();
        // Qt keeps a window it sizes to two thirds of the screen: one that
        // asks for more has it while the screen has the room.
        if (v.top->isWindow())
          if (QScreen* screen = v.top->screen()) {
            const QSize room = screen->availableGeometry().size() - (v.top->frameGeometry().size() - v.top->size());
            const QSize want = v.top->sizeHint().boundedTo(room).expandedTo(v.top->size());
            if (want != v.top->size()) v.top->resize(want);
          }
        // A child never opens larger than the client area it lives in.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(v.top.data()); sub && sub->mdiArea()) {
          QSize room = sub->mdiArea()->viewport()->size();
          if (sub->width() > room.width() || sub->height() > room.height())
            sub->resize(sub->size().boundedTo(room));
        }
      }
      // A window the user may not resize keeps the size it opens at.
      if (!w->resizable() && w->kind() != WindowKind::Frame) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(v.top.data()))
          sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMaximizeButtonHint);
        v.top->setFixedSize(v.top->size());
      }
      centre(v);
      if (w->hidden()) v.top->hide();
      else if (w->placement().maximized) {
        // The screen's whole room first: without a window manager (a
        // virtual screen) the maximized state alone does not size it.
        if (w->kind() == WindowKind::Frame)
          if (QScreen* screen = v.top->screen()) v.top->setGeometry(screen->availableGeometry());
        v.top->showMaximized();
      }
      else if (w->placement().minimized) v.top->showMinimized();
      else v.top->show();
      // The client area places a new child where it overlaps least, which
      // may leave part of it outside: it opens wholly inside when it fits.
      if (auto* sub = qobject_cast<QMdiSubWindow*>(v.top.data());
          sub && sub->mdiArea() && w->placement().x <= 0 && w->placement().y <= 0 && !sub->isMaximized()) {
        QSize room = sub->mdiArea()->viewport()->size();
        QPoint at(std::max(0, std::min(sub->x(), room.width() - sub->width())),
                  std::max(0, std::min(sub->y(), room.height() - sub->height())));
        if (at != sub->pos()) sub->move(at);
      }
      if (desktop.active() == w) lastActive = nullptr;
    } else if (v.top->isHidden() != w->hidden()) {
      v.top->setVisible(!w->hidden());
    }
  }
  // A cascade shows each child's caption above the one behind it.
  if (appliedArrangements != desktop.arrangements()) {
    appliedArrangements = desktop.arrangements();
    for (Window* w : desktop.stacked())
      if (auto it = views.find(w); it != views.end() && it->second->top) it->second->top->raise();
  }
  applyActive();
  for (auto& [w, v] : views) applyFocus(*v);
  // The frame's first status section shows the hint of the active child's
  // focused control or highlighted menu item, as it does the frame's own.
  if (WindowView* f = frameView(); f && !f->statusLabels.empty()) {
    Window* a = desktop.active();
    std::string hint = a && a != f->window ? a->status(1) : std::string();
    QString text = qs(hint.empty() ? f->window->status(1) : hint);
    if (f->statusLabels[0]->text() != text) f->statusLabels[0]->setText(text);
  }
  // Questions waiting for an answer get their window.
  for (ui::Question* q : desktop.questions())
    if (!questionWidgets.count(q)) {
      QWidget* owner = nullptr;
      if (q->owner) {
        auto it = views.find(q->owner);
        if (it != views.end() && it->second->top) owner = it->second->top->window();
      }
      if (!owner)
        if (WindowView* f = frameView()) owner = f->top;
      questionWidgets[q] = showQuestion(self, *q, owner);
    }
  // A question that went without telling (its thread failed) takes its window along.
  for (auto it = questionWidgets.begin(); it != questionWidgets.end();) {
    auto& qs = desktop.questions();
    if (std::find(qs.begin(), qs.end(), it->first) == qs.end()) {
      if (it->second) {
        it->second->hide();
        it->second->deleteLater();
      }
      it = questionWidgets.erase(it);
    } else {
      ++it;
    }
  }
}

bool answerQuestion(Renderer& r, ui::Question* q, QWidget* shownBy, int answer, const std::string& value) {
  if (r.syncing()) return false;
  if (r.question(*q) != shownBy || !shownBy) return false;  // gone, or another question at that address
  bool ok = ui::input::answer(*q, answer, value);
  r.requestPump();
  return ok;
}

// ---- focus -------------------------------------------------------------------

void Renderer::focusIn(QObject* target, int reason) {
  if (d_->syncing) return;
  auto* now = qobject_cast<QWidget*>(target);
  if (!now || now != QApplication::focusWidget()) return;
  Control* c = nullptr;
  WindowView* v = d_->viewOfWidget(now, &c);
  if (!v || !c) return;
  if (v->window->focus() == c->id()) {
    // The field the model has the focus on: a click placed the cursor, so
    // the selection the model made is spent; Qt handing it the focus as the
    // window becomes active leaves that selection to be shown.
    if (reason == Qt::MouseFocusReason) v->selected = v->window->selections();
    v->dirty = true;
    requestPump();
    return;
  }
  switch (reason) {
    case Qt::MouseFocusReason: case Qt::TabFocusReason: case Qt::BacktabFocusReason: case Qt::ShortcutFocusReason:
      break;
    default:
      // Qt giving a window back its last focus: the model's focus holds.
      v->dirty = true;
      requestPump();
      return;
  }
  // The focus the user moves goes to the model (which accepts the field left).
  if (!c->takesFocus()) return;
  std::string id = c->id();
  if (!input(v->serial, [&](Window& w) { return ui::input::focus(w, id); }) && reason == Qt::MouseFocusReason)
    d_->refusedClick = now;
}

bool Renderer::clickRefused(QWidget* button) {
  if (!button || button != d_->refusedClick) return false;
  d_->refusedClick = nullptr;
  return true;
}

// ---- clicks ------------------------------------------------------------------

void Renderer::mousePressed(QObject* target, QMouseEvent* e) {
  // A press elsewhere than the widget whose focus was refused: that click
  // is over.
  if (auto* at = qobject_cast<QWidget*>(target);
      at && d_->refusedClick && at != d_->refusedClick && !at->isAncestorOf(d_->refusedClick))
    d_->refusedClick = nullptr;
  if (d_->syncing || e->button() != Qt::LeftButton) return;
  // A press that no widget takes travels up to the parents, and the filter
  // sees it again at each: only the first delivery is the click.
  static quint64 lastStamp = 0;
  static QPointF lastAt;
  if (e->timestamp() == lastStamp && e->globalPosition() == lastAt) return;
  lastStamp = e->timestamp();
  lastAt = e->globalPosition();
  auto* w = qobject_cast<QWidget*>(target);
  if (!w) return;
  Control* c = nullptr;
  WindowView* v = d_->viewOfWidget(w, &c);
  if (!v) return;
  // A list raises its click itself, after the row it lands on is chosen.
  if (c && c->kind() == ControlKind::List) return;
  std::string id = c ? c->id() : std::string();
  if (!v->window->alerted(id, ui::Key::MouseLeft)) return;
  // Qt has moved the focus for this press already, so the model sees the
  // click after the field it leaves is accepted, as for a key.
  input(v->serial, [&](Window& x) { return ui::input::key(x, id, ui::Key::MouseLeft); });
}

// ---- keys --------------------------------------------------------------------

bool Renderer::mnemonicKey(QObject* target, QKeyEvent* e, bool act) {
  if (d_->syncing) return false;
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (mods != Qt::AltModifier) return false;
  const int key = e->key();
  const bool letter = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
  auto* w = qobject_cast<QWidget*>(target);
  if (!letter || !w || w != QApplication::focusWidget()) return false;
  Control* c = nullptr;
  WindowView* v = d_->viewOfWidget(w, &c);
  // Only a child of the frame shares its keys with the frame's menu bar.
  if (!v || !qobject_cast<QMdiSubWindow*>(v->top.data())) return false;
  const char ch = static_cast<char>(key);
  if (!ui::input::usesMnemonic(*v->window, ch)) return false;
  if (act) input(v->serial, [&](Window& x) { return ui::input::mnemonic(x, ch); });
  return true;
}

namespace {

// The controls whose widget would drop a typed key unseen: those that take
// no typing, and a field that cannot be changed.
bool refusesTyping(const Control& c) {
  switch (c.kind()) {
    case ControlKind::Radio: case ControlKind::Check: case ControlKind::Button: case ControlKind::DropList:
    case ControlKind::Sheet:
      return true;
    case ControlKind::Entry: case ControlKind::Spin: case ControlKind::Text: case ControlKind::Combo:
      return c.readOnly();
    default:
      return false;
  }
}

}  // namespace

bool Renderer::keyPressed(QObject* target, QKeyEvent* e) {
  if (d_->syncing) return false;
  auto* w = qobject_cast<QWidget*>(target);
  // Once, where the focus is (or where it was sent when nothing has it).
  if (!w || (QApplication::focusWidget() && w != QApplication::focusWidget())) return false;
  Control* c = nullptr;
  WindowView* v = d_->viewOfWidget(w, &c);
  if (!v) return false;
  Window& win = *v->window;
  std::string id = c ? c->id() : std::string();
  bool isList = c && c->kind() == ControlKind::List;
  ui::Key k = keyOf(*e);
  if (k == ui::Key::None) {
    bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (isList && plain && !e->text().isEmpty() && e->text().at(0).isPrint()) {
      auto* list = dynamic_cast<ui::List*>(c);
      if (list && list->multiMark() && e->text() == " ") {
        input(v->serial, [&](Window& x) { return ui::input::toggleMark(x, id); });
        return true;
      }
      char ch = static_cast<char>(e->text().at(0).toLatin1());
      input(v->serial, [&](Window& x) { return ui::input::locate(x, id, ch); });
      return true;
    }
    // A typed key on a control that takes no typing (a radio, a box, a
    // button, a closed list that chooses by its entries' first letters) goes
    // to the model, which chooses by it or refuses it aloud: never dropped
    // by the widget without a word. Space stays the widget's own.
    if (c && plain && !e->text().isEmpty() && e->text().at(0).isPrint() && e->text() != QStringLiteral(" ") &&
        win.kind() != WindowKind::Frame && refusesTyping(*c)) {
      const std::string text = ss(e->text());
      input(v->serial, [&](Window& x) { return ui::input::typeKeys(x, text); });
      return true;
    }
    return false;
  }
  if (win.alerted(id, k)) {
    input(v->serial, [&](Window& x) { return ui::input::key(x, id, k); });
    return true;
  }
  // The frame has no fields to move between and no Escape to cancel: only
  // its alerted keys and help reach it.
  if (win.kind() == WindowKind::Frame && k != ui::Key::F1) {
    // Enter on the toolbar button the Tab chain reached presses it, as Space does.
    if (auto* b = qobject_cast<QToolButton*>(w); b && k == ui::Key::Enter && b->isEnabled()) {
      b->click();
      return true;
    }
    return false;
  }
  switch (k) {
    case ui::Key::Tab:
    case ui::Key::BackTab:
    case ui::Key::Escape:
    case ui::Key::F1:  // the window's help topic
      input(v->serial, [&](Window& x) { return ui::input::key(x, id, k); });
      return true;
    case ui::Key::Enter:
    case ui::Key::CtrlEnter:
      if (c && c->multiLine()) return false;  // a line break
      input(v->serial, [&](Window& x) { return ui::input::key(x, id, ui::Key::Enter); });
      return true;
    default:
      // The arrows move within an option group (radio buttons are one Tab stop).
      if (c && c->kind() == ControlKind::Radio &&
          (k == ui::Key::Up || k == ui::Key::Down || k == ui::Key::Left || k == ui::Key::Right)) {
        input(v->serial, [&](Window& x) { return ui::input::key(x, id, k); });
        return true;
      }
      if (isList && isNavigation(k)) {
        input(v->serial, [&](Window& x) { return ui::input::key(x, id, k); });
        return true;
      }
      return false;
  }
}

}  // namespace qv::qtui
