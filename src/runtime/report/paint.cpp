/*
 * Turns a queue's stored page operations into drawing calls, for preview images, printers and PDF
 * files alike. One routine draws a page in thousandths of an inch; whoever calls it scales the
 * painter first, so the same coordinates serve a 96-dpi image and a 1200-dpi PDF. The PDF path
 * runs the print loop on a temporary file, which takes the final name only after painting,
 * flushing and syncing have succeeded. Fonts and pictures are loaded on first need and shared by
 * the pages one painter draws.
 */
#include "runtime/report/paint.h"

#include <unistd.h>

#include <QColor>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "runtime/base/cooperative.h"
#include "runtime/base/filemode.h"
#include "runtime/base/freshfile.h"
#include "runtime/report/pages.h"
#include "runtime/report/qfonts.h"
#include "runtime/picture/pictures.h"

namespace qv::report {

namespace {

// Red lies in the lowest byte: 0x336699 gives red 0x99, green 0x66, blue 0x33.
QColor colorOf(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

Qt::Alignment alignOf(Align a) {
  switch (a) {
    case Align::Right: return Qt::AlignRight;
    case Align::Center: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
  }
}

}  // namespace

// The fonts and line spacings run parallel, both indexed by the queue's font index; images are
// keyed by the queue's image index.
struct PagePainter::Cache {
  std::vector<QFont> fonts;
  std::vector<double> lineSpacing;
  std::unordered_map<int, QImage> images;
  pictures::PictureBudget budget;  // what the report's pictures may take together
};

PagePainter::PagePainter(const PageQueue& queue) : queue_(queue), cache_(std::make_unique<Cache>()) {}
PagePainter::~PagePainter() = default;

void PagePainter::paint(int index, QPainter& p) {
  if (index < 0 || index >= queue_.size()) return;
  Cache& c = *cache_;
  // Catches up with the queue at each page, since fonts may have been added after the last one;
  // the operations below index these lists unchecked.
  while (static_cast<int>(c.fonts.size()) < queue_.fontCount()) {
    QFont f = toQFont(queue_.font(static_cast<int>(c.fonts.size())));
    c.lineSpacing.push_back(QFontMetricsF(f).lineSpacing());
    c.fonts.push_back(f);
  }
  // The view has to live until the loop ends: it holds the chunks that the operations and texts
  // point into.
  const PageView page = queue_.page(index);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  for (const Op& op : page.ops) {
    switch (op.kind) {
      case OpKind::Text:
      case OpKind::PageCount: {
        const Font& font = queue_.font(op.font);
        QString text = op.kind == OpKind::Text
                           ? qs(queue_.text(page, op))
                           : qs(formatValue(Value{std::int64_t{queue_.reportPages()}}, base::Picture(queue_.text(page, op))));
        p.setFont(c.fonts[op.font]);
        p.setPen(colorOf(font.color));
        // A box lower than one line of its font is raised to the line spacing, since drawText
        // clips at the rectangle.
        double h = std::max<double>(op.h, c.lineSpacing[op.font]);
        int flags = static_cast<int>(alignOf(op.align())) | Qt::AlignTop | Qt::TextSingleLine;
        if (op.w > 0) {
          p.drawText(QRectF(op.x, op.y, op.w, h), flags, text);
        } else {
          p.drawText(QRectF(op.x, op.y, 1e6, h), flags | Qt::TextDontClip, text);
        }
        break;
      }
      case OpKind::Line:
      case OpKind::Box:
      case OpKind::Check: {
        QPen pen(colorOf(op.c));
        // At least one unit wide, because Qt draws a pen of width 0 as one device pixel whatever
        // the scale.
        pen.setWidthF(std::max<double>(1.0, op.a));
        pen.setStyle((op.flags & Op::Dashed) ? Qt::DashLine : Qt::SolidLine);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        if (op.kind == OpKind::Line) {
          // For a line, w and h are the distance to its other end, so h = 0 is a horizontal line.
          p.drawLine(QPointF(op.x, op.y), QPointF(op.x + op.w, op.y + op.h));
          break;
        }
        p.setBrush(op.kind == OpKind::Box && op.b != kNoFill ? QBrush(colorOf(op.b)) : QBrush(Qt::NoBrush));
        QRectF r(op.x, op.y, op.w, op.h);
        if (op.kind == OpKind::Check) {
          // A check box is a square of the shorter side, a missing side counting as 125: 200 by
          // 150 gives 150, 200 by 0 gives 125.
          double s = std::min(op.w > 0 ? op.w : 125, op.h > 0 ? op.h : 125);
          r = QRectF(op.x, op.y, s, s);
        }
        p.drawRect(r);
        if (op.kind == OpKind::Check && (op.flags & Op::Checked)) {
          p.drawLine(QPointF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.55),
                     QPointF(r.left() + r.width() * 0.42, r.top() + r.height() * 0.78));
          p.drawLine(QPointF(r.left() + r.width() * 0.42, r.top() + r.height() * 0.78),
                     QPointF(r.left() + r.width() * 0.82, r.top() + r.height() * 0.22));
        }
        p.setBrush(Qt::NoBrush);
        break;
      }
      case OpKind::Image: {
        // A picture that loads as null is cached too, so it is tried once per painter and simply
        // not drawn.
        auto it = c.images.find(static_cast<int>(op.a));
        if (it == c.images.end()) {
          // Read as every picture a file names is: a plain file of a
          // picture's size, checked before it is decoded, while the
          // report's budget for all its pictures lasts.
          const std::string& name = queue_.image(static_cast<int>(op.a));
          it = c.images.emplace(static_cast<int>(op.a), pictures::loadPicture(name, &c.budget)).first;
        }
        if (!it->second.isNull()) p.drawImage(QRectF(op.x, op.y, op.w, op.h), it->second);
        break;
      }
      case OpKind::Block: {
        const RichBlock& b = queue_.block(static_cast<int>(op.a));
        // The operation may show a slice of the block, moved up so that its first line starts at
        // op.y. With line tops 0, 160, 320, b = 1 and op.y = 1000, the third line's top is 1160.
        // The index b must be valid even when c is 0.
        int top = b.lines[op.b].y;
        for (std::uint32_t k = op.b; k < op.b + op.c; ++k) {
          const RichLine& l = b.lines[k];
          double baseline = op.y + (l.y - top) + l.ascent;
          for (const RichRun& run : l.runs) {
            p.setFont(c.fonts[run.font]);
            p.setPen(colorOf(queue_.font(run.font).color));
            p.drawText(QPointF(op.x + run.x, baseline), qs(run.text));
          }
        }
        break;
      }
    }
  }
  p.restore();
}

QImage PagePainter::image(int index, double dpi) {
  // Rounded up so that no part of a pixel is lost at the edge: 8268 at 96 dpi is 793.7, so 794
  // pixels.
  int w = std::max(1, static_cast<int>(std::ceil(queue_.pageWidth() * dpi / 1000.0)));
  int h = std::max(1, static_cast<int>(std::ceil(queue_.pageHeight() * dpi / 1000.0)));
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  int dpm = static_cast<int>(std::lround(dpi / 0.0254));
  img.setDotsPerMeterX(dpm);
  img.setDotsPerMeterY(dpm);
  QPainter p(&img);
  p.scale(dpi / 1000.0, dpi / 1000.0);
  paint(index, p);
  p.end();
  return img;
}

BetweenPages cooperativeBetweenPages() {
  return [] {
    if (base::cooperativeCanYield()) base::cooperativeSleep(0);
    return true;
  };
}

bool printPages(const PageQueue& queue, QPagedPaintDevice& device, const BetweenPages& betweenPages) {
  if (queue.empty()) return false;
  QPainter p;
  if (!p.begin(&device)) return false;
  PagePainter painter(queue);
  // At 1200 dpi one unit becomes 1.2 dots.
  p.scale(device.logicalDpiX() / 1000.0, device.logicalDpiY() / 1000.0);
  for (int i = 0; i < queue.size(); ++i) {
    if (i > 0) {
      // Asked before the new page is started, so that stopping leaves no blank sheet at the end.
      // The first page uses the one begin() opened.
      if (betweenPages && !betweenPages()) {
        p.end();
        return false;
      }
      device.newPage();
    }
    painter.paint(i, p);
  }
  // A page that could not be read back printed empty: the job is not whole.
  return p.end() && !queue.unreadPages();
}

bool writePdf(const PageQueue& queue, const std::string& path, const BetweenPages& betweenPages, std::string* why,
              const std::string& title) {
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  if (queue.empty()) return fail("the report has no pages");
  // Made whole beside its name and only then given it: a failure on the
  // way leaves the file that stood there (or none), never part of a new one.
  base::FreshFile fresh;
  if (base::FileError e = base::makeFresh(path, "-making-", base::newFileMode(path), fresh))
    return fail(path + " cannot be made: " + (e.systemText.empty() ? e.text : e.systemText));
  QFile file;
  // The descriptor stays with fresh, which still needs it after file.close() for the sync and the
  // naming.
  if (!file.open(fresh.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
    fresh.drop();
    return fail(path + " cannot be written: " + file.errorString().toStdString());
  }
  bool painted;
  {
    // The writer's scope ends before the flush below, so that it is done with the file when the
    // result is checked.
    QPdfWriter writer(&file);
    writer.setTitle(qs(title));
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QSizeF(queue.pageWidth() / 1000.0, queue.pageHeight() / 1000.0), QPageSize::Inch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    painted = printPages(queue, writer, betweenPages);
  }
  const bool flushed = file.flush() && file.error() == QFileDevice::NoError;
  // Taken before close(), which may reset the error.
  const std::string written = file.errorString().toStdString();
  file.close();
  // Checked ahead of painted, so that a full disk is reported as such and not as a stopped
  // printing.
  if (!flushed) {
    fresh.drop();
    return fail(path + " could not be written whole: " + written);
  }
  if (!painted) {
    fresh.drop();
    return fail(queue.unreadPages() ? "a page of the report could not be read back" : "the printing was stopped");
  }
  const std::size_t slash = path.find_last_of("/\\");
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  // The data is synced before the name is given, so that a crash cannot leave the name on a file
  // whose contents never reached the disk. Each step runs only if the one before succeeded, and
  // err keeps the first failure.
  int err = ::fsync(fresh.fd()) == 0 ? 0 : errno;
  if (!err) err = fresh.close();
  if (!err) err = fresh.giveName(leaf);
  if (err) {
    fresh.drop();
    return fail(path + " could not be written: " + std::strerror(err));
  }
  fresh.syncFolder();
  return true;
}

}  // namespace qv::report
