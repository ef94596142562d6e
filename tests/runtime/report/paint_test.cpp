#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <filesystem>

#include "runtime/report/engine.h"
#include "runtime/report/paint.h"
#include "support.h"

namespace qv::report::test {
namespace {

int darkPixels(const QImage& img, QRect r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += qGray(img.pixel(x, y)) < 128;
  return n;
}

// Page images at 100 dpi: a pixel is 10 thousandths of an inch.
TEST(PagePainting, DrawsTextLinesBoxesChecksAndPictures) {
  std::string dir = tempFolder();
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  std::string picture = dir + "/red.png";
  ASSERT_TRUE(red.save(QString::fromStdString(picture)));

  std::uint8_t ticked = 1, clear = 0;
  std::string name = "Membership";
  ReportLayout l;
  l.pageWidth = 4000;
  l.pageHeight = 3000;
  l.body = {0, 0, 4000, 3000};
  l.addBand("d", BandKind::Detail, {0, 0, 0, 3000})
      .add(textField({500, 500, 2000, 200}, bound(name)))
      .add(lineControl({500, 1000, 3000, 0}).pen(20))
      .add(boxControl({500, 1500, 1000, 500}).filled(rgb(0, 0, 0)))
      .add(checkBox({2000, 1500, 200, 200}, bound(ticked)))
      .add(checkBox({2500, 1500, 200, 200}, bound(clear)))
      .add(imageControl({3000, 2000, 800, 400}, picture));
  QtMetrics real;
  Report r(l, real);
  r.print("d");
  r.finish();
  PagePainter painter(r.pages());
  QImage page = painter.image(0, 100);
  ASSERT_EQ(page.size(), QSize(400, 300));
  EXPECT_GT(darkPixels(page, {50, 50, 100, 15}), 20);     // the text
  EXPECT_EQ(darkPixels(page, {50, 80, 30, 15}), 0);       // nothing between text and line
  EXPECT_GE(darkPixels(page, {50, 100, 30, 1}), 25);      // the line
  EXPECT_EQ(darkPixels(page, {50, 150, 10, 5}), 50);      // the filled box
  // The ticked box has ink inside its border, the clear one none.
  EXPECT_GT(darkPixels(page, {203, 153, 15, 15}), 5);
  EXPECT_EQ(darkPixels(page, {253, 153, 15, 15}), 0);
  QColor c = page.pixelColor(340, 220);
  EXPECT_EQ(c, QColor(Qt::red));
  std::filesystem::remove_all(dir);
}

TEST(PagePainting, PrintingCallsBackBetweenPagesAndCanBeStopped) {
  std::string dir = tempFolder();
  std::int32_t n = 0;
  ReportLayout l;
  l.body = {500, 500, 7000, 10000};
  Band& b = l.addBand("d", BandKind::Detail, {0, 0, 0, 200});
  b.pageBreakAfter = true;
  b.add(textField({0, 0, 1000, 200}, bound(n)));
  FixedMetrics fixed;
  Report r(l, fixed);
  for (n = 1; n <= 4; ++n) r.print("d");
  r.finish();
  ASSERT_EQ(r.pages().size(), 4);

  int calls = 0;
  EXPECT_TRUE(writePdf(r.pages(), dir + "/all.pdf", [&] { return ++calls > 0; }));
  EXPECT_EQ(calls, 3);
  calls = 0;
  QPdfWriter stopped(QString::fromStdString(dir + "/stopped.pdf"));
  EXPECT_FALSE(printPages(r.pages(), stopped, [&] { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
  Report empty(l, fixed);
  empty.finish();
  EXPECT_FALSE(writePdf(empty.pages(), dir + "/none.pdf"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv::report::test
