#include "runtime/report/text_render.h"

#include <charconv>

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

}  // namespace

std::string renderText(const PageQueue& q) {
  std::string out;
  std::size_t estimate = 0;
  for (int i = 0; i < q.size(); ++i) estimate += q.page(i).strings.size() + q.page(i).ops.size() * 24;
  out.reserve(estimate);
  for (int i = 0; i < q.size(); ++i) {
    const Page& p = q.page(i);
    for (const Op& op : p.ops) {
      const std::string& band = q.bandName(op.band);
      switch (op.kind) {
        case OpKind::Text: line(out, p.number, band, op.x, op.y, q.text(p, op)); break;
        case OpKind::PageCount:
          line(out, p.number, band, op.x, op.y, formatValue(Value{std::int64_t{q.reportPages()}}, base::Picture(q.text(p, op))));
          break;
        case OpKind::Line:
          line(out, p.number, band, op.x, op.y,
               "line " + size(op) + ((op.flags & Op::Dashed) ? " dashed" : ""));
          break;
        case OpKind::Box:
          line(out, p.number, band, op.x, op.y, "box " + size(op) + ((op.flags & Op::Dashed) ? " dashed" : ""));
          break;
        case OpKind::Check: line(out, p.number, band, op.x, op.y, (op.flags & Op::Checked) ? "[X]" : "[ ]"); break;
        case OpKind::Image: line(out, p.number, band, op.x, op.y, "image " + q.image(static_cast<int>(op.a)) + " " + size(op)); break;
        case OpKind::Block: {
          const RichBlock& b = q.block(static_cast<int>(op.a));
          int top = b.lines[op.b].y;
          for (std::uint32_t k = op.b; k < op.b + op.c; ++k) {
            const RichLine& l = b.lines[k];
            if (l.runs.empty()) continue;
            line(out, p.number, band, op.x + l.runs.front().x, op.y + l.y - top, l.plain());
          }
          break;
        }
      }
    }
  }
  return out;
}

}  // namespace qv::report
