// Draws the program's background pictures (the PNGs beside this file): the
// five window backgrounds and the fourteen main-screen pictures the program
// carries. Not part of the build; run it by hand from this folder:
//   g++ -std=c++20 -fPIC draw.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawbg && /tmp/drawbg
// Pictures shown stretched are small gradients or scenes; pictures shown
// tiled repeat without a seam. All are kept small: they are compiled in.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// The canvas is opaque and starts out white, so translucent ink always mixes with a known ground
// and the PNG carries no transparency. The size is handed on to the callback, which lets one
// drawing serve several sizes. A failed write is reported on stderr and the pictures after it are
// still drawn.
void save(const char* name, int w, int h, const std::function<void(QPainter&, int, int)>& draw) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p, w, h);
  // The painter must let go of the image before it is written out.
  p.end();
  if (!img.save(name, "PNG")) std::fprintf(stderr, "could not write %s\n", name);
}

// Returns a painter for save to call later; the colours are captured by value because the
// arguments are gone by then. Colour changes only with y, so a strip 8 pixels wide is enough when
// the picture is stretched.
auto vertical(QColor top, QColor bottom) {
  return [top, bottom](QPainter& p, int w, int h) {
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(0, 0, w, h, g);
  };
}

// Wood: bands of grain that wave across the tile and meet at its edges.
void wood(QPainter& p, int w, int h) {
  p.fillRect(0, 0, w, h, QColor(196, 150, 104));
  for (int i = 0; i < 9; ++i) {
    QPainterPath grain;
    // On the 64 pixel tile the centre lines start at 3 and end near 59.9; with a swing of 2.5 they
    // stay between about 0.5 and 62.4, inside the top and bottom edges.
    double y0 = i * h / 9.0 + 3;
    for (int x = 0; x <= w; ++x) {
      // One whole sine period spans the width, so y is the same at x = 0 and x = w and the grain
      // joins its neighbour. Adding i shifts the phase, which keeps the bands from running
      // parallel.
      double y = y0 + 2.5 * std::sin(2 * M_PI * x / w + i);
      x == 0 ? grain.moveTo(x, y) : grain.lineTo(x, y);
    }
    p.setPen(QPen(QColor(150, 104, 64, 160 - i * 8), 1.2 + (i % 3) * 0.6));
    p.drawPath(grain);
  }
}

// Linen: a fine weave of light threads.
void linen(QPainter& p, int w, int h) {
  p.fillRect(0, 0, w, h, QColor(238, 232, 218));
  // The step of two carries on over the seam only if the tile's sides are even. The remainder
  // varies the opacity without random numbers, so each run gives the same weave: i = 2 gives 74 +
  // 60 = 134, i = 4 gives 58 + 60 = 118.
  for (int i = 0; i < w; i += 2) {
    p.setPen(QColor(222, 214, 196, (i * 37) % 90 + 60));
    p.drawLine(i, 0, i, h);
  }
  for (int j = 1; j < h; j += 2) {
    p.setPen(QColor(250, 246, 236, (j * 53) % 80 + 60));
    p.drawLine(0, j, w, j);
  }
}

// Makes a painter for one tile. Filled shapes use the brush with no pen; waves and bricks swap
// that for a pen with no brush. A kind outside 0 to 5 leaves the plain ground.
auto pattern(QColor ground, QColor ink, int kind) {
  return [=](QPainter& p, int w, int h) {
    p.fillRect(0, 0, w, h, ground);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    switch (kind) {
      case 0: {  // diamonds
        QPolygonF d({QPointF(w / 2.0, 4), QPointF(w - 4.0, h / 2.0), QPointF(w / 2.0, h - 4.0), QPointF(4, h / 2.0)});
        p.drawPolygon(d);
        break;
      }
      case 1:  // dots
        for (int i = 0; i < 2; ++i) p.drawEllipse(QPointF(w * (0.25 + 0.5 * i), h * (0.25 + 0.5 * i)), 5, 5);
        break;
      case 2:  // checks
        // Two opposite quarters are filled. The halves are integer divisions, so an odd size would
        // leave a strip uncovered.
        p.drawRect(0, 0, w / 2, h / 2);
        p.drawRect(w / 2, h / 2, w / 2, h / 2);
        break;
      case 3: {  // waves
        p.setPen(QPen(ink, 3));
        p.setBrush(Qt::NoBrush);
        for (int row = 0; row < 3; ++row) {
          QPainterPath wave;
          for (int x = 0; x <= w; ++x) {
            // At a height of 48 the rows lie at 8, 24 and 40; the next tile's first row falls at
            // 56, keeping the spacing of 16 across the seam.
            double y = h * (row + 0.5) / 3 + 4 * std::sin(2 * M_PI * x / w);
            x == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
          }
          p.drawPath(wave);
        }
        break;
      }
      case 4:  // bricks
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawLine(0, 0, w, 0);
        p.drawLine(0, h / 2, w, h / 2);
        // The upper course has its joint in the middle and the lower one at the left edge, which
        // staggers the bricks by half a length. The right and bottom edges are left to the
        // neighbouring tiles.
        p.drawLine(w / 2, 0, w / 2, h / 2);
        p.drawLine(0, h / 2, 0, h);
        break;
      case 5:  // leaves
        for (int i = 0; i < 2; ++i) {
          // Without the save and restore, the second leaf would be moved and turned from the first
          // one's place.
          p.save();
          p.translate(w * (0.3 + 0.4 * i), h * (0.3 + 0.4 * i));
          p.rotate(35 + 70 * i);
          p.drawEllipse(QPointF(0, 0), 9, 4);
          p.restore();
        }
        break;
    }
  };
}

