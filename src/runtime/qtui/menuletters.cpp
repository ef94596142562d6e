#include "runtime/qtui/menuletters.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <vector>

namespace qv::qtui {

namespace {

class MenuLetters : public QObject {
 public:
  explicit MenuLetters(QMenu* menu) : QObject(menu), menu_(menu) { menu->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier || k->text().size() != 1) return false;
    const QChar letter = k->text().at(0).toUpper();
    if (!letter.isLetterOrNumber()) return false;
    std::vector<QAction*> open;
    bool closed = false;
    for (QAction* a : menu_->actions()) {
      if (a->isSeparator() || (QKeySequence::mnemonic(a->text())[0].toCombined() & 0xffff) != letter.unicode())
        continue;
      if (a->isEnabled() && a->isVisible()) open.push_back(a);
      else closed = true;
    }
    if (!closed) return false;  // Qt's own way is right
    if (open.empty()) return true;
    if (open.size() == 1) {
      // The one item the letter can reach: chosen, as Qt chooses an item
      // that alone marks its letter.
      menu_->setActiveAction(open.front());
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QApplication::sendEvent(menu_, &enter);
      return true;
    }
    // The next of them after the highlighted one, round to the first.
    QAction* next = open.front();
    for (std::size_t i = 0; i + 1 < open.size(); ++i)
      if (open[i] == menu_->activeAction()) next = open[i + 1];
    menu_->setActiveAction(next);
    return true;
  }

 private:
  QMenu* menu_;
};

}  // namespace

void lettersSkipDisabledItems(QMenu* menu) { new MenuLetters(menu); }

}  // namespace qv::qtui
