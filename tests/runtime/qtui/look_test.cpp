// How the Qt backend looks: the program's own window icon, lists whose
// last column reaches the right edge and that show no scroll bar while
// their rows fit.
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "common/preview.h"
#include "fixture.h"
#include "runtime/qtui/views.h"
#include "runtime/report/pages.h"
#include "runtime/ui/input.h"

namespace qv::qtuitest {
namespace {

using Look = QtUi;

QImage argb(const QImage& i) { return i.convertToFormat(QImage::Format_ARGB32); }

TEST_F(Look, WindowsCarryTheProgramsIcon) {
  start("DemoMain");
  Window* browse = openBrowse();
  ASSERT_TRUE(browse);
  const QImage ours(QStringLiteral(":/program.png"));
  ASSERT_FALSE(ours.isNull());
  EXPECT_EQ(argb(QApplication::windowIcon().pixmap(ours.size()).toImage()), argb(ours));
  for (QWidget* w : {renderer_->frame(), renderer_->widget(*browse)}) {
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
  }
}

// The table's own bar and the pager beside it.
std::vector<QScrollBar*> visibleBars(QTableView* t) {
  std::vector<QScrollBar*> bars;
  if (t->verticalScrollBar()->isVisible()) bars.push_back(t->verticalScrollBar());
  for (QScrollBar* b : t->parentWidget()->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly))
    if (b->isVisible()) bars.push_back(b);
  return bars;
}

int rightEdge(QTableView* t) {
  const int last = t->model()->columnCount() - 1;
  return t->columnViewportPosition(last) + t->columnWidth(last);
}

TEST_F(Look, TheLastColumnFillsTheListAndFewRowsNeedNoScrollBar) {
  start("DemoMain");
  Window* browse = openBrowse();
  ASSERT_TRUE(browse);
  auto* table = widget<QTableView>(*browse, "?Browse:1");
  ASSERT_TRUE(table);
  EXPECT_EQ(rightEdge(table), table->viewport()->width());
  EXPECT_TRUE(visibleBars(table).empty()) << "three rows fit";

  // A wider window: the last column follows; the model keeps its width.
  const int modelWidth = browse->list("?Browse:1").columns().back().width;
  QWidget* top = renderer_->widget(*browse);
  top->resize(top->width() + 120, top->height());
  settle();
  EXPECT_EQ(rightEdge(table), table->viewport()->width());
  EXPECT_EQ(browse->list("?Browse:1").columns().back().width, modelWidth);
}

TEST_F(Look, RowsBeyondTheListScroll) {
  for (int i = 0; i < 40; ++i) demo::things().push_back({"Thing " + std::to_string(i), i});
  start("DemoMain");
  Window* browse = openBrowse();
  ASSERT_TRUE(browse);
  auto* table = widget<QTableView>(*browse, "?Browse:1");
  ASSERT_TRUE(table);
  EXPECT_EQ(visibleBars(table).size(), 1u);
}

}  // namespace
}  // namespace qv::qtuitest

namespace qv::qtuitest {
namespace {

// A letter body in a window of its own.
void LetterBody(fiber::Thread&) {
  static std::string body = "<p>Dear <b>member</b>,</p>";
  Window w("LetterBody", "Letter Body", ui::WindowKind::MdiChild);
  w.layout(ui::Layout::Rows);
  w.richText("?Body", body).at(4, 4, 300, 120);
  w.button("?OK", "OK");
  if (!w.open()) return;
  while (auto e = w.accept())
    if (e.accepted("?OK")) w.close();
}

TEST_F(Look, TheRichTextToolbarsShowPictures) {
  fiber::registerProcedure("LetterBody", LetterBody);
  start("LetterBody");
  Window* w = window("LetterBody");
  ASSERT_TRUE(w);
  QWidget* top = renderer_->widget(*w);
  ASSERT_TRUE(top);
  const auto bars = top->findChildren<QToolBar*>();
  ASSERT_EQ(bars.size(), 2);
  int commands = 0;
  for (QToolBar* bar : bars)
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || qobject_cast<QWidgetAction*>(a)) continue;
      ++commands;
      EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
      ASSERT_TRUE(button);
      EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << a->text().toStdString();
    }
  EXPECT_EQ(commands, 15);
}

}  // namespace
}  // namespace qv::qtuitest

namespace qv::qtuitest {
namespace {

// A window of its own with status sections (the preview) shows them in a
// bar under everything else.
TEST_F(Look, AWindowsOwnStatusBarShowsItsSections) {
  static report::PageQueue pages;
  if (pages.size() == 0)
    for (int i = 1; i <= 3; ++i) {
      report::Page p;
      p.number = i;
      pages.push(std::move(p));
    }
  fiber::registerProcedure("PreviewCaller", [](fiber::Thread& t) { PreviewReport(t, pages); });
  start("PreviewCaller");
  Window* w = window("PreviewReport");
  ASSERT_TRUE(w);
  QWidget* top = renderer_->widget(*w);
  ASSERT_TRUE(top);
  auto* bar = top->findChild<QStatusBar*>();
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isVisible());
  QStringList shown;
  for (QLabel* l : bar->findChildren<QLabel*>()) shown << l->text();
  EXPECT_TRUE(shown.contains(QStringLiteral("Page 1 of 3"))) << shown.join(",").toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Zoom (Page Width)"))) << shown.join(",").toStdString();
  auto* area = renderer_->control(*w, "?PageArea");
  ASSERT_TRUE(area);
  EXPECT_LE(area->mapTo(top, QPoint(0, area->height())).y(), bar->mapTo(top, QPoint(0, 0)).y())
      << "the pages end above the status bar";
  ASSERT_TRUE(ui::input::press(*w, "?Exit"));
  renderer_->requestPump();
  settle();
}

}  // namespace
}  // namespace qv::qtuitest

namespace qv::qtuitest {
namespace {

// A window whose controls all have a place and a size shows each where the
// model puts it, counted from the window's corner also on an option group,
// and moves it when the model lays the window out again.
TEST_F(Look, PlacedControlsStandWhereTheModelPutsThem) {
  fiber::registerProcedure("Placed", [](fiber::Thread&) {
    std::string choice = "A";
    Window w("Placed", "Placed");
    w.list("?List", "40L@s10@").at(4, 4, 120, 80);
    w.option("?Choice", choice).at(4, 90, 100, 20);
    w.radio("?Choice", "?A", "A", "A").at(10, 96, 30, 10);
    w.button("?OK", "OK").at(130, 4, 40, 14);
    if (!w.open()) return;
    while (auto e = w.accept())
      if (e.accepted("?OK")) w["?OK"].at(130, 30, 40, 14);
  });
  start("Placed");
  Window* w = window("Placed");
  ASSERT_TRUE(w);
  const qtui::DialogUnits& du = renderer_->units();
  QWidget* ok = renderer_->control(*w, "?OK");
  QWidget* radio = renderer_->control(*w, "?A");
  ASSERT_TRUE(ok && radio);
  EXPECT_EQ(ok->geometry(), QRect(du.x(130), du.y(4), du.x(40), du.y(14)));
  EXPECT_EQ(radio->geometry(), QRect(du.x(10) - du.x(4), du.y(96) - du.y(90), du.x(30), du.y(10)));
  ASSERT_TRUE(ui::input::press(*w, "?OK"));
  renderer_->requestPump();
  settle();
  EXPECT_EQ(ok->geometry().topLeft(), QPoint(du.x(130), du.y(30)));
}

}  // namespace
}  // namespace qv::qtuitest
