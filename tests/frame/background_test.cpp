/*
 * Tests the mapping from a stored wallpaper choice and a window's role to a picture and image
 * mode, then the effect of that mapping on windows as they open, and last the window where the
 * user makes the choices. Both fixtures put the background hook on the driver's desktop before
 * their windows open, since the hook acts at opening. Choices travel through GLO.WALLPAPERONOFF
 * and the settings file: a selection test seeds them, opens the window, presses controls by id,
 * and reads them back after the window has closed.
 */
#include "frame/background.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "frame/settings_fixture.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/window.h"

namespace qv::settingstest {
namespace {

using ui::ImageMode;
using ui::WindowRole;

TEST(WindowBackground, FollowsTheChoiceByTheWindowsRole) {
  struct Case {
    std::uint8_t wallpaper;
    // Nullopt means the window keeps the background it set for itself, while an empty Background
    // replaces it with no picture. A choice outside the known ones, such as 9, gives the same
    // result as NoWallpaper.
    std::optional<Background> browse, form;
  } cases[] = {
      {WallpaperNotChosen, std::nullopt, Background{"WinBG1.bmp", ImageMode::Stretched}},
      {BlueGradient, Background{"WinBG3.bmp", ImageMode::Stretched}, Background{"WinBG1.bmp", ImageMode::Stretched}},
      {GreyGradient, Background{"WinBG2.bmp", ImageMode::Stretched}, Background{"WinBG1.bmp", ImageMode::Stretched}},
      {Wood, Background{"Wood.bmp", ImageMode::Tiled}, Background{"WinBG1.bmp", ImageMode::Stretched}},
      {Linen, Background{"linen.jpg", ImageMode::Tiled}, Background{"WinBG1.bmp", ImageMode::Stretched}},
      {NoWallpaper, Background{}, Background{}},
      {9, Background{}, Background{}},
  };
  for (const Case& c : cases) {
    // The choice is printed as an int because a std::uint8_t would go to the stream as a
    // character.
    EXPECT_EQ(windowBackground(c.wallpaper, WindowRole::Browse), c.browse) << int(c.wallpaper);
    EXPECT_EQ(windowBackground(c.wallpaper, WindowRole::Form), c.form) << int(c.wallpaper);
    EXPECT_EQ(windowBackground(c.wallpaper, WindowRole::Other), std::nullopt) << int(c.wallpaper);
  }
}

// An empty name is choice 1, no picture, and a name that is not one of the built-in pictures gives
// 0, which marks an external file.
TEST(WindowBackground, MainScreenNamesAreFoundWhateverTheirCase) {
  EXPECT_EQ(mainScreenChoiceOf(""), 1);
  EXPECT_EQ(mainScreenChoiceOf("~BG2.BMP"), 2);
  EXPECT_EQ(mainScreenChoiceOf("~bg10.jpg"), 10);
  EXPECT_EQ(mainScreenChoiceOf("~marrowdene.jpg"), 11);
  EXPECT_EQ(mainScreenChoiceOf("~Pic5.Jpg"), 15);
  EXPECT_EQ(mainScreenChoiceOf("/home/club/photo.jpg"), 0);
  EXPECT_EQ(mainScreenChoice(3).mode, "Stretched");
}

class Backgrounds : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    InstallWindowBackgrounds(driver_.desktop());
  }
  // Opens a window of the kind and role and hands back what it shows.
  std::pair<std::string, ImageMode> opened(ui::WindowKind kind, std::optional<WindowRole> role) {
    // The result is filled inside the fiber and read after it, because the window is gone once the
    // lambda returns.
    std::pair<std::string, ImageMode> shown;
    run([&] {
      ui::Window w("Probe", "Probe", kind);
      // Without a role the window's kind alone decides, which is a case of its own below.
      if (role) w.role(*role);
      // The window's own picture is set before opening, so the result shows whether the hook
      // replaced it or left it alone.
      w.background("own.png", ImageMode::Centred);
      w.open();
      shown = {w.background(), w.backgroundMode()};
    });
    return shown;
  }
};

