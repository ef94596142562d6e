// The Qt backend: shows the window model with Qt Widgets and hands the
// user's input to the model's input gate. It is a renderer only; every
// behaviour lives in the model.
//
// Fibers never touch a widget: what they change in the model is noted here
// and applied from the main context after they yield. The scheduler is
// entered from one place only, a posted event at the top of the main loop.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/ui/desktop.h"

class QWidget;
class QFont;
class QObject;
class QKeyEvent;
class QMouseEvent;

namespace qv::ui {
class Window;
class Control;
}  // namespace qv::ui

namespace qv::qtui {

struct WindowView;
struct DialogUnits;

class Renderer : public ui::Observer {
 public:
  // Observes d until destroyed. A QApplication must exist.
  explicit Renderer(ui::Desktop& d);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  ui::Desktop& desktop() const;

  // Whether tool tips show (the desktop's setting for the whole program).
  bool toolTips() const;
  // Called once every logical thread has ended (run() quits the program).
  std::function<void()> onAllEnded;

  // The widgets that show the model (for tests and tools).
  QWidget* widget(const ui::Window& w) const;  // the window itself
  QWidget* control(const ui::Window& w, std::string_view id) const;
  QWidget* question(const ui::Question& q) const;
  QWidget* frame() const;
  // Nothing is ready to run and every window and question shows as the
  // model has it.
  bool quiet() const;
  // Runs the event loop until the renderer is idle (nothing ready, nothing
  // to show) or it is still at work after ms; true when idle.
  bool settle(int ms = 2000);

  // Observer.
  void opened(ui::Window&) override;
  void closed(ui::Window&) override;
  void changed(ui::Window&, const ui::Control*) override;
  void asked(ui::Question&) override;
  void answered(ui::Question&) override;
  void beep() override;
  void showHelp(const std::string& file) override;
  void runRequested() override;

  // The backend's side (form and dialog builders).
  bool syncing() const;
  void requestPump();
  // Hands input to the model for the window shown by view serial; a
  // refused input puts the window back as the model has it.
  bool input(int serial, const std::function<bool(ui::Window&)>& act);
  WindowView* view(int serial) const;
  const QFont& font() const;
  const DialogUnits& units() const;

  // The one entry into the scheduler (the pump's posted event).
  void pump();
  // A widget received the focus.
  void focusIn(QObject* target, int reason);  // a Qt::FocusReason
  // A key on its way to a widget: true when the model took it.
  bool keyPressed(QObject* target, QKeyEvent* e);
  // Alt with a letter that the focused child of the frame marks on one of
  // its controls: true when it is the window's (act: hand it to the model).
  bool mnemonicKey(QObject* target, QKeyEvent* e, bool act);
  // A mouse button went down on a widget: a left click alerted there (or on
  // its window) becomes the model's MouseLeft key.
  void mousePressed(QObject* target, QMouseEvent* e);
  // The focus a click on `button` took was refused by the field with the
  // focus (it holds text it cannot read): the click goes no further. True
  // once per such click.
  bool clickRefused(QWidget* button);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace qv::qtui
