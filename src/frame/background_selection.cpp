// The window "Display Preference (Wallpaper)": the background of the
// program's windows and the picture behind the frame, both kept in the
// user settings file.
#include <string>

#include "common/codes.h"
#include "common/globals.h"
#include "frame/background.h"
#include "frame/preferences_window.h"
#include "runtime/base/ini.h"
#include "runtime/base/text.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

using ui::Window;

struct WallpaperLocals {
  std::uint8_t linked = 0;       // LOC:LINKEDRESOURCES: main-screen choice 0..15
  std::uint8_t useExternal = 0;  // LOC:USEEXTERNAL
  base::FixedText<255> externalFile;
  base::FixedText<10> imageMode;
};

constexpr const char* kExternalParts[] = {"?ExternalFilePrompt", "?LOC:EXTERNALFILE", "?LOOKUPFILE"};

Window wallpaperWindow(WallpaperLocals& loc) {
  Window w("Win_WallpaperSelection", "Display Preference (Wallpaper)", ui::WindowKind::Modal);
  // Its own background is the test area of the browse choice.
  w.role(ui::WindowRole::Browse);
  w.helpTopic("Display");
  // The window background choice and the image mode side by side at the top,
  // the test advice under them, then the main-screen choices in three
  // columns of five; an external file takes the place of those choices.
  w.option("?GLO:WALLPAPERONOFF", GLO.WALLPAPERONOFF, " Window Wallpaper (background) ").at(8, 6, 150, 74);
  int y = 18;
  for (auto [text, value] :
       {std::pair{" Blue gradient", "1"}, {" Grey gradient", "2"}, {"Wood", "3"}, {"Linen", "4"}, {"None", "5"}}) {
    w.radio("?GLO:WALLPAPERONOFF", idOfText(text), text, value).at(16, y, 130, 10);
    y += 11;
  }
  w.prompt("?TestText1", "You can test your window wallpaper selection from here.").at(8, 84, 324, 10);
  w.prompt("?TestText2", "To test the Main Screen wallpaper below you will need to return to the Main Screen,")
      .at(8, 94, 324, 10);
  w.prompt("?TestText3", "do this by selecting your choice then clicking on the OK button below.").at(8, 104, 324, 10);
  w.option("?LOC:LINKEDRESOURCES", loc.linked, " Main Screen Wallpaper (background) ").at(8, 132, 324, 86);
  // Each choice with the box "None" or a sample of its picture beside it.
  for (int n = 1; n <= 15; ++n) {
    const MainScreenChoice& c = mainScreenChoice(n);
    const int x = 16 + (n - 1) / 5 * 108, line = 146 + (n - 1) % 5 * 14;
    w.radio("?LOC:LINKEDRESOURCES", idOfText(c.text), c.text, std::to_string(n)).at(x, line, n <= 10 ? 30 : 96, 10);
    if (n == 1) {
      ui::Binding none([] { return ui::Value(std::string("None")); }, [](const ui::Value&) {});
      w.string("?NoneBox", std::move(none)).parent("?LOC:LINKEDRESOURCES").at(x + 32, line, 60, 10);
    } else if (n <= 10) {
      w.image("?Sample" + std::to_string(n), c.file, ui::ImageMode::Stretched)
          .parent("?LOC:LINKEDRESOURCES")
          .at(x + 32, line, 60, 10);
    }
  }
  w.prompt("?SampleCaption", "(a wallpaper picture example)").at(8, 220, 200, 10);
  w.option("?IMAGEMODE", loc.imageMode, "Image Mode").at(176, 6, 156, 50);
  w.radio("?IMAGEMODE", "?Stretched", "&Stretched", "Stretched").at(184, 18, 80, 10);
  w.radio("?IMAGEMODE", "?Centered", "C&entered", "Centered").at(184, 30, 80, 10);
  w.radio("?IMAGEMODE", "?Tiled", "&Tiled", "Tiled").at(184, 42, 80, 10);
  w.check("?LOC:USEEXTERNAL", "  Use E&xternal file   (You can use any image file on your computer)", loc.useExternal)
      .at(8, 118, 324, 10);
  w.prompt("?ExternalFilePrompt", "External File:").at(8, 141, 50, 10);
  w.entry("?LOC:EXTERNALFILE", loc.externalFile, "@s255").at(60, 140, 218, 12);
  w.button("?LOOKUPFILE", "Browse").at(282, 140, 50, 12);
  w.prompt("?HelpText", "Click on 'Help' for detailed information.").at(8, 239, 190, 10);
  w.button("?CANCEL", "&Cancel").at(260, 236, 50, 14);
  w.button("?HELP", "").icon("help.ico").tip("Help").helpTopic("Display", "Not found").at(314, 236, 18, 14);
  w.button("?CLOSE", "&OK").makeDefault().at(206, 236, 50, 14);
  return w;
}