// A landscape: sky, far hills, near hills.
auto scene(QColor skyTop, QColor skyLow, QColor far, QColor near, bool sun) {
  return [=](QPainter& p, int w, int h) {
    vertical(skyTop, skyLow)(p, w, h);
    if (sun) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 236, 170));
      // Both radii come from the height, so the sun is round on a wide picture.
      p.drawEllipse(QPointF(w * 0.75, h * 0.3), h * 0.1, h * 0.1);
    }
    // The far hills go first so that the near ones cover their foot.
    for (auto [colour, base, height] : {std::tuple{far, 0.55, 0.12}, std::tuple{near, 0.72, 0.1}}) {
      QPainterPath hill;
      hill.moveTo(0, h);
      // The ridge runs left to right between two bottom corners. For h = 100 the far ridge stays
      // between y = 43 and 67, the near one between 62 and 82. The base also shifts the phase, so
      // the crests don't line up. The ends don't meet, so a scene can't be tiled without a seam.
      for (int x = 0; x <= w; ++x)
        hill.lineTo(x, h * base - h * height * std::sin(M_PI * x / w * 1.6 + base * 5));
      hill.lineTo(w, h);
      hill.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      p.drawPath(hill);
    }
  };
}

void radial(QPainter& p, int w, int h) {
  // At 160 by 100 the radius is 112 but a corner is only about 94 from the centre, so the outer
  // colour is never quite reached.
  QRadialGradient g(w / 2.0, h / 2.0, w * 0.7);
  g.setColorAt(0, QColor(250, 246, 226));
  g.setColorAt(1, QColor(168, 188, 140));
  p.fillRect(0, 0, w, h, g);
}

void stripes(QPainter& p, int w, int h) {
  vertical(QColor(214, 226, 240), QColor(170, 190, 216))(p, w, h);
  p.setPen(QPen(QColor(255, 255, 255, 70), 6));
  // Each stripe climbs at 45 degrees from the bottom edge to the top. Starting at -h brings in the
  // ones that enter through the left side; starting at 0 would leave the upper left corner bare.
  for (int x = -h; x < w; x += 18) p.drawLine(x, h, x + h, 0);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // The program's windows: forms and dialogs, then the browse choices.
  save("winbg1.png", 8, 256, vertical(QColor(250, 250, 244), QColor(222, 230, 240)));
  save("winbg2.png", 8, 256, vertical(QColor(246, 246, 246), QColor(196, 198, 202)));
  save("winbg3.png", 8, 256, vertical(QColor(236, 244, 255), QColor(150, 184, 228)));
  save("wood.png", 64, 64, wood);
  save("linen.png", 32, 32, linen);
  // Behind the frame.
  save("bg2.png", 48, 48, pattern(QColor(226, 232, 242), QColor(204, 214, 232), 0));
  save("bg3.png", 160, 100, vertical(QColor(248, 214, 170), QColor(120, 96, 150)));
  save("bg4.png", 32, 32, pattern(QColor(238, 240, 230), QColor(210, 216, 196), 1));
  save("bg5.png", 160, 100, scene(QColor(150, 196, 240), QColor(226, 240, 250), QColor(120, 160, 120),
                                  QColor(86, 130, 80), true));
  save("bg6.png", 32, 32, pattern(QColor(240, 236, 228), QColor(228, 222, 210), 2));
  save("bg7.png", 48, 48, pattern(QColor(224, 238, 244), QColor(196, 222, 234), 3));
  save("bg8.png", 48, 32, pattern(QColor(222, 196, 176), QColor(196, 168, 150), 4));
  save("bg9.png", 160, 100, radial);
  save("bg10.png", 160, 100, stripes);
  save("marrowdene.png", 200, 120, scene(QColor(120, 170, 226), QColor(232, 242, 250), QColor(132, 166, 110),
                                         QColor(74, 118, 70), true));
  save("pic2.png", 40, 40, pattern(QColor(232, 242, 226), QColor(176, 206, 160), 5));
  save("pic3.png", 160, 100, scene(QColor(176, 206, 236), QColor(240, 246, 250), QColor(150, 170, 190),
                                   QColor(90, 130, 170), false));
  save("pic4.png", 160, 100, scene(QColor(60, 70, 120), QColor(230, 150, 110), QColor(90, 80, 110),
                                   QColor(50, 44, 70), true));
  save("pic5.png", 160, 100, scene(QColor(160, 210, 246), QColor(240, 250, 240), QColor(170, 200, 110),
                                   QColor(120, 170, 70), false));
  return 0;
}
