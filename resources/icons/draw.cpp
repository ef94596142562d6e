// Draws the program's own pictures (toolbar buttons, the window icon) (the PNGs beside this file), so
// that they can be made again or changed in one place. Not part of the
// build; run it by hand from this folder:
//   g++ -std=c++20 -fPIC draw.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw && /tmp/draw
// Each picture is 32 by 32 with a clear background, drawn with lines two
// pixels wide so that it stays sharp at half size on a toolbar.
#include <QGuiApplication>
#include <initializer_list>
#include <utility>

#include "drawing.h"

namespace {

using namespace drawing;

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
  QPainterPath door = closedPath({{4, 3}, {13, 6}, {13, 31}, {4, 29}});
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

// ---- the frame's toolbar and the member browse -------------------------------

// A calendar page: two rings, a red top and a grid of days.
void calendar(QPainter& p) {
  p.setPen(ink());
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(3, 5, 26, 24), 2, 2);
  p.setBrush(QColor(200, 50, 50));
  p.drawRect(QRectF(3, 5, 26, 7));
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) p.drawRect(QRectF(7 + c * 5.5, 15 + r * 4.5, 3, 2.5));
  p.setPen(ink(2.5));
  p.drawLine(QPointF(10, 2), QPointF(10, 7));
  p.drawLine(QPointF(22, 2), QPointF(22, 7));
}

// A register of assets: a box with a label on it.
void assetBox(QPainter& p) {
  p.setPen(ink());
  p.setBrush(QColor(214, 170, 110));
  QPainterPath box = closedPath({{4, 10}, {16, 4}, {28, 10}, {28, 24}, {16, 30}, {4, 24}});
  p.drawPath(box);
  p.drawLine(QPointF(4, 10), QPointF(16, 16));
  p.drawLine(QPointF(28, 10), QPointF(16, 16));
  p.drawLine(QPointF(16, 16), QPointF(16, 30));
  p.setBrush(Qt::white);
  p.setPen(ink(1.2));
  QPolygonF label({QPointF(19, 19), QPointF(25, 16), QPointF(25, 21), QPointF(19, 24)});
  p.drawPolygon(label);
}

// An address book: a bound cover with a card and the tab letters.
void addressBook(QPainter& p) {
  p.setPen(ink());
  p.setBrush(QColor(60, 110, 180));
  p.drawRoundedRect(QRectF(5, 3, 21, 26), 2, 2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(10, 8, 12, 9));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 200, 60));
  for (int i = 0; i < 3; ++i) p.drawRect(QRectF(26, 6 + i * 8, 3, 5));
  p.setBrush(kInk);
  p.drawEllipse(QPointF(16, 11), 1.8, 1.8);
  p.drawRect(QRectF(13, 14, 6, 2));
  p.setPen(QPen(Qt::white, 1.5));
  p.drawLine(QPointF(10, 22), QPointF(21, 22));
  p.drawLine(QPointF(10, 25), QPointF(18, 25));
}

// Backing up: a disk with a round arrow over it.
void backupDisk(QPainter& p) {
  p.setPen(ink());
  p.setBrush(QColor(70, 90, 130));
  QPainterPath disk = closedPath({{3, 9}, {21, 9}, {25, 13}, {25, 29}, {3, 29}});
  p.drawPath(disk);
  p.setBrush(QColor(220, 225, 235));
  p.drawRect(QRectF(8, 9, 11, 7));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(7, 20, 14, 9));
  p.setPen(QPen(QColor(40, 160, 70), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(18, 2, 12, 12), 200 * 16, 250 * 16);
  p.drawLine(QPointF(28.5, 9.5), QPointF(30.5, 5.5));
  p.drawLine(QPointF(28.5, 9.5), QPointF(24.5, 8.5));
}

// Letters: an envelope with a sheet coming out.
void envelope(QPainter& p) {
  sheet(p, QRectF(8, 3, 16, 16));
  p.setPen(ink());
  p.setBrush(QColor(245, 230, 190));
  p.drawRect(QRectF(3, 12, 26, 17));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(3, 12), QPointF(16, 22));
  p.drawLine(QPointF(29, 12), QPointF(16, 22));
}

