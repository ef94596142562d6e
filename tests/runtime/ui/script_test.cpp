#include "runtime/ui/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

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
  EXPECT_NE(t.find("> press ?Insert\nFAIL (line 5): refused: the window of BrowseThings waits for an answer to"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("> timer 2\nFAIL (line 8): refused: the window of BrowseThings has no timer"), std::string::npos)
      << t;
  EXPECT_NE(t.find("> press ?Print\nFAIL (line 9): refused: the window of BrowseThings has no control ?Print"),
            std::string::npos)
      << t;
}

}  // namespace
}  // namespace qv::ui
