// Painting report pages with QPainter: the preview's page images, printers
// and PDF files.
#pragma once
#include <functional>
#include <memory>
#include <string>

class QPainter;
class QImage;
class QPagedPaintDevice;

namespace qv::report {

class PageQueue;

// Paints the pages of one queue; keeps the fonts and pictures it loaded for
// the next page.
class PagePainter {
 public:
  explicit PagePainter(const PageQueue& queue);
  ~PagePainter();
  PagePainter(const PagePainter&) = delete;
  PagePainter& operator=(const PagePainter&) = delete;

  // Paints page index (from 0) with the painter's current transform taken
  // as thousandths of an inch from the paper's top-left corner.
  void paint(int index, QPainter& painter);
  // The page on white paper at dpi dots per inch.
  QImage image(int index, double dpi);

 private:
  struct Cache;
  const PageQueue& queue_;
  std::unique_ptr<Cache> cache_;
};

// Called between two pages while printing: lets other work run and returns
// false to stop (for example a yield of the logical thread).
using BetweenPages = std::function<bool()>;
// Yields the calling logical thread between pages (when it runs on one) and
// never stops the printing.
BetweenPages cooperativeBetweenPages();

// Prints every page in order on the device (a printer or a PDF writer),
// one sheet each, 1/1000 inch per unit from the device's origin (a QPrinter
// should be set to full page, so that the origin is the paper's corner).
// False when the device could not be opened, the queue is empty,
// betweenPages stopped it or a page could not be read back.
bool printPages(const PageQueue& queue, QPagedPaintDevice& device, const BetweenPages& betweenPages = {});
// Writes the pages to a PDF file with the queue's page size, titled
// `title`, whole or not at all: into a new file beside `path`, synced and
// given the name once the last page is in. False when it was not written,
// with why in `why` ("/x/report.pdf cannot be made: No such file or
// directory"); what stood at `path` then stays as it was.
bool writePdf(const PageQueue& queue, const std::string& path, const BetweenPages& betweenPages = {},
              std::string* why = nullptr, const std::string& title = {});

}  // namespace qv::report