// Statistics: a bar chart.
void barChart(QPainter& p) {
  p.setPen(ink());
  p.drawLine(QPointF(3, 3), QPointF(3, 29));
  p.drawLine(QPointF(3, 29), QPointF(29, 29));
  const std::pair<double, QColor> bars[] = {{14, QColor(40, 110, 200)}, {8, QColor(220, 150, 40)},
                                            {20, QColor(60, 160, 80)}, {11, QColor(200, 60, 60)}};
  double x = 6;
  p.setPen(ink(1.2));
  for (auto [h, c] : bars) {
    p.setBrush(c);
    p.drawRect(QRectF(x, 28 - h, 4.5, h));
    x += 5.8;
  }
}

// A receipt: a torn slip with lines and the amount's sign.
void receipt(QPainter& p, QColor mark) {
  p.setPen(ink(1.5));
  p.setBrush(Qt::white);
  QPainterPath slip;
  slip.moveTo(6, 2);
  slip.lineTo(26, 2);
  slip.lineTo(26, 28);
  for (int i = 0; i < 5; ++i) {
    slip.lineTo(24 - i * 4, 30);
    slip.lineTo(22 - i * 4, 28);
  }
  slip.lineTo(6, 28);
  slip.closeSubpath();
  p.drawPath(slip);
  p.setPen(QPen(QColor(120, 128, 140), 1.5));
  for (double y = 7; y < 14; y += 3.5) p.drawLine(QPointF(10, y), QPointF(22, y));
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(14);
  f.setBold(true);
  p.setFont(f);
  p.setPen(mark);
  p.drawText(QRectF(6, 13, 20, 15), Qt::AlignCenter, QStringLiteral("$"));
}
void subsReceipt(QPainter& p) { receipt(p, QColor(40, 140, 60)); }

// Sundry receipts: a pile of coins.
void coins(QPainter& p) {
  p.setPen(ink(1.5));
  for (int i = 0; i < 4; ++i) {
    p.setBrush(QColor(230, 185, 50));
    p.drawEllipse(QRectF(4, 22 - i * 5, 16, 7));
  }
  p.setBrush(QColor(200, 205, 215));
  p.drawEllipse(QRectF(15, 18, 14, 12));
  p.drawEllipse(QRectF(19, 21, 6, 6));
}

// Members: two people, one behind the other.
void person(QPainter& p, QPointF head, double r, QColor c) {
  p.setBrush(c);
  p.drawEllipse(head, r, r);
  QPainterPath body;
  body.moveTo(head.x() - r * 2, head.y() + r * 4.2);
  body.cubicTo(head.x() - r * 2, head.y() + r * 1.2, head.x() + r * 2, head.y() + r * 1.2, head.x() + r * 2,
               head.y() + r * 4.2);
  body.closeSubpath();
  p.drawPath(body);
}
void people(QPainter& p) {
  p.setPen(ink(1.5));
  person(p, QPointF(21, 8), 4.5, QColor(120, 160, 210));
  person(p, QPointF(12, 12), 5, QColor(46, 125, 96));
}

// Help: a question mark in a blue disc.
void helpMark(QPainter& p) {
  p.setPen(ink(1.5));
  p.setBrush(QColor(40, 110, 200));
  p.drawEllipse(QPointF(16, 16), 13.5, 13.5);
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(21);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
}

// A photo: a camera.
void camera(QPainter& p) {
  p.setPen(ink());
  p.setBrush(QColor(90, 96, 110));
  p.drawRoundedRect(QRectF(2, 9, 28, 19), 3, 3);
  p.drawRect(QRectF(10, 5, 10, 5));
  p.setBrush(QColor(200, 228, 250));
  p.drawEllipse(QPointF(16, 18), 6.5, 6.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 200, 60));
  p.drawRect(QRectF(24, 12, 3.5, 2.5));
}

