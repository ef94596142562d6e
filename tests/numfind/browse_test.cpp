// The three browses of the register, and the frame's buttons around them.
#include <filesystem>
#include <fstream>

#include "numfind_fixture.h"
#include "runtime/ui/input.h"

namespace qv::numfind::testing {
namespace {

// Checks what the register browses show for hand-made registers, and how the program's frame
// guards its buttons. A test writes a register, starts a variant by name and reads title, rows and
// total from the headless window. The variants share the procedure name BrowseUsedUnused, so the
// helpers look the window up on each call and see the variant started last. The last two tests run
// the whole program instead, which first needs the member file and the candidate list.
class BrowseTest : public NumfindTest {
 protected:
  ui::List& list() { return d().window("BrowseUsedUnused").list("?Browse:1"); }
  std::string total() { return base::clip(d().window("BrowseUsedUnused")["?LOC:RECORDTOTAL"].screen()).data(); }
  // Reads the first cell of each row as a 64-bit integer; std::get throws if the cell holds
  // another type, which fails the test.
  std::vector<std::int64_t> numbers() {
    std::vector<std::int64_t> out;
    for (const auto& r : list().rows()) out.push_back(std::get<std::int64_t>(r.cells[0].value));
    return out;
  }
  // Numbers 1, 3 and 5 are free, 2 and 4 are used. Number 4 is used but inactive, so just the name
  // tells it from a free one.
  void oneToFive() {
    registerOf({{1, "Free", 0}, {2, "Brown, Bob Mr", 1}, {3, "Free", 0}, {4, "Smith, Sue Mrs", 0}, {5, "Free", 0}});
  }
};

TEST_F(BrowseTest, BothMarksFreeRowsRedAndCountsEveryNumber) {
  oneToFive();
  start(kBrowseBoth);
  ui::Window& w = d().window("BrowseUsedUnused");
  EXPECT_EQ(w.title(), "Browse Both...");
  EXPECT_EQ(numbers(), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  for (const auto& r : list().rows()) {
    const bool free = std::get<std::string>(r.cells[1].value) == "Free";
    for (const auto& c : r.cells) EXPECT_EQ(c.colours.text, free ? 255 : ui::kDefaultColour);
  }
  EXPECT_EQ(total(), "      5");
  EXPECT_EQ(list().columns()[1].header, "Both Free & Used");
  EXPECT_EQ(base::clip(w["?UNU:FILECREATED"].screen()), "01/03/2026");
}

TEST_F(BrowseTest, FreeAndUsedFilterTheRegister) {
  oneToFive();
  start(kBrowseFree);
  EXPECT_EQ(d().window("BrowseUsedUnused").title(), "Browse Free Only...");
  EXPECT_EQ(numbers(), (std::vector<std::int64_t>{1, 3, 5}));
  EXPECT_EQ(total(), "      3");
  // Row 0 is number 1, a free one, yet it keeps the default colour: the red belongs to the browse
  // that mixes both kinds.
  for (const auto& c : list().rows()[0].cells) EXPECT_EQ(c.colours.text, ui::kDefaultColour);
  start(kBrowseUsed);
  EXPECT_EQ(d().window("BrowseUsedUnused").title(), "Browse Used Only...");
  EXPECT_EQ(numbers(), (std::vector<std::int64_t>{2, 4}));
  EXPECT_EQ(total(), "      2");
}

TEST_F(BrowseTest, FreeWithoutFreeNumbersIsAnEmptyListWithoutAMessage) {
  registerOf({{1, "A, B", 1}, {2, "C, D", 1}});
  start(kBrowseFree);
  // The register has two records and merely the filter leaves no rows, which is a different case
  // from an empty register.
  EXPECT_FALSE(box());
  EXPECT_EQ(list().count(), 0);
  EXPECT_EQ(total(), "      0");
}

TEST_F(BrowseTest, AnEmptyOrMissingRegisterIsReportedAndNoWindowStays) {
  // Set beforehand so that the zero at the end shows the refused browse cleared it.
  GLO.ChildWindowOpen = 1;
  start(kBrowseUsed);
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "File Not Found");
  EXPECT_EQ(box()->text, "Please select the [Create Register File] button.");
  answer("OK");
  EXPECT_EQ(d().find("BrowseUsedUnused"), nullptr);
  EXPECT_EQ(GLO.ChildWindowOpen, 0);
  EXPECT_TRUE(exists(kRegisterFile)) << "the open made an empty one";
}

TEST_F(BrowseTest, TheLocatorMovesToTheNextNumberWithTheSameFirstDigit) {
  registerOf({{49, "Free", 0}, {57, "Free", 0}, {58, "Free", 0}, {60, "Free", 0}});
  start(kBrowseBoth);
  // Row 2 is 57, which already starts with 5, so typing 5 has to go on to 58 instead of staying.
  ASSERT_TRUE(d().row("?Browse:1", 2));
  ASSERT_TRUE(ui::input::locate(d().window("BrowseUsedUnused"), "?Browse:1", '5'));
  d().run();
  // selected() counts from 1 and the vector from 0: row 3 is index 2, which holds 58.
  EXPECT_EQ(numbers()[std::size_t(list().selected() - 1)], 58);
}

TEST_F(BrowseTest, OneWindowPerVariant) {
  oneToFive();
  start(kBrowseFree);
  start(kBrowseFree);
  int open = 0;
  for (ui::Window* w : d().windows()) open += w->procedure() == "BrowseUsedUnused";
  EXPECT_EQ(open, 1);
  start(kBrowseBoth);
  open = 0;
  for (ui::Window* w : d().windows()) open += w->procedure() == "BrowseUsedUnused";
  EXPECT_EQ(open, 2) << "the variants are independent";
}

TEST_F(BrowseTest, ADoubleClickOnADividerFitsTheColumn) {
  registerOf({{1, "A rather long name for a member, Bob", 1}});
  start(kBrowseBoth);
  ui::Window& w = d().window("BrowseUsedUnused");
  ASSERT_TRUE(ui::input::fitColumn(w, "?Browse:1", 2));
  // The name has 36 characters, so the width is 36 * 4 + 8 = 152. fitColumn counts columns from 1,
  // columns() from 0.
  EXPECT_EQ(list().columns()[1].width, 36 * 4 + 8);
}

TEST_F(BrowseTest, TheFrameHoldsItsButtonsWhileABrowseIsOpen) {
  members({{1, "A", "", ""}});
  dummy({1});
  oneToFive();
  driver_.start([](fiber::Thread& t) { numfindProgram(t, {}); }, "Numfind");
  d().window("Main");
  d().press("?BrowseFree");
  d().window("Main");
  for (const char* id : {"?BrowseBoth", "?BrowseFree", "?BrowseUsed", "?PrintReports"})
    EXPECT_FALSE(d().window("Main")[id].enabled()) << id;
  EXPECT_TRUE(d().window("Main")["?CreateRegisterFile"].enabled());
  d().window("BrowseUsedUnused");
  d().press("?Close");
  d().window("Main");
  for (const char* id : {"?BrowseBoth", "?BrowseFree", "?BrowseUsed", "?PrintReports"})
    EXPECT_TRUE(d().window("Main")[id].enabled()) << id;
  d().press("?ExitButton");
}

TEST_F(BrowseTest, BrowseBothWithoutARegisterIsStoppedWhenSelected) {
  // Both rounds share one data folder; the first must end without a register so that the second
  // starts from the same state.
  for (bool cutOff : {false, true}) {
    SCOPED_TRACE(cutOff ? "a build cut off by a kill left its file" : "no register");
    members({{1, "A", "", ""}});
    dummy({1});
    if (cutOff) {
      db::File<UNUSED> UNU;
      ASSERT_EQ(db::create(UNU), 0);
      ASSERT_EQ(db::open(UNU), 0);
      UNU.MemberNumber = 1;
      ASSERT_EQ(db::add(UNU), 0);
      db::close(UNU);
      // The temporary stream closes at the end of this statement, so the marker is on disk before
      // the program starts.
      std::ofstream(db::findInFolder(kRegisterFile) + "-unfinished").put('\n');
    }
    driver_.start([](fiber::Thread& t) { numfindProgram(t, {}); }, "Numfind");
    d().window("Main");
    d().press("?BrowseBoth");
    ASSERT_TRUE(box());
    // The frame stops the press with its own message; unlike a browse started directly, this
    // leaves no empty register behind.
    EXPECT_EQ(box()->caption, "File Not Found...");
    EXPECT_EQ(box()->text, "Create using the [Create Register File] button.'.");
    answer("OK");
    EXPECT_EQ(d().find("BrowseUsedUnused"), nullptr);
    EXPECT_FALSE(exists(kRegisterFile));
    EXPECT_FALSE(std::filesystem::exists(db::findInFolder(kRegisterFile)));
    d().window("Main");
    d().press("?ExitButton");
  }
}

}  // namespace
}  // namespace qv::numfind::testing
