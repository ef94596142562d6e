// How a list looks on screen: a coloured cell on the selected row, the
// scroll buttons of a list that asks for them, and columns wider than the
// list scrolling inside it; Space marking a row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <string>
#include <vector>

#include "fixture.h"
#include "runtime/qtui/views.h"
#include "runtime/ui/list.h"
#include "runtime/ui/window.h"

namespace qv::qtuitest {
namespace {

constexpr int kRed = 255;  // 0xBBGGRR
constexpr int kLightYellow = 8912121;

enum class Shade { Red, DarkRed, Yellow };

// Pixels of the cell in the given shade: red text, red darkened (redder
// than it is green or blue, whatever its brightness), a yellow background.
int pixels(QTableView* table, int row, int column, Shade shade) {
  QImage img = table->viewport()->grab().toImage();
  QRect r = table->visualRect(table->model()->index(row - 1, column - 1));
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      QColor c =
          img.pixelColor(x * img.width() / table->viewport()->width(), y * img.height() / table->viewport()->height());
      switch (shade) {
        case Shade::Red:
          n += c.red() > 160 && c.green() < 90 && c.blue() < 90;
          break;
        case Shade::DarkRed:
          n += c.red() > c.green() + 30 && c.red() > c.blue() + 30;
          break;
        case Shade::Yellow:
          n += c.red() > 200 && c.green() > 200 && c.blue() < 200 && c.blue() > 100;
          break;
      }
    }
  return n;
}

TEST_F(QtUi, AColouredCellKeepsItsColoursOnTheSelectedRow) {
  fiber::registerProcedure("Colours", [](fiber::Thread&) {
    Window w("Colours", "Colours", ui::WindowKind::Window);
    ui::List& l = w.list("?List", "60L(2)|M*~Item~@s20@50R(2)|M*~Price~@n8.2@");
    l.at(0, 0, 120, 80);
    if (!w.open()) return;
    std::vector<ui::Row> rows(3);
    for (int i = 0; i < 3; ++i)
      rows[i]
          .cell("Item " + std::to_string(i + 1), {.background = kLightYellow, .selectedBackground = kLightYellow})
          .cell(0.0, {.text = kRed, .selectedText = kRed});
    l.setRows(std::move(rows));
    l.select(1);
    while (w.accept()) {
    }
  });
  start("Colours");
  Window* w = window("Colours");
  ASSERT_TRUE(w);
  auto* table = focusIn<QTableView>(*w, "?List");
  ASSERT_TRUE(table);
  // A row not selected keeps the model's colours. The selected row keeps
  // the yellow its cell names for the selection; the red text, unreadable
  // on the selection's blue, darkens until it reads.
  EXPECT_GT(pixels(table, 2, 2, Shade::Red), 0);
  EXPECT_GT(pixels(table, 2, 1, Shade::Yellow), 100);
  EXPECT_GT(pixels(table, 1, 1, Shade::Yellow), 100);
  EXPECT_EQ(pixels(table, 1, 2, Shade::Red), 0);
  EXPECT_GT(pixels(table, 1, 2, Shade::DarkRed), 0);
  renderer_->widget(*w)->close();
  settle();
  fiber::unregisterProcedure("Colours");
}

// First, page up, up, down, page down, last: each is the model's scroll.
TEST_F(QtUi, ScrollButtonsShowAndScroll) {
  std::vector<int> scrolls;
  fiber::registerProcedure("Scroller", [&](fiber::Thread&) {
    Window w("Scroller", "Scroller", ui::WindowKind::Window);
    ui::List& l = w.list("?List", "60L(2)|M~Item~@s20@").vcr(true);
    l.at(0, 0, 110, 100);
    w.list("?Plain", "60L(2)|M~Item~@s20@").at(0, 110, 110, 60);
    if (!w.open()) return;
    for (int i = 1; i <= 40; ++i) l.add({"Item " + std::to_string(i)});
    l.select(1);
    while (auto e = w.accept())
      if (e.kind == ui::EventKind::Scroll) scrolls.push_back(static_cast<int>(e.scroll));
  });
  start("Scroller");
  Window* w = window("Scroller");
  ASSERT_TRUE(w);
  auto* table = widget<QTableView>(*w, "?List");
  ASSERT_TRUE(table);
  QList<QToolButton*> buttons = table->parentWidget()->findChildren<QToolButton*>("qvVcr");
  ASSERT_EQ(buttons.size(), 6);
  for (QToolButton* b : buttons) EXPECT_TRUE(b->isVisibleTo(renderer_->widget(*w)));
  for (QToolButton* b : buttons) click(b);
  using ui::Scroll;
  std::vector<int> want;
  for (Scroll s : {Scroll::Top, Scroll::PageUp, Scroll::Up, Scroll::Down, Scroll::PageDown, Scroll::Bottom})
    want.push_back(static_cast<int>(s));
  EXPECT_EQ(scrolls, want);
  // A list that does not ask for them has none.
  auto* plain = widget<QTableView>(*w, "?Plain");
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->parentWidget()->findChildren<QToolButton*>("qvVcr").isEmpty());
  renderer_->widget(*w)->close();
  settle();
  fiber::unregisterProcedure("Scroller");
}

