// Report pages shown by image controls: a page reference is painted by the
// report engine straight at the size of the control, not scaled from a
// bitmap, so small thumbnails stay legible.
#include <QImage>
#include <QPainter>
#include <list>
#include <map>
#include <memory>
#include <tuple>

#include "runtime/qtui/views.h"
#include "runtime/report/pageref.h"
#include "runtime/report/pages.h"
#include "runtime/report/paint.h"

namespace qv::qtui {

namespace {

// Painting a page is costly and a paint event comes with every scroll, so
// the images are kept per page and size. The budget holds a zoomed page or
// two and a full grid of thumbnails.
constexpr qsizetype kBudget = 96 * 1024 * 1024;

struct PageCache {
  using Key = std::tuple<std::string, int, int>;
  std::map<Key, QImage> images;
  std::list<Key> order;  // least recently used first
  qsizetype bytes = 0;
  // One painter per queue (it keeps the queue's fonts and pictures). A
  // queue's number is never given again, so a reference that still
  // resolves names the queue its painter was made for.
  std::map<std::string, std::unique_ptr<report::PagePainter>> painters;

  void touch(const Key& k) {
    order.remove(k);
    order.push_back(k);
  }
  void trim() {
    while (bytes > kBudget && order.size() > 1) {
      auto it = images.find(order.front());
      if (it != images.end()) {
        bytes -= it->second.sizeInBytes();
        images.erase(it);
      }
      order.pop_front();
    }
  }
};

PageCache& cache() {
  static PageCache c;
  return c;
}

std::string queuePart(const std::string& ref) { return ref.substr(0, ref.find('/')); }

}  // namespace

bool isPageImage(const std::string& file) { return report::isPageRef(file); }

QImage pageImage(const std::string& ref, QSize size) {
  if (size.width() <= 0 || size.height() <= 0) return {};
  report::ResolvedPage page = report::resolvePageRef(ref);
  PageCache& c = cache();
  std::string queue = queuePart(ref);
  if (!page) {
    // The queue has gone: so have its pages.
    c.painters.erase(queue);
    return {};
  }
  PageCache::Key key{ref, size.width(), size.height()};
  if (auto it = c.images.find(key); it != c.images.end()) {
    c.touch(key);
    return it->second;
  }
  auto& painter = c.painters[queue];
  if (!painter) painter = std::make_unique<report::PagePainter>(*page.queue);
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.scale(static_cast<double>(size.width()) / std::max(1, page.queue->pageWidth()),
            static_cast<double>(size.height()) / std::max(1, page.queue->pageHeight()));
    painter->paint(page.index, p);
  }
  c.images[key] = img;
  c.order.push_back(key);
  c.bytes += img.sizeInBytes();
  c.trim();
  return img;
}

}  // namespace qv::qtui
