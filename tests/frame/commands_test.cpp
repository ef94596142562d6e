// File menu items that call windows on the frame's thread, printing the
// agreement text, and the Help menu's contents and index.
#include <filesystem>
#include <fstream>

#include "common/printing.h"
#include "frame_fixture.h"
#include "runtime/report/pages.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/window.h"

namespace qv::frametest {
namespace {

// This double replaces the one from the fixture and must be registered before start(), whose
// splash already calls it. It changes the shared DEFAULTS buffer only for request 1, so the menu
// changes checked after the press come from the frame reading that buffer again.
TEST_F(FrameTest, ProgramDefaultsAppliesWhatItSaved) {
  fiber::registerProcedure("Win_Preferences", [](fiber::Thread& t) {
    if (t.CallRequest != 1) return;  // the splash's load
    defaults().GST = 3;
    defaults().HANDICAPONOFF = 1;
  });
  start();
  EXPECT_FALSE(enabled("?BrowseHandicaps"));
  press("?ProgramDefaults");
  // With GST at 3 the frame's rate becomes 0.0 and the tax invoice item goes off.
  EXPECT_EQ(GLO.GST.value().toString(), "0.0");
  EXPECT_FALSE(enabled("?GSTTaxInvoicessubscription"));
  EXPECT_TRUE(frame()["?Handicaps"].enabled());
  EXPECT_TRUE(driver_.find("Main"));
}

// The frame takes its ordinary way out here: the flag is cleared so that it can't close the next
// run, the log entry says the shutdown was correct, and the safety copies are made.
TEST_F(FrameTest, ProgramDefaultsAskingForARestartClosesTheFrame) {
  fiber::registerProcedure("Win_Preferences", [](fiber::Thread& t) {
    if (t.CallRequest == 1) GLO.RestartRequired = 1;
  });
  start();
  press("?ProgramDefaults");
  EXPECT_FALSE(driver_.find("Main"));
  EXPECT_EQ(GLO.RestartRequired, 0);
  EXPECT_EQ(ini("LOG", "Warn"), "Correctly shut down");
  EXPECT_TRUE(std::filesystem::exists("datacopy/defaults.tps"));
}

// The double writes only to the settings file, so the new background shows that the frame reads
// the file again once the window returns.
TEST_F(FrameTest, ChosenWallpaperBecomesTheFrameBackground) {
  fake("Win_WallpaperSelection", [](fiber::Thread&) {
    base::writeIni("tessmere.ini", "Wallpaper", "Filename", "lawn.jpg");
    base::writeIni("tessmere.ini", "ScrnMode", "WPaperStyle", "Stretched");
  });
  start();
  EXPECT_EQ(frame().background(), "");
  press("?SelectWallpaper");
  EXPECT_EQ(frame().background(), "lawn.jpg");
  EXPECT_EQ(frame().backgroundMode(), ui::ImageMode::Stretched);
}

TEST_F(FrameTest, PrintSendsEveryLineInAFixedPitchFace) {
  {
    // The inner block closes the stream, which flushes the text to disk before the window reads
    // it.
    std::ofstream f("ViewLic.txt");
    for (int i = 1; i <= 100; ++i) f << "line " << i << "\n";
  }
  std::vector<std::string> printed;
  std::string face;
  int pages = 0;
  // Takes the place of the printer and collects the text of each page in order, so the first and
  // last entries also prove the order of the lines.
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    pages = q.size();
    face = q.font(0).face;
    for (int p = 0; p < q.size(); ++p)
      for (const auto& op : q.page(p).ops) printed.emplace_back(q.text(q.page(p), op));
    return true;
  });
  driver_.start("Win_ViewAgreementText");
  driver_.window("Win_ViewAgreementText");
  driver_.press("?Print");
  // The callback holds references to locals of this test, so it is removed before the first ASSERT
  // that could return early.
  setPrinterOutput(nullptr);
  EXPECT_FALSE(box());  // no printer dialog, no preview
  ASSERT_EQ(printed.size(), 100u);
  EXPECT_EQ(printed.front(), "line 1");
  EXPECT_EQ(printed.back(), "line 100");
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(face, "Courier New");
}

TEST_F(FrameTest, HelpContentsAndIndexSayWhatTheyDoAndOpenTheirOwnPages) {
  struct Shown : ui::Observer {
    std::vector<std::string> pages;
    // Only the file name is kept, because the help folder is an absolute path that differs from
    // run to run.
    void showHelp(const std::string& file) override { pages.push_back(std::filesystem::path(file).filename()); }
  } shown;
  std::filesystem::create_directories("help");
  std::ofstream("help/contents.html") << "<p>Contents</p>";
  std::ofstream("help/index.html") << "<p>Index</p>";
  driver_.desktop().helpFolder = std::filesystem::absolute("help").string();
  driver_.show(&shown);
  start();
  EXPECT_EQ(frame()["?MainHelpContents"].statusText(), "View the contents of the help file");
  EXPECT_EQ(frame()["?MainHelpIndex"].statusText(), "View the help index");
  press("?MainHelpContents");
  press("?MainHelpIndex");
  // The observer is a local and must be detached before it goes out of scope.
  driver_.show(nullptr);
  EXPECT_EQ(shown.pages, (std::vector<std::string>{"contents.html", "index.html"}));
  EXPECT_FALSE(box());
}

}  // namespace
}  // namespace qv::frametest