// Space on a multi-mark list marks the selected row as a click does, and
// unmarks it when pressed again; the other rows keep their marks.
TEST_F(QtUi, SpaceMarksTheSelectedRowOfAMultiMarkList) {
  fiber::registerProcedure("Marker", [](fiber::Thread&) {
    Window w("Marker", "Marker", ui::WindowKind::Window);
    ui::List& l = w.list("?List", "60L(2)|M~Type~@s15@").multiMark(true);
    l.at(0, 0, 110, 80);
    if (!w.open()) return;
    for (const char* t : {"Full", "Junior", "Senior"}) l.add({t});
    l.select(1);
    while (w.accept()) {
    }
  });
  start("Marker");
  Window* w = window("Marker");
  ASSERT_TRUE(w);
  auto* table = focusIn<QTableView>(*w, "?List");
  ASSERT_TRUE(table);
  auto& list = dynamic_cast<ui::List&>(*w->find("?List"));
  QTest::keyClick(table, Qt::Key_Down);
  settle();
  QTest::keyClick(table, Qt::Key_Space);
  settle();
  ASSERT_EQ(list.selected(), 2);
  EXPECT_FALSE(list.rows()[0].marked);
  EXPECT_TRUE(list.rows()[1].marked);
  EXPECT_FALSE(list.rows()[2].marked);
  QTest::keyClick(table, Qt::Key_Space);
  settle();
  EXPECT_FALSE(list.rows()[1].marked);
  renderer_->widget(*w)->close();
  settle();
  fiber::unregisterProcedure("Marker");
}

// Columns wider than the list scroll across inside it: the list keeps its
// declared size where it is placed, opens at it in rows (while the screen
// has the room, past the two thirds of it Qt would keep a window to), and
// in rows gives way when its window is made smaller.
TEST_F(QtUi, ColumnsWiderThanTheirListScrollInsideIt) {
  constexpr const char* kWide = "300L(2)|M~Name~@s60@300L(2)|M~Address~@s60@";
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const qtui::DialogUnits& du = renderer_->units();
  for (ui::Layout layout : {ui::Layout::Placed, ui::Layout::Rows}) {
    SCOPED_TRACE(layout == ui::Layout::Placed ? "placed" : "in rows");
    const int declared = layout == ui::Layout::Placed ? 200 : du.toX(screen.width() * 5 / 6);
    fiber::registerProcedure("WideList", [&](fiber::Thread&) {
      Window w("WideList", "Wide list", ui::WindowKind::Window);
      w.layout(layout);
      w.resizable(true);
      ui::List& l = w.list("?List", kWide);
      l.at(4, 4, declared, 80);
      w.button("?Close", "Close").at(4, 90, 40, 14);
      if (!w.open()) return;
      l.add({"Ann Brown", "1 Main Street"});
      while (w.accept()) {
      }
    });
    start("WideList");
    Window* w = window("WideList");
    ASSERT_TRUE(w);
    QWidget* top = renderer_->widget(*w);
    auto* table = widget<QTableView>(*w, "?List");
    ASSERT_TRUE(top && table);
    QWidget* box = table->parentWidget();
    auto inside = [&](const QWidget* inner, const QWidget* outer) {
      const QRect r(inner->mapTo(top, QPoint(0, 0)), inner->size());
      return QRect(outer->mapTo(top, QPoint(0, 0)), outer->size()).contains(r) && top->rect().contains(r);
    };
    EXPECT_EQ(box->width(), du.x(declared));
    EXPECT_TRUE(inside(table, box));
    EXPECT_GT(table->horizontalScrollBar()->maximum(), 0) << "the columns scroll across";
    if (layout == ui::Layout::Rows) {
      EXPECT_GT(top->width(), screen.width() * 2 / 3);
      EXPECT_LE(top->frameGeometry().width(), screen.width());
      top->resize(du.x(150), top->height());
      settle();
      EXPECT_LT(box->width(), du.x(declared));
      EXPECT_TRUE(inside(table, box));
      EXPECT_TRUE(inside(box, top));
    }
    top->close();
    settle();
    fiber::unregisterProcedure("WideList");
  }
}

}  // namespace
}  // namespace qv::qtuitest