// A modal window without a role counts as a form, an MDI child without a role keeps its own
// picture, and the frame keeps its own even when given the Form role.
TEST_F(Backgrounds, EveryWindowTakesItsBackgroundWhenItOpens) {
  GLO.WALLPAPERONOFF = Wood;
  EXPECT_EQ(opened(ui::WindowKind::MdiChild, WindowRole::Browse), std::pair(std::string("Wood.bmp"), ImageMode::Tiled));
  EXPECT_EQ(opened(ui::WindowKind::Modal, std::nullopt), std::pair(std::string("WinBG1.bmp"), ImageMode::Stretched));
  EXPECT_EQ(opened(ui::WindowKind::MdiChild, WindowRole::Form),
            std::pair(std::string("WinBG1.bmp"), ImageMode::Stretched));
  EXPECT_EQ(opened(ui::WindowKind::MdiChild, std::nullopt), std::pair(std::string("own.png"), ImageMode::Centred));
  EXPECT_EQ(opened(ui::WindowKind::Frame, WindowRole::Form), std::pair(std::string("own.png"), ImageMode::Centred));

  // NoWallpaper blanks the window's own picture, but for a browse WallpaperNotChosen leaves it in
  // place.
  GLO.WALLPAPERONOFF = NoWallpaper;
  EXPECT_EQ(opened(ui::WindowKind::MdiChild, WindowRole::Browse).first, "");
  EXPECT_EQ(opened(ui::WindowKind::Modal, WindowRole::Form).first, "");
  GLO.WALLPAPERONOFF = WallpaperNotChosen;
  EXPECT_EQ(opened(ui::WindowKind::MdiChild, WindowRole::Browse).first, "own.png");
}

class WallpaperSelection : public SettingsTest {
 protected:
  // Seed the settings file and GLO before calling this, as the window shows the stored values when
  // it opens. The reference is good only while the window exists.
  ui::Window& open() {
    InstallWindowBackgrounds(driver_.desktop());
    driver_.start([](fiber::Thread& t) { Win_WallpaperSelection(t); }, "Wallpaper");
    return driver_.window("Win_WallpaperSelection");
  }
  bool isOpen() const { return driver_.find("Win_WallpaperSelection") != nullptr; }
  // The default tells a key that was never written, "(none)", from one written as blank, "".
  std::string setting(const char* section, const char* key) { return base::readIni(ini, section, key, "(none)"); }
};

// The selection window itself is painted like a browse, so BlueGradient gives it WinBG3.bmp.
// Pressing a radio repaints it at once, before anything is saved.
TEST_F(WallpaperSelection, ChoosingWoodShowsItHereAndInWindowsOpenedAfterwards) {
  GLO.WALLPAPERONOFF = BlueGradient;
  ui::Window& w = open();
  EXPECT_EQ(w.background(), "WinBG3.bmp");
  EXPECT_EQ(w.focus(), "?Bluegradient");  // the option group: its chosen radio has the focus
  ASSERT_TRUE(driver_.press("?Wood"));
  EXPECT_EQ(w.background(), "Wood.bmp");
  EXPECT_EQ(w.backgroundMode(), ImageMode::Tiled);
  ASSERT_TRUE(driver_.press("?CLOSE"));
  // No main-screen picture is stored: choice 1, whose restart note shows.
  ASSERT_TRUE(answer("OK"));
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(setting("User", "Wallpaper"), "3");
  EXPECT_EQ(GLO.WALLPAPERONOFF, Wood);

  // Both windows are declared outside the fiber so that their backgrounds can still be read after
  // run() returns.
  ui::Window browse("Browse", "Browse", ui::WindowKind::MdiChild);
  browse.role(WindowRole::Browse);
  ui::Window form("Form", "Form", ui::WindowKind::Modal);
  run([&] {
    browse.open();
    form.open();
  });
  EXPECT_EQ(browse.background(), "Wood.bmp");
  EXPECT_EQ(browse.backgroundMode(), ImageMode::Tiled);
  EXPECT_EQ(form.background(), "WinBG1.bmp");
}

