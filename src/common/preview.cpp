/*
 * Shows a report's pages in a window, as one magnified page or a grid of thumbnails, and tells the
 * caller whether the user chose to print. PreviewReport builds a Preview for a queue that has
 * pages; its run() declares the controls, opens the window and turns events into changes of the
 * current page, the grid or the zoom. Those changes take effect through show(), which lays the
 * window out again from the fields. The page size has to be measured in opening() before the first
 * show(), because both layouts are scaled from it.
 */
#include "common/preview.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/placement.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/pageref.h"
#include "runtime/report/pages.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

constexpr const char* kProcedure = "PreviewReport";
constexpr int kMaxGrid = 10;  // pages across and down
constexpr int kWhite = 0xFFFFFF, kBlack = 0;
constexpr int kPageBoxHigh = 9999;  // four digits

// The window's size when nothing else sets it (window units).
constexpr int kDesignedWidth = 460, kDesignedHeight = 320;

// One row per zoom, holding the texts for each place that names it. A factor of 0 marks the rows
// without a fixed scale: the thumbnail view, which show() sends elsewhere, and page width, which
// showZoomed() computes.
struct ZoomChoice {
  PreviewZoom zoom;
  const char* item;     // menu item id
  const char* text;     // menu item text
  const char* popup;    // the zoom button's menu
  const char* status;   // third status zone
  double factor;        // 0: from the window's width
};
// The rows must stay in the order of PreviewZoom: choiceOf() uses the enum value as the index, and
// zoomPopup() maps the chosen menu position back to a row the same way.
constexpr std::array<ZoomChoice, 7> kZooms{{
    {PreviewZoom::None, "?ZoomNone", "No &Zoom", "No Zoom", "No Zoom", 0},
    {PreviewZoom::PageWidth, "?ZoomPageWidth", "Page &Width", "Page Width", "Zoom (Page Width)", 0},
    {PreviewZoom::Percent50, "?Zoom50", "&50 Percent", "50%", "Zoom (50%)", 0.5},
    {PreviewZoom::Percent75, "?Zoom75", "&75 Percent", "75%", "Zoom (75%)", 0.75},
    {PreviewZoom::Percent100, "?Zoom100", "&100 Percent", "100%", "Zoom (100%)", 1.0},
    {PreviewZoom::Percent200, "?Zoom200", "&200 Percent", "200%", "Zoom (200%)", 2.0},
    {PreviewZoom::Percent300, "?Zoom300", "&300 Percent", "300%", "Zoom (300%)", 3.0},
}};

const ZoomChoice& choiceOf(PreviewZoom z) { return kZooms[static_cast<std::size_t>(z)]; }

// A page's natural size in window units: the page at 96 dots per inch, in
// the dialog units of the windowing layer's standard base (4 units to 6 dots
// across, 8 units to 13 dots down).
int naturalWidth(int thousandths) { return static_cast<int>(thousandths * 96.0 / 1000.0 * 4.0 / 6.0); }
// For example, a page 11000 thousandths high is 1056 dots, which gives 649 units after the
// fraction is cut off; a width of 8500 is 816 dots and 544 units.
int naturalHeight(int thousandths) { return static_cast<int>(thousandths * 96.0 / 1000.0 * 8.0 / 13.0); }

std::string boxId(int k) { return "?Box" + std::to_string(k); }
std::string thumbId(int k) { return "?Thumb" + std::to_string(k); }

// Holds the state of one preview: the page in view, the zoom and the grid. The handlers change
// these fields and call show(), so no layout is kept up to date piecemeal.
class Preview {
 public:
  // The grid is clamped here because the cells declared later number kMaxGrid by kMaxGrid, and a
  // larger grid would ask for ids that do not exist.
  Preview(const report::PageQueue& q, PreviewStart start)
      : refs_(q), count_(q.size()), zoom_(start.zoom),
        across_(std::clamp(start.across, 1, kMaxGrid)), down_(std::clamp(start.down, 1, kMaxGrid)),
        w_(kProcedure, "Report Preview") {}

  bool run();  // true when the user chose Print

 private:
  void declare();
  void opening();
  void show();
  void showZoomed();
  void showThumbnails();
  void hideThumbnails();
  void next();
  void previous();
  void jump();
  void changeDisplay();
  void zoomPopup();
  int windowWidth() const { return w_.placement().width; }
  int windowHeight() const { return w_.placement().height; }
  int perView() const { return across_ * down_; }

