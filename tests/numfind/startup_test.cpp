// Start-up: the utility needs the member file and the candidate list.
#include "numfind_fixture.h"

namespace qv::numfind::testing {
namespace {

using StartupTest = NumfindTest;

// Starts the whole program with the required files present or missing and checks whether the frame
// opens. Each case empties the data folder, writes the files it asks for and runs the program. A
// missing file leads to an error box, then a halt message, and the program ends without a frame;
// with both files present the frame opens and is closed again.
TEST_F(StartupTest, RequiredFilesDecideWhetherTheFrameOpens) {
  struct Case {
    bool members, dummy;
    std::string message, halt;
  };
  // With both files missing the message names the member file alone, because that check comes
  // first.
  const std::vector<Case> cases = {
      {false, true, "File 'Members2.tps' not found?||Is this utility in the Quorvale folder?",
       "Required file not found - Closing utility"},
      {false, false, "File 'Members2.tps' not found?||Is this utility in the Quorvale folder?",
       "Required file not found - Closing utility"},
      {true, false, "File 'Dummy.tps' not found?|Can not proceed without it!",
       "Required file not found - Closing utility."},
      {true, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("members ") + (c.members ? "yes" : "no") + ", dummy " + (c.dummy ? "yes" : "no"));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    db::setDataFolder(dir_);  // the folder made anew is the one held
    // A halt recorded by the previous case would otherwise still be there.
    halted.reset();
    if (c.members) members({{7, "Ames", "Ann", "Ms"}});
    if (c.dummy) dummy({1, 2, 3});
    driver_.start([](fiber::Thread& t) { numfindProgram(t, {}); }, "Numfind");
    // An empty message marks the case in which the start succeeds.
    if (c.message.empty()) {
      ui::Window& main = d().window("Main");
      EXPECT_EQ(main.title(), "Member Number Register - A free Quorvale utility program");
      // The button is on although there is no register yet; its absence is reported when the
      // button is pressed.
      EXPECT_TRUE(main["?BrowseBoth"].enabled());
      d().press("?ExitButton");
      EXPECT_EQ(d().find("Main"), nullptr);
      EXPECT_FALSE(exists(kRegisterFile)) << "closing writes nothing";
      continue;
    }
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->caption, "ERROR...");
    EXPECT_EQ(box()->text, c.message);
    EXPECT_EQ(box()->icon, ui::Icon::Cross);
    EXPECT_EQ(d().find("Main"), nullptr) << "no window before the checks";
    answer("OK");
    // The halt shows its text in a second box, and it is recorded in halted once that is answered.
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->text, c.halt);
    answer("OK");
    EXPECT_EQ(halted, c.halt);
    EXPECT_FALSE(exists(kRegisterFile)) << "nothing is created";
  }
}

}  // namespace
}  // namespace qv::numfind::testing