// The name ~bg3.bmp matches choice 3 despite its case. The image mode is disabled for a built-in
// picture because the choice dictates it, and saving choice 13 writes the name in the program's
// own spelling, ~PIC3.JPG.
TEST_F(WallpaperSelection, AStoredNameInAnotherCaseSelectsItsChoice) {
  base::writeIni(ini, "Wallpaper", "Filename", "~bg3.bmp");
  base::writeIni(ini, "ScrnMode", "WPaperStyle", "Stretched");
  ui::Window& w = open();
  EXPECT_EQ(w["?LOC:LINKEDRESOURCES"].screen(), "3");
  EXPECT_FALSE(w["?LOC:USEEXTERNAL"].checked());
  EXPECT_TRUE(w["?LOC:LINKEDRESOURCES"].visible());
  EXPECT_FALSE(w["?LOC:EXTERNALFILE"].visible());
  EXPECT_FALSE(w["?IMAGEMODE"].enabled());
  // A choice sets its image mode; the last four as soon as they are touched.
  ASSERT_TRUE(driver_.press("?8"));
  EXPECT_EQ(w["?IMAGEMODE"].screen(), "Tiled");
  ASSERT_TRUE(driver_.focus("?13"));
  EXPECT_EQ(w["?IMAGEMODE"].screen(), "Stretched");
  ASSERT_TRUE(driver_.press("?13"));
  ASSERT_TRUE(driver_.press("?CLOSE"));
  EXPECT_EQ(setting("Wallpaper", "Filename"), "~PIC3.JPG");
  EXPECT_EQ(setting("ScrnMode", "WPaperStyle"), "Stretched");
}

// A stored name that is no built-in picture turns the external option on and swaps the list of
// pictures for the path field. The image mode is then the user's to set, and closing brings no
// restart note.
TEST_F(WallpaperSelection, AnExternalPictureOpensWithItsPath) {
  base::writeIni(ini, "Wallpaper", "Filename", "/home/club/hall.jpg");
  base::writeIni(ini, "ScrnMode", "WPaperStyle", "Centered");
  ui::Window& w = open();
  EXPECT_TRUE(w["?LOC:USEEXTERNAL"].checked());
  EXPECT_EQ(w["?LOC:EXTERNALFILE"].screen(), "/home/club/hall.jpg");
  EXPECT_FALSE(w["?LOC:LINKEDRESOURCES"].visible());
  EXPECT_FALSE(w["?SampleCaption"].visible());
  EXPECT_TRUE(w["?IMAGEMODE"].enabled());
  ASSERT_TRUE(driver_.press("?LOOKUPFILE"));
  // Answers the file dialog that the lookup button has just opened.
  ASSERT_TRUE(driver_.dialog("/home/club/lawn.jpg"));
  ASSERT_TRUE(driver_.press("?Tiled"));
  ASSERT_TRUE(driver_.press("?CLOSE"));
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(setting("Wallpaper", "Filename"), "/home/club/lawn.jpg");
  EXPECT_EQ(setting("ScrnMode", "WPaperStyle"), "Tiled");
}

// The message keeps the window open and moves the focus to the lookup button. Cancelling
// afterwards must leave the key unwritten, hence "(none)".
TEST_F(WallpaperSelection, OkWithAnExternalFileButNoPathAsksForOne) {
  ui::Window& w = open();
  ASSERT_TRUE(driver_.press("?LOC:USEEXTERNAL"));
  EXPECT_TRUE(w["?LOC:EXTERNALFILE"].visible());
  EXPECT_FALSE(w["?LOC:LINKEDRESOURCES"].visible());
  ASSERT_TRUE(driver_.press("?CLOSE"));
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Field empty...");
  EXPECT_EQ(b->text, "No image file has been selected.|Use the Browse button to select an image file.");
  ASSERT_TRUE(answer("OK"));
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(w.focus(), "?LOOKUPFILE");
  ASSERT_TRUE(driver_.press("?CANCEL"));
  EXPECT_EQ(setting("Wallpaper", "Filename"), "(none)");
}

// Choice 1 stores an empty name over ~BG5.BMP instead of removing the key, and an image mode is
// written along with it.
TEST_F(WallpaperSelection, NoneForTheMainScreenBlanksTheNameAndWarnsOfARestart) {
  base::writeIni(ini, "Wallpaper", "Filename", "~BG5.BMP");
  open();
  ASSERT_TRUE(driver_.press("?1"));
  ASSERT_TRUE(driver_.press("?CLOSE"));
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Information");
  ASSERT_TRUE(answer("OK"));
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(setting("Wallpaper", "Filename"), "");
  EXPECT_EQ(setting("ScrnMode", "WPaperStyle"), "Tiled");
}

TEST_F(WallpaperSelection, CancelWritesNothing) {
  open();
  ASSERT_TRUE(driver_.press("?Linen"));
  ASSERT_TRUE(driver_.press("?4"));
  ASSERT_TRUE(driver_.press("?CANCEL"));
  EXPECT_FALSE(isOpen());
  // The file must not exist at all, so opening the window may not write defaults to it either.
  EXPECT_FALSE(std::filesystem::exists(ini));
}

}  // namespace
}  // namespace qv::settingstest