  report::PageRefs refs_;
  int count_;
  // The first page in view, counted from 1. Paging, jumping and clicking a thumbnail keep it
  // within 1 to count_.
  int current_ = 1;
  PreviewZoom zoom_;
  int across_, down_;
  int madeAcross_ = 0, madeDown_ = 0;  // the grid the thumbnails were made for (0: none)
  int pageWidth_ = 0, pageHeight_ = 0;
  double ratio_ = 1;  // height / width
  double factor_ = 1;
  bool print_ = false;
  // Declared last, so it is destroyed first, before the fields that its spin boxes were given.
  ui::Window w_;
};

void Preview::declare() {
  using ui::kToolbar;
  w_.menu("?FileMenu", "&File");
  w_.item("?FileMenu", "?Print", "&Print").statusText("Print the report");
  w_.item("?FileMenu", "?Exit", "E&xit").statusText("Exit without printing the report");
  w_.menu("?ViewMenu", "&View");
  w_.item("?ViewMenu", "?NextPage", "&Next Page(s)").statusText("View the next page or pages of the report");
  w_.item("?ViewMenu", "?PrevPage", "&Previous Page(s)");
  w_.item("?ViewMenu", "?JumpPage", "&Jump to a page").statusText("Jump to a specific page of the report");
  w_.item("?ViewMenu", "?ChangeDisplay", "&Change Display").statusText("Change the number of pages displayed");
  w_.menu("?ZoomMenu", "&Zoom");
  for (const auto& z : kZooms) w_.item("?ZoomMenu", z.item, z.text);

  w_.button("?PrintButton", "").icon("print.ico").tip("Print this report").parent(kToolbar);
  w_.button("?ExitButton", "").icon("exit.ico").tip("Exit without printing the report").parent(kToolbar);
  w_.button("?ZoomButton", "").icon("zoom.ico").tip("Zoom in on a page of the report").parent(kToolbar);
  w_.prompt("?Page:Prompt", "&Page:").parent(kToolbar);
  // The box takes any number it can show; the procedure keeps the page
  // within 1 to the number of pages, so a number typed beyond the last page
  // shows the last page instead of being refused.
  // A number beyond the pages shows the last page, 0 the first.
  w_.spin("?Page", current_, "@n4", 1, kPageBoxHigh)
      .clampInput()
      .tip("Enter a page number from 1 to ")
      .parent(kToolbar);
  w_.prompt("?Across:Prompt", "&Across:").parent(kToolbar);
  w_.spin("?Across", across_, "@n2", 1, kMaxGrid).tip("Select the number of thumbnails in a row").parent(kToolbar);
  w_.prompt("?Down:Prompt", "&Down:").parent(kToolbar);
  w_.spin("?Down", down_, "@n2", 1, kMaxGrid).tip("Select the number of thumbnails in a column").parent(kToolbar);

  // The pages lie on an area that fills the window below the toolbar and
  // scrolls what does not fit: the zoomed page, or the thumbnail grid with
  // every cell the largest grid can have, shown as the grid needs them.
  w_.region("?PageArea");
  w_.image("?PageImage", "").parent("?PageArea").cursor("Hand").hide();
  // Creating all 100 cells hidden at the start lets a change of grid get by with moving, showing
  // and hiding controls, without adding any to the open window.
  for (int k = 1; k <= kMaxGrid * kMaxGrid; ++k) {
    w_.region(boxId(k)).colours({kBlack, kWhite}).parent("?PageArea").hide();
    w_.image(thumbId(k), "").parent("?PageArea").cursor("Hand").hide();
  }
  w_.statusSections({-1, 120, 90});
  w_.resizable(true);
  w_.minSize(315, 0);
  ui::Placement p = w_.placement();
  p.width = kDesignedWidth;
  p.height = kDesignedHeight;
  w_.placement(p);
  w_.alert("", ui::Key::PageUp);
  w_.alert("", ui::Key::PageDown);
}

