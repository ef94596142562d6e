// Draws the traffic lights of the confirmation windows' check lists (the
// PNGs beside this file named in its main), with the canvas and ink of
// drawing.h: red lit while a box of the list is clear, green lit once every
// box is ticked. Not part of the build; run it by hand from this folder:
//   g++ -std=c++20 -fPIC draw_checklist.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawc && /tmp/drawc
#include <QGuiApplication>

#include "drawing.h"

namespace {

using namespace drawing;

// A traffic light: the dark housing with its three lamps, the one that is
// lit bright with a glint, the others dimmed.
void trafficLight(QPainter& p, int lit) {
  p.setPen(ink(1.5));
  p.setBrush(QColor(58, 62, 70));
  p.drawRoundedRect(QRectF(9, 1, 14, 30), 4, 4);
  const QColor bright[] = {QColor(235, 40, 40), QColor(245, 190, 40), QColor(50, 200, 70)};
  const QColor dim[] = {QColor(95, 45, 45), QColor(100, 85, 40), QColor(40, 85, 50)};
  for (int i = 0; i < 3; ++i) {
    const QPointF centre(16, 6.5 + i * 9.5);
    p.setPen(QPen(QColor(25, 27, 32), 1));
    p.setBrush(i == lit ? bright[i] : dim[i]);
    p.drawEllipse(centre, 3.8, 3.8);
    if (i == lit) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, 170));
      p.drawEllipse(centre + QPointF(-1.3, -1.3), 1.1, 1.1);
    }
  }
}

void redLit(QPainter& p) { trafficLight(p, 0); }
void greenLit(QPainter& p) { trafficLight(p, 2); }

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  save("traffic-red.png", redLit);
  save("traffic-green.png", greenLit);
  return 0;
}
