// Draws the pictures of the rollover's confirmation windows (the PNGs beside
// this file named in its main): the traffic light lit red and lit green, and
// the waste bin with its lid shut, with the canvas and ink of drawing.h. Not
// part of the build; run it by hand from this folder:
//   g++ -std=c++20 -fPIC draw_rollover.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawr && /tmp/drawr
#include <QGuiApplication>

#include "drawing.h"

namespace {

using namespace drawing;

// A traffic light on its post: three lamps, only the one of `lit` alight
// (0 red at the top, 2 green at the bottom).
void trafficLight(QPainter& p, int lit) {
  p.setPen(ink());
  p.setBrush(QColor(70, 74, 82));
  p.drawRoundedRect(QRectF(9, 1, 14, 30), 4, 4);
  const QColor on[3] = {QColor(235, 40, 40), QColor(245, 190, 40), QColor(40, 200, 70)};
  const QColor off[3] = {QColor(96, 40, 40), QColor(100, 86, 40), QColor(36, 84, 46)};
  for (int i = 0; i < 3; ++i) {
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(i == lit ? on[i] : off[i]);
    p.drawEllipse(QPointF(16, 6.5 + 9.5 * i), 3.6, 3.6);
  }
}

void redLight(QPainter& p) { trafficLight(p, 0); }
void greenLight(QPainter& p) { trafficLight(p, 2); }

// A waste bin with its lid shut.
void closedBin(QPainter& p) {
  p.setPen(ink());
  p.setBrush(QColor(150, 160, 176));
  p.drawPath(closedPath({{7, 10}, {25, 10}, {23, 30}, {9, 30}}));
  p.setBrush(QColor(120, 130, 146));
  p.drawRoundedRect(QRectF(5, 6, 22, 4), 1.5, 1.5);
  p.drawRect(QRectF(13, 3, 6, 3));
  p.setPen(QPen(QColor(90, 98, 112), 1.5));
  for (double x : {12.5, 16.0, 19.5}) p.drawLine(QPointF(x, 13), QPointF(x, 27));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  save("traffic-red.png", redLight, 32);
  save("traffic-green.png", greenLight, 32);
  save("bin-closed.png", closedBin, 32);
  return 0;
}
