// Smoke tests of the Qt backend under the offscreen platform: the demo
// family driven through real widgets, compared with what the model saw.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QCalendarWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <fstream>
#include <QScrollBar>
#include <QAbstractSpinBox>
#include <QTableView>
#include <QContextMenuEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QScrollArea>

#include "common/preview.h"
#include "demo.h"
#include "runtime/base/date.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/picture/jpeg.h"
#include "runtime/qtui/renderer.h"
#include "runtime/qtui/views.h"
#include "runtime/report/pageref.h"
#include "runtime/report/pages.h"
#include "runtime/ui/input.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/window.h"
#include "fixture.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

using namespace qv;
using namespace qv::qtuitest;
using qv::qtui::Renderer;
using ui::Window;

TEST_F(QtUi, FrameBrowseAndListShowTheModel) {
  start("DemoMain");
  auto* frame = qobject_cast<QMainWindow*>(renderer_->frame());
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->windowTitle(), "Quorvale Demo");
  EXPECT_TRUE(frame->isVisible());
  // The status bar's second section says what the procedure put there.
  QStringList status;
  // The labels of all sections are collected, so the check does not depend on their order, and a
  // failure prints them joined.
  for (QLabel* l : frame->statusBar()->findChildren<QLabel*>()) status << l->text();
  EXPECT_TRUE(status.contains("ready")) << status.join(",").toStdString();
  QTest::keyClick(frame, Qt::Key_Escape);  // the frame has nothing to cancel
  settle();
  EXPECT_TRUE(window("DemoMain"));

  // Added before the browse opens, so its list has four rows; the number 0 is what gets this row's
  // second cell its red colour below.
  demo::things().push_back({"Damson", 0});
  Window* browse = openBrowse();
  ASSERT_TRUE(browse);
  auto* sub = qobject_cast<QMdiSubWindow*>(renderer_->widget(*browse));
  ASSERT_TRUE(sub) << "a browse is a child of the frame";
  EXPECT_EQ(sub->mdiArea(), frame->centralWidget());
  auto* table = widget<QTableView>(*browse, "?Browse:1");
  ASSERT_TRUE(table);
  QAbstractItemModel* m = table->model();
  ASSERT_EQ(m->rowCount(), 4);
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Name");
  EXPECT_EQ(m->index(1, 0).data().toString(), "Banana");
  EXPECT_EQ(m->index(1, 1).data().toString(), "0002");
  // Centred column, a cell coloured by the procedure (red for number 0).
  EXPECT_TRUE(m->index(1, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter);
  // Row index 3 is the Damson pushed above, and column 1 holds its number. Qt carries a text
  // colour under this role as a QBrush, hence the conversion before color().
  EXPECT_EQ(m->index(3, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
  // Rows of one fixed height; columns as wide as the format says.
  EXPECT_EQ(table->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
  EXPECT_EQ(table->rowHeight(0), table->rowHeight(3));
  EXPECT_GT(table->columnWidth(0), table->columnWidth(1));
  // The row count is known to the view, so a value above 0 in the model's list shows that the view
  // has reported it.
  EXPECT_GT(browse->list("?Browse:1").pageRows(), 0);
}

TEST_F(QtUi, TypingPressingAndAnsweringReachTheModel) {
  start("DemoMain");
  Window* browse = openBrowse();
  ASSERT_TRUE(browse);
  // Rows count from 1 in the model's selection, but from 0 in the Qt model and in the demo's
  // vector: row 2 here is index(1, 0) and things()[1], which is Banana.
  clickRow(widget<QTableView>(*browse, "?Browse:1"), 2);
  EXPECT_EQ(browse->list("?Browse:1").selected(), 2);
  click(widget<QPushButton>(*browse, "?Change"));

  Window* form = window("UpdateThing");
  ASSERT_TRUE(form);
  EXPECT_EQ(renderer_->widget(*form)->windowTitle(), "Changing a Thing");
  auto* name = widget<QLineEdit>(*form, "?Name");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text(), "Banana");
  // With the old text selected the typed keys replace it; without this the field would hold both
  // names.
  name->selectAll();
  QTest::keyClicks(name, "Blueberry");
  settle();
  EXPECT_EQ((*form)["?Name"].screen(), "Blueberry");
  EXPECT_EQ(demo::things()[1].name, "Banana") << "typing changes only the screen";

  click(widget<QPushButton>(*form, "?OK"));
  // Pressing OK saves nothing yet: it opens one question, and the thing changes only after the Yes
  // below.
  ASSERT_EQ(desktop_->questions().size(), 1u);
  ui::Question& q = *desktop_->questions().front();
  QMessageBox* b = box(q);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->text(), "Save this thing?");
  EXPECT_FALSE(b->isModal()) << "a question waits through the model's input gate, not Qt's";
  EXPECT_EQ(b->windowModality(), Qt::NonModal);
  click(button(b, "Yes"));

  EXPECT_EQ(demo::things()[1].name, "Blueberry");
  EXPECT_EQ(window("UpdateThing"), nullptr);
  // The browse stayed open behind the form, so this also shows that its list is refreshed after
  // the save without being opened again.
  EXPECT_EQ(widget<QTableView>(*browse, "?Browse:1")->model()->index(1, 0).data().toString(), "Blueberry");
}

// The first browse's question stays open from its Delete until the end of the test, so the clicks
// in between show that the wait holds up that browse and not the rest of the program.
TEST_F(QtUi, ASecondBrowseTakesInputWhileTheFirstWaitsInAMessageBox) {
  start("DemoMain");
  Window* first = openBrowse();
  Window* second = openBrowse();
  ASSERT_TRUE(first && second);
  ASSERT_NE(first, second);

  click(widget<QPushButton>(*first, "?Delete"));
  ASSERT_EQ(desktop_->questions().size(), 1u);
  // This refers to the question itself, not to a place in the list, so it still holds for the last
  // answer after the second browse has added and removed a question of its own.
  ui::Question& q = *desktop_->questions().front();
  ASSERT_TRUE(box(q));
  EXPECT_EQ(box(q)->text(), "Delete Apple?");

  // The waiting browse refuses input: its buttons do nothing.
  click(widget<QPushButton>(*first, "?Insert"));
  EXPECT_EQ(window("UpdateThing"), nullptr);

  // The other one works: its form opens and saves.
  click(widget<QPushButton>(*second, "?Insert"));
  Window* form = window("UpdateThing");
  ASSERT_TRUE(form);
  // Ties the form to the second browse, so it cannot be a late result of the Insert pressed on the
  // waiting one.
  EXPECT_EQ(form->thread(), second->thread());
  auto* name = widget<QLineEdit>(*form, "?Name");
  QTest::keyClicks(name, "Elder");
  settle();
  click(widget<QPushButton>(*form, "?OK"));
  ASSERT_EQ(desktop_->questions().size(), 2u);
  // The newest question is at the back; the first browse's is still waiting at the front.
  ui::Question& save = *desktop_->questions().back();
  click(button(box(save), "Yes"));
  // The demo starts with three things, so Elder is the fourth, at index 3.
  ASSERT_EQ(demo::things().size(), 4u);
  EXPECT_EQ(demo::things()[3].name, "Elder");

  // The frame's menu still works while the first browse waits.
  EXPECT_TRUE(openBrowse());
  // The first, the second and the one just opened from the menu.
  EXPECT_EQ(windows("BrowseThings").size(), 3u);

  // The first browse's question is answered: the thing stays.
  click(button(box(q), "No"));
  EXPECT_TRUE(desktop_->questions().empty());
  EXPECT_EQ(demo::things().front().name, "Apple");
}

TEST_F(QtUi, TheCloseBoxAsksTheModel) {
  start("DemoMain");
  Window* browse = openBrowse();
  ASSERT_TRUE(browse);
  click(widget<QPushButton>(*browse, "?Insert"));
  Window* form = window("UpdateThing");
  ASSERT_TRUE(form);
  QWidget* top = renderer_->widget(*form);
  // QWidget::close() returns false when the close event is ignored. The request goes to the model
  // instead, and the procedure puts its question while settle() runs.
  EXPECT_FALSE(top->close()) << "the close box only asks";
  settle();
  ASSERT_EQ(desktop_->questions().size(), 1u);
  ui::Question& q = *desktop_->questions().front();
  EXPECT_EQ(box(q)->text(), "Close without saving?");
  click(button(box(q), "No"));
  ASSERT_EQ(window("UpdateThing"), form) << "the procedure refused the close";
  EXPECT_TRUE(top->isVisible());

  // The second attempt takes the other answer: Yes lets the form go, after No has kept it.
  renderer_->widget(*form)->close();
  settle();
  click(button(box(*desktop_->questions().front()), "Yes"));
  EXPECT_EQ(window("UpdateThing"), nullptr);
  // The browse has nothing to save, so it is gone after settle() without a question to answer.
  renderer_->widget(*browse)->close();
  settle();
  EXPECT_EQ(window("BrowseThings"), nullptr);
}

TEST_F(QtUi, StatusHintsToolTipsAndWaitCursor) {
  start("DemoMain");
  auto* frame = qobject_cast<QMainWindow*>(renderer_->frame());
  ASSERT_TRUE(frame);
  // Looks the labels up afresh at each call and gives an empty string when there are none, so a
  // missing label fails the comparison instead of dereferencing null.
  auto firstSection = [&] {
    auto labels = frame->statusBar()->findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.front()->text();
  };
  // A highlighted menu item shows its hint in the first section.
  QAction* item = menuItem(QStringLiteral("Browse &Things"));
  ASSERT_TRUE(item);
  // hover() sends the action's hovered signal without the menu being open or a mouse moving.
  item->hover();
  settle();
  EXPECT_EQ(firstSection(), "Browse the things");
  // Tool tips on and off for the whole program.
  QAction* tool = frame->findChild<QToolBar*>()->actions().value(0);
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->toolTip(), "Browse Things");
  Window* browse = openBrowse();
  ASSERT_TRUE(browse);
  (*browse)["?Close"].tip("Close the list");
  settle();
  EXPECT_EQ(widget<QPushButton>(*browse, "?Close")->toolTip(), "Close the list");
  // The switch is set directly on the desktop, so the test asks for a pump to have the widgets
  // brought up to date. The tip itself stays in the model: turning the switch on again brings back
  // the same text.
  desktop_->toolTips = false;
  renderer_->requestPump();
  settle();
  EXPECT_TRUE(widget<QPushButton>(*browse, "?Close")->toolTip().isEmpty());
  desktop_->toolTips = true;
  renderer_->requestPump();
  settle();
  EXPECT_EQ(widget<QPushButton>(*browse, "?Close")->toolTip(), "Close the list");
  // A busy window shows the wait cursor.
  QWidget* form = qobject_cast<QMdiSubWindow*>(renderer_->widget(*browse))->widget();
  browse->waitCursor(true);
  settle();
  EXPECT_EQ(form->cursor().shape(), Qt::WaitCursor);
  browse->waitCursor(false);
  settle();
  EXPECT_NE(form->cursor().shape(), Qt::WaitCursor);
}

