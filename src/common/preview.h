// The report preview: the pages of a finished report on screen, one page
// magnified or a grid of thumbnails, ending with Print or Exit. It does not
// print; it tells the caller what the user chose:
//
//   PreviewReport(t, report.pages());
//   if (t.CallResponse == RequestCompleted) PrintReportPages(t, report.pages(), "Choose Printer");
//
// The window is a window of the model. Its page image and thumbnails are
// image controls whose file is a page reference (runtime/report/pageref.h);
// the renderer paints the page it names, scaled to the control. They lie on
// the region ?PageArea, which fills the window below the toolbar, places its
// children at their positions (window units from its top-left corner) and
// scrolls what does not fit: the zoomed page ?PageImage (white background),
// or the thumbnails, each a region ?BoxN (black border, white fill) under
// the image ?ThumbN.
#pragma once

namespace qv::fiber {
class Thread;
}
namespace qv::report {
class PageQueue;
}

namespace qv {

enum class PreviewZoom { None, PageWidth, Percent50, Percent75, Percent100, Percent200, Percent300 };

// How the preview opens (the callers of the program all take the default).
struct PreviewStart {
  PreviewZoom zoom = PreviewZoom::PageWidth;
  int across = 1, down = 1;
};

// Shows the pages (at least one) on the calling thread and sets its
// CallResponse to 1 when the user chose Print, 2 otherwise.
void PreviewReport(fiber::Thread& t, const report::PageQueue& pages, PreviewStart start = {});

}  // namespace qv
