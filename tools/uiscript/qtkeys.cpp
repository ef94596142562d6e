#include "qtkeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <optional>

#include "onscreen.h"
#include "runtime/qtui/renderer.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/event.h"
#include "runtime/ui/script.h"
#include "runtime/ui/window.h"
#include "screen.h"

namespace qv::demo {

namespace {

struct QtKey {
  int key = 0;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  QString text;
};

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string orNothing(const std::string& id) { return id.empty() ? std::string("nothing") : id; }

QtKey plainKey(int key) { return QtKey{key, Qt::NoModifier, {}}; }

// The key a script names in braces, as the keyboard sends it.
std::optional<QtKey> namedKey(const std::string& name) {
  if (name.size() == 5 && name.starts_with("Alt+")) {
    const QChar c = QChar::fromLatin1(name[4]).toUpper();
    if (!c.isLetterOrNumber()) return std::nullopt;
    return QtKey{c.unicode(), Qt::AltModifier, {}};
  }
  if (name == "Shift+Tab") return QtKey{Qt::Key_Backtab, Qt::ShiftModifier, {}};
  if (name == "Space") return QtKey{Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")};
  switch (ui::keyFromName(name)) {
    case ui::Key::Enter:
      return QtKey{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
    case ui::Key::CtrlEnter:
      return QtKey{Qt::Key_Return, Qt::ControlModifier, {}};
    case ui::Key::Tab:
      return QtKey{Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")};
    case ui::Key::Escape:
      return QtKey{Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")};
    case ui::Key::Insert:
      return plainKey(Qt::Key_Insert);
    case ui::Key::Delete:
      return plainKey(Qt::Key_Delete);
    case ui::Key::Up:
      return plainKey(Qt::Key_Up);
    case ui::Key::Down:
      return plainKey(Qt::Key_Down);
    case ui::Key::Left:
      return plainKey(Qt::Key_Left);
    case ui::Key::Right:
      return plainKey(Qt::Key_Right);
    case ui::Key::PageUp:
      return plainKey(Qt::Key_PageUp);
    case ui::Key::PageDown:
      return plainKey(Qt::Key_PageDown);
    case ui::Key::Home:
      return plainKey(Qt::Key_Home);
    case ui::Key::End:
      return plainKey(Qt::Key_End);
    case ui::Key::CtrlApostrophe:
      return QtKey{Qt::Key_Apostrophe, Qt::ControlModifier, {}};
    case ui::Key::CtrlGrave:
      return QtKey{Qt::Key_QuoteLeft, Qt::ControlModifier, {}};
    default: {
      const ui::Key k = ui::keyFromName(name);
      if (k >= ui::Key::F1 && k <= ui::Key::F12)
        return plainKey(Qt::Key_F1 + (static_cast<int>(k) - static_cast<int>(ui::Key::F1)));
      return std::nullopt;  // a click is no key
    }
  }
}

// A typed character: a capital comes with Shift, as from a keyboard.
QtKey typed(QChar c) {
  if (c.isLetter() && c.unicode() < 128)
    return QtKey{c.toUpper().unicode(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c)};
  return QtKey{c.unicode(), Qt::NoModifier, QString(c)};
}

// A press and a release, delivered as the window system delivers them: the
// shortcut map sees the press first (Alt with a letter, a menu's or a
// button's mnemonic), then the focus widget and the filters before it.
void click(QWidget* to, const QtKey& k) {
  QPointer<QWidget> w = to;
  QKeyEvent press(QEvent::KeyPress, k.key, k.mods, k.text);
  QSpontaneKeyEvent::setSpontaneous(&press);
  if (!qt_sendShortcutOverrideEvent(w, press.timestamp(), k.key, k.mods, k.text)) QApplication::sendEvent(w, &press);
  if (!w) return;  // the press closed its window
  QKeyEvent release(QEvent::KeyRelease, k.key, k.mods, k.text);
  QSpontaneKeyEvent::setSpontaneous(&release);
  QApplication::sendEvent(w, &release);
}

// Whether the widget takes typed text (a list takes it as its locator).
bool takesTyping(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<QTextEdit*>(w)) return !e->isReadOnly();
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return !s->isReadOnly();
  return qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w);
}

bool buttonDown() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isDown() && b->isVisible()) return true;
  return false;
}

// The one line a field is typed into: an entry's own, a spin box's.
QLineEdit* lineOf(QWidget* w) {
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->findChild<QLineEdit*>();
  return qobject_cast<QLineEdit*>(w);
}

// What a one-line field looks like to the user: its text, where the
// cursor stands, whether anything is selected.
std::string lineState(QWidget* w) {
  auto* e = lineOf(w);
  if (!e) return {};
  return e->text().toStdString() + '|' + std::to_string(e->cursorPosition()) + '|' + e->selectedText().toStdString();
}

class KeysOnQt {
 public:
  KeysOnQt(ui::Driver& d, qtui::Renderer& r) : d_(d), r_(r) {}

