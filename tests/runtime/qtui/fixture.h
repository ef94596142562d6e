// The Qt backend under test: one QApplication (offscreen unless told
// otherwise), a scheduler, a desktop and a renderer per test, with the demo
// procedures registered, and helpers that act on widgets as a user would.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "demo.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/qtui/renderer.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "support/qtapp.h"

namespace qv::qtuitest {

using qv::qtui::Renderer;
using ui::Window;

inline QApplication& app() {
  static QApplication& a = []() -> QApplication& {
    QApplication& made = test::qtApplication();
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    return made;
  }();
  return a;
}

class QtUi : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    demo::registerDemo();
    demo::things() = {{"Apple", 1}, {"Banana", 2}, {"Cherry", 3}};
    scheduler_ = std::make_unique<fiber::Scheduler>();
    desktop_ = std::make_unique<ui::Desktop>(*scheduler_);
    renderer_ = std::make_unique<Renderer>(*desktop_);
    renderer_->onAllEnded = [] {};
  }
  void TearDown() override {
    // The fibers unwind while the renderer still watches their windows go.
    scheduler_.reset();
    renderer_.reset();
    desktop_.reset();
  }

  void start(std::string procedure) {
    scheduler_->start([procedure](fiber::Thread& t) { fiber::call(procedure, t); }, procedure);
    settle();
  }
  void settle() { EXPECT_TRUE(renderer_->settle(3000)) << "the renderer did not come to rest"; }

  std::vector<Window*> windows(std::string_view procedure) {
    std::vector<Window*> v;
    for (Window* w : desktop_->windows())
      if (w->procedure() == procedure) v.push_back(w);
    return v;
  }
  Window* window(std::string_view procedure) {
    auto v = windows(procedure);
    return v.empty() ? nullptr : v.back();
  }
  template <class W>
  W* widget(Window& w, std::string_view id) {
    return qobject_cast<W*>(renderer_->control(w, id));
  }
  // The window made the active one and its control `id` given the focus,
  // as a user clicking into it would; null if there is no such control.
  template <class W>
  W* focusIn(Window& w, std::string_view id) {
    QApplication::setActiveWindow(renderer_->widget(w));
    W* x = widget<W>(w, id);
    if (!x) return nullptr;
    x->setFocus();
    settle();
    return x;
  }
  QAction* menuItem(const QString& text) {
    auto* frame = qobject_cast<QMainWindow*>(renderer_->frame());
    if (!frame) return nullptr;
    for (QMenu* m : frame->menuBar()->findChildren<QMenu*>())
      for (QAction* a : m->actions())
        if (a->text() == text) return a;
    return nullptr;
  }
  void click(QAbstractButton* b) {
    ASSERT_TRUE(b);
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
  }
  void clickRow(QTableView* t, int row) {
    ASSERT_TRUE(t);
    QRect r = t->visualRect(t->model()->index(row - 1, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
    settle();
  }
  QMessageBox* box(const ui::Question& q) { return qobject_cast<QMessageBox*>(renderer_->question(q)); }
  QAbstractButton* button(QMessageBox* b, const QString& text) {
    if (!b) return nullptr;
    for (QAbstractButton* x : b->buttons())
      if (x->text().remove('&') == text) return x;
    return nullptr;
  }
  // Opens a browse from the frame's menu.
  Window* openBrowse() {
    QAction* item = menuItem(QStringLiteral("Browse &Things"));
    EXPECT_TRUE(item);
    if (!item) return nullptr;
    item->trigger();
    settle();
    return windows("BrowseThings").empty() ? nullptr : windows("BrowseThings").back();
  }

  std::unique_ptr<fiber::Scheduler> scheduler_;
  std::unique_ptr<ui::Desktop> desktop_;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace qv::qtuitest
