// The layout mode of a window and its containers: placed, in rows, or
// inferred, and the declarations that mix the two.
#include "runtime/ui/layout.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/ui/window.h"

namespace qv::ui {
namespace {

// Each case builds the same window and leaves out at most one size: the OK button's on the window
// or the entry's in the tab. Inferred, one missing size makes the container count as not placed
// and is a fault; declared Rows, the same mix is accepted; declared Placed, the container stays
// placed and the missing size is still a fault.
TEST(Layout, AContainerThatSizesSomeControlsAndNotOthersIsAFault) {
  std::string name;
  struct Case {
    const char* what;
    Layout window, tab;
    bool sizedOk, sizedTabEntry;
    bool placed, tabPlaced;
    bool fault;
  } cases[] = {
      {"all sized, inferred", Layout::Inferred, Layout::Inferred, true, true, true, true, false},
      {"one unsized on the window, inferred", Layout::Inferred, Layout::Inferred, false, true, false, true, true},
      {"the same declared in rows", Layout::Rows, Layout::Inferred, false, true, false, true, false},
      {"declared placed with an unsized control", Layout::Placed, Layout::Inferred, false, true, true, true, true},
      {"a tab mixing, inferred", Layout::Inferred, Layout::Inferred, true, false, true, false, true},
      {"a tab mixing, declared in rows", Layout::Inferred, Layout::Rows, true, false, true, false, false},
  };
  for (const Case& c : cases) {
    Window w("Thing", "Thing");
    w.layout(c.window);
    w.sheet("?Sheet").at(4, 4, 200, 100);
    // The tab is given no place of its own, and the first case shows that this does not count as a
    // missing size.
    w.tab("?Sheet", "?General", "General");
    auto general = w.in("?General");
    general.layout(c.tab);
    general.prompt("?Name:Prompt", "&Name").at(10, 20, 40, 10);
    Control& entry = general.entry("?Name", name, "@s20");
    if (c.sizedTabEntry) entry.at(52, 20, 80, 11);
    EXPECT_EQ(entry.parent(), "?General") << c.what;
    Control& ok = w.button("?OK", "&OK");
    if (c.sizedOk) ok.at(4, 110, 42, 14);
    EXPECT_EQ(isPlaced(w, ""), c.placed) << c.what;
    EXPECT_EQ(isPlaced(w, "?General"), c.tabPlaced) << c.what;
    EXPECT_EQ(!layoutFault(w).empty(), c.fault) << c.what << ": " << layoutFault(w);
  }
}

// The window itself holds only the sized group, so the fault can come only from inside ?Box, where
// ?Name has a size and ?Go has none.
TEST(Layout, TheFaultNamesTheWindowContainerAndControls) {
  std::string name;
  Window w("Thing", "Thing");
  w.group("?Box", "Box").at(4, 4, 100, 40);
  w.in("?Box").entry("?Name", name).at(8, 12, 60, 11);
  w.in("?Box").button("?Go", "Go");
  std::string fault = layoutFault(w);
  EXPECT_NE(fault.find("Thing ?Box"), std::string::npos) << fault;
  EXPECT_NE(fault.find("?Go"), std::string::npos) << fault;
}

}  // namespace
}  // namespace qv::ui
