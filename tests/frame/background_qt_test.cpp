// The chosen background on screen: the Qt backend paints a form's picture
// under its controls, from the program's own compiled-in pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "common/globals.h"
#include "frame/background.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/qtui/renderer.h"
#include "runtime/qtui/views.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/window.h"
#include "support/qtapp.h"

namespace qv {
namespace {

TEST(BackgroundOnScreen, TheProgramsPicturesAreCompiledIn) {
  test::qtApplication();
  for (const char* name : {"WinBG1.bmp", "WinBG2.bmp", "WinBG3.bmp", "Wood.bmp", "linen.jpg", "~BG2.BMP", "~BG10.JPG",
                           "~Marrowdene.JPG", "~PIC5.JPG"})
    EXPECT_FALSE(qtui::loadImage(name).isNull()) << name;
}

TEST(BackgroundOnScreen, AFormShowsItsPictureUnderItsControls) {
  test::qtApplication();
  resetGlobals();
  GLO.WALLPAPERONOFF = Wood;
  auto scheduler = std::make_unique<fiber::Scheduler>();
  auto desktop = std::make_unique<ui::Desktop>(*scheduler);
  auto renderer = std::make_unique<qtui::Renderer>(*desktop);
  renderer->onAllEnded = [] {};
  InstallWindowBackgrounds(*desktop);
  ui::Window* shown = nullptr;
  scheduler->start(
      [&shown](fiber::Thread&) {
        ui::Window w("Probe", "Probe", ui::WindowKind::Window);
        w.role(ui::WindowRole::Browse);
        w.button("?Close", "Close");
        w.open();
        shown = &w;
        while (auto e = w.accept())
          if (e.accepted("?Close")) w.close();
      },
      "Probe");
  ASSERT_TRUE(renderer->settle(3000));
  ASSERT_TRUE(shown);
  QWidget* top = renderer->widget(*shown);
  ASSERT_TRUE(top);
  top->resize(300, 200);
  QImage shot = top->grab().toImage();
  QImage wood = qtui::loadImage("Wood.bmp");
  // A corner away from the button shows the wood, tiled from the top left.
  EXPECT_EQ(QColor(shot.pixel(1, 1)).rgb(), QColor(wood.pixel(1, 1)).rgb());
  scheduler.reset();
  renderer.reset();
  desktop.reset();
  resetGlobals();
}

}  // namespace
}  // namespace qv
