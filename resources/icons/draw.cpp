// Draws the program's own pictures (toolbar buttons, the window icon) (the PNGs beside this file), so
// that they can be made again or changed in one place. Not part of the
// build; run it by hand from this folder:
//   g++ -std=c++20 -fPIC draw.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw && /tmp/draw
// Each picture is 32 by 32 with a clear background, drawn with lines two
// pixels wide so that it stays sharp at half size on a toolbar.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

const QColor kInk(40, 44, 52);

void save(const char* name, const std::function<void(QPainter&)>& draw, int size = 32) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  draw(p);
  p.end();
  if (!img.save(name, "PNG")) std::fprintf(stderr, "could not write %s\n", name);
}

QPen ink(double width = 2) { return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A printer: the sheet going in at the back, the body, the printed sheet
// coming out at the front.
void printer(QPainter& p) {
  p.setPen(ink());
  p.setBrush(Qt::white);
  p.drawRect(QRectF(9, 3, 14, 10));
  p.setBrush(QColor(150, 158, 170));
  p.drawRoundedRect(QRectF(3, 12, 26, 12), 3, 3);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(8, 19, 16, 10));
  p.setPen(QPen(QColor(120, 128, 140), 1.5));
  p.drawLine(QPointF(11, 23), QPointF(21, 23));
  p.drawLine(QPointF(11, 26), QPointF(18, 26));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 170, 80));
  p.drawRect(QRectF(22, 14.5, 4, 2.5));
}

// Leaving: an open door and an arrow going out through it.
void exitDoor(QPainter& p) {
  p.setPen(ink());
  p.setBrush(QColor(250, 250, 250));
  p.drawRect(QRectF(4, 3, 16, 26));
  QPainterPath door;
  door.moveTo(4, 3);
  door.lineTo(13, 6);
  door.lineTo(13, 31);
  door.lineTo(4, 29);
  door.closeSubpath();
  p.setBrush(QColor(176, 112, 60));
  p.drawPath(door);
  p.setBrush(kInk);
  p.drawEllipse(QPointF(10.5, 18), 1, 1);
  QPen arrow(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(arrow);
  p.drawLine(QPointF(16, 16), QPointF(29, 16));
  p.drawLine(QPointF(24, 11), QPointF(29, 16));
  p.drawLine(QPointF(24, 21), QPointF(29, 16));
}

// A magnifying glass.
void magnifier(QPainter& p) {
  p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(19, 19), QPointF(28, 28));
  p.setPen(ink(2.5));
  p.setBrush(QColor(200, 228, 250));
  p.drawEllipse(QPointF(13, 13), 9, 9);
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(QRectF(8, 8, 10, 10), 100 * 16, 70 * 16);
}

// A list of things: three coloured marks, each with its line.
void things(QPainter& p) {
  const QColor marks[] = {QColor(210, 50, 50), QColor(235, 190, 40), QColor(120, 30, 90)};
  for (int i = 0; i < 3; ++i) {
    double y = 7 + i * 9;
    p.setPen(ink(1.5));
    p.setBrush(marks[i]);
    p.drawEllipse(QPointF(7, y), 3.5, 3.5);
    p.setPen(ink());
    p.drawLine(QPointF(14, y), QPointF(28, y));
  }
}

// The program's own picture, on every window's title bar and in the task
// bar: a member's card, a head and shoulders beside the lines of an
// address, on the club's green.
void memberCard(QPainter& p) {
  p.setPen(ink(1.5));
  p.setBrush(QColor(46, 125, 96));
  p.drawRoundedRect(QRectF(1.5, 5.5, 29, 21), 3.5, 3.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 246, 242));
  p.drawEllipse(QPointF(10, 13), 3.5, 3.5);
  QPainterPath shoulders;
  shoulders.moveTo(4, 23.5);
  shoulders.cubicTo(4, 17, 16, 17, 16, 23.5);
  shoulders.closeSubpath();
  p.drawPath(shoulders);
  p.setPen(QPen(QColor(240, 246, 242), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(19, 11), QPointF(27, 11));
  p.drawLine(QPointF(19, 16), QPointF(27, 16));
  p.drawLine(QPointF(19, 21), QPointF(24, 21));
}

// ---- the rich-text editor's toolbars --------------------------------------

void lines(QPainter& p, std::initializer_list<std::pair<double, double>> spans, double top = 7, double step = 6) {
  p.setPen(ink());
  double y = top;
  for (auto [from, to] : spans) {
    p.drawLine(QPointF(from, y), QPointF(to, y));
    y += step;
  }
}

void alignLeft(QPainter& p) { lines(p, {{4, 28}, {4, 20}, {4, 28}, {4, 16}}); }
void alignCentre(QPainter& p) { lines(p, {{4, 28}, {8, 24}, {4, 28}, {10, 22}}); }
void alignRight(QPainter& p) { lines(p, {{4, 28}, {12, 28}, {4, 28}, {16, 28}}); }
void justify(QPainter& p) { lines(p, {{4, 28}, {4, 28}, {4, 28}, {4, 28}}); }

