/*
 * Runs shell scripts through launchProgram and judges them by the files they leave, since the
 * launch returns before the program ends. The shellOpen and clipboard tests start no program:
 * their DesktopHooks record the calls in local variables. The hooks are shared by the whole
 * process, so a test that sets them clears them again, which brings back the headless clipboard
 * and beep count.
 */
#include "runtime/base/launch.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "work_folder.h"

namespace qv::base {
namespace {

using LaunchTest = testing::WorkFolderTest;

// Looks up to 500 times, 10 ms apart, so a program that never writes its file fails the test after
// about five seconds instead of hanging it.
bool waitFor(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(LaunchTest, StartsAProgramInItsWorkingFolderWithoutWaiting) {
  std::filesystem::create_directory("data");
  // The tool goes on only once the launch has returned and the test says
  // "go"; a launch that waited for it would find no "go" in its output.
  put("tool",
      "#!/bin/sh\n"
      "i=0; while [ ! -f go ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\n"
      "ls go > out.txt 2>/dev/null; pwd >> out.txt; echo \"$1|$2\" >> out.txt; touch done.txt\n");
  std::filesystem::permissions("tool", std::filesystem::perms::owner_all);
  // The space, $ and ; would split or expand if the arguments passed through a shell; the output
  // must show them unchanged.
  ASSERT_FALSE(launchProgram("TOOL", {"a b", "$HOME;x"}, "DATA"));
  put("data/go", "");
  // The script touches done.txt last, so out.txt is complete once it appears.
  ASSERT_TRUE(waitFor("data/done.txt"));
  EXPECT_EQ(get("data/out.txt"), "go\n" + (dir() / "data").string() + "\na b|$HOME;x\n");
}

TEST_F(LaunchTest, TheProgramInheritsNoOpenFiles) {
  const int fd = ::open(".", O_RDONLY);  // no close-on-exec, like a lock file might be
  ASSERT_GE(fd, 3);
  // The list is written under another name and then moved, so waitFor cannot see fds.txt half
  // written.
  put("tool", "#!/bin/sh\nls /proc/$$/fd > fds.tmp; mv fds.tmp fds.txt\n");
  std::filesystem::permissions("tool", std::filesystem::perms::owner_all);
  ASSERT_FALSE(launchProgram("tool", {}, {}));
  ASSERT_TRUE(waitFor("fds.txt"));
  ::close(fd);
  const std::string fds = get("fds.txt");
  EXPECT_EQ(fds.find("\n" + std::to_string(fd) + "\n"), std::string::npos) << fds;
}

TEST_F(LaunchTest, AMissingProgramIsReported) {
  EXPECT_EQ(launchProgram("numfind", {}, {}).code, 2);
  put("plain", "not executable");
  // The file exists but has no execute permission, which gives 5 and not the 2 of a missing
  // program.
  EXPECT_EQ(launchProgram("plain", {}, {}).code, 5);
}

TEST_F(LaunchTest, ShellOpenTakesOnlyMailAndWebLinks) {
  std::vector<std::string> opened;
  DesktopHooks hooks;
  hooks.openUrl = [&](std::string_view url) {
    opened.emplace_back(url);
    return true;
  };
  setDesktopHooks(hooks);
  EXPECT_TRUE(shellOpen("mailto:joe@x.nz   "));
  EXPECT_TRUE(shellOpen("HTTPS://club.example/"));
  EXPECT_TRUE(shellOpen("http:" + std::string(300, 'a')));
  for (const char* refused : {"file:///etc/passwd", "/bin/sh", "calc.exe", "  http://x", "javascript:x", "ftp://x", ""})
    EXPECT_FALSE(shellOpen(refused)) << refused;
  // The hook refers to the local vector, so it must be gone before the test returns.
  setDesktopHooks({});
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], "mailto:joe@x.nz");
  // The link had 305 characters, 5 for "http:" and 300 more, and is cut to 255.
  EXPECT_EQ(opened[2].size(), 255u);
}

TEST(Desktop, HeadlessClipboardAndBeep) {
  resetHeadlessDesktop();
  setClipboardText("joe@x.nz");
  EXPECT_EQ(clipboardText(), "joe@x.nz");
  beep();
  beep();
  EXPECT_EQ(headlessBeepCount(), 2);

  std::string gui;
  int guiBeeps = 0;
  DesktopHooks hooks;
  hooks.setClipboardText = [&](std::string_view t) { gui = t; };
  hooks.clipboardText = [&] { return gui; };
  hooks.beep = [&] { ++guiBeeps; };
  setDesktopHooks(hooks);
  setClipboardText("No e-mail address");
  beep();
  EXPECT_EQ(clipboardText(), "No e-mail address");
  EXPECT_EQ(guiBeeps, 1);
  setDesktopHooks({});
  EXPECT_EQ(clipboardText(), "joe@x.nz");
  EXPECT_EQ(headlessBeepCount(), 2);
  resetHeadlessDesktop();
}

TEST(Desktop, ProgramDirectoryIsTheExecutablesFolder) {
  EXPECT_TRUE(std::filesystem::exists(programDirectory() + "/test_base"));
}

}  // namespace
}  // namespace qv::base
