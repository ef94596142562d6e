// The report preview under the headless driver: paging, the thumbnail grid,
// zoom, the jump and display windows, and the answer it leaves its caller.
#include <gtest/gtest.h>

#include "common/preview.h"
#include "runtime/report/pageref.h"
#include "runtime/report/pages.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/input.h"

namespace qv {
namespace {

using ui::Key;

// Runs the preview inside a caller thread of the driver. The page queue is handed over by
// reference and declared before the driver, so it is destroyed after it. The helpers look the
// window up by name on each call and keep no pointer to it.
class Preview : public ::testing::Test {
 protected:
  // Starts a caller that previews `count` pages and keeps its answer.
  ui::Window& open(int count, PreviewStart start = {}) {
    // Page numbers start at 1, matching the numbers in the status text.
    for (int i = 1; i <= count; ++i) {
      report::Page p;
      p.number = i;
      pages.push(std::move(p));
    }
    d.start(
        [this, start](fiber::Thread& t) {
          // Cleared first, so a 1 or 2 must come from the preview itself. The member response
          // stays at -1 until PreviewReport returns.
          t.CallResponse = 0;
          PreviewReport(t, pages, start);
          response = t.CallResponse;
        },
        "Caller");
    return d.window("PreviewReport");
  }
  // The tests read section 2 for the page range and section 3 for the zoom.
  std::string zone(int n) { return d.window("PreviewReport").status(n); }
  ui::Control& c(std::string_view id) { return d.window("PreviewReport")[id]; }
  // The page an image control shows (0: none).
  int pageShown(std::string_view id) {
    // The resolved index counts from zero, hence the added 1; an icon that names no page gives 0.
    auto r = report::resolvePageRef(c(id).icon());
    return r ? r.index + 1 : 0;
  }
  // Setting the number across also leaves the zoom, so after this call the preview shows
  // thumbnails.
  void grid(int across, int down) {
    ASSERT_TRUE(d.set("?Across", std::to_string(across)));
    ASSERT_TRUE(d.set("?Down", std::to_string(down)));
  }

