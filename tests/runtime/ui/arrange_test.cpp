// The frame's children tiled, cascaded and their icons lined up, headless:
// the placements the model works out from the client area.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "runtime/ui/driver.h"

namespace qv::ui {
namespace {

struct Box {
  int x, y, width, height;
  bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Box& b) {
  return o << "{" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << "}";
}

Box boxOf(const Window& w) {
  const Placement& p = w.placement();
  return {p.x, p.y, p.width, p.height};
}

// The window a test child declares.
struct Kind {
  WindowKind kind = WindowKind::MdiChild;
  bool resizable = true;
  Placement at{10, 10, 150, 100};
  int minWidth = 0, maxWidth = 0;
};

struct Arrange : ::testing::Test {
  Driver d;
  std::vector<int> sized;  // Sized events each child took

  void SetUp() override {
    // Room for five icons to a row; a border of 4 by 18 round each child.
    d.desktop().clientArea({600, 400, 4, 18, 14, 120, 14});
  }

  Window& open(Kind k = Kind()) {
    std::string name = "Child" + std::to_string(sized.size());
    std::size_t index = sized.size();
    sized.push_back(0);
    d.start(
        [this, k, name, index](fiber::Thread&) {
          Window w(name, name, k.kind);
          w.resizable(k.resizable);
          if (k.minWidth || k.maxWidth) {
            w.minSize(k.minWidth, 0);
            w.maxSize(k.maxWidth, 0);
          }
          w.placement(k.at);
          if (!w.open()) return;
          while (auto e = w.accept())
            if (e.kind == EventKind::Sized) ++sized[index];
        },
        name);
    return d.window(name);
  }
  std::vector<Window*> children(int n) {
    std::vector<Window*> v;
    for (int i = 0; i < n; ++i) v.push_back(&open());
    return v;
  }
  void arrange(Arrangement how) {
    d.desktop().arrange(how);
    d.run();
  }
  void minimize(Window& w) {
    Placement p = w.placement();
    p.minimized = true;
    w.placement(p);
  }
  void maximize(Window& w) {
    Placement p = w.placement();
    p.maximized = true;
    w.placement(p);
  }
};

// A grid filling the area: the columns as many as the square root rounded
// up, the last columns taking the extra window; sizes leave out the border.
TEST_F(Arrange, TileFillsTheAreaSideBySide) {
  std::vector<std::tuple<int, std::vector<Box>>> cases = {
      {1, {{0, 0, 596, 382}}},
      {2, {{0, 0, 296, 382}, {300, 0, 296, 382}}},
      {3, {{0, 0, 296, 382}, {300, 0, 296, 182}, {300, 200, 296, 182}}},
      {5, {{0, 0, 196, 382}, {200, 0, 196, 182}, {200, 200, 196, 182}, {400, 0, 196, 182}, {400, 200, 196, 182}}},
  };
  for (auto& [n, want] : cases) {
    SCOPED_TRACE(n);
    std::vector<Window*> ws = children(n);
    arrange(Arrangement::Tile);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(boxOf(*ws[std::size_t(i)]), want[std::size_t(i)]) << "window " << i;
      EXPECT_TRUE(ws[std::size_t(i)]->placement().positioned);
    }
    for (Window* w : ws) {
      d.window(w->procedure());
      d.close();
    }
  }
  for (int s : sized) EXPECT_EQ(s, 1) << "a resized child lays itself out again";
}

// Each the same size, a caption further down and right, the last reaching
// the area's bottom-right corner.
TEST_F(Arrange, CascadeStacksWindowsOfOneSize) {
  for (int n : {1, 2, 3, 5}) {
    SCOPED_TRACE(n);
    std::vector<Window*> ws = children(n);
    arrange(Arrangement::Cascade);
    int size = 14 * (n - 1);
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(boxOf(*ws[std::size_t(i)]), (Box{14 * i, 14 * i, 596 - size, 382 - size})) << "window " << i;
    EXPECT_EQ(d.desktop().stacked(), ws) << "back to front";
    for (Window* w : ws) {
      d.window(w->procedure());
      d.close();
    }
  }
}

TEST_F(Arrange, CascadePutsTheActiveWindowInFrontAndStartsAgainWhenTheAreaRunsOut) {
  std::vector<Window*> ws = children(3);
  d.desktop().activate(*ws[0]);
  arrange(Arrangement::Cascade);
  EXPECT_EQ(d.desktop().stacked(), (std::vector<Window*>{ws[1], ws[2], ws[0]}));
  EXPECT_EQ(ws[0]->placement().x, 28);
  EXPECT_EQ(ws[1]->placement().x, 0);

  // A low area: four windows a run keep half its height each.
  d.desktop().clientArea({600, 100, 4, 18, 14, 120, 14});
  ws.push_back(&open());
  ws.push_back(&open());
  arrange(Arrangement::Cascade);
  std::vector<int> ys;
  for (Window* w : d.desktop().stacked()) {
    ys.push_back(w->placement().y);
    EXPECT_EQ(boxOf(*w).height, 100 - 3 * 14 - 18);
  }
  EXPECT_EQ(ys, (std::vector<int>{0, 14, 28, 42, 0}));
}

// Minimized children stay minimized and line up along the bottom, their
// row left free; a maximized one is put back to its normal state.
TEST_F(Arrange, MinimizedStayIconsAndMaximizedAreRestored) {
  std::vector<Window*> ws = children(3);
  minimize(*ws[1]);
  maximize(*ws[2]);
  for (Arrangement how : {Arrangement::Tile, Arrangement::Cascade}) {
    SCOPED_TRACE(static_cast<int>(how));
    arrange(how);
    EXPECT_TRUE(ws[1]->placement().minimized);
    EXPECT_EQ(ws[1]->placement().iconX, 0);
    EXPECT_EQ(ws[1]->placement().iconY, 400 - 14);
    EXPECT_FALSE(ws[2]->placement().maximized);
    EXPECT_EQ(ws[2]->placement().y + ws[2]->placement().height + 18, 400 - 14) << "above the icons";
  }
  EXPECT_EQ(boxOf(*ws[0]), (Box{0, 0, 582, 354}));
  EXPECT_EQ(boxOf(*ws[2]), (Box{14, 14, 582, 354}));
}

TEST_F(Arrange, IconsLineUpAlongTheBottomRowAfterRow) {
  std::vector<Window*> ws = children(7);
  maximize(*ws[0]);
  Box before = boxOf(*ws[0]);
  for (std::size_t i = 1; i < ws.size(); ++i) minimize(*ws[i]);
  arrange(Arrangement::Icons);
  std::vector<std::pair<int, int>> at;
  for (std::size_t i = 1; i < ws.size(); ++i) at.emplace_back(ws[i]->placement().iconX, ws[i]->placement().iconY);
  EXPECT_EQ(at, (std::vector<std::pair<int, int>>{{0, 386}, {120, 386}, {240, 386}, {360, 386}, {480, 386}, {0, 372}}));
  EXPECT_TRUE(ws[0]->placement().maximized) << "only icons move";
  EXPECT_EQ(boxOf(*ws[0]), before);

  // The area grows: the icons stay on its bottom.
  d.desktop().clientArea({720, 500, 4, 18, 14, 120, 14});
  EXPECT_EQ(ws[6]->placement().iconX, 600);
  EXPECT_EQ(ws[6]->placement().iconY, 486);
}

// Only the frame's children take part; a child the user may not resize
// keeps its size, one with limits stays within them.
TEST_F(Arrange, OnlyChildrenTakePartWithinTheirSizes) {
  Window& ordinary = open({WindowKind::Window});
  Window& modal = open({WindowKind::Modal});
  Window& fixed = open({WindowKind::MdiChild, false});
  Window& limited = open({WindowKind::MdiChild, true, {10, 10, 150, 100}, 100, 200});
  arrange(Arrangement::Tile);
  EXPECT_EQ(boxOf(ordinary), (Box{10, 10, 150, 100}));
  EXPECT_FALSE(ordinary.placement().positioned);
  EXPECT_EQ(boxOf(modal), (Box{10, 10, 150, 100}));
  EXPECT_EQ(boxOf(fixed), (Box{0, 0, 150, 100}));
  EXPECT_EQ(boxOf(limited), (Box{300, 0, 200, 382}));
  EXPECT_EQ(sized[2], 0) << "its size did not change";
}

}  // namespace
}  // namespace qv::ui