// The window's own background shows the browse choice as it stands.
void showChoice(Window& w) {
  Background b = windowBackground(GLO.WALLPAPERONOFF, ui::WindowRole::Browse).value_or(Background{});
  w.background(b.file, b.mode);
}

// An external file, or one of the fifteen choices: only one set shows.
void showExternal(Window& w, const WallpaperLocals& loc) {
  bool external = loc.useExternal == 1;
  for (const char* id : kExternalParts) w[id].hide(!external).enable(external);
  w["?IMAGEMODE"].enable(external);
  w["?LOC:LINKEDRESOURCES"].hide(external);
  w["?SampleCaption"].hide(external);
}

void chooseMainScreen(Window& w, WallpaperLocals& loc, int n) {
  if (n < 1 || n > 15) return;
  loc.imageMode = mainScreenChoice(n).mode;
  w.display("?IMAGEMODE");
}

// The number of one of the choices 12 to 15 whose radio received the focus.
int lateChoice(const ui::Event& e) {
  for (int n = 12; n <= 15; ++n)
    if (e.selected(idOfText(mainScreenChoice(n).text))) return n;
  return 0;
}

bool noFileChosen(Window& w, const WallpaperLocals& loc) {
  if (loc.useExternal != 1 || !loc.externalFile.empty()) return false;
  ui::message("No image file has been selected.|Use the Browse button to select an image file.", "Field empty...",
              ui::Icon::Exclamation);
  w.select("?LOOKUPFILE");
  return true;
}

void save(const WallpaperLocals& loc) {
  std::string ini = GLO.UserIniFile.str();
  // A settings file that cannot be written is not reported: the choice
  // then holds for this run only.
  base::writeIni(ini, "User", "Wallpaper", std::to_string(GLO.WALLPAPERONOFF));
  base::writeIni(ini, "ScrnMode", "WPaperStyle", loc.imageMode.str());
  if (loc.useExternal == 1) {
    base::writeIni(ini, "Wallpaper", "Filename", loc.externalFile.str());
  } else if (loc.linked == 1) {
    base::writeIni(ini, "Wallpaper", "Filename", "");
    ui::message(
        "You have selected to have no wallpaper.|Please note that it will be necessary to close then|restart the "
        "program for this option to take effect.",
        "Information", ui::Icon::Information);
  } else if (loc.linked >= 2 && loc.linked <= 15) {
    base::writeIni(ini, "Wallpaper", "Filename", mainScreenChoice(loc.linked).file);
  }
}

}  // namespace

void Win_WallpaperSelection(fiber::Thread& t) {
  TakeRequest(t);
  WallpaperLocals loc;
  std::string ini = GLO.UserIniFile.str();
  loc.imageMode = base::readIni(ini, "ScrnMode", "WPaperStyle");
  std::string file = base::readIni(ini, "Wallpaper", "Filename");
  loc.linked = static_cast<std::uint8_t>(mainScreenChoiceOf(file));
  if (loc.linked == 0) {
    loc.useExternal = 1;
    loc.externalFile = file;
  }
  Window w = wallpaperWindow(loc);
  showExternal(w, loc);
  if (w.open()) {
    showChoice(w);
    w.select("?GLO:WALLPAPERONOFF");
  }
  while (auto e = w.accept()) {
    if (e.accepted("?GLO:WALLPAPERONOFF")) {
      showChoice(w);
    } else if (int late = lateChoice(e); late > 0) {
      // The last four choices take their image mode as soon as they are touched.
      chooseMainScreen(w, loc, late);
    } else if (e.accepted("?LOC:LINKEDRESOURCES")) {
      chooseMainScreen(w, loc, loc.linked);
    } else if (e.accepted("?LOC:USEEXTERNAL")) {
      showExternal(w, loc);
    } else if (e.accepted("?LOOKUPFILE")) {
      // The file dialog leaves the working folder alone: the data files
      // are found through it.
      std::string chosen = loc.externalFile.str();
      if (ui::fileDialog("Select wallpaper", chosen, "Image files|*.bmp;*.gif;*.jpg")) {
        loc.externalFile = chosen;
        w.display("?LOC:EXTERNALFILE");
      }
    } else if (e.selected("?CLOSE")) {
      noFileChosen(w, loc);
    } else if (e.accepted("?CLOSE")) {
      if (noFileChosen(w, loc)) continue;
      save(loc);
      w.close();
    } else if (e.accepted("?CANCEL")) {
      w.close();
    }
  }
  t.CallResponse = RequestCancelled;
}

}  // namespace qv
