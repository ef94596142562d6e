/*
 * Measures where the visible characters of each text on a page fall and reports those that leave
 * their box or meet another text of the same band. Page operations are first turned into ink
 * rectangles, with the lines of a rich text block treated as one text each. The rectangles of a
 * page are then tested against their boxes and against each other in pairs. The metrics come from
 * the caller, so the same check works with any fonts; the last function supplies those of Qt.
 */
#include "support/layoutcheck.h"

#include <QGuiApplication>
#include <algorithm>
#include <set>

#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/value.h"

namespace qv::test {

namespace {

using report::Op;
using report::OpKind;

// Where a text's ink stands: from its first to its last character that is
// not a blank, as the painter places it in its box.
struct Ink {
  std::string text;  // without the blanks around it
  int left = 0, right = 0, top = 0, bottom = 0;
  int boxLeft = 0, boxRight = 0;  // boxRight < boxLeft: no box to stay in
  bool mayCut = false;            // cut at its box at its smallest size, as its layout allows
};

// Blanks count for placing the text but not for its ink. Right-aligned at x 100 in a width of
// 1000, a text 300 wide with 50 of trailing blanks starts at 800 and its ink ends at 1050. A text
// of blanks alone gives an empty `text`, which callers skip.
Ink inkOf(std::string_view text, const report::Font& font, int x, int y, int w, report::Align align,
          const report::FontMetrics& m) {
  Ink ink;
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return ink;
  const auto last = text.find_last_not_of(' ');
  ink.text = std::string(text.substr(first, last - first + 1));
  const int whole = m.width(font, text);
  const int lead = m.width(font, text.substr(0, first));
  const int trail = m.width(font, text.substr(last + 1));
  int start = x;
  if (w > 0 && align == report::Align::Right) start = x + w - whole;
  if (w > 0 && align == report::Align::Center) start = x + (w - whole) / 2;
  ink.left = start + lead;
  ink.right = start + whole - trail;
  ink.top = y;
  ink.bottom = y + m.ascent(font) + m.descent(font);
  ink.boxLeft = x;
  // Without a width the right edge is put left of the left one, which the later tests read as
  // having no box.
  ink.boxRight = w > 0 ? x + w : x - 1;
  return ink;
}

// The painter cuts a text at its box: what runs past it is not drawn
// (and is named as wider than its box).
Ink drawn(Ink i) {
  if (i.boxRight >= i.boxLeft) {
    i.left = std::max(i.left, i.boxLeft);
    i.right = std::min(i.right, i.boxRight);
  }
  return i;
}

// The comparisons are strict, so texts that only touch do not overlap. Parts cut off at a box are
// left out first, as they cannot cover anything.
bool overlap(const Ink& x, const Ink& y) {
  const Ink a = drawn(x), b = drawn(y);
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The texts a page draws, by band.
std::vector<std::pair<int, Ink>> inksOf(const report::PageQueue& q, const report::PageView& p,
                                        const report::FontMetrics& m) {
  std::vector<std::pair<int, Ink>> out;
  for (const Op& op : p.ops) {
    if (op.kind == OpKind::Text || op.kind == OpKind::PageCount) {
      // A page count holds a picture rather than its final text, so the number of report pages is
      // formatted with it before measuring.
      std::string text = op.kind == OpKind::Text ? std::string(q.text(p, op))
                                                 : report::formatValue(report::Value{std::int64_t{q.reportPages()}},
                                                                       base::Picture(q.text(p, op)));
      Ink ink = inkOf(text, q.font(op.font), op.x, op.y, op.w, op.align(), m);
      ink.mayCut = (op.flags & Op::CutSmallest) != 0;
      if (!ink.text.empty()) out.emplace_back(op.band, std::move(ink));
    } else if (op.kind == OpKind::Block) {
      // Each line of rich text, its runs one after the other.
      const report::RichBlock& b = q.block(static_cast<int>(op.a));
      // An operation may start at a later line of the block, so heights are taken from its first
      // line, which then stands at op.y.
      const int top = b.lines[op.b].y;
      for (std::uint32_t i = op.b; i < op.b + op.c; ++i) {
        const report::RichLine& l = b.lines[i];
        Ink line;
        for (const report::RichRun& run : l.runs) {
          // A run has no width of its own to stay in; the joined line gets the block's box below.
          Ink r = inkOf(run.text, q.font(run.font), op.x + run.x, op.y + l.y - top, 0, report::Align::Left, m);
          if (r.text.empty()) continue;
          if (line.text.empty()) line = r;
          else {
            line.text += r.text;
            line.right = std::max(line.right, r.right);
            line.bottom = std::max(line.bottom, r.bottom);
          }
        }
        if (line.text.empty()) continue;
        line.boxLeft = op.x;
        line.boxRight = op.x + op.w;
        out.emplace_back(op.band, std::move(line));
      }
    }
  }
  return out;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::vector<std::string> layoutFaults(const std::string& report, const report::PageQueue& pages,
                                      const report::FontMetrics& metrics) {
  std::vector<std::string> faults;
  std::set<std::string> named;
  // The key leaves the page out, so a fault found on pages 1 and 4 is listed for page 1 only.
  auto fault = [&](int page, const std::string& band, const std::string& what) {
    if (named.insert(band + '\n' + what).second)
      faults.push_back("report " + report + ", page " + std::to_string(page) + ", band " + band + ": " + what);
  };
  for (int i = 0; i < pages.size(); ++i) {
    const report::PageView p = pages.page(i);
    const auto inks = inksOf(pages, p, metrics);
    for (std::size_t a = 0; a < inks.size(); ++a) {
      const auto& [band, ink] = inks[a];
      const std::string& bandName = pages.bandName(band);
      // Both sides are added up: a centred text 1200 wide in a box of 1000 sticks out 100 on each
      // side and is reported as 200.
      if (ink.boxRight >= ink.boxLeft && !ink.mayCut && (ink.left < ink.boxLeft || ink.right > ink.boxRight))
        fault(p.number, bandName,
              quoted(ink.text) + " is wider than its box (" +
                  std::to_string(std::max(ink.boxLeft - ink.left, 0) + std::max(ink.right - ink.boxRight, 0)) +
                  " thousandths of an inch beyond)");
      // Starting after `a` tests each pair once and never a text against itself.
      for (std::size_t b = a + 1; b < inks.size(); ++b)
        if (inks[b].first == band && overlap(ink, inks[b].second))
          fault(p.number, bandName, quoted(ink.text) + " overlaps " + quoted(inks[b].second.text));
    }
  }
  return faults;
}

// Qt needs the application object before fonts can be measured, so it is made before the metrics.
// It keeps referring to argc and argv, which are therefore static, and it is never deleted.
const report::FontMetrics& installedFontMetrics() {
  if (!QGuiApplication::instance()) {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QGuiApplication(argc, argv);
    (void)app;
  }
  static const report::QtMetrics metrics;
  return metrics;
}

}  // namespace qv::test
