/*
 * Feeds small text scripts to the script runner and checks both the number of failed steps and the
 * words of the transcript. The fixture's run() puts a folder line in front of a script and hands
 * it to runScript, which goes through it in one call. The last test drives a ScriptRun step by
 * step instead, because its own screen callbacks must be attached before the first step. The
 * demo's list of things is shared by the whole process, so SetUp fills it anew for each test.
 */
#include "runtime/ui/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "demo.h"

namespace qv::ui {
namespace {

struct Script : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv_script_test";
  std::filesystem::path before = std::filesystem::current_path();
  void SetUp() override {
    demo::registerDemo();
    demo::things() = {{"Apple", 1}, {"Banana", 2}};
    std::filesystem::remove_all(dir);
  }
  void TearDown() override {
    // Goes back to the starting folder first, so that the process does not stand in the folder
    // about to be removed.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(dir);
  }
  int run(const std::string& text, std::string& transcript) {
    std::istringstream in("folder " + dir.string() + "\n" + text);
    std::ostringstream out;
    int failures = runScript(in, out);
    transcript = out.str();
    return failures;
  }
};

TEST_F(Script, RunsTheDemoEndToEndAndCountsFailedExpects) {
  std::string t;
  EXPECT_EQ(run(R"(start Demo
window DemoMain
press ?BrowseThings
window BrowseThings
expect row ?Browse:1 2 Banana | 0002
key ?Browse:1 Insert
window UpdateThing
set ?Name "Kiwi fruit"
press ?OK
answer Yes
window BrowseThings
expect row ?Browse:1 4 Kiwi fruit | 0000
expect row ?Browse:1 1 Nothing like this
expect field ?Nope x
frobnicate
dump
)",
                t),
            3)
      << t;
  EXPECT_NE(t.find("FAIL (line 14): ?Browse:1 row 1 is \"Apple | 0001\""), std::string::npos) << t;
  EXPECT_NE(t.find("ERROR (line 15)"), std::string::npos) << t;
  EXPECT_NE(t.find("unknown step frobnicate"), std::string::npos) << t;
  EXPECT_NE(t.find("window BrowseThings \"Browse Things\""), std::string::npos) << t;
  EXPECT_NE(t.find("3 failed"), std::string::npos);
}

TEST_F(Script, AStepThatDoesNothingFailsWithItsReason) {
  std::string t;
  EXPECT_EQ(run(R"(start BrowseThings
press ?Delete
expect message Delete Apple?
press ?Insert
answer No
expect window UpdateThing closed
timer 2
press ?Print
)",
                t),
            3)
      << t;
  // The open Delete question refuses the Insert. The No then answers that question, and as no form
  // ever opened, the step expecting it closed passes.
  EXPECT_NE(t.find("> press ?Insert\nFAIL (line 5): refused: the window of BrowseThings waits for an answer to"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("> timer 2\nFAIL (line 8): refused: the window of BrowseThings has no timer"), std::string::npos)
      << t;
  EXPECT_NE(t.find("> press ?Print\nFAIL (line 9): refused: the window of BrowseThings has no control ?Print"),
            std::string::npos)
      << t;
}

// A run on the real widgets: the keys go to the screen, not the model, and
// what the screen says wins; a disagreement it reports is a failure that
// `expect refused` does not swallow.
TEST_F(Script, ScreenKeysTakeTheKeysAndTheReadings) {
  std::istringstream in("folder " + dir.string() + R"(
start BrowseThings
key ?Browse:1 Insert
window UpdateThing
keys Kiwi{Tab}
expect refused keys x
expect refused keys y
expect field ?Name Kiwi
expect focus ?Number
keys {F9}
)");
  std::ostringstream out;
  ScriptRun run(in, out);
  std::vector<std::string> sent;
  // An empty result means the key was taken, a text starting with "refused:" satisfies `expect
  // refused`, and other text counts as a failure even there.
  run.onScreenKeys(ScreenKeys{[&](Window&, const std::string& key) -> std::string {
                                sent.push_back(key);
                                if (key == "x") return "refused: ?OK takes no typing";
                                if (key == "y") return "before y: Qt's focus is on ?OK, the model's on ?Name";
                                return {};
                              },
                              [](Window&, const std::string&, std::string& shown) -> std::string {
                                shown = "Kiwi";
                                return {};
                              },
                              [](Window&, std::string& at) -> std::string {
                                at = "?Number";
                                return {};
                              },
                              {}});
  while (run.step()) {
  }
  const std::string t = out.str();
  EXPECT_EQ(run.finish(), 2) << t;
  // {F9} is not among the sent keys: it was refused beforehand, by the model's focus ?Name,
  // although the screen reports ?Number.
  EXPECT_EQ(sent, (std::vector<std::string>{"Kiwi", "{Tab}", "x", "y"})) << t;
  EXPECT_NE(t.find("FAIL (line 7): before y: Qt's focus is on ?OK, the model's on ?Name"), std::string::npos) << t;
  EXPECT_NE(t.find("FAIL (line 10): refused: F9 does nothing on ?Name"), std::string::npos) << t;
}

}  // namespace
}  // namespace qv::ui