// Fonts of the model reach the widgets: a window's face through its
// stand-in family, a control's weight and size over it, and back to the
// program's font when the control's own goes with the window's.
TEST_F(QtUi, WindowAndControlFontsShowOnTheWidgets) {
  start("DemoMain");
  Window* browse = openBrowse();
  ASSERT_TRUE(browse);
  auto* close = widget<QPushButton>(*browse, "?Close");
  auto* list = widget<QTableView>(*browse, "?Browse:1");
  ASSERT_TRUE(close && list);

  // The face is given to the window and the size and weight to the button, so the button shows a
  // mixture of both, while the list and the Insert button show the window's face alone.
  browse->font("Times New Roman");
  (*browse)["?Close"].font("", 16, ui::Bold);
  settle();
  EXPECT_EQ(list->font().family(), "Liberation Serif");
  EXPECT_FALSE(list->font().bold());
  EXPECT_EQ(close->font().family(), "Liberation Serif") << "the window's face, the control's weight and size";
  EXPECT_TRUE(close->font().bold());
  EXPECT_EQ(close->font().pointSize(), 16);
  EXPECT_EQ(widget<QPushButton>(*browse, "?Insert")->font().family(), "Liberation Serif");
  // Rows have a fixed height, so it has to follow the new font; otherwise the text of a larger
  // face would be cut.
  EXPECT_GE(list->verticalHeader()->defaultSectionSize(), QFontMetrics(list->font()).height());

  (*browse)["?Close"].font("Arial", 0, ui::Italic);
  settle();
  EXPECT_EQ(close->font().family(), "Liberation Sans");
  EXPECT_TRUE(close->font().italic());
  // The second font call replaces the button's style instead of adding to it: Italic comes and the
  // Bold of the first call goes.
  EXPECT_FALSE(close->font().bold());
}

// Placement travels in dialog units both ways: the model's placement sizes
// the window, the user's resizing comes back as the model's placement.
TEST_F(QtUi, PlacementBothWays) {
  // The hook plays the part of a saved placement. The first size check, 200 by 120 dialog units
  // turned into pixels, shows that it is applied when the window opens.
  desktop_->restorePlacement = [](Window& w) { w.placement({20, 10, 200, 120, false, false}); };
  int sized = 0;
  fiber::registerProcedure("Placed", [&](fiber::Thread&) {
    std::string a;
    Window w("Placed", "Placed");
    w.resizable(true);
    w.entry("?A", a);
    if (!w.open()) return;
    // The loop ends when accept() gives an event that tests false, which happens once the window
    // is closed; the procedure then returns and its locals go.
    while (auto e = w.accept())
      if (e.kind == ui::EventKind::Sized) ++sized;
  });
  start("Placed");
  Window* w = window("Placed");
  ASSERT_TRUE(w);
  QWidget* top = renderer_->widget(*w);
  const qtui::DialogUnits& du = renderer_->units();
  EXPECT_EQ(top->size(), QSize(du.x(200), du.y(120)));
  // Opening the window may already have counted a Sized event, so the count restarts here and the
  // check below is about the user's resize alone.
  sized = 0;
  // Qt is resized in pixels and the model answers in dialog units, so 300 by 150 has to survive
  // the conversion there and back.
  top->resize(du.x(300), du.y(150));
  settle();
  EXPECT_EQ(w->placement().width, 300);
  EXPECT_EQ(w->placement().height, 150);
  EXPECT_GE(sized, 1);
  top->close();
  settle();
  fiber::unregisterProcedure("Placed");
}