void Preview::opening() {
  // The first page's natural size; its proportions stand for every page.
  report::ResolvedPage first = report::resolvePageRef(refs_(1));
  // At least 1, so that the ratio below and the page-width factor in showZoomed() never divide by
  // zero.
  pageWidth_ = std::max(1, naturalWidth(first.queue->pageWidth()));
  pageHeight_ = std::max(1, naturalHeight(first.queue->pageHeight()));
  ratio_ = static_cast<double>(pageHeight_) / pageWidth_;
  // With a single page there is nowhere to go and no grid to choose, so those controls are
  // switched off for the whole run.
  if (count_ == 1) {
    w_["?Page"].disable();
    w_["?Across"].disable();
    w_["?Down"].disable();
    for (const char* id : {"?ViewMenu", "?NextPage", "?PrevPage", "?JumpPage", "?ChangeDisplay"}) w_[id].disable();
  } else {
    w_["?Page"].range(1, count_).tip("Enter a page number from 1 to " + std::to_string(count_));
  }
  show();
}

void Preview::show() {
  if (zoom_ == PreviewZoom::None) showThumbnails();
  else showZoomed();
  // After every change of page or zoom: a zoomed page leaves room for the
  // pages after it that the thumbnails showed, and the reverse.
  if (count_ > 1) {
    // Skipped for a one-page report, as enabling here would undo what opening() disabled. The test
    // for the next page matches next(): with 6 pages and 4 in view, page 1 can advance (6 >= 5)
    // but page 5 cannot (6 < 9).
    const int inView = zoom_ == PreviewZoom::None ? perView() : 1;
    w_["?PrevPage"].enable(current_ != 1);
    w_["?NextPage"].enable(count_ >= current_ + inView);
  }
  for (const auto& z : kZooms) w_[z.item].check(z.zoom == zoom_);
  w_.display();
}

void Preview::hideThumbnails() {
  for (int k = 1; k <= kMaxGrid * kMaxGrid; ++k) {
    w_[boxId(k)].hide();
    w_[thumbId(k)].hide();
  }
  // Zero records that no cells are showing, which lets showZoomed() skip this walk and makes the
  // next showThumbnails() set up its grid again.
  madeAcross_ = madeDown_ = 0;
}

void Preview::showZoomed() {
  if (madeAcross_) hideThumbnails();
  const ZoomChoice& z = choiceOf(zoom_);
  // Page width divides the window's width by the page's: a window of 460 units and a page of 544
  // give about 0.85, so a page 649 high is drawn 548 high.
  factor_ = z.factor > 0 ? z.factor : static_cast<double>(windowWidth()) / pageWidth_;
  // At page width the page is exactly as wide as the window: no horizontal
  // scroll bar, only the vertical one has work to do.
  w_["?PageArea"]
      .at(0, 0, windowWidth(), windowHeight())
      .colours({kBlack, kWhite})
      .horizontalScroll(z.factor > 0);
  w_["?PageImage"]
      .icon(refs_(current_))
      .at(0, 0, static_cast<int>(pageWidth_ * factor_), static_cast<int>(pageHeight_ * factor_))
      .unhide();
  w_.status(2, "Page " + std::to_string(current_) + " of " + std::to_string(count_));
  w_.status(3, z.status);
}