// A cross: excluded, or delete.
void redCross(QPainter& p) {
  p.setPen(QPen(QColor(200, 30, 30), 6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(7, 7), QPointF(25, 25));
  p.drawLine(QPointF(25, 7), QPointF(7, 25));
}

// A tick: done, or tagged.
void tickMark(QPainter& p, QColor c) {
  p.setPen(QPen(c, 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath t;
  t.moveTo(5, 17);
  t.lineTo(12, 25);
  t.lineTo(27, 7);
  p.drawPath(t);
}
void greenTick(QPainter& p) { tickMark(p, QColor(40, 150, 60)); }

// A tag on its string: a member picked out for a run.
void tagLabel(QPainter& p) {
  p.setPen(ink(1.5));
  p.setBrush(QColor(230, 60, 60));
  QPainterPath tag = closedPath({{4, 10}, {10, 4}, {28, 4}, {28, 16}, {10, 16}, {4, 10}});
  p.translate(16, 16);
  p.rotate(30);
  p.translate(-16, -10);
  p.drawPath(tag);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(9.5, 10), 2, 2);
}

// Arrows that mark the member's status and reminder.
void arrow(QPainter& p, QColor c, const QPolygonF& a) {
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(c);
  p.drawPolygon(a);
}
void arrowDown(QPainter& p, QColor c) {
  arrow(p, c,
        {QPointF(11, 3), QPointF(21, 3), QPointF(21, 16), QPointF(28, 16), QPointF(16, 29), QPointF(4, 16),
         QPointF(11, 16)});
}
void arrowBlue(QPainter& p) { arrowDown(p, QColor(40, 110, 200)); }
void arrowRedDown(QPainter& p) { arrowDown(p, QColor(210, 40, 40)); }
void arrowRight(QPainter& p, QColor c) {
  arrow(p, c,
        {QPointF(3, 11), QPointF(16, 11), QPointF(16, 4), QPointF(29, 16), QPointF(16, 28), QPointF(16, 21),
         QPointF(3, 21)});
}
void arrowGreen(QPainter& p) { arrowRight(p, QColor(40, 170, 60)); }
void arrowRed(QPainter& p) { arrowRight(p, QColor(210, 40, 40)); }

// Events: a flag on its pole.
void flag(QPainter& p) {
  p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(7, 3), QPointF(7, 30));
  p.setPen(ink(1.5));
  p.setBrush(QColor(220, 60, 60));
  QPainterPath cloth;
  cloth.moveTo(8, 4);
  cloth.cubicTo(14, 1, 20, 8, 28, 5);
  cloth.lineTo(28, 17);
  cloth.cubicTo(20, 20, 14, 13, 8, 16);
  cloth.closeSubpath();
  p.drawPath(cloth);
}

// Security: a padlock.
void padlock(QPainter& p) {
  p.setPen(QPen(QColor(120, 128, 140), 3.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(9, 3, 14, 18), 7, 7);
  p.setPen(ink());
  p.setBrush(QColor(230, 185, 50));
  p.drawRoundedRect(QRectF(5, 13, 22, 17), 2, 2);
  p.setBrush(kInk);
  p.drawEllipse(QPointF(16, 20), 2, 2);
  p.drawRect(QRectF(15.2, 21, 1.6, 5));
}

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
  const std::pair<const char*, void (*)(QPainter&)> small[] = {
      {"calendar.png", calendar},     {"asset.png", assetBox},        {"contacts.png", addressBook},
      {"backup.png", backupDisk},     {"letters.png", envelope},      {"stats.png", barChart},
      {"subs.png", subsReceipt},      {"sundry.png", coins},          {"members.png", people},
      {"help.png", helpMark},         {"photo.png", camera},          {"cross.png", redCross},
      {"tick.png", greenTick},        {"tag.png", tagLabel},          {"arrow-down.png", arrowBlue},
      {"arrow-down-red.png", arrowRedDown}, {"arrow-green.png", arrowGreen}, {"arrow-red.png", arrowRed},
      {"padlock.png", padlock},       {"events.png", flag},
  };
  // Drawn at the size they are shown (toolbar and button pictures), so
  // that no scaling blurs them.
  for (auto [name, draw] : small) save(name, draw, 16);
  save("padlock-large.png", padlock, 32);
  return 0;
}