// A window's size is its client area below the menu bar, toolbar included:
// what the model sets comes back the same when the user resizes, and an
// area that fills the window has the size less the toolbar. An area
// without a horizontal scroll bar fits what it holds to its width.
TEST_F(QtUi, WindowSizeIsTheAreaBelowTheMenuBar) {
  // The same 200 by 120 as the region below is given, so the region is meant to fill the window
  // exactly, toolbar included.
  desktop_->restorePlacement = [](Window& w) { w.placement({20, 10, 200, 120, false, false}); };
  fiber::registerProcedure("Sized", [&](fiber::Thread&) {
    Window w("Sized", "Sized");
    w.resizable(true);
    w.minSize(150, 90);
    w.menu("?FileMenu", "&File");
    w.item("?FileMenu", "?Exit", "E&xit");
    // A button whose parent is the toolbar gives the window one, and its height comes out of the
    // 120 units, not on top of them.
    w.button("?Tool", "").tip("A tool").parent(ui::kToolbar);
    w.region("?Area").at(0, 0, 200, 120).horizontalScroll(false);
    // At 400 units wide the image is twice the width of the area, so it can only be seen whole if
    // it is made smaller.
    w.image("?Pic", "").parent("?Area").at(0, 0, 400, 400);
    if (!w.open()) return;
    while (w.accept()) {
    }
  });
  start("Sized");
  Window* w = window("Sized");
  ASSERT_TRUE(w);
  QWidget* top = renderer_->widget(*w);
  auto* bar = top->findChild<QMenuBar*>();
  auto* area = qobject_cast<QScrollArea*>(renderer_->control(*w, "?Area"));
  ASSERT_TRUE(bar && area);
  const qtui::DialogUnits& du = renderer_->units();
  // The menu bar's height is in pixels and is added after the conversion: it lies outside the
  // window's 120 units, while the toolbar lies inside them.
  EXPECT_EQ(top->size(), QSize(du.x(200), du.y(120) + bar->height()));
  // Both heights are converted before they are subtracted, as converting the difference could
  // round to another pixel.
  EXPECT_EQ(area->height(), du.y(120) - du.y(ui::kToolbarHeight));
  EXPECT_EQ(top->minimumSize(), QSize(du.x(150), du.y(90) + bar->height())) << "limits measure the same area";

  // The window grows by 100 by 40 units, so the model should read 200 + 100 = 300 and 120 + 40 =
  // 160. The menu bar is in the old and the new height alike and cancels out.
  top->resize(top->width() + du.x(100), top->height() + du.y(40));
  settle();
  EXPECT_EQ(w->placement().width, 300);
  EXPECT_EQ(w->placement().height, 160);
  // Placed back exactly as it was read: nothing moves or grows.
  QRect before = top->geometry();
  // Pixels are rounded to units when the placement is read, so writing it back could shift the
  // window by a pixel; the geometry must stay the same to the pixel.
  w->placement(w->placement());
  renderer_->requestPump();
  settle();
  EXPECT_EQ(top->geometry(), before);

  QWidget* pic = renderer_->control(*w, "?Pic");
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  EXPECT_LE(pic->width(), area->viewport()->width());
  // One pixel of slack is left for rounding below the viewport's width. None is left above it,
  // where the picture would be cut.
  EXPECT_GE(pic->width(), area->viewport()->width() - 1);
  EXPECT_EQ(pic->height(), pic->width()) << "fitted, not cut";
  top->close();
  settle();
  fiber::unregisterProcedure("Sized");
}

// A child window's size leaves out its border and title, both ways.
TEST_F(QtUi, AChildsSizeLeavesOutItsBorder) {
  // The hook is called for DemoMain's frame as well, so it looks at the procedure's name and
  // leaves other windows as they are.
  desktop_->restorePlacement = [](Window& w) {
    if (w.procedure() == "SizedChild") w.placement({10, 10, 200, 100, false, false});
  };
  fiber::registerProcedure("SizedChild", [&](fiber::Thread&) {
    std::string a;
    Window w("SizedChild", "Sized child", ui::WindowKind::MdiChild);
    w.resizable(true);
    w.entry("?A", a);
    if (!w.open()) return;
    while (w.accept()) {
    }
  });
  // The frame has to exist first, since an MDI child is shown inside it.
  start("DemoMain");
  start("SizedChild");
  Window* w = window("SizedChild");
  ASSERT_TRUE(w);
  auto* sub = qobject_cast<QMdiSubWindow*>(renderer_->widget(*w));
  ASSERT_TRUE(sub && sub->widget());
  const qtui::DialogUnits& du = renderer_->units();
  // The placement measures the widget inside the sub-window, so that is what 200 by 100 units is
  // compared with.
  EXPECT_EQ(sub->widget()->size(), QSize(du.x(200), du.y(100)));
  EXPECT_GT(sub->height(), sub->widget()->height()) << "the title is outside";
  sub->resize(sub->width() + 40, sub->height() + 30);
  settle();
  // 40 and 30 pixels need not be whole dialog units, so the expected values are worked out from
  // the size the inner widget really got.
  EXPECT_EQ(w->placement().width, du.toX(sub->widget()->width()));
  EXPECT_EQ(w->placement().height, du.toY(sub->widget()->height()));
  QRect placed = sub->geometry();
  // The units just read may be rounded from the pixels; written back, they must not make the child
  // snap to the rounded size.
  w->placement(w->placement());
  renderer_->requestPump();
  settle();
  EXPECT_EQ(sub->geometry(), placed);
  fiber::unregisterProcedure("SizedChild");
}

// A child placed where it would run past the frame's area moves left and
// up into it, keeping its size; only one larger than the area is made
// smaller. One the user drags partly out stays where it was dropped.
TEST_F(QtUi, AChildPastTheAreasEdgeMovesInBeforeItIsMadeSmaller) {
  ui::Placement placed;
  // The hook reads placed by reference, so each case sets it before starting the procedure and the
  // hook is installed only once.
  desktop_->restorePlacement = [&](Window& w) {
    if (w.procedure() == "PlacedChild") w.placement(placed);
  };
  fiber::registerProcedure("PlacedChild", [&](fiber::Thread&) {
    std::string a;
    Window w("PlacedChild", "Placed child", ui::WindowKind::MdiChild);
    w.resizable(true);
    w.entry("?A", a);
    if (!w.open()) return;
    while (w.accept()) {
    }
  });
  start("DemoMain");
  auto* area = renderer_->frame()->findChild<QMdiArea*>();
  ASSERT_TRUE(area);
  const QSize room = area->viewport()->size();
  const qtui::DialogUnits& du = renderer_->units();
  // The area's size in dialog units, so the cases below can be placed against its edges whatever
  // size the frame has.
  const int roomX = du.toX(room.width()), roomY = du.toY(room.height());
  // What the child asks for and what should become of it. The second case starts 60 units from the
  // right edge and is 150 wide, so it would stick out by at least 90 and has to move. The third is
  // 50 wider than the area and fits at no position, so it is moved and made smaller.
  struct Case {
    const char* what;
    ui::Placement at;
    bool movedIn, smaller;
  } cases[] = {
      {"inside", {10, 10, 100, 60, false, false}, false, false},
      {"past the right and bottom", {roomX - 60, roomY - 40, 150, 100, false, false}, true, false},
      {"wider than the area", {30, 10, roomX + 50, 60, false, false}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    placed = c.at;
    start("PlacedChild");
    Window* w = window("PlacedChild");
    ASSERT_TRUE(w);
    auto* sub = qobject_cast<QMdiSubWindow*>(renderer_->widget(*w));
    ASSERT_TRUE(sub && sub->widget());
    // Uses the sub-window's whole geometry, so its border and title have to be inside the area
    // too.
    EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(sub->geometry())) << "shown wholly inside the area";
    // The comparison is matched against the expected flag, so it works both ways: the first case
    // fails if the child moves at all, the others if it stays where it was asked for.
    EXPECT_EQ(sub->pos() != QPoint(du.x(c.at.x), du.y(c.at.y)), c.movedIn);
    EXPECT_EQ(sub->widget()->width() < du.x(c.at.width), c.smaller);
    // A child that was only moved keeps its width and height exactly; the one that was cut down
    // has no fixed size to compare with.
    if (!c.smaller) {
      EXPECT_EQ(sub->widget()->size(), QSize(du.x(c.at.width), du.y(c.at.height)));
    }
    if (!c.movedIn) {
      // Half the child's width lies beyond the right edge. Writing its placement back and pumping
      // must not pull it in again, as happens to one placed there on opening.
      const QPoint dropped(room.width() - sub->width() / 2, sub->y());
      sub->move(dropped);
      settle();
      w->placement(w->placement());
      renderer_->requestPump();
      settle();
      EXPECT_EQ(sub->pos(), dropped);
    }
    // Closed in each round, so the next window("PlacedChild") finds the window of the next case.
    sub->close();
    settle();
  }
  fiber::unregisterProcedure("PlacedChild");
}

TEST_F(QtUi, ClosingTheFrameEndsEveryThread) {
  bool ended = false;
  renderer_->onAllEnded = [&] { ended = true; };
  start("DemoMain");
  Window* browse = openBrowse();
  ASSERT_TRUE(browse);
  // A form in use asks before it closes, so closing the frame runs into a question on its way.
  click(widget<QPushButton>(*browse, "?Insert"));
  ASSERT_TRUE(window("UpdateThing"));
  // Qt's close is refused at first: the threads have to end before the frame can go. That happens
  // during settle(), after which no thread, window or question is left and onAllEnded has been
  // called.
  EXPECT_FALSE(renderer_->frame()->close());
  settle();
  EXPECT_TRUE(ended);
  EXPECT_EQ(scheduler_->count(), 0u);
  EXPECT_TRUE(desktop_->windows().empty());
  EXPECT_TRUE(desktop_->questions().empty()) << "questions asked while closing down take their Cancel";
  // The open form was dropped and not saved, so the three things the demo starts with are all
  // there is.
  EXPECT_EQ(demo::things().size(), 3u);
}

