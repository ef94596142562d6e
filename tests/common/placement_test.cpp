/*
 * Checks that a window's placement survives a close and a reopen by way of an ini file, and which
 * stored values are ignored. The fixture works in a temporary directory, so relative ini paths
 * stay out of the caller's own directory. A test opens a window with a declared placement,
 * compares where it stands, then moves and closes it so that the save can be read back. Some tests
 * write the ini keys directly instead, which exercises restoring without relying on an earlier
 * save.
 */
#include "common/placement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "common_fixture.h"
#include "runtime/base/ini.h"
#include "runtime/ui/window.h"

namespace qv::ui {
// EXPECT_EQ needs this operator. It sits in the namespace of Placement so that argument-dependent
// lookup finds it from inside the gtest templates.
bool operator==(const Placement& a, const Placement& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.maximized == b.maximized &&
         a.minimized == b.minimized;
}

// gtest calls this to show a Placement in a failure message, for example {15,25 310x210
// maximized}.
void PrintTo(const Placement& p, std::ostream* os) {
  *os << "{" << p.x << "," << p.y << " " << p.width << "x" << p.height << (p.maximized ? " maximized" : "")
      << (p.minimized ? " minimized" : "") << "}";
}
}  // namespace qv::ui

namespace qv::commontest {
namespace {

class PlacementTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    old_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/qvplaceXXXXXX";
    // mkdtemp replaces the X characters in place, so tmpl has to be a writable array and not a
    // pointer to a literal.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    // The ini path is relative, so the directory is changed before the hooks are installed and
    // before a window can use them.
    InstallWindowPlacement(driver_.desktop(), ".\\QVal.ini");
  }
  void TearDown() override {
    // Windows still open end with the driver; they must not write here.
    driver_.desktop().restorePlacement = nullptr;
    driver_.desktop().savePlacement = nullptr;
    // Step out of the temporary directory before deleting it, so the process is not left in a
    // directory that no longer exists.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    DesktopTest::TearDown();
  }

  // Opens a window of `procedure` declared at `declared`; returns where it
  // stands once open (the window stays open until close()).
  ui::Placement open(const std::string& procedure, ui::Placement declared, bool resizable = true) {
    // The declared size doubles as the minimum size of a resizable window, so the larger 310x210
    // used by the tests stays within that limit.
    return open(procedure, declared, [resizable, declared](ui::Window& w) {
      w.resizable(resizable);
      if (resizable) w.minSize(declared.width, declared.height);
    });
  }
  // The window lives inside the function given to run(), and its accept loop keeps it open after
  // this helper has returned. The declarations are made before open(), so the restored placement
  // can depend on them. The placement is then read back through the driver by procedure name.
  ui::Placement open(const std::string& procedure, ui::Placement declared, std::function<void(ui::Window&)> declare,
                     ui::WindowKind kind = ui::WindowKind::MdiChild) {
    run([=] {
      ui::Window w(procedure, "Test window", kind);
      declare(w);
      w.placement(declared);
      w.open();
      while (w.accept()) {
      }
    });
    return driver_.window(procedure).placement();
  }
  // The user leaves the window at `p` and closes it.
  void close(const std::string& procedure, ui::Placement p) {
    // Setting the placement on the live window stands in for the user's move; closing it is what
    // triggers the save.
    driver_.window(procedure).placement(p);
    ASSERT_TRUE(driver_.close());
    ASSERT_EQ(driver_.find(procedure), nullptr);
  }
  // The fallback text makes an absent key distinguishable from one stored with an empty value.
  static std::string ini(std::string_view section, std::string_view key) {
    return base::readIni("QVal.ini", section, key, "<missing>");
  }

  std::filesystem::path old_, dir_;
};

// Differs from the usual stored values 15, 25, 310 and 210 in each number, so a result shows which
// source each number came from.
const ui::Placement kDeclared{40, 30, 300, 200};

TEST_F(PlacementTest, RoundTrip) {
  EXPECT_EQ(open("BrowseThings", kDeclared), kDeclared) << "no section: the window opens as declared";
  close("BrowseThings", {15, 25, 310, 210});
  EXPECT_EQ(ini("BrowseThings", "XPosit"), "15");
  EXPECT_EQ(ini("BrowseThings", "YPosit"), "25");
  EXPECT_EQ(ini("BrowseThings", "Width"), "310");
  EXPECT_EQ(ini("BrowseThings", "Height"), "210");
  EXPECT_EQ(ini("BrowseThings", "Maximize"), "No");
  EXPECT_EQ(open("BrowseThings", kDeclared), (ui::Placement{15, 25, 310, 210}));
}

TEST_F(PlacementTest, MaximizedWindowKeepsItsNormalPlacement) {
  open("BrowseThings", kDeclared);
  // The fifth value sets the maximized flag; the four numbers before it must still be stored and
  // come back with it.
  close("BrowseThings", {15, 25, 310, 210, true});
  EXPECT_EQ(ini("BrowseThings", "Maximize"), "Yes");
  EXPECT_EQ(ini("BrowseThings", "XPosit"), "15");
  EXPECT_EQ(open("BrowseThings", kDeclared), (ui::Placement{15, 25, 310, 210, true}));
}