// Paragraph lines pushed right, or pulled back left, by a triangle.
void indent(QPainter& p, bool more) {
  lines(p, {{4, 28}, {14, 28}, {14, 28}, {4, 28}});
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 110, 200));
  QPainterPath t;
  if (more) {
    t.moveTo(4, 11);
    t.lineTo(10, 16);
    t.lineTo(4, 21);
  } else {
    t.moveTo(10, 11);
    t.lineTo(4, 16);
    t.lineTo(10, 21);
  }
  t.closeSubpath();
  p.drawPath(t);
}
void indentMore(QPainter& p) { indent(p, true); }
void indentLess(QPainter& p) { indent(p, false); }

// An arrow running to a stop.
void tabStop(QPainter& p) {
  p.setPen(ink());
  p.drawLine(QPointF(4, 16), QPointF(24, 16));
  p.drawLine(QPointF(18, 10), QPointF(24, 16));
  p.drawLine(QPointF(18, 22), QPointF(24, 16));
  p.drawLine(QPointF(28, 8), QPointF(28, 24));
}

void scissors(QPainter& p) {
  p.setPen(ink());
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(9, 3), QPointF(20, 20));
  p.drawLine(QPointF(23, 3), QPointF(12, 20));
  p.setPen(ink(2.5));
  p.drawEllipse(QPointF(9, 24), 4.5, 4.5);
  p.drawEllipse(QPointF(23, 24), 4.5, 4.5);
}

void sheet(QPainter& p, QRectF r) {
  p.setPen(ink(1.5));
  p.setBrush(Qt::white);
  p.drawRect(r);
  p.setPen(QPen(QColor(120, 128, 140), 1.5));
  for (double y = r.top() + 5; y < r.bottom() - 2; y += 4) p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void copySheets(QPainter& p) {
  sheet(p, QRectF(4, 3, 15, 19));
  sheet(p, QRectF(13, 10, 15, 19));
}

void paste(QPainter& p) {
  p.setPen(ink(1.5));
  p.setBrush(QColor(176, 112, 60));
  p.drawRoundedRect(QRectF(4, 5, 19, 24), 2, 2);
  p.setBrush(QColor(150, 158, 170));
  p.drawRect(QRectF(9, 3, 9, 5));
  sheet(p, QRectF(14, 12, 14, 17));
}

// A curved arrow going back (undo) or forward (redo).
void turn(QPainter& p, bool back) {
  if (!back) {
    p.translate(32, 0);
    p.scale(-1, 1);
  }
  p.setPen(QPen(QColor(40, 110, 200), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath arc;
  arc.moveTo(8, 12);
  arc.lineTo(20, 12);
  arc.cubicTo(30, 12, 30, 26, 20, 26);
  arc.lineTo(12, 26);
  p.drawPath(arc);
  p.drawLine(QPointF(8, 12), QPointF(13, 7));
  p.drawLine(QPointF(8, 12), QPointF(13, 17));
}
void undo(QPainter& p) { turn(p, true); }
void redo(QPainter& p) { turn(p, false); }

// A letter in the style it stands for.
void letter(QPainter& p, QChar c, bool bold, bool italic, bool underline) {
  QFont f(QStringLiteral("DejaVu Serif"));
  f.setPixelSize(24);
  f.setBold(bold);
  f.setItalic(italic);
  p.setFont(f);
  p.setPen(kInk);
  p.drawText(QRectF(0, 0, 32, underline ? 26 : 30), Qt::AlignCenter, QString(c));
  if (underline) {
    p.setPen(ink());
    p.drawLine(QPointF(8, 29), QPointF(24, 29));
  }
}
void bold(QPainter& p) { letter(p, QLatin1Char('B'), true, false, false); }
void italic(QPainter& p) { letter(p, QLatin1Char('I'), false, true, false); }
void underline(QPainter& p) { letter(p, QLatin1Char('U'), false, false, true); }

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  save("print.png", printer);
  save("exit.png", exitDoor);
  save("zoom.png", magnifier);
  save("things.png", things);
  save("program.png", memberCard, 64);
  const std::pair<const char*, void (*)(QPainter&)> editor[] = {
      {"edit-cut.png", scissors},          {"edit-copy.png", copySheets},     {"edit-paste.png", paste},
      {"edit-undo.png", undo},             {"edit-redo.png", redo},           {"edit-tab.png", tabStop},
      {"edit-indent-more.png", indentMore}, {"edit-indent-less.png", indentLess},
      {"edit-align-left.png", alignLeft},   {"edit-align-centre.png", alignCentre},
      {"edit-align-right.png", alignRight}, {"edit-justify.png", justify},
      {"edit-bold.png", bold},             {"edit-italic.png", italic},       {"edit-underline.png", underline},
  };
  for (auto [name, draw] : editor) save(name, draw);
  return 0;
}