// A form that notes every event it takes, to compare the Qt backend with
// the headless driver for the same user actions.
std::vector<std::string>& seen() {
  static std::vector<std::string> v;
  return v;
}

// Notes an event as its kind number, a blank and the control, with the key's name added for an
// alert key. Accepting ?OK adds a line with the variables, such as "saved Bob 1 Life", to show
// what the entries had stored by then, and closes the window, which ends the loop.
void Recorder(fiber::Thread&) {
  std::string name = "Ann";
  int member = 0;
  std::string kind = "Full";
  Window w("Recorder", "Recorder", ui::WindowKind::Window);
  w.prompt("?Name:Prompt", "&Name:");
  w.entry("?Name", name, "@s20");
  w.check("?Member", "&Member", member);
  w.dropList("?Kind", kind, "Full|Junior|Life");
  w.button("?OK", "&OK");
  w.alert("?Name", ui::Key::F2);
  if (!w.open()) return;
  while (auto e = w.accept()) {
    // Events of opening and sizing are left out, so the two logs compare only what the user's
    // actions caused.
    if (e.kind == ui::EventKind::OpenWindow || e.kind == ui::EventKind::OpenedWindow || e.kind == ui::EventKind::Sized)
      continue;
    std::string s = std::to_string(static_cast<int>(e.kind)) + " " + e.control;
    if (e.kind == ui::EventKind::AlertKey) s += " " + std::string(ui::keyName(e.key));
    seen().push_back(s);
    if (e.accepted("?OK")) {
      seen().push_back("saved " + name + " " + std::to_string(member) + " " + kind);
      w.close();
    }
  }
}

TEST_F(QtUi, TheModelSeesTheSameEventsAsHeadless) {
  fiber::registerProcedure("Recorder", Recorder);
  // Headless: what the driver's user does.
  std::vector<std::string> headless;
  {
    // The fixture's own renderer, scheduler and desktop are dropped before the headless driver is
    // made. The procedure stays registered, so the Qt run below starts the same one.
    renderer_.reset();
    scheduler_.reset();
    desktop_.reset();
    ui::Driver d;
    seen().clear();
    d.start("Recorder");
    d.window("Recorder");
    EXPECT_TRUE(d.set("?Name", "Bob"));
    EXPECT_TRUE(d.key("?Name", ui::Key::F2));
    EXPECT_TRUE(d.press("?Member"));
    EXPECT_TRUE(d.set("?Kind", "Life"));
    EXPECT_TRUE(d.press("?OK"));
    // A copy, because the log itself is cleared for the second run.
    headless = seen();
  }
  // Builds the fixture's objects again. The driver has gone with its block by now, so the two
  // never exist side by side.
  SetUp();
  seen().clear();
  start("Recorder");
  Window* w = window("Recorder");
  ASSERT_TRUE(w);
  QWidget* top = renderer_->widget(*w);
  // A widget gets the keyboard focus only in the active window, so the test makes this one active
  // before it types.
  QApplication::setActiveWindow(top);
  auto* name = widget<QLineEdit>(*w, "?Name");
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, "Bob");
  // Typing the text and pressing Return is the counterpart of the driver's single set(); F2 is the
  // driver's key().
  QTest::keyClick(name, Qt::Key_Return);
  QTest::keyClick(name, Qt::Key_F2);
  settle();
  click(widget<QCheckBox>(*w, "?Member"));
  auto* kind = widget<QComboBox>(*w, "?Kind");
  ASSERT_TRUE(kind);
  kind->setFocus();
  settle();
  kind->setCurrentIndex(2);
  // Qt sends activated for a user's choice and not for setCurrentIndex(), so the test sends it
  // itself. Index 2 is Life, counting from 0 in "Full|Junior|Life".
  emit kind->activated(2);
  settle();
  click(widget<QPushButton>(*w, "?OK"));
  EXPECT_EQ(seen(), headless);
  // Two empty logs would be equal as well, so this and the last entry make sure the headless run
  // really got as far as saving.
  ASSERT_FALSE(headless.empty());
  EXPECT_EQ(headless.back(), "saved Bob 1 Life");
  fiber::unregisterProcedure("Recorder");
}

// Questions of every kind are non-modal Qt windows; a pop-up menu pops up.
TEST_F(QtUi, DialogsAndPopupMenusAnswerTheWaitingThread) {
  // A folder of the test's own: the dialog watches the folder it lists,
  // and in a shared one (/tmp while other tests run) it rereads and sorts
  // it at every change, which can keep the event loop busy for seconds.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string dir = folder.path().toStdString();
  std::string file = dir + "/x.txt";
  bool chose = false;
  int item = -1;
  // The procedure asks twice in a row: the pop-up menu is opened only after the file dialog has
  // been answered, so the test finds each of them as the only question.
  fiber::registerProcedure("Asker", [&](fiber::Thread&) {
    chose = ui::fileDialog("Export to", file, "Text files|*.txt|All files|*.*", ui::FileMode::Save);
    // "~" greys an entry, "+" checks it, both may stand together, and a lone "-" is a separator.
    item = ui::popup("&Insert|~+Change|-|+&Delete");
  });
  start("Asker");
  ASSERT_EQ(desktop_->questions().size(), 1u);
  auto* dialog = qobject_cast<QFileDialog*>(renderer_->question(*desktop_->questions().front()));
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->isModal());
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
  // The model's label and mask, "Text files|*.txt", joined into the one string that Qt uses for a
  // filter.
  EXPECT_EQ(dialog->nameFilters().value(0), "Text files (*.txt)");
  dialog->setDirectory(folder.path());
  // This is the name Qt gives the field in its own dialog; it can be found because the native
  // dialog is turned off.
  auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_TRUE(nameEdit);
  // Only a bare name is typed, so the path checked below also shows that the folder set above is
  // put before it.
  nameEdit->setText("chosen.txt");
  QMetaObject::invokeMethod(dialog, "accept");
  settle();
  EXPECT_TRUE(chose);
  EXPECT_EQ(file, dir + "/chosen.txt");

  ASSERT_EQ(desktop_->questions().size(), 1u);
  auto* menu = qobject_cast<QMenu*>(renderer_->question(*desktop_->questions().front()));
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->actions().size(), 4);
  // Greyed and checked show as such; the text never shows the marks; the
  // separator shows where it was given but takes no number in the answer.
  QStringList texts;
  for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(texts, QStringList({"&Insert", "Change", "-", "&Delete"}));
  EXPECT_FALSE(menu->actions()[1]->isEnabled());
  EXPECT_TRUE(menu->actions()[1]->isChecked());
  EXPECT_FALSE(menu->actions()[0]->isChecked());
  EXPECT_TRUE(menu->actions()[3]->isEnabled());
  EXPECT_TRUE(menu->actions()[3]->isChecked());
  menu->actions()[3]->trigger();
  // Triggering an action does not close the menu as a mouse click would, so the test hides it
  // itself.
  menu->hide();
  settle();
  // The answer counts from 1 and passes over the separator: Insert 1, Change 2, Delete 3. That the
  // action's index is 3 too is chance, as it counts from 0 with the separator included.
  EXPECT_EQ(item, 3);
  fiber::unregisterProcedure("Asker");
}

// Before a report prints, the printer dialog offers its pages, 1 to the
// report's page count, and the copies proposed.
TEST_F(QtUi, ThePrinterDialogOffersTheReportsPages) {
  // Starts as true, so the false expected at the end has to come from the cancelled dialog.
  bool chose = true;
  fiber::registerProcedure("Printing", [&](fiber::Thread&) {
    ui::PrintChoice c;
    c.copies = 2;
    chose = ui::printerDialog("Choose Printer", c, 4);
  });
  start("Printing");
  ASSERT_EQ(desktop_->questions().size(), 1u);
  auto* dialog = qobject_cast<QPrintDialog*>(renderer_->question(*desktop_->questions().front()));
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->minPage(), 1);
  // The report's page count is the 4 passed to printerDialog.
  EXPECT_EQ(dialog->maxPage(), 4);
  EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
  EXPECT_EQ(dialog->printer()->copyCount(), 2);
  QMetaObject::invokeMethod(dialog, "reject");
  settle();
  EXPECT_FALSE(chose);
  fiber::unregisterProcedure("Printing");
}