TEST_F(PlacementTest, MinimizedWindowWritesNothing) {
  open("BrowseThings", kDeclared);
  close("BrowseThings", {15, 25, 310, 210});
  open("BrowseThings", kDeclared);
  // Both flags are set here. The 99s and the maximized state must leave the values of the first
  // close untouched.
  close("BrowseThings", {99, 99, 99, 99, true, true});
  EXPECT_EQ(ini("BrowseThings", "XPosit"), "15");
  EXPECT_EQ(ini("BrowseThings", "Maximize"), "No");
}

TEST_F(PlacementTest, FixedSizeWindowTakesOnlyThePosition) {
  open("Update_Things", kDeclared, false);
  close("Update_Things", {15, 25, 310, 210});
  // The size is saved even for a fixed window; it is on reopening that 310x210 is passed over for
  // the declared 300x200.
  EXPECT_EQ(ini("Update_Things", "Width"), "310");
  EXPECT_EQ(open("Update_Things", kDeclared, false), (ui::Placement{15, 25, 300, 200}));
}

// The same four values are stored for each row, so the outcome depends only on kind and
// declaration. A frame takes the stored size unless declared fixed, while the other kinds shown
// take just the position unless declared resizable. Setting a minimum size does not count as such
// a declaration.
TEST_F(PlacementTest, OnlyAWindowDeclaredResizableTakesItsSize) {
  using K = ui::WindowKind;
  const ui::Placement moved{15, 25, 300, 200}, sized{15, 25, 310, 210};
  struct Case {
    const char* procedure;
    K kind;
    std::function<void(ui::Window&)> declare;
    ui::Placement expected;
  } cases[] = {
      {"Resizable", K::MdiChild, [](ui::Window& w) { w.resizable(true); }, sized},
      {"Undeclared", K::MdiChild, [](ui::Window&) {}, moved},
      {"Ordinary", K::Window, [](ui::Window&) {}, moved},
      {"LimitsOnly", K::Modal, [](ui::Window& w) { w.minSize(100, 100); }, moved},
      {"Main", K::Frame, [](ui::Window&) {}, sized},
      {"FixedFrame", K::Frame, [](ui::Window& w) { w.resizable(false); }, moved},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    // Each row's procedure name is its own ini section, so no row sees another's values.
    for (auto [key, value] : {std::pair{"XPosit", "15"}, {"YPosit", "25"}, {"Width", "310"}, {"Height", "210"}})
      base::writeIni("QVal.ini", c.procedure, key, value);
    EXPECT_EQ(open(c.procedure, kDeclared, c.declare, c.kind), c.expected);
    driver_.close();
  }
}

TEST_F(PlacementTest, StoredValuesThatMeanNoPlacement) {
  // XPosit 0 (a window against the left edge): nothing, not even the maximized state.
  base::writeIni("QVal.ini", "A", "XPosit", "0");
  base::writeIni("QVal.ini", "A", "Maximize", "Yes");
  EXPECT_EQ(open("A", kDeclared), kDeclared);
  driver_.close();
  // YPosit 0: no position, but the maximized state is applied.
  base::writeIni("QVal.ini", "B", "XPosit", "5");
  base::writeIni("QVal.ini", "B", "YPosit", "0");
  base::writeIni("QVal.ini", "B", "Maximize", "Yes");
  ui::Placement maximized = kDeclared;
  maximized.maximized = true;
  EXPECT_EQ(open("B", kDeclared), maximized);
  driver_.close();
  // A zero size leaves position and size as declared; a window declared
  // maximized gets no position but leaves the maximized state when told.
  base::writeIni("QVal.ini", "C", "XPosit", "5");
  base::writeIni("QVal.ini", "C", "YPosit", "6");
  base::writeIni("QVal.ini", "C", "Width", "0");
  base::writeIni("QVal.ini", "C", "Height", "70");
  // Height 70 is valid by itself, yet the zero width discards it together with position 5,6.
  EXPECT_EQ(open("C", kDeclared), kDeclared);
  driver_.close();
  base::writeIni("QVal.ini", "D", "XPosit", "5");
  base::writeIni("QVal.ini", "D", "YPosit", "6");
  base::writeIni("QVal.ini", "D", "Maximize", "No");
  // Declared maximized at 40,30 and told No: the flag is dropped, but the stored 5,6 is not used.
  EXPECT_EQ(open("D", maximized), kDeclared);
}

TEST_F(PlacementTest, WindowsThatKeepNoPlacement) {
  // Opting out has to work in both directions: the stored 5,6 is not applied on opening, and
  // closing at 15,25 does not overwrite it.
  KeepNoPlacement("ViewTextFile");
  base::writeIni("QVal.ini", "ViewTextFile", "XPosit", "5");
  base::writeIni("QVal.ini", "ViewTextFile", "YPosit", "6");
  EXPECT_EQ(open("ViewTextFile", kDeclared), kDeclared);
  close("ViewTextFile", {15, 25, 310, 210});
  EXPECT_EQ(ini("ViewTextFile", "XPosit"), "5");
}

}  // namespace
}  // namespace qv::commontest
