// The frame's children on screen follow the model's arrangements: the
// model hears the client area's size from the renderer and the widgets
// take the placements and states it works out.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "fixture.h"
#include "runtime/qtui/views.h"

namespace qv::qtuitest {
namespace {

class QtArrange : public QtUi {
 protected:
  void SetUp() override {
    QtUi::SetUp();
    fiber::registerProcedure("Arranged", [](fiber::Thread&) {
      std::string a;
      Window w("Arranged", "Arranged", ui::WindowKind::MdiChild);
      w.resizable(true);
      w.entry("?A", a);
      w.placement({20, 20, 120, 60, false, false});
      if (!w.open()) return;
      while (w.accept()) {
      }
    });
  }
  void TearDown() override {
    fiber::unregisterProcedure("Arranged");
    QtUi::TearDown();
  }
  QMdiSubWindow* sub(Window* w) { return qobject_cast<QMdiSubWindow*>(renderer_->widget(*w)); }
  void arrange(ui::Arrangement how) {
    desktop_->arrange(how);
    settle();
  }
};

// Within the rounding of dialog units.
void near(int got, int want, const char* what) { EXPECT_NEAR(got, want, 4) << what; }

TEST_F(QtArrange, TheChildrensWidgetsFollowEachArrangement) {
  start("DemoMain");
  auto* frame = qobject_cast<QMainWindow*>(renderer_->frame());
  ASSERT_TRUE(frame);
  frame->resize(900, 600);
  settle();
  for (int i = 0; i < 3; ++i) start("Arranged");
  std::vector<Window*> ws = windows("Arranged");
  ASSERT_EQ(ws.size(), 3u);
  auto* area = qobject_cast<QMdiArea*>(sub(ws[0])->mdiArea());
  ASSERT_TRUE(area);
  QSize room = area->viewport()->size();
  const qtui::DialogUnits& du = renderer_->units();
  EXPECT_EQ(desktop_->clientArea().width, du.toX(room.width())) << "the renderer reports the area";
  EXPECT_EQ(desktop_->clientArea().height, du.toY(room.height()));

  sub(ws[2])->showMaximized();
  settle();
  ASSERT_TRUE(ws[2]->placement().maximized);
  arrange(ui::Arrangement::Tile);
  // Two columns: the first window whole height, the other two above each other.
  QRect a = sub(ws[0])->geometry(), b = sub(ws[1])->geometry(), c = sub(ws[2])->geometry();
  EXPECT_FALSE(sub(ws[2])->isMaximized()) << "restored to take its cell";
  near(a.left(), 0, "first left");
  near(a.top(), 0, "first top");
  near(a.width(), room.width() / 2, "first width");
  near(a.height(), room.height(), "first height");
  near(b.left(), room.width() / 2, "second left");
  near(b.height(), room.height() / 2, "second height");
  near(c.top(), room.height() / 2, "third top");
  near(c.right() + 1, room.width(), "third right");
  near(c.bottom() + 1, room.height(), "third bottom");

  // Cascade: each a caption lower than the one behind it, the last in front.
  arrange(ui::Arrangement::Cascade);
  QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
  ASSERT_EQ(stack.size(), 3);
  EXPECT_EQ(stack.last(), sub(desktop_->stacked().back()));
  int caption = sub(ws[0])->contentsMargins().top();
  near(sub(ws[1])->y() - sub(ws[0])->y(), caption, "cascade step");
  EXPECT_EQ(sub(ws[1])->size(), sub(ws[0])->size());

  // Arrange Icons: a minimized child at the bottom left.
  sub(ws[1])->showMinimized();
  settle();
  ASSERT_TRUE(ws[1]->placement().minimized);
  sub(ws[1])->move(200, 100);
  settle();
  arrange(ui::Arrangement::Icons);
  EXPECT_TRUE(sub(ws[1])->isMinimized());
  near(sub(ws[1])->x(), 0, "icon left");
  near(sub(ws[1])->geometry().bottom() + 1, room.height(), "icon bottom");
}

}  // namespace
}  // namespace qv::qtuitest