TEST_F(QtUi, FocusColourEnterAsTabAndTimers) {
  desktop_->focusHighlight = {13238014, true};
  desktop_->enterAsTab = true;
  int ticks = 0;
  fiber::registerProcedure("Ticker", [&](fiber::Thread&) {
    std::string a, b;
    Window w("Ticker", "Ticker");
    w.entry("?A", a, "@s10");
    w.entry("?B", b, "@s10");
    w.button("?Go", "&Go");
    if (!w.open()) return;
    while (auto e = w.accept()) {
      if (e.accepted("?Go")) w.timer(1);
      // The timer test comes first, so ticks grows on timer events only. The third one closes the
      // window, and the count stays at 3.
      if (e.timer() && ++ticks == 3) w.close();
    }
  });
  start("Ticker");
  Window* w = window("Ticker");
  ASSERT_TRUE(w);
  // The focus colour depends on a widget having the focus, which Qt gives only in the active
  // window.
  QApplication::setActiveWindow(renderer_->widget(*w));
  settle();
  auto* a = widget<QLineEdit>(*w, "?A");
  auto* b = widget<QLineEdit>(*w, "?B");
  // The field with the focus shows the program's colour in a frame of it.
  EXPECT_EQ(w->focus(), "?A");
  // 13238014 is 254 + 256*254 + 65536*201: the lowest byte is red, so the colour is fe, fe, c9 in
  // hex. name() writes it as "#fefec9", the form looked for in the style sheet.
  QString colour = QColor(0xfe, 0xfe, 0xc9).name();  // 13238014 as red, green, blue
  EXPECT_TRUE(a->styleSheet().contains("background-color:" + colour)) << a->styleSheet().toStdString();
  EXPECT_TRUE(a->styleSheet().contains("border:2px solid " + colour));
  EXPECT_TRUE(b->styleSheet().isEmpty());
  // Enter moves on as Tab does, and the colour goes with the focus.
  QTest::keyClicks(a, "x");
  // Return moves on only because enterAsTab is set; the model's focus and the style sheets of both
  // fields have to follow.
  QTest::keyClick(a, Qt::Key_Return);
  settle();
  EXPECT_EQ(w->focus(), "?B");
  EXPECT_TRUE(a->styleSheet().isEmpty());
  EXPECT_TRUE(b->styleSheet().contains(colour));
  EXPECT_TRUE(b->hasFocus());
  // A pass timer ticks under the Qt loop until its window closes.
  click(widget<QPushButton>(*w, "?Go"));
  // At most 50 rounds, so a timer that does not tick fails the checks below instead of hanging the
  // test.
  for (int i = 0; i < 50 && window("Ticker"); ++i) settle();
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(window("Ticker"), nullptr);
  fiber::unregisterProcedure("Ticker");
}

TEST_F(QtUi, AHiddenWindowIsNotShownUntilItIsUnhidden) {
  fiber::registerProcedure("Unseen", [](fiber::Thread&) {
    Window w("Unseen", "Unseen");
    w.button("?Go", "&Go");
    // Hidden before open(), so the widget exists from the start but is not shown until the model
    // asks for it.
    w.hide();
    if (!w.open()) return;
    while (auto e = w.accept()) {
    }
  });
  start("Unseen");
  Window* w = window("Unseen");
  ASSERT_TRUE(w);
  QWidget* top = renderer_->widget(*w);
  ASSERT_TRUE(top);
  EXPECT_FALSE(top->isVisible());
  w->hide(false);
  settle();
  EXPECT_TRUE(top->isVisible());
  w->hide();
  settle();
  EXPECT_FALSE(top->isVisible());
  // The window is hidden at this point, so it is ended by an event queued in the model and not
  // through its close box.
  w->queue({ui::EventKind::CloseWindow});
  settle();
  EXPECT_EQ(window("Unseen"), nullptr);
  fiber::unregisterProcedure("Unseen");
}

// Keys, mouse and the thumb of a list all reach the procedure as the
// model's events; the view tells the model how many rows a page holds.
TEST_F(QtUi, ListInputBecomesModelEvents) {
  std::vector<std::string> log;
  fiber::registerProcedure("Lister", [&](fiber::Thread&) {
    Window w("Lister", "Lister", ui::WindowKind::Window);
    // Two columns: Name, to the left, and Paid, to the right with two decimals. As the list is
    // paged, Down and the thumb reach the procedure as Scroll events, and as it locates, a typed
    // letter arrives as Locate.
    ui::List& l = w.list("?List", "60L(2)|~Name~@s20@40R~Paid~@n8.2@").paged(true).locates(true);  // paged by the procedure
    l.at(0, 0, 110, 100);
    w.alert("?List", ui::Key::MouseLeft2);
    w.alert("?List", ui::Key::Insert);
    if (!w.open()) return;
    // Paid is 1.5 times the row's number, so the second row shows 3.00.
    for (int i = 1; i <= 3; ++i) l.add({"Row " + std::to_string(i), static_cast<double>(i) * 1.5});
    while (auto e = w.accept()) {
      std::string s = std::to_string(static_cast<int>(e.kind));
      if (e.kind == ui::EventKind::Scroll) s += " scroll " + std::to_string(static_cast<int>(e.scroll));
      if (e.kind == ui::EventKind::Locate) s += std::string(" locate ") + e.character;
      if (e.kind == ui::EventKind::AlertKey) s += " alert " + std::string(ui::keyName(e.key));
      if (e.kind == ui::EventKind::NewSelection) s += " row " + std::to_string(l.selected());
      if (e.kind != ui::EventKind::OpenWindow && e.kind != ui::EventKind::OpenedWindow && e.kind != ui::EventKind::Sized &&
          e.kind != ui::EventKind::Selected)
        log.push_back(s);
    }
  });
  start("Lister");
  Window* w = window("Lister");
  ASSERT_TRUE(w);
  QApplication::setActiveWindow(renderer_->widget(*w));
  auto* table = widget<QTableView>(*w, "?List");
  ASSERT_TRUE(table);
  settle();
  // Whole rows only, as the division drops the rest: a viewport of 100 pixels with rows of 18
  // would hold 5.
  int shown = table->viewport()->height() / table->rowHeight(0);
  EXPECT_EQ(w->list("?List").pageRows(), shown);
  EXPECT_EQ(table->model()->index(1, 1).data().toString().trimmed(), "3.00");
  EXPECT_TRUE(table->model()->index(1, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);

  // Drops what opening the window logged, so the comparison below can be exact.
  log.clear();
  clickRow(table, 2);
  // The double click falls on the row already selected, so it adds its alert key but no second
  // NewSelection.
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(1, 0)).center());
  settle();
  QTest::keyClick(table, Qt::Key_Down);
  QTest::keyClick(table, Qt::Key_Insert);
  // Pressed without Shift, so the character to locate is a small b.
  QTest::keyClick(table, Qt::Key_B);
  settle();
  // The thumb is the model's 100 stops.
  auto* thumb = table->parentWidget()->findChild<QScrollBar*>();
  ASSERT_TRUE(thumb);
  // Moves the bar by a page, as a click beside its thumb does, and the model has to see that as
  // PageDown.
  thumb->triggerAction(QAbstractSlider::SliderPageStepAdd);
  settle();
  // Builds the kind number in the same way as the procedure does, so the wanted list does not
  // depend on the values of the enum.
  auto ev = [](ui::EventKind k) { return std::to_string(static_cast<int>(k)); };
  std::vector<std::string> want = {
      ev(ui::EventKind::NewSelection) + " row 2",
      ev(ui::EventKind::AlertKey) + " alert MouseLeft2",
      ev(ui::EventKind::Scroll) + " scroll " + std::to_string(static_cast<int>(ui::Scroll::Down)),
      ev(ui::EventKind::AlertKey) + " alert Insert",
      ev(ui::EventKind::Locate) + " locate b",
      ev(ui::EventKind::Scroll) + " scroll " + std::to_string(static_cast<int>(ui::Scroll::PageDown)),
  };
  // Compares the order and the number of events too, so an extra one fails the test as surely as a
  // missing one.
  EXPECT_EQ(log, want);
  renderer_->widget(*w)->close();
  settle();
  fiber::unregisterProcedure("Lister");
}