void Preview::showThumbnails() {
  w_["?PageImage"].hide();
  w_["?PageArea"].at(0, 0, windowWidth(), windowHeight()).colours({});
  // The loop below touches just the cells of the new grid, so going from 3 by 3 to 2 by 2 would
  // leave cells 5 to 9 on screen without this. The new grid is recorded after the call because
  // hideThumbnails() resets both fields.
  if (madeAcross_ != across_ || madeDown_ != down_) {
    hideThumbnails();
    madeAcross_ = across_;
    madeDown_ = down_;
  }
  // The space left after the gaps is shared equally: 3 across in 460 units leaves 460 - 8 = 452,
  // or 150 for each cell.
  int cellWidth = (windowWidth() - (3 * across_ - 1)) / across_;
  int cellHeight = (windowHeight() - ui::kToolbarHeight - (3 * down_ - 1)) / down_;
  // A window lower than its toolbar would give a negative height. The zero width is also tested
  // below, before it is used as a divisor.
  cellWidth = std::max(cellWidth, 0);
  cellHeight = std::max(cellHeight, 0);
  // The thumbnail fills the cell in one direction and shrinks in the other to keep the page's
  // proportions. With a ratio of 1.25, a cell of 100 by 100 is limited by its height and gives 80
  // by 100, while one of 100 by 200 is limited by its width and gives 100 by 125.
  int thumbWidth = cellWidth, thumbHeight = cellHeight;
  if (cellWidth > 0 && ratio_ > static_cast<double>(cellHeight) / cellWidth)
    thumbWidth = static_cast<int>(cellHeight / ratio_);
  else
    thumbHeight = static_cast<int>(cellWidth * ratio_);
  for (int k = 1; k <= perView(); ++k) {
    // Cells run left to right, then down: with 3 across, cell 5 is row 2, column 2. Positions step
    // by the thumbnail's size, not the cell's, so spare room collects at the right or bottom edge.
    int row = (k - 1) / across_ + 1, column = (k - 1) % across_ + 1;
    int left = 1 + (column - 1) * (thumbWidth + 3), top = 1 + (row - 1) * (thumbHeight + 3);
    ui::Control& box = w_[boxId(k)];
    ui::Control& thumb = w_[thumbId(k)];
    box.at(left, top, thumbWidth, thumbHeight);
    thumb.at(left, top, thumbWidth, thumbHeight);
    int page = current_ + k - 1;
    // Cells past the last page are hidden, as they may still show a page from the view before: 6
    // pages seen from page 5 in a 2 by 2 grid use just two cells.
    if (page > count_) {
      box.hide();
      thumb.hide();
    } else {
      thumb.icon(refs_(page));
      box.unhide();
      thumb.unhide();
    }
  }
  std::string status;
  // One page is named alone when the view holds one or starts at the last; otherwise the range is
  // cut at the end, as in "Pages 5-6 of 6".
  if (perView() == 1 || current_ == count_) {
    status = "Page " + std::to_string(current_) + " of " + std::to_string(count_);
  } else {
    int last = std::min(current_ + perView() - 1, count_);
    status = "Pages " + std::to_string(current_) + "-" + std::to_string(last) + " of " + std::to_string(count_);
  }
  w_.status(2, status);
  w_.status(3, choiceOf(PreviewZoom::None).status);
}

void Preview::next() {
  if (zoom_ == PreviewZoom::None) {
    // Moves by a whole view, and stays put when that would pass the last page.
    if (current_ + perView() <= count_) current_ += perView();
  } else if (current_ < count_) {
    ++current_;
  }
  show();
}

void Preview::previous() {
  // A step back of less than a whole view stops at page 1, so from page 3 with 4 in view it goes
  // to 1.
  if (zoom_ == PreviewZoom::None) current_ = std::max(1, current_ - perView());
  else if (current_ > 1) --current_;
  show();
}

void Preview::jump() {
  // The dialog edits a copy, so Cancel leaves current_ as it was; the copy is taken over only
  // after a Completed event has set chosen.
  int page = current_;
  bool chosen = false;
  {
    ui::Window j(kProcedure, "Jump to a Report Page", ui::WindowKind::Modal);
    j.prompt("?JumpPage:Prompt", "&Page:");
    j.spin("?JumpPage", page, "@n5", 1, count_).tip("Select a page of the report");
    j.button("?OK", "OK").tip("Jump to the selected page").makeDefault();
    j.button("?Cancel", "Cancel").tip("Cancel this selection");
    if (!j.open()) return;
    while (auto e = j.accept()) {
      if (e.accepted("?OK")) {
        j.acceptAll();
      } else if (e.kind == ui::EventKind::Completed) {
        chosen = true;
        j.close();
      } else if (e.accepted("?Cancel")) {
        j.close();
      }
    }
  }
  if (chosen) {
    current_ = std::clamp(page, 1, count_);
    show();
  }
}