  std::string key(ui::Window& target, const std::string& key) {
    if (std::string wrong = keyboardIn(target, "before " + key); !wrong.empty()) return wrong;
    // The key may close the window, and the window is gone with it.
    const std::string procedure = target.procedure();
    if (key.front() == '{') {
      auto k = namedKey(key.substr(1, key.size() - 2));
      if (!k) return key + " is no key of the keyboard";
      if (std::string said = deliver(*k, key); !said.empty()) return said;
    } else {
      if (std::string wrong = selection(target, key); !wrong.empty()) return wrong;
      // Every key goes to the widget that holds the keyboard, whatever it
      // is (a radio, a button): the window takes it or refuses it aloud.
      for (QChar c : QString::fromStdString(key)) {
        QWidget* f = QApplication::focusWidget();
        const std::string was = lineState(f);
        if (std::string said = deliver(typed(c), key, &target); !said.empty()) return said;
        if (!was.empty() && QApplication::focusWidget() == f && lineState(f) == was)
          return "refused: " + orNothing(target.focus()) + " took no \"" + std::string(1, c.toLatin1()) + "\" of \"" +
                 key + "\"";
      }
      if (std::string wrong = typedAsShown(target, procedure, key); !wrong.empty()) return wrong;
    }
    if (!stillOpen(&target, procedure)) return {};
    return keyboardIn(target, "after " + key, true);
  }

  // Ctrl+V with the text on the clipboard: it lands whole where the
  // keyboard is, or the step is refused.
  std::string paste(ui::Window& target, const std::string& text) {
    if (std::string wrong = keyboardIn(target, "before the paste"); !wrong.empty()) return wrong;
    const std::string procedure = target.procedure();
    QWidget* f = QApplication::focusWidget();
    if (!takesTyping(f)) return "refused: " + orNothing(target.focus()) + " takes no paste";
    QApplication::clipboard()->setText(QString::fromStdString(text));
    const std::string was = lineState(f);
    if (std::string said = deliver(QtKey{Qt::Key_V, Qt::ControlModifier, {}}, "the paste", &target); !said.empty())
      return said;
    if (!was.empty() && QApplication::focusWidget() == f && lineState(f) == was)
      return "refused: " + orNothing(target.focus()) + " took no paste of \"" + text + "\"";
    if (std::string wrong = typedAsShown(target, procedure, text); !wrong.empty()) return wrong;
    if (!stillOpen(&target, procedure)) return {};
    return keyboardIn(target, "after the paste", true);
  }

  std::string field(ui::Window& w, const std::string& id, std::string& shown) {
    ui::Control& c = w[id];
    QWidget* q = r_.control(w, id);
    if (!q) return {};  // nothing on the screen shows it
    std::optional<QString> text;
    if (auto* e = lineOf(q))
      text = e->text();
    else if (auto* b = qobject_cast<QComboBox*>(q))
      text = b->currentText();
    else if (auto* t = qobject_cast<QPlainTextEdit*>(q))
      text = t->toPlainText();
    else if (auto* t = qobject_cast<QTextEdit*>(q)) {
      // The model holds the markup; the user reads the text.
      shown = t->toPlainText().toStdString();
      return {};
    } else if (auto* l = qobject_cast<QLabel*>(q); l && c.binding())
      text = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(q);
             b && (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))) {
      if (b->isChecked() != c.checked()) return ticked(id, b->isChecked(), c.checked());
    } else if (c.kind() == ui::ControlKind::Option) {
      for (auto& radio : w.controls())
        if (radio->kind() == ui::ControlKind::Radio && radio->parent() == id)
          if (auto* b = qobject_cast<QRadioButton*>(r_.control(w, radio->id()));
              b && b->isChecked() != radio->checked())
            return ticked(radio->id(), b->isChecked(), radio->checked());
    }
    if (!text) return {};
    const std::string qt = text->toStdString();
    if (trim(qt) != trim(shown)) return "Qt shows " + id + " as \"" + qt + "\", the model as \"" + shown + "\"";
    shown = qt;
    return {};
  }

  std::string focus(ui::Window& w, std::string& at) {
    if (std::string wrong = keyboardIn(w, "at the expect"); !wrong.empty()) return wrong;
    at = keyboardAt(d_, r_).control;
    return {};
  }

 private:
  // The key goes to the focus widget; the screen then comes to rest. A
  // key the window's input gate refused beeps at once, before any thread
  // has run: that beep is the refusal (one a form gives as it checks what
  // it took comes later).
  // A refusal the window put in words gives them: the line its status bar
  // shows.
  std::string deliver(const QtKey& k, const std::string& key, ui::Window* target = nullptr) {
    QWidget* f = QApplication::focusWidget();
    const int beeps = d_.beeps();
    const std::string procedure = target ? target->procedure() : std::string();
    click(f, k);
    const bool refused = d_.beeps() > beeps;
    if (!rest()) return "the screen did not come to rest after " + key;
    if (!refused) return {};
    if (target && stillOpen(target, procedure) && !target->refusedLine().empty())
      return "refused: the window beeped at " + key + ": " + target->refusedLine();
    return "refused: the window beeped at " + key;
  }