TEST_F(QtUi, DittoKeysAndSingleClicksBecomeModelKeys) {
  std::vector<std::string> log;
  fiber::registerProcedure("Clicker", [&](fiber::Thread&) {
    std::string name, mail = "a@b.c";
    Window w("Clicker", "Clicker", ui::WindowKind::Window);
    w.entry("?Name", name, "@s20").at(0, 0, 80, 12);
    w.string("?Mail", mail, "@s20").at(0, 20, 80, 12);
    w.entry("?Other", name, "@s20").at(0, 40, 80, 12);
    ui::List& l = w.list("?List", "60L(2)|~Name~@s20@");
    l.at(0, 60, 110, 60);
    // Alerts belong to single controls: ?Other is an entry of the same kind but has none, so the
    // click on it below must leave no trace in the log.
    w.alert("?Name", ui::Key::CtrlApostrophe);
    w.alert("?Name", ui::Key::CtrlGrave);
    w.alert("?Mail", ui::Key::MouseLeft);
    w.alert("?List", ui::Key::MouseLeft);
    if (!w.open()) return;
    for (int i = 1; i <= 3; ++i) l.add({"Row " + std::to_string(i)});
    while (auto e = w.accept())
      if (e.kind == ui::EventKind::AlertKey) log.push_back(e.control + " " + std::string(ui::keyName(e.key)));
      else if (e.kind == ui::EventKind::NewSelection) log.push_back(e.control + " row " + std::to_string(l.selected()));
  });
  start("Clicker");
  Window* w = window("Clicker");
  ASSERT_TRUE(w);
  auto* name = focusIn<QLineEdit>(*w, "?Name");
  ASSERT_TRUE(name);
  QTest::keyClick(name, Qt::Key_Apostrophe, Qt::ControlModifier);
  QTest::keyClick(name, Qt::Key_QuoteLeft, Qt::ControlModifier);
  QTest::keyClick(name, Qt::Key_Apostrophe);  // typing, not the key
  settle();
  // ?Mail is a plain string, not an entry, and its click is still expected as an alert key.
  QTest::mouseClick(renderer_->control(*w, "?Mail"), Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseClick(renderer_->control(*w, "?Other"), Qt::LeftButton, {}, QPoint(3, 3));  // not alerted there
  settle();
  clickRow(widget<QTableView>(*w, "?List"), 2);
  // On the list the new selection comes before the mouse key, so a procedure that handles the
  // click already finds row 2 selected.
  std::vector<std::string> want = {"?Name CtrlApostrophe", "?Name CtrlGrave", "?Mail MouseLeft", "?List row 2",
                                   "?List MouseLeft"};
  EXPECT_EQ(log, want);
  // The way back from the names that keyName() writes into the log.
  EXPECT_EQ(ui::keyFromName("CtrlApostrophe"), ui::Key::CtrlApostrophe);
  EXPECT_EQ(ui::keyFromName("MouseLeft"), ui::Key::MouseLeft);
  renderer_->widget(*w)->close();
  settle();
  fiber::unregisterProcedure("Clicker");
}

TEST_F(QtUi, EntryOptionsAndSpinButtons) {
  int count = 4, page = 3;
  fiber::registerProcedure("Options", [&](fiber::Thread&) {
    std::string code, secret;
    Window w("Options", "Options");
    w.entry("?Code", code, "@s8").upper(true);
    w.entry("?Secret", secret, "@s8").password(true);
    // Starting from 4 with a top of 5, one step up is allowed and the next one is past the range.
    w.spin("?Count", count, "@n2", 0, 5);
    // Unlike ?Count, this one takes a number outside 1 to 10 and corrects it later.
    w.spin("?Page", page, "@n4", 1, 10).clampInput();
    if (!w.open()) return;
    while (w.accept()) {
    }
  });
  start("Options");
  Window* w = window("Options");
  ASSERT_TRUE(w);
  auto* code = widget<QLineEdit>(*w, "?Code");
  QTest::keyClicks(code, "ab1");
  settle();
  // The small letters were typed as they are; the field and the model's screen text both have to
  // hold them in capitals.
  EXPECT_EQ(code->text(), "AB1");
  EXPECT_EQ((*w)["?Code"].screen(), "AB1");
  // Past its width a key is refused aloud, never cut by the widget.
  QTest::keyClicks(code, "cdefgh");
  settle();
  // 32767 is Qt's default, so the limit of 8 is not set on the widget. After "AB1" there is room
  // for five of the six letters: "cdefg" goes in, and "h" is refused with the line checked below.
  EXPECT_EQ(code->maxLength(), 32767);
  EXPECT_EQ(code->text(), "AB1CDEFG");
  EXPECT_EQ(w->refusedLine(), "This field takes no more than 8 characters");
  EXPECT_EQ(widget<QLineEdit>(*w, "?Secret")->echoMode(), QLineEdit::Password);
  QWidget* top = renderer_->widget(*w);
  EXPECT_EQ(top->minimumSize(), top->maximumSize()) << "a window not declared resizable keeps its size";
  auto* spin = widget<QAbstractSpinBox>(*w, "?Count");
  ASSERT_TRUE(spin);
  spin->stepBy(1);
  settle();
  EXPECT_EQ(count, 5) << "the spin buttons step the variable";
  EXPECT_EQ(spin->text().trimmed(), "5");
  // Its context menu would run a loop of its own: it does not open.
  QTimer::singleShot(500, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), spin->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(spin, &menuEvent);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  spin->stepBy(1);  // past the top: refused
  settle();
  EXPECT_EQ(count, 5);
  EXPECT_EQ(spin->text().trimmed(), "5");
  // A spin that clamps takes a number beyond its range; the model brings
  // it to the nearer end.
  auto* pageBox = widget<QAbstractSpinBox>(*w, "?Page");
  ASSERT_TRUE(pageBox);
  // The focus matters here: the number is corrected when the box is left, so the test has to enter
  // it first.
  pageBox->setFocus(Qt::MouseFocusReason);
  settle();
  pageBox->selectAll();
  QTest::keyClicks(pageBox, "25");
  EXPECT_EQ(pageBox->text().trimmed(), "25") << "the box does not refuse what is typed";
  // Leaving the box is what brings 25 down to 10, in the variable as well as in the text.
  QTest::keyClick(pageBox, Qt::Key_Tab);
  settle();
  EXPECT_EQ(page, 10);
  EXPECT_EQ(pageBox->text().trimmed(), "10");
  // Placement may still size a window the user cannot resize.
  ui::Placement p = w->placement();
  // 40 units wider than now, at the same height. The window's smallest and largest size are equal,
  // so both have to move with it for the new width to hold.
  p.width = renderer_->units().toX(top->width()) + 40;
  p.height = renderer_->units().toY(top->height());
  w->placement(p);
  settle();
  EXPECT_EQ(top->width(), renderer_->units().x(p.width));
  EXPECT_EQ(top->minimumSize(), top->maximumSize());
  renderer_->widget(*w)->close();
  settle();
  fiber::unregisterProcedure("Options");
}

// Values travel through the colour, font and date dialogs in the model's
// own forms: colours as R + 256*G + 65536*B, dates as day numbers.
TEST_F(QtUi, ColourFontAndDateDialogsKeepTheModelsEncodings) {
  int colour = 255;  // red
  // Italic and underline are on and strike-out is off; the test later changes the last two in
  // opposite directions, so neither can pass by keeping its old value.
  ui::Font font{"Liberation Serif", 12, 4242, 700, true, true, false};
  // makeDate takes month, day and year, in that order: this is the 1st of March 2024, as the
  // calendar check below confirms.
  int day = base::makeDate(3, 1, 2024);
  bool gotColour = false, gotFont = false, gotDate = false;
  fiber::registerProcedure("Chooser", [&](fiber::Thread&) {
    gotColour = ui::colourDialog("Colour", colour);
    gotFont = ui::fontDialog("Font", font);
    gotDate = ui::dateDialog(day);
  });
  start("Chooser");
  // The procedure opens its dialogs one after another, so the question in front is looked up again
  // after each answer.
  auto current = [&] { return renderer_->question(*desktop_->questions().front()); };
  ASSERT_EQ(desktop_->questions().size(), 1u);
  auto* colours = qobject_cast<QColorDialog*>(current());
  ASSERT_TRUE(colours);
  EXPECT_FALSE(colours->isModal());
  EXPECT_EQ(colours->currentColor(), QColor(255, 0, 0));
  colours->setCurrentColor(QColor(0, 128, 255));
  QMetaObject::invokeMethod(colours, "accept");
  settle();
  EXPECT_TRUE(gotColour);
  // Red is the lowest part, so red 0, green 128 and blue 255 give 0 + 32768 + 16711680 = 16744448.
  EXPECT_EQ(colour, 0 + 256 * 128 + 65536 * 255);

  auto* fonts = qobject_cast<QFontDialog*>(current());
  ASSERT_TRUE(fonts);
  EXPECT_EQ(fonts->currentFont().pointSize(), 12);
  EXPECT_TRUE(fonts->currentFont().italic());
  EXPECT_EQ(fonts->currentFont().weight(), QFont::Bold);
  EXPECT_TRUE(fonts->currentFont().underline());
  EXPECT_FALSE(fonts->currentFont().strikeOut());
  // The user ticks strike-out and clears underline.
  QFont changed = fonts->currentFont();
  changed.setUnderline(false);
  changed.setStrikeOut(true);
  fonts->setCurrentFont(changed);
  QMetaObject::invokeMethod(fonts, "accept");
  settle();
  EXPECT_TRUE(gotFont);
  EXPECT_EQ(font.size, 12);
  EXPECT_EQ(font.colour, 4242) << "the font dialog has no colour: it stays";
  EXPECT_EQ(font.weight, 700);
  EXPECT_TRUE(font.italic);
  EXPECT_FALSE(font.underline);
  EXPECT_TRUE(font.strikeOut);

  QWidget* dates = current();
  ASSERT_TRUE(dates);
  EXPECT_EQ(dates->windowTitle(), "Select a Date");
  auto* calendar = dates->findChild<QCalendarWidget*>();
  ASSERT_TRUE(calendar);
  EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 1));
  // Another day is chosen before cancelling, so the check shows that the choice is dropped and not
  // merely that nothing was chosen.
  calendar->setSelectedDate(QDate(2025, 12, 31));
  QMetaObject::invokeMethod(dates, "reject");  // Cancel leaves the date alone
  settle();
  EXPECT_FALSE(gotDate);
  EXPECT_EQ(day, base::makeDate(3, 1, 2024));
  fiber::unregisterProcedure("Chooser");
}

