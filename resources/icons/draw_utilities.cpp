// Draws the pictures of the backup and the free-number utilities (the PNGs
// beside this file named in its main), with the canvas and ink of drawing.h. Not part
// of the build; run it by hand from this folder:
//   g++ -std=c++20 -fPIC draw_utilities.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawu && /tmp/drawu
// Each picture is laid out on a 32 by 32 grid and saved at the size it is
// shown, so that no scaling blurs it.
#include <QGuiApplication>

#include "drawing.h"

namespace {

using namespace drawing;

// The backup utility: a drive with a green arrow going down into it.
void backupDrive(QPainter& p) {
  p.setPen(ink());
  p.setBrush(QColor(150, 158, 170));
  p.drawRoundedRect(QRectF(3, 18, 26, 11), 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 170, 80));
  p.drawEllipse(QPointF(23.5, 23.5), 2, 2);
  QPainterPath arrow = closedPath({{12, 2}, {20, 2}, {20, 9}, {25, 9}, {16, 17}, {7, 9}, {12, 9}});
  p.setPen(ink(1.5));
  p.setBrush(QColor(60, 170, 80));
  p.drawPath(arrow);
}

// A page of a log: a sheet with a folded corner and its lines.
void logPage(QPainter& p) {
  QPainterPath sheet = closedPath({{6, 2}, {20, 2}, {27, 9}, {27, 30}, {6, 30}});
  p.setPen(ink());
  p.setBrush(Qt::white);
  p.drawPath(sheet);
  p.drawLine(QPointF(20, 2), QPointF(20, 9));
  p.drawLine(QPointF(20, 9), QPointF(27, 9));
  p.setPen(QPen(QColor(70, 110, 180), 2, Qt::SolidLine, Qt::RoundCap));
  for (double y : {14.0, 19.0, 24.0}) p.drawLine(QPointF(10, y), QPointF(23, y));
}

// A folder, for choosing one.
void folder(QPainter& p) {
  p.setPen(ink(1.5));
  p.setBrush(QColor(222, 170, 60));
  QPainterPath back = closedPath({{2, 7}, {11, 7}, {14, 10}, {28, 10}, {28, 27}, {2, 27}});
  p.drawPath(back);
  p.setBrush(QColor(245, 205, 100));
  QPainterPath front = closedPath({{2, 27}, {6, 14}, {31, 14}, {28, 27}});
  p.drawPath(front);
}

// A memory stick: the plug and the body.
void usbStick(QPainter& p) {
  p.setPen(ink(1.5));
  p.setBrush(QColor(190, 196, 204));
  p.drawRect(QRectF(11, 2, 10, 8));
  p.setBrush(kInk);
  p.drawRect(QRectF(13.5, 4.5, 1.5, 2));
  p.drawRect(QRectF(17, 4.5, 1.5, 2));
  p.setBrush(QColor(50, 100, 190));
  p.drawRoundedRect(QRectF(8, 10, 16, 20), 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 240, 240));
  p.drawRoundedRect(QRectF(12, 16, 8, 8), 1.5, 1.5);
}

// An hourglass, while a file is squeezed.
void hourglass(QPainter& p) {
  p.setPen(ink());
  p.setBrush(QColor(176, 112, 60));
  p.drawRect(QRectF(6, 2, 20, 3));
  p.drawRect(QRectF(6, 27, 20, 3));
  QPainterPath glass;
  glass.moveTo(9, 5);
  glass.lineTo(23, 5);
  glass.cubicTo(23, 12, 17, 14, 17, 16);
  glass.cubicTo(17, 18, 23, 20, 23, 27);
  glass.lineTo(9, 27);
  glass.cubicTo(9, 20, 15, 18, 15, 16);
  glass.cubicTo(15, 14, 9, 12, 9, 5);
  p.setBrush(QColor(220, 236, 250));
  p.drawPath(glass);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 190, 90));
  QPainterPath sand = closedPath({{11, 26}, {21, 26}, {16, 20}});
  p.drawPath(sand);
  p.drawRect(QRectF(11.5, 8, 9, 2.5));
}

// A waste bin, for deleting.
void bin(QPainter& p) {
  p.setPen(ink());
  p.setBrush(QColor(200, 206, 214));
  QPainterPath body = closedPath({{7, 9}, {25, 9}, {23, 30}, {9, 30}});
  p.drawPath(body);
  p.drawLine(QPointF(5, 7), QPointF(27, 7));
  p.drawLine(QPointF(13, 7), QPointF(13, 3));
  p.drawLine(QPointF(13, 3), QPointF(19, 3));
  p.drawLine(QPointF(19, 3), QPointF(19, 7));
  p.setPen(QPen(QColor(110, 118, 130), 1.5, Qt::SolidLine, Qt::RoundCap));
  for (double x : {12.5, 16.0, 19.5}) p.drawLine(QPointF(x, 13), QPointF(x, 26));
}

// Tools: a spanner across a screwdriver.
void tools(QPainter& p) {
  p.setPen(QPen(QColor(200, 60, 40), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(6, 26), QPointF(15, 17));
  p.setPen(QPen(QColor(150, 158, 170), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(15, 17), QPointF(26, 6));
  p.setPen(QPen(QColor(110, 118, 130), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(8, 8), QPointF(23, 23));
  p.setPen(ink(1.5));
  p.setBrush(QColor(110, 118, 130));
  p.drawEllipse(QPointF(7, 7), 5, 5);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(3, 3, 4.5, 4.5));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // Window and button pictures, at the size they are shown.
  save("utility-backup.png", backupDrive, 32);
  save("tools.png", tools, 32);
  save("usb.png", usbStick, 16);
  save("log-page.png", logPage, 16);
  save("folder.png", folder, 16);
  save("bin.png", bin, 16);
  save("hourglass.png", hourglass, 32);
  return 0;
}
