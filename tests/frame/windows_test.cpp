// The splash, About, the agreement viewer and its search, and the second
// copy of the program.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frame/secondcopy.h"
#include "common/textlines.h"
#include "frame_fixture.h"
#include "runtime/ui/window.h"

namespace qv::frametest {
namespace {

struct Search {
  const char* line;
  const char* text;
  bool whole, matchCase, found;
};

TEST(ViewerSearch, WholeWordsCaseAndLaterOccurrences) {
  const Search cases[] = {
      {"The licence is here", "licence", false, false, true},
      {"The LICENCE is here", "licence", false, true, false},
      {"The LICENCE is here", "licence", false, false, true},
      {"sublicence only", "licence", true, false, false},
      // An occurrence inside a word first, then the whole word.
      {"sublicence and licence", "licence", true, false, true},
      {"licence", "licence", true, false, true},
      {"the licence   ", "licence", true, false, true},
      {"licences", "licence", true, false, false},
      {"anything", "", false, false, false},
  };
  for (const Search& c : cases) {
    SearchSettings s;
    s.text = c.text;
    s.wholeWord = c.whole;
    s.matchCase = c.matchCase;
    EXPECT_EQ(LineMatches(c.line, s), c.found) << c.line << " / " << c.text;
  }
}

class ViewerTest : public FrameTest {
 protected:
  void openViewer() {
    driver_.start("Win_ViewAgreementText");
  }
};

TEST_F(ViewerTest, MissingFileGivesWarning26AndAnEmptyDisabledList) {
  openViewer();
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_NE(b->text.find("ViewLic.txt"), std::string::npos);
  answer("OK");
  auto& w = driver_.window("Win_ViewAgreementText");
  EXPECT_EQ(w.list("?List").count(), 0);
  EXPECT_FALSE(w["?List"].enabled());
  EXPECT_FALSE(w["?FindNext"].enabled());
}

// Another account of the club's group puts something else at ViewLic.txt:
// a pipe (which would hold the station until someone writes to it), a
// 40 GB sparse file (read whole it would fill the memory) or a link to a
// private file of the user's (which the list would show). None of it is
// read: the viewer says it could not open the file and shows nothing.
TEST_F(ViewerTest, APipeAHugeFileOrALinkAtTheTextIsNotRead) {
  const std::string outside = std::filesystem::absolute("../viewer-outside.txt").string();
  std::ofstream(outside) << "the user's private notes\r\n";
  struct Plant {
    const char* what;
    void (*make)(const std::string& outside);
  };
  const Plant plants[] = {
      {"pipe", [](const std::string&) { ASSERT_EQ(::mkfifo("ViewLic.txt", 0600), 0); }},
      {"sparse", [](const std::string&) {
         std::ofstream("ViewLic.txt") << "";
         ASSERT_EQ(::truncate("ViewLic.txt", off_t(40) << 30), 0);
       }},
      {"link", [](const std::string& o) { std::filesystem::create_symlink(o, "ViewLic.txt"); }},
  };
  for (const Plant& p : plants) {
    SCOPED_TRACE(p.what);
    std::filesystem::remove("ViewLic.txt");
    p.make(outside);
    openViewer();
    auto b = box();
    ASSERT_TRUE(b);
    EXPECT_NE(b->text.find("ViewLic.txt"), std::string::npos);
    answer("OK");
    auto& w = driver_.window("Win_ViewAgreementText");
    EXPECT_EQ(w.list("?List").count(), 0);
    EXPECT_FALSE(w["?List"].enabled());
    driver_.press("?Close");
  }
  std::filesystem::remove("ViewLic.txt");
  std::filesystem::remove(outside);
}

// Cancel asks first: its own Cancel reads on, OK stops with the lines read
// so far in the list.
TEST_F(ViewerTest, CancelAsksAndKeepsTheLinesReadSoFar) {
  {
    std::ofstream f("ViewLic.txt", std::ios::binary);
    for (int i = 0; i < 1000; ++i) f << std::string(98, 'x') << "\r\n";  // 100000 bytes, five ticks
  }
  driver_.desktop().holdTimer = [](const ui::Window& w) { return w.procedure() == "Win_ReadingFile"; };
  openViewer();
  driver_.window("Win_ReadingFile");
  driver_.timer(1);
  driver_.press("?PROGRESS:CANCEL");
  expectBox("Cancel Request", "Are you certain you want to stop loading ViewLic.txt?", "Cancel");
  ASSERT_TRUE(driver_.find("Win_ReadingFile"));
  driver_.timer(1);
  driver_.press("?PROGRESS:CANCEL");
  expectBox("Cancel Request", "Are you certain you want to stop loading ViewLic.txt?", "OK");
  EXPECT_EQ(driver_.find("Win_ReadingFile"), nullptr);
  EXPECT_EQ(driver_.window("Win_ViewAgreementText").list("?List").count(), 400);
}

TEST_F(ViewerTest, ALargeFileIsReadInTicksOfTwentyThousandBytes) {
  {
    std::ofstream f("ViewLic.txt", std::ios::binary);
    for (int i = 0; i < 500; ++i) f << std::string(98, i == 498 ? 'y' : 'x') << "\r\n";  // 50000 bytes
  }
  int ticks = 0;
  driver_.desktop().holdTimer = [](const ui::Window& w) { return w.procedure() == "Win_ReadingFile"; };
  openViewer();
  ASSERT_TRUE(driver_.find("Win_ReadingFile"));
  driver_.window("Win_ReadingFile");
  while (driver_.find("Win_ReadingFile") && ticks < 10) {
    ++ticks;
    std::string shown = driver_.window("Win_ReadingFile")["?PROGRESS:PCTTEXT"].screen();
    driver_.timer(1);
    if (!driver_.find("Win_ReadingFile")) break;
    EXPECT_NE(driver_.window("Win_ReadingFile")["?PROGRESS:PCTTEXT"].screen(), shown);
  }
  EXPECT_EQ(ticks, 3);
  auto& w = driver_.window("Win_ViewAgreementText");
  EXPECT_EQ(w.list("?List").count(), 500);

  // Find "yyy" downwards from the first line, then wrap from the end.
  driver_.press("?Find");
  driver_.window("Win_SearchText");
  driver_.set("?FindWhat", "yyy");
  driver_.press("?Find");
  EXPECT_EQ(driver_.window("Win_ViewAgreementText").list("?List").selected(), 499);
  EXPECT_TRUE(driver_.window("Win_ViewAgreementText")["?FindNext"].enabled());
  driver_.press("?FindNext");
  auto b = box();
  ASSERT_TRUE(b);  // past the last line: go on from the top?
  answer("Yes");
  EXPECT_EQ(driver_.window("Win_ViewAgreementText").list("?List").selected(), 499);
  driver_.press("?Find");
  driver_.window("Win_SearchText");
  driver_.press("?Cancel");
  EXPECT_FALSE(driver_.window("Win_ViewAgreementText")["?FindNext"].enabled());
}

TEST_F(ViewerTest, SearchDownFromTheNextToLastLineFindsTheLastBeforeAsking) {
  std::ofstream("ViewLic.txt") << "one\ntwo\nthree\nfour word\n";
  openViewer();
  auto& w = driver_.window("Win_ViewAgreementText");
  driver_.row("?List", 3);
  driver_.press("?Find");
  driver_.window("Win_SearchText");
  driver_.set("?FindWhat", "word");
  driver_.press("?MatchWholeWordOnly");
  driver_.press("?Find");
  EXPECT_FALSE(box());
  EXPECT_EQ(w.list("?List").selected(), 4);
}

TEST_F(FrameTest, SplashClosesOnItsTimerAndLoadsTheDefaults) {
  int loads = 0;
  fiber::registerProcedure("Win_Preferences(0)", [&](fiber::Thread&) { ++loads; });
  driver_.start("Win_Splash");
  auto& w = driver_.window("Win_Splash");
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(w.timer(), 300);
  EXPECT_TRUE(w.waitCursor());
  driver_.key("?Region1", ui::Key::Enter);  // a key does not close it
  EXPECT_TRUE(driver_.find("Win_Splash"));
  driver_.press("?Region1");
  EXPECT_FALSE(driver_.find("Win_Splash"));
}

TEST_F(FrameTest, AboutOpensTheViewerAndComesBackToClose) {
  GLO.ClubName = "Hillside Bowling Club";
  std::ofstream("ViewLic.txt") << "Our agreement\n";
  driver_.start("Win_About");
  auto& w = driver_.window("Win_About");
  EXPECT_EQ(w.title(), "About...");
  EXPECT_EQ(w["?GLO:ClubName"].screen(), "Hillside Bowling Club");
  driver_.press("?LicenceAgreement");
  ASSERT_TRUE(driver_.find("Win_ViewAgreementText"));
  EXPECT_EQ(driver_.window("Win_ViewAgreementText").list("?List").count(), 1);
  driver_.press("?Close");
  driver_.window("Win_About");
  EXPECT_EQ(driver_.current().focus(), "?Close");
  driver_.press("?Close");
  EXPECT_FALSE(driver_.find("Win_About"));
  EXPECT_NE(base::readIni("QVal.ini", "Win_About", "Maximize"), "");
}

TEST_F(FrameTest, ASecondCopyInAnotherProcessIsRefused) {
  // This process is the running frame; the script driver is the second.
  CopyListener running(kFrameTitle, [] { return false; });
  ASSERT_TRUE(running.listening());
  std::ofstream("second.uis") << "start QVale4\nexpect message Can not run two copies\n"
                                 "expect message There is already another copy of this application running!\n"
                                 "answer OK\nexpect window Main closed\n";
  std::string cmd = std::string(QV_BINARY_DIR) + "/tools/uiscript/uiscript second.uis > second.out 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << std::ifstream("second.out").rdbuf();
  EXPECT_FALSE(std::filesystem::exists("tessmere.ini"));  // nothing written
}

TEST_F(FrameTest, AMinimizedCopyIsNamedAsSuch) {
  bool minimized = true;
  CopyListener running(kFrameTitle, [&] { return minimized; });
  EXPECT_EQ(FindRunningCopy(kFrameTitle), OtherCopy::Minimized);
  minimized = false;
  EXPECT_EQ(FindRunningCopy(kFrameTitle), OtherCopy::Shown);
  EXPECT_EQ(FindRunningCopy("Another title"), OtherCopy::None);
}

// The second-copy check's folder under a temporary folder of the test's
// own (TMPDIR), XDG_RUNTIME_DIR out of the way.
class CopyFolderTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
    ::unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::create_directories("tmp");
    ::setenv("TMPDIR", std::filesystem::absolute("tmp").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TMPDIR");
    for (auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    FrameTest::TearDown();
  }
  // The folder's n-th name (0: quorvale-UID).
  static std::string folder(int n) {
    std::string f = std::filesystem::absolute("tmp/quorvale-" + std::to_string(::getuid())).string();
    return n == 0 ? f : f + "-" + std::to_string(n);
  }
  // A folder of the name that is not this user's alone: open to others, or,
  // where the test may give it away, another user's.
  static void squat(int n) {
    std::filesystem::create_directory(folder(n));
    if (::geteuid() == 0 && n % 2 == 1) {
      ASSERT_EQ(::chown(folder(n).c_str(), 65534, 65534), 0);
      ::chmod(folder(n).c_str(), 0700);
    } else {
      ::chmod(folder(n).c_str(), 0777);
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(CopyFolderTest, AFolderNotTheUsersOwnIsPassedOverForAPrivateOne) {
  squat(0);
  squat(1);
  std::string socket = CopySocketPath(kFrameTitle);
  ASSERT_EQ(std::filesystem::path(socket).parent_path(), folder(2));
  struct stat st {};
  ASSERT_EQ(::stat(folder(2).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The check still works there: a running copy is found.
  CopyListener running(kFrameTitle, [] { return false; });
  ASSERT_TRUE(running.listening());
  EXPECT_EQ(FindRunningCopy(kFrameTitle), OtherCopy::Shown);
}

TEST_F(CopyFolderTest, WithEveryNameTakenTheProgramRefusesToRun) {
  for (int n = 0; n < 10; ++n) squat(n);
  EXPECT_EQ(CopySocketPath(kFrameTitle), "");
  start();
  expectBox("Can not run",
            "The check that only one copy runs needs a folder of this user's own,|but the ones for it in the temporary "
            "folder belong to another user or are open to others.||Press Ok to end this copy",
            "OK");
  EXPECT_FALSE(driver_.find("Main"));
  EXPECT_FALSE(driver_.find("Win_Splash"));
}

}  // namespace
}  // namespace qv::frametest