// Declared here because the next test uses it before its definition further down.
std::vector<unsigned char> makeJpeg(int width, int height, unsigned char r, unsigned char g, unsigned char b);

TEST_F(QtUi, SheetsDatesAndPictures) {
  // 30 by 20 is what the size hint of the image control is compared with below.
  auto bytes = makeJpeg(30, 20, 10, 200, 10);
  std::string photo = testing::TempDir() + "qtui_photo.jpg";
  {
    // The block closes the stream, so the whole file is on disk before the procedure loads the
    // picture.
    std::ofstream out(photo, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  int joined = base::makeDate(3, 1, 2024);
  std::vector<int> tabsSeen;
  fiber::registerProcedure("Sheet", [&](fiber::Thread&) {
    std::string name;
    Window w("Sheet", "Sheet");
    w.sheet("?Sheet");
    w.tab("?Sheet", "?Tab1", "&General");
    w.tab("?Sheet", "?Tab2", "&Dates");
    w.entry("?Name", name, "@s20").parent("?Tab1");
    w.image("?Photo", photo, ui::ImageMode::Stretched).parent("?Tab1");
    w.prompt("?Joined:Prompt", "&Joined:").parent("?Tab2");
    w.entry("?Joined", joined, "@d6").parent("?Tab2");
    w.button("?Back", "&Back");
    if (!w.open()) return;
    while (auto e = w.accept()) {
      // The model counts tabs from 1 and Qt from 0: setCurrentIndex(1) below is choice 2 here, and
      // choose(1) is Qt's index 0.
      if (e.newSelection("?Sheet")) tabsSeen.push_back(w["?Sheet"].choice());
      if (e.accepted("?Back")) w["?Sheet"].choose(1);
    }
  });
  start("Sheet");
  Window* w = window("Sheet");
  ASSERT_TRUE(w);
  auto* tabs = widget<QTabWidget>(*w, "?Sheet");
  ASSERT_TRUE(tabs);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), "&Dates");
  // The picture came through the JPEG loader.
  QWidget* photoView = renderer_->control(*w, "?Photo");
  ASSERT_TRUE(photoView);
  EXPECT_EQ(photoView->sizeHint(), QSize(30, 20));
  // The user chooses a tab; the procedure chooses one back.
  tabs->setCurrentIndex(1);
  settle();
  EXPECT_EQ((*w)["?Sheet"].choice(), 2);
  // Just one entry, so the user's change of tab is reported once.
  EXPECT_EQ(tabsSeen, std::vector<int>{2});
  click(widget<QPushButton>(*w, "?Back"));
  EXPECT_EQ(tabs->currentIndex(), 0);
  // A date entry picks its day from the calendar.
  tabs->setCurrentIndex(1);
  settle();
  auto* date = widget<QLineEdit>(*w, "?Joined");
  ASSERT_TRUE(date);
  // The expected text comes from the model's own format() with the same picture, so the test does
  // not fix a layout for the date.
  EXPECT_EQ(date->text().toStdString(), ui::format(ui::Value(std::int64_t(joined)), "@d6"));
  auto* pick = date->parentWidget()->findChild<QToolButton*>();
  ASSERT_TRUE(pick);
  click(pick);
  // The calendar belongs to the button and is looked up only after the click on it.
  auto* calendar = pick->findChild<QCalendarWidget*>();
  ASSERT_TRUE(calendar);
  EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 1));
  // Qt sends activated when the user picks a day by double click or Enter. Selecting a day alone
  // would not be that choice.
  emit calendar->activated(QDate(2024, 4, 15));
  settle();
  EXPECT_EQ(joined, base::makeDate(4, 15, 2024));
  renderer_->widget(*w)->close();
  settle();
  fiber::unregisterProcedure("Sheet");
}