  // What the user sees typed is what the model holds.
  std::string typedAsShown(ui::Window& target, const std::string& procedure, const std::string& typed) {
    auto* e = lineOf(QApplication::focusWidget());
    if (!e || !stillOpen(&target, procedure)) return {};
    const std::string qt = e->text().toStdString();
    if (ui::Control* c = target.find(target.focus()); c && trim(c->screen()) != trim(qt))
      return "after \"" + typed + "\": Qt shows " + c->id() + " as \"" + qt + "\", the model as \"" + c->screen() +
             "\"";
    return {};
  }

  // Typing replaces a field's text where the model has it wholly selected:
  // the widget must show it so, or the user's typing goes on after it.
  std::string selection(ui::Window& w, const std::string& key) {
    auto* e = lineOf(QApplication::focusWidget());
    if (!e || !w.wholeSelected() || e->text().isEmpty()) return {};
    if (e->selectionStart() == 0 && e->selectedText().size() == e->text().size()) return {};
    return "before \"" + key + "\": the model has " + w.focus() + "'s \"" + e->text().toStdString() +
           "\" wholly selected, Qt " +
           (e->hasSelectedText() ? "only \"" + e->selectedText().toStdString() + "\""
                                 : "nothing, the cursor at " + std::to_string(e->cursorPosition()));
  }

  // Until the screen shows what the key did (Renderer::settle). A button's
  // own letter (Alt+R on "Cancel &Receipt") shows the button pressed for a
  // moment and clicks it after: that click too.
  bool rest() {
    for (int waited = 0; !r_.settle(5000) || buttonDown(); waited += 10) {
      if (waited > 5000) return false;
      QTest::qWait(10);
    }
    return true;
  }

  // Qt's keyboard must be in the window the script acts on, on the control
  // the model has the focus on. After a key the keyboard may have gone to
  // another window (one closed or opened) or to a question: nothing to
  // compare then.
  // Moving the keyboard between top-level windows is the window system's
  // work and comes a moment after the renderer is quiet: only a difference
  // that lasts counts.
  std::string keyboardIn(ui::Window& w, const std::string& when, bool after = false) {
    const std::string procedure = w.procedure();
    std::string wrong = keyboardNow(w, when, after);
    for (int waited = 0; !wrong.empty() && waited < 500; waited += 25) {
      QTest::qWait(25);
      r_.settle(2000);
      if (!stillOpen(&w, procedure)) return after ? std::string() : when + ": the window of " + procedure + " closed";
      wrong = keyboardNow(w, when, after);
    }
    return wrong;
  }

  std::string keyboardNow(ui::Window& w, const std::string& when, bool after) {
    const OnScreen at = keyboardAt(d_, r_);
    if (after && (at.question || at.window != &w || d_.question())) return {};
    if (!at.widget) return when + ": nothing on the screen has the keyboard";
    if (at.question) return when + ": the keyboard is in a question's window";
    if (at.window != &w)
      return when + ": the keyboard is in " + (at.window ? at.window->procedure() + "'s window" : "no window") +
             ", not in " + w.procedure() + "'s";
    if (at.control != w.focus())
      return when + ": Qt's focus is on " + orNothing(at.control) + ", the model's on " + orNothing(w.focus());
    return {};
  }

  bool stillOpen(const ui::Window* w, const std::string& procedure) const {
    for (ui::Window* open : d_.windows())
      if (open == w) return open->procedure() == procedure;
    return false;
  }

  static std::string ticked(const std::string& id, bool qt, bool model) {
    auto says = [](bool on) { return on ? std::string("ticked") : std::string("not ticked"); };
    return "Qt shows " + id + " " + says(qt) + ", the model " + says(model);
  }

  ui::Driver& d_;
  qtui::Renderer& r_;
};

}  // namespace

int runKeysOnQt(std::istream& script, std::ostream& transcript, int argc, char** argv) {
  std::unique_ptr<KeysOnQt> keys;
  ScreenWork work;
  work.prepare = [&keys](ui::ScriptRun& run, qtui::Renderer& r) {
    keys = std::make_unique<KeysOnQt>(run.driver(), r);
    KeysOnQt* k = keys.get();
    run.onScreenKeys(
        ui::ScreenKeys{[k](ui::Window& w, const std::string& key) { return k->key(w, key); },
                       [k](ui::Window& w, const std::string& id, std::string& shown) { return k->field(w, id, shown); },
                       [k](ui::Window& w, std::string& at) { return k->focus(w, at); },
                       [k](ui::Window& w, const std::string& text) { return k->paste(w, text); }});
  };
  return runOnScreen(script, transcript, 1280, 800, argc, argv, work);
}

}  // namespace qv::demo