  report::PageQueue pages;
  ui::Driver d;
  int response = -1;
};

TEST_F(Preview, OnePageOpensAtPageWidthWithPagingDisabled) {
  ui::Window& w = open(1);
  EXPECT_EQ(w.title(), "Report Preview");
  EXPECT_EQ(w.sizeLimits().x, 315);
  EXPECT_EQ(zone(2), "Page 1 of 1");
  EXPECT_EQ(zone(3), "Zoom (Page Width)");
  EXPECT_TRUE(c("?ZoomPageWidth").checked());
  EXPECT_FALSE(c("?ZoomNone").checked());
  for (const char* id : {"?Page", "?Across", "?Down", "?ViewMenu", "?NextPage", "?PrevPage", "?JumpPage",
                         "?ChangeDisplay"})
    EXPECT_FALSE(c(id).enabled()) << id;
  EXPECT_TRUE(c("?PageImage").visible());
  EXPECT_EQ(pageShown("?PageImage"), 1);
  // Compared with the live window width, so the check does not depend on the opening size.
  EXPECT_EQ(c("?PageImage").at().width, w.placement().width) << "page width fills the window's width";
  ASSERT_TRUE(d.press("?Print"));
  EXPECT_EQ(d.find("PreviewReport"), nullptr);
  EXPECT_EQ(response, 1);
}

TEST_F(Preview, EveryOtherWayOutAnswersTwo) {
  // Each way out ends the preview, so each pass gets its own driver, queue and answer. The entry
  // "close" is no control id; it selects closing the window instead of pressing a button.
  for (const char* way : {"?Exit", "?ExitButton", "close"}) {
    ui::Driver fresh;
    report::PageQueue q;
    // One default page is enough, since only the answer matters here.
    q.push({});
    int got = -1;
    fresh.start(
        [&](fiber::Thread& t) {
          PreviewReport(t, q);
          got = t.CallResponse;
        },
        "Caller");
    fresh.window("PreviewReport");
    ASSERT_TRUE(std::string(way) == "close" ? fresh.close() : fresh.press(way)) << way;
    EXPECT_EQ(got, 2) << way;
  }
  open(3);
  ASSERT_TRUE(d.press("?PrintButton"));
  EXPECT_EQ(response, 1) << "the toolbar's print button";
}

TEST_F(Preview, SevenPagesInATwoByTwoGrid) {
  open(7);
  grid(2, 2);
  EXPECT_EQ(zone(3), "No Zoom");
  EXPECT_TRUE(c("?ZoomNone").checked());
  EXPECT_FALSE(c("?PageImage").visible());
  EXPECT_EQ(zone(2), "Pages 1-4 of 7");
  EXPECT_FALSE(c("?PrevPage").enabled());
  EXPECT_TRUE(c("?NextPage").enabled());
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(pageShown("?Thumb" + std::to_string(k)), k);
  EXPECT_FALSE(c("?Thumb5").visible());

  ASSERT_TRUE(d.press("?NextPage"));
  // Next advances by the four cells of the grid, from page 1 to page 5, which leaves three pages
  // for four cells.
  EXPECT_EQ(zone(2), "Pages 5-7 of 7");
  EXPECT_EQ(pageShown("?Thumb3"), 7);
  EXPECT_TRUE(c("?Thumb3").visible());
  // An unfilled cell must hide both its image and its box.
  EXPECT_FALSE(c("?Thumb4").visible()) << "no eighth page";
  EXPECT_FALSE(c("?Box4").visible());
  EXPECT_FALSE(c("?NextPage").enabled());
  EXPECT_TRUE(c("?PrevPage").enabled());
  ASSERT_TRUE(d.key("", Key::PageDown));
  EXPECT_EQ(zone(2), "Pages 5-7 of 7") << "Next again does nothing";

  ASSERT_TRUE(d.key("", Key::PageUp));
  EXPECT_EQ(zone(2), "Pages 1-4 of 7");
  EXPECT_FALSE(c("?PrevPage").enabled());
}

TEST_F(Preview, PageFourThroughThePageBoxShowsTheLastFour) {
  open(7);
  grid(2, 2);
  ASSERT_TRUE(d.set("?Page", "4"));
  // The page entered becomes the first cell; it is not rounded to a multiple of the grid. Four
  // cells from page 4 reach page 7, so nothing is left for Next.
  EXPECT_EQ(zone(2), "Pages 4-7 of 7");
  EXPECT_FALSE(c("?NextPage").enabled());
  EXPECT_EQ(c("?Page").tip(), "Enter a page number from 1 to 7");
  ASSERT_TRUE(d.set("?Page", "7"));
  EXPECT_EQ(zone(2), "Page 7 of 7") << "on the last page the status names it alone";
}

TEST_F(Preview, ClickingTheThirdThumbnailOpensItsPageAtPageWidth) {
  open(12);
  grid(2, 2);
  ASSERT_TRUE(d.press("?NextPage"));
  ASSERT_EQ(zone(2), "Pages 5-8 of 12");
  // The grid starts at page 5, so the third cell holds 5 + 2 = page 7.
  ASSERT_TRUE(d.press("?Thumb3"));
  EXPECT_EQ(zone(2), "Page 7 of 12");
  EXPECT_EQ(zone(3), "Zoom (Page Width)");
  EXPECT_EQ(pageShown("?PageImage"), 7);
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(c("?Thumb" + std::to_string(k)).visible());
  // A click on the zoomed page goes back to the thumbnails, from page 7.
  ASSERT_TRUE(d.press("?PageImage"));
  EXPECT_EQ(zone(2), "Pages 7-10 of 12");
}

TEST_F(Preview, ANumberBeyondThePagesShowsTheLastPage) {
  open(12);
  // Numbers out of range are brought to the nearest end: 99 becomes 12, and 0 becomes 1. The box
  // shows the corrected number, padded to four characters.
  ASSERT_TRUE(d.set("?Page", "99"));
  EXPECT_EQ(zone(2), "Page 12 of 12");
  EXPECT_EQ(pageShown("?PageImage"), 12);
  EXPECT_EQ(c("?Page").screen(), "  12");
  ASSERT_TRUE(d.set("?Page", "0"));
  EXPECT_EQ(zone(2), "Page 1 of 12");
}

TEST_F(Preview, AcrossWhileZoomedSwitchesToThumbnailsInARow) {
  ui::Window& w = open(5);
  ASSERT_EQ(zone(3), "Zoom (Page Width)");
  ASSERT_TRUE(d.set("?Across", "3"));
  EXPECT_EQ(zone(3), "No Zoom");
  EXPECT_FALSE(c("?PageImage").visible());
  EXPECT_EQ(zone(2), "Pages 1-3 of 5");
  EXPECT_FALSE(c("?Thumb4").visible());
  // Three cells side by side in the window's width, each a page's shape.
  int width = w.placement().width, height = w.placement().height;
  int cellWidth = (width - 8) / 3, cellHeight = height - 18;
  const ui::Rect& t1 = c("?Thumb1").at();
  const ui::Rect& t3 = c("?Thumb3").at();
  EXPECT_EQ(t1.x, 1);
  EXPECT_EQ(t1.y, 1);
  EXPECT_EQ(t3.y, 1);
  // Thumbnails are spaced by their actual width plus 3, not by the cell width, so narrow pages
  // stand close together.
  EXPECT_EQ(t3.x, 1 + 2 * (t1.width + 3));
  EXPECT_LE(t1.width, cellWidth);
  EXPECT_LE(t1.height, cellHeight);
  // The page is scaled until it meets one side of its cell; which side depends on the window's
  // proportions.
  EXPECT_TRUE(t1.width == cellWidth || t1.height == cellHeight);
  EXPECT_EQ(c("?Box3").at().x, t3.x);
}

TEST_F(Preview, ThumbnailsKeepThePageShapeInTheirCells) {
  ui::Window& w = open(7);
  // The resize is only fed in as input; run() lets the preview handle it before the grid is
  // measured.
  ui::input::resize(w, 460, 320);
  d.run();
  grid(2, 2);
  // Cells of 227 x 148 units; an A4 page (529 x 690 units) is taller than a
  // cell, so the cell height stands and the width follows the page.
  const ui::Rect& t1 = c("?Thumb1").at();
  EXPECT_EQ(t1.height, 148);
  // 148 / (690 / 529) is about 113.47, cut to 113. The second thumbnail therefore starts at 1 +
  // 113 + 3 = 117, and the second row at 1 + 148 + 3 = 152.
  EXPECT_EQ(t1.width, static_cast<int>(148 / (690.0 / 529.0)));
  EXPECT_EQ(c("?Thumb2").at().x, 1 + t1.width + 3);
  EXPECT_EQ(c("?Thumb3").at().y, 1 + 148 + 3);
}

TEST_F(Preview, ZoomChoicesAndResizing) {
  ui::Window& w = open(3);
  ASSERT_TRUE(d.press("?ZoomButton"));
  ASSERT_NE(d.question(), nullptr);
  EXPECT_EQ(d.question()->buttons,
            (std::vector<std::string>{"No Zoom", "+Page Width", "50%", "75%", "100%", "200%", "300%"}));
  ASSERT_TRUE(d.answer("200%"));
  EXPECT_EQ(zone(3), "Zoom (200%)");
  EXPECT_TRUE(c("?Zoom200").checked());
  EXPECT_FALSE(c("?ZoomPageWidth").checked());
  // A fixed zoom scales the page's own width of 529 units, giving 1058 at 200% whatever the
  // window's size.
  EXPECT_EQ(c("?PageImage").at().width, 529 * 2);
  EXPECT_TRUE(c("?PageArea").horizontalScroll()) << "a fixed zoom scrolls both ways";
  ASSERT_TRUE(d.press("?ZoomButton"));
  ASSERT_TRUE(d.answer("close"));
  EXPECT_EQ(zone(3), "Zoom (200%)") << "closing the menu without a choice changes nothing";

  ASSERT_TRUE(d.press("?Zoom50"));
  EXPECT_EQ(zone(3), "Zoom (50%)");
  // Zoomed, Next moves one page at a time: 1 to 2, then 2 to 3. The Page Down after that has
  // nowhere to go.
  ASSERT_TRUE(d.press("?NextPage"));
  ASSERT_TRUE(d.press("?NextPage"));
  ASSERT_TRUE(d.key("", Key::PageDown));
  EXPECT_EQ(zone(2), "Page 3 of 3") << "zoomed, Next stops on the last page";
  ASSERT_TRUE(d.press("?PrevPage"));
  EXPECT_EQ(zone(2), "Page 2 of 3");

  ASSERT_TRUE(d.press("?ZoomPageWidth"));
  // Page width has to be worked out again when the window changes size, unlike a fixed percentage.
  ui::input::resize(w, 600, 400);
  d.run();
  EXPECT_EQ(c("?PageImage").at().width, 600);
  EXPECT_FALSE(c("?PageArea").horizontalScroll()) << "page width needs no horizontal scroll bar";
  // The height grows by the same factor as the width: 690 * 600 / 529 is about 782.6, cut to 782.
  EXPECT_EQ(c("?PageImage").at().height, static_cast<int>(690 * (600.0 / 529)));
}

// Next and Previous follow every change of zoom: four pages fill a 2 x 2
// grid (nothing after it), but zoomed on page 1 there are three more.
TEST_F(Preview, PagingFollowsTheZoom) {
  open(4);
  grid(2, 2);
  EXPECT_FALSE(c("?NextPage").enabled());
  ASSERT_TRUE(d.press("?Zoom100"));
  EXPECT_EQ(zone(2), "Page 1 of 4");
  EXPECT_TRUE(c("?NextPage").enabled());
  EXPECT_FALSE(c("?PrevPage").enabled());
  // Moving within the zoomed view must update both buttons, not just a change of zoom.
  ASSERT_TRUE(d.set("?Page", "4"));
  EXPECT_FALSE(c("?NextPage").enabled());
  EXPECT_TRUE(c("?PrevPage").enabled());
  // Leaving the zoom keeps page 4 as the first cell, so the grid holds one page and Next stays
  // disabled.
  ASSERT_TRUE(d.press("?ZoomNone"));
  EXPECT_EQ(zone(2), "Page 4 of 4");
  EXPECT_FALSE(c("?NextPage").enabled());
  // A full step of four back from page 4 would give 0, which is below the first page.
  ASSERT_TRUE(d.press("?PrevPage"));
  ASSERT_TRUE(d.press("?ZoomPageWidth"));
  EXPECT_TRUE(c("?NextPage").enabled()) << "zoomed on page 1 of 4";
}

TEST_F(Preview, JumpAndDisplayWindows) {
  open(9);
  ASSERT_TRUE(d.press("?JumpPage"));
  // The jump window answers to the same procedure name as the preview. While it is open, the
  // fixture's helpers would reach it and not the preview; once it closes, zone() reads the preview
  // again.
  ui::Window& jump = d.window("PreviewReport");
  EXPECT_EQ(jump.title(), "Jump to a Report Page");
  EXPECT_EQ(jump["?JumpPage"].screen(), "    1");
  ASSERT_TRUE(d.set("?JumpPage", "6"));
  ASSERT_TRUE(d.press("?OK"));
  EXPECT_EQ(zone(2), "Page 6 of 9");

  ASSERT_TRUE(d.press("?JumpPage"));
  d.window("PreviewReport");
  ASSERT_TRUE(d.set("?JumpPage", "2"));
  // The 2 typed before Cancel must be dropped, so the status still names page 6.
  ASSERT_TRUE(d.press("?Cancel"));
  EXPECT_EQ(zone(2), "Page 6 of 9") << "cancel leaves the page";

  ASSERT_TRUE(d.press("?ChangeDisplay"));
  ui::Window& display = d.window("PreviewReport");
  EXPECT_EQ(display.title(), "Change the Report Display");
  ASSERT_TRUE(d.set("?DisplayAcross", "2"));
  ASSERT_TRUE(d.set("?DisplayDown", "3"));
  ASSERT_TRUE(d.press("?OK"));
  // The new layout shows only once the zoom is off. Two across and three down make six cells, but
  // from page 6 of 9 just four pages remain.
  ASSERT_TRUE(d.press("?ZoomNone"));
  EXPECT_EQ(zone(2), "Pages 6-9 of 9");
  EXPECT_EQ(c("?Across").screen(), " 2");
  EXPECT_EQ(c("?Down").screen(), " 3");
}

TEST_F(Preview, ACallerCanNameTheOpeningLayout) {
  // The layout is passed in at the start and no control is touched: 3 by 2 gives six cells, hence
  // pages 1 to 6.
  open(20, {PreviewZoom::None, 3, 2});
  EXPECT_EQ(zone(2), "Pages 1-6 of 20");
  EXPECT_EQ(zone(3), "No Zoom");
}

}  // namespace
}  // namespace qv