// A small JPEG made with libjpeg itself.
std::vector<unsigned char> makeJpeg(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  // Set before jpeg_create_compress, which already reports its errors through it.
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 the library allocates the memory itself and leaves it to the
  // caller to free.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Chooses its defaults from in_color_space, so that has to be set first; the quality comes
  // after, or the defaults would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(width * 3);
  // Three bytes for each pixel. One row is enough, as the loop below writes the same row for the
  // whole height.
  for (int x = 0; x < width; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
  // jpeg_write_scanlines moves next_scanline on, which is what ends the loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  // out and size are final only after jpeg_finish_compress, as the buffer can be replaced while it
  // grows.
  std::vector<unsigned char> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  // Destroying the compressor does not free the output buffer; the bytes have been copied by now.
  free(out);
  return bytes;
}

// Pages black over one half: the first over its top, the others over their
// bottom, so that a picture of a control tells which page it shows.
void halfPages(report::PageQueue& q, int count) {
  for (int i = 1; i <= count; ++i) {
    report::Page p;
    p.number = i;
    report::Op box;
    box.kind = report::OpKind::Box;
    box.w = q.pageWidth();
    box.h = q.pageHeight() / 2;
    box.y = i == 1 ? 0 : q.pageHeight() / 2;
    box.a = 10;
    box.b = 0;
    box.c = 0;
    p.ops.push_back(box);
    q.push(std::move(p));
  }
}

// fx and fy are fractions of the width and height and have to stay below 1, which would be one
// pixel past the edge. In a picture of 300 by 400, 0.5 and 0.25 read the pixel at 150, 100. Dark
// means a grey value under 64 of 255.
bool dark(const QImage& img, double fx, double fy) {
  return qGray(img.pixel(static_cast<int>(img.width() * fx), static_cast<int>(img.height() * fy))) < 64;
}

// The preview's pages: painted by the report engine onto image controls
// that lie at their own positions on a scrolling area; clicks and window
// sizes reach the model, which lays the thumbnails again.
TEST_F(QtUi, PreviewShowsPagesOnAScrollingArea) {
  report::PageQueue pages;
  // Five pages are one more than the grid of two by two used below, so one thumbnail has to stay
  // hidden.
  halfPages(pages, 5);
  // The queue is borrowed, not copied, so it has to outlive the preview; the test closes the
  // preview before it ends.
  fiber::registerProcedure("PreviewCaller", [&pages](fiber::Thread& t) { PreviewReport(t, pages); });
  start("PreviewCaller");
  Window* w = window("PreviewReport");
  ASSERT_TRUE(w);
  const qtui::DialogUnits& u = renderer_->units();
  auto* area = qobject_cast<QScrollArea*>(renderer_->control(*w, "?PageArea"));
  QWidget* page = renderer_->control(*w, "?PageImage");
  ASSERT_TRUE(area && page);
  EXPECT_TRUE(area->widget()->isAncestorOf(page)) << "the page lies on the area, not in the form's layout";
  // True when the widget lies exactly where the model's rectangle says, after turning its dialog
  // units into pixels.
  auto placedAsModel = [&](const char* id) {
    const ui::Rect& at = (*w)[id].at();
    return renderer_->control(*w, id)->geometry() == QRect(u.x(at.x), u.y(at.y), u.x(at.width), u.y(at.height));
  };
  // At page width the page fills the width beside the vertical scroll bar,
  // with no horizontal one.
  EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(page->geometry().left(), u.x((*w)["?PageImage"].at().x));
  EXPECT_EQ(page->geometry().top(), u.y((*w)["?PageImage"].at().y));
  EXPECT_EQ(page->width(), area->viewport()->width());
  // The toolbar buttons show our own compiled-in pictures, whatever the
  // case of the name.
  auto* tools = renderer_->widget(*w)->findChild<QToolBar*>();
  ASSERT_TRUE(tools);
  // Counts only tool buttons that show a picture and no text beside it.
  int pictured = 0;
  for (QAction* a : tools->actions())
    if (!a->icon().isNull() && a->text().isEmpty()) ++pictured;
  EXPECT_EQ(pictured, 3) << "print, exit and zoom";
  EXPECT_FALSE(qtui::loadImage("PRINT.ICO").isNull());
  EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << "a page at page width is taller than the window";
  QImage shot = page->grab().toImage();
  // The first page is black down to its middle, so a quarter of the way down is dark and three
  // quarters down is not.
  EXPECT_TRUE(dark(shot, 0.5, 0.25));
  EXPECT_FALSE(dark(shot, 0.5, 0.75));

  // A click on the page shows the thumbnails: the box under each, each
  // thumbnail its page.
  QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(20, 20));
  settle();
  EXPECT_TRUE((*w)["?PageImage"].hidden());
  // Set through the model's input and not through a widget, so the renderer has to be asked for a
  // pump afterwards.
  ASSERT_TRUE(ui::input::set(*w, "?Across", "2"));
  ASSERT_TRUE(ui::input::set(*w, "?Down", "2"));
  renderer_->requestPump();
  settle();
  for (const char* id : {"?Thumb1", "?Thumb2", "?Thumb3", "?Thumb4", "?Box1", "?Box4"}) {
    EXPECT_TRUE(renderer_->control(*w, id)->isVisible()) << id;
    EXPECT_TRUE(placedAsModel(id)) << id;
  }
  // Two across and two down show four pages, and the fifth waits for another view.
  EXPECT_FALSE(renderer_->control(*w, "?Thumb5")->isVisible());
  EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "the grid fits below the toolbar";
  EXPECT_EQ(renderer_->control(*w, "?Box2")->geometry(), renderer_->control(*w, "?Thumb2")->geometry());
  QImage first = renderer_->control(*w, "?Thumb1")->grab().toImage();
  QImage second = renderer_->control(*w, "?Thumb2")->grab().toImage();
  EXPECT_TRUE(dark(first, 0.5, 0.25));
  // The second thumbnail is light at the top and dark at the bottom, the reverse of the first, so
  // it is not a repeat of page 1.
  EXPECT_FALSE(dark(second, 0.5, 0.25));
  EXPECT_TRUE(dark(second, 0.5, 0.75));
  QImage box = renderer_->control(*w, "?Box3")->grab().toImage();
  // Reads the leftmost column of pixels, which belongs to the border; the middle of the box is the
  // fill.
  EXPECT_TRUE(dark(box, 0, 0.5)) << "black border";
  EXPECT_EQ(QColor(box.pixel(box.width() / 2, box.height() / 2)), QColor(Qt::white)) << "white fill";
  // The same page at the same size is painted once.
  std::string ref = (*w)["?Thumb2"].icon();
  QSize size = renderer_->control(*w, "?Thumb2")->size();
  // Copies of a QImage that share their data have the same cache key, so equal keys from two calls
  // mean that the second did not paint again.
  EXPECT_EQ(qtui::pageImage(ref, size).cacheKey(), qtui::pageImage(ref, size).cacheKey());

  // The user widens the window: the model lays the thumbnails again.
  int before = (*w)["?Thumb1"].at().width;
  QWidget* top = renderer_->widget(*w);
  // Only the height is raised; that the thumbnail gets wider as well shows that the model worked
  // the grid out afresh.
  top->resize(top->width(), top->height() + 300);
  settle();
  EXPECT_GT((*w)["?Thumb1"].at().width, before);
  EXPECT_TRUE(placedAsModel("?Thumb1"));

  // A click on the second thumbnail zooms to that page.
  QTest::mouseClick(renderer_->control(*w, "?Thumb2"), Qt::LeftButton, {}, QPoint(5, 5));
  settle();
  ASSERT_FALSE((*w)["?PageImage"].hidden());
  // The index counts from 0, so 1 is the second page. The picture alone could not tell it from
  // pages 3 to 5.
  EXPECT_EQ(report::resolvePageRef((*w)["?PageImage"].icon()).index, 1);
  shot = page->grab().toImage();
  EXPECT_TRUE(dark(shot, 0.5, 0.75));
  EXPECT_FALSE(dark(shot, 0.5, 0.25));

  // Pressed through the model's input again, so the pump is needed for the window to go.
  ASSERT_TRUE(ui::input::press(*w, "?Exit"));
  renderer_->requestPump();
  settle();
  EXPECT_EQ(window("PreviewReport"), nullptr);
}

TEST(Jpeg, DecodesAndSurvivesBrokenFiles) {
  auto bytes = makeJpeg(40, 24, 200, 30, 30);
  QImage img = pictures::decodeJpeg(bytes.data(), bytes.size());
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), QSize(40, 24));
  QColor c = img.pixelColor(20, 12);
  // JPEG loses a little of each colour even at quality 95, so the values may be off by 8.
  EXPECT_NEAR(c.red(), 200, 8);
  EXPECT_NEAR(c.green(), 30, 8);
  // Cut short, garbage and empty: no picture, no crash.
  EXPECT_TRUE(pictures::decodeJpeg(bytes.data(), 20).isNull());
  std::vector<unsigned char> junk(100, 0x55);
  // Begins as a JPEG file does, so the loader cannot turn it down by its first bytes alone.
  junk[0] = 0xFF, junk[1] = 0xD8, junk[2] = 0xFF;
  EXPECT_TRUE(pictures::decodeJpeg(junk.data(), junk.size()).isNull());
  EXPECT_TRUE(pictures::decodeJpeg(nullptr, 0).isNull());
}

}  // namespace