void Preview::changeDisplay() {
  {
    ui::Window d(kProcedure, "Change the Report Display", ui::WindowKind::Modal);
    d.group("?PagesDisplayed", "Pages Displayed");
    d.prompt("?DisplayAcross:Prompt", "Across").parent("?PagesDisplayed");
    // These boxes work directly on the preview's own grid fields, so there is no copy to discard.
    // The zoom is left alone: when a page is magnified, the new grid appears on the return to
    // thumbnails.
    d.spin("?DisplayAcross", across_, "@n2", 1, kMaxGrid, 1).parent("?PagesDisplayed");
    d.prompt("?DisplayDown:Prompt", "Down").parent("?PagesDisplayed");
    d.spin("?DisplayDown", down_, "@n2", 1, kMaxGrid, 1).parent("?PagesDisplayed");
    d.button("?OK", "OK").makeDefault();
    if (!d.open()) return;
    while (auto e = d.accept()) {
      if (e.accepted("?DisplayAcross") || e.accepted("?DisplayDown")) {
        across_ = std::clamp(across_, 1, kMaxGrid);
        down_ = std::clamp(down_, 1, kMaxGrid);
        d.display();
      } else if (e.accepted("?OK")) {
        d.acceptAll();
      } else if (e.kind == ui::EventKind::Completed) {
        d.close();
      }
    }
  }
  // Clamped again after the loop because the dialog can end without the handler for the two boxes
  // having run.
  across_ = std::clamp(across_, 1, kMaxGrid);
  down_ = std::clamp(down_, 1, kMaxGrid);
  show();
}

void Preview::zoomPopup() {
  // The current zoom's item shows checked; the separator is not counted in
  // the answer.
  std::string items;
  for (const auto& z : kZooms) {
    if (!items.empty()) items += "|";
    items += (z.zoom == zoom_ ? "+" : "") + std::string(z.popup);
    // The separator follows the first item. Since it is not counted, an answer of 2 is still the
    // second row, page width.
    if (z.zoom == PreviewZoom::None) items += "|-";
  }
  int chosen = ui::popup(items);
  // Answers outside the rows leave the zoom unchanged, and the check keeps the index within the
  // table.
  if (chosen < 1 || chosen > static_cast<int>(kZooms.size())) return;
  zoom_ = kZooms[static_cast<std::size_t>(chosen - 1)].zoom;
  show();
}

bool Preview::run() {
  declare();
  // Must come before open(), as the desktop's restore callback looks up the exemption when it is
  // called. The two dialogs share the procedure name and so are exempt as well.
  KeepNoPlacement(kProcedure);
  if (!w_.open()) return false;
  while (auto e = w_.accept()) {
    if (e.is(ui::EventKind::OpenWindow)) {
      opening();
    } else if (e.accepted("?Print") || e.accepted("?PrintButton")) {
      print_ = true;
      w_.close();
    } else if (e.accepted("?Exit") || e.accepted("?ExitButton")) {
      w_.close();
    } else if (e.accepted("?NextPage") || e.alert("", ui::Key::PageDown)) {
      next();
    } else if (e.accepted("?PrevPage") || e.alert("", ui::Key::PageUp)) {
      previous();
    } else if (e.accepted("?JumpPage")) {
      jump();
    } else if (e.accepted("?ChangeDisplay")) {
      changeDisplay();
    } else if (e.accepted("?ZoomButton")) {
      zoomPopup();
    } else if (e.accepted("?Page")) {
      show();
    } else if (e.accepted("?Across") || e.accepted("?Down")) {
      across_ = std::clamp(across_, 1, kMaxGrid);
      down_ = std::clamp(down_, 1, kMaxGrid);
      zoom_ = PreviewZoom::None;
      show();
    } else if (e.accepted("?PageImage")) {
      zoom_ = PreviewZoom::None;
      show();
    } else if (e.kind == ui::EventKind::Sized) {
      // Both layouts are computed from the window's size, so a resize needs a full new layout.
      show();
    } else if (e.kind == ui::EventKind::Accepted) {
      // Reached after the named controls above have been ruled out, which leaves the zoom menu
      // items and the thumbnails to be found by id.
      for (const auto& z : kZooms)
        if (e.control == z.item) {
          zoom_ = z.zoom;
          show();
        }
      for (int k = 1; k <= perView(); ++k)
        if (e.control == thumbId(k)) {
          // Cell k shows the page k - 1 after the first one, so the third cell of a view starting
          // at page 5 opens page 7 at page width.
          current_ = std::min(current_ + k - 1, count_);
          zoom_ = PreviewZoom::PageWidth;
          show();
        }
    }
  }
  return print_;
}

}  // namespace

void PreviewReport(fiber::Thread& t, const report::PageQueue& pages, PreviewStart start) {
  bool print = false;
  // An empty queue has no first page for opening() to measure, so no window is made and the answer
  // is 2, the same as for Exit or a window that fails to open.
  if (!pages.empty()) {
    Preview p(pages, start);
    print = p.run();
  }
  t.CallResponse = print ? 1 : 2;
}

}  // namespace qv
