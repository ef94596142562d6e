// The canvas, the ink and the shapes that the picture generators beside this
// file (draw.cpp, draw_utilities.cpp) have in common, so that every picture
// is saved the same way and drawn with the same pen. Not part of the build.
// Each picture is laid out on a 32 by 32 grid and scaled to the size it is
// saved at.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cstdio>
#include <functional>
#include <initializer_list>

namespace drawing {

inline const QColor kInk(40, 44, 52);

// Draws one picture on a clear square of `size` pixels and writes it as a PNG.
inline void save(const char* name, const std::function<void(QPainter&)>& draw, int size = 32) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  draw(p);
  p.end();
  if (!img.save(name, "PNG")) std::fprintf(stderr, "could not write %s\n", name);
}

// The pen for outlines: round ends and corners so that joins stay clean when
// a picture is shown at half size.
inline QPen ink(double width = 2) { return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A closed outline through the corners in order.
inline QPainterPath closedPath(std::initializer_list<QPointF> corners) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& c : corners) {
    if (first)
      path.moveTo(c);
    else
      path.lineTo(c);
    first = false;
  }
  path.closeSubpath();
  return path;
}

}  // namespace drawing
