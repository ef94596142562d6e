#include "runtime/report/text_render.h"

#include <charconv>
#include <map>

namespace qv::report {

namespace {

void number(std::string& out, int n) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

void line(std::string& out, int page, const std::string& band, int x, int y, std::string_view what) {
  number(out, page);
  out += ' ';
  out += band;
  out += ' ';
  number(out, x);
  out += ' ';
  number(out, y);
  out += ' ';
  out += what;
  out += '\n';
}

std::string size(const Op& op) { return std::to_string(op.w) + "x" + std::to_string(op.h); }

// Each thing drawn on page index, in drawing order: its band, place and
// what it shows as text; `printed` is false for lines, boxes, check marks
// and images (their text only describes them).
template <class F>
void eachDrawn(const PageQueue& q, int index, F&& f) {
  const Page& p = q.page(index);
  for (const Op& op : p.ops) {
    const std::string& band = q.bandName(op.band);
    switch (op.kind) {
      case OpKind::Text:
        f(band, op.x, op.y, q.text(p, op), true);
        break;
      case OpKind::PageCount:
        f(band, op.x, op.y, formatValue(Value{std::int64_t{q.reportPages()}}, base::Picture(q.text(p, op))), true);
        break;
      case OpKind::Line:
        f(band, op.x, op.y, "line " + size(op) + ((op.flags & Op::Dashed) ? " dashed" : ""), false);
        break;
      case OpKind::Box:
        f(band, op.x, op.y, "box " + size(op) + ((op.flags & Op::Dashed) ? " dashed" : ""), false);
        break;
      case OpKind::Check:
        f(band, op.x, op.y, (op.flags & Op::Checked) ? "[X]" : "[ ]", false);
        break;
      case OpKind::Image:
        f(band, op.x, op.y, "image " + q.image(static_cast<int>(op.a)) + " " + size(op), false);
        break;
      case OpKind::Block: {
        const RichBlock& b = q.block(static_cast<int>(op.a));
        int top = b.lines[op.b].y;
        for (std::uint32_t k = op.b; k < op.b + op.c; ++k) {
          const RichLine& l = b.lines[k];
          if (!l.runs.empty()) f(band, op.x + l.runs.front().x, op.y + l.y - top, l.plain(), true);
        }
        break;
      }
    }
  }
}

std::string trimmed(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

}  // namespace

std::string renderText(const PageQueue& q) {
  // Room for the whole text at once: a long report's text grown by
  // doubling is copied over and over, fresh memory each time.
  std::string out;
  std::size_t estimate = 0;
  for (int i = 0; i < q.size(); ++i) {
    const Page& p = q.page(i);
    estimate += p.strings.size();
    for (const Op& op : p.ops) {
      const std::size_t head = q.bandName(op.band).size() + 28;
      if (op.kind == OpKind::Block)
        estimate += op.c * (head + static_cast<std::size_t>(q.block(static_cast<int>(op.a)).width / 40));
      else
        estimate += head + 16;
    }
  }
  out.reserve(estimate);
  for (int i = 0; i < q.size(); ++i) {
    int page = q.page(i).number;
    eachDrawn(q, i, [&](const std::string& band, int x, int y, std::string_view what, bool) {
      line(out, page, band, x, y, what);
    });
  }
  return out;
}

std::vector<std::string> pageLines(const PageQueue& q, int index) {
  std::map<int, std::map<int, std::string>> rows;  // y, then x
  eachDrawn(q, index, [&](const std::string&, int x, int y, std::string_view what, bool printed) {
    std::string t = trimmed(what);
    if (!printed || t.empty()) return;
    std::string& at = rows[y][x];
    at += (at.empty() ? "" : " ") + t;
  });
  std::vector<std::string> lines;
  for (auto& [y, row] : rows) {
    std::string l;
    for (auto& [x, t] : row) l += (l.empty() ? "" : " ") + t;
    lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace qv::report
