#include "runtime/report/text_render.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string_view>
#include <vector>

namespace qv::report {

namespace {

void number(std::string& out, int n) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

// The start of a line, "page band x y ", made on the stack: the page and
// band part is kept from line to line while they stay the same (most lines
// of a page are of one band), so a line is that part and its two numbers
// copied in one piece, then its text. (Room made in the text for the line's
// longest form and cut back after would zero-fill that room first, every
// line.)
class LineHead {
 public:
  // band: one of the queue's band names, which stay where they are while
  // it is rendered.
  void line(std::string& out, int page, const std::string& band, int x, int y, std::string_view what) {
    if (page != page_ || &band != band_) start(page, band);
    // Appended as pointer and size: appending a pair of pointers goes
    // through the string's general replace.
    if (fits_) {
      out.append(buf_, static_cast<std::size_t>(place(buf_ + head_, x, y) - buf_));
    } else {
      out.append(buf_, head_);
      out += band;
      char at[32];
      out.append(at, static_cast<std::size_t>(place(at, x, y) - at));
    }
    out += what;
    out += '\n';
  }

 private:
  void start(int page, const std::string& band) {
    page_ = page;
    band_ = &band;
    char* p = std::to_chars(buf_, buf_ + 15, page).ptr;
    *p++ = ' ';
    // A band name too long for the buffer is appended on its own.
    fits_ = band.size() <= kBandRoom;
    if (fits_) p += band.copy(p, band.size());
    head_ = static_cast<std::size_t>(p - buf_);
  }
  // " x y " written at p; its end.
  static char* place(char* p, int x, int y) {
    *p++ = ' ';
    p = std::to_chars(p, p + 11, x).ptr;
    *p++ = ' ';
    p = std::to_chars(p, p + 11, y).ptr;
    *p++ = ' ';
    return p;
  }

  static constexpr std::size_t kBandRoom = 64;
  char buf_[16 + kBandRoom + 32] = {};
  std::size_t head_ = 0;
  int page_ = 0;
  const std::string* band_ = nullptr;
  bool fits_ = false;
};

// What the text of non-text items says, written into one buffer that is
// reused from item to item, and the plain text of each laid-out block's
// lines, made once for a queue whose pages share the block.
class Describer {
 public:
  explicit Describer(const PageQueue& q) : q_(q) {}

  LineHead head;  // of the lines written

  // The last shape described is described again without being made anew
  // (a list's every line draws the same boxes).
  std::string_view shape(const char* what, const Op& op) {
    if (what == shapeKind_ && op.w == shapeW_ && op.h == shapeH_ && (op.flags & Op::Dashed) == shapeDashed_)
      return shape_;
    shapeKind_ = what;
    shapeW_ = op.w;
    shapeH_ = op.h;
    shapeDashed_ = op.flags & Op::Dashed;
    shape_.assign(what);
    shape_ += ' ';
    number(shape_, op.w);
    shape_ += 'x';
    number(shape_, op.h);
    if (op.flags & Op::Dashed) shape_ += " dashed";
    return shape_;
  }
  std::string_view image(const Op& op) {
    buf_.assign("image ");
    buf_ += q_.image(static_cast<int>(op.a));
    buf_ += ' ';
    number(buf_, op.w);
    buf_ += 'x';
    number(buf_, op.h);
    return buf_;
  }
  const std::string& line(int block, std::uint32_t index) {
    if (blocks_.size() <= static_cast<std::size_t>(block)) blocks_.resize(static_cast<std::size_t>(block) + 1);
    std::vector<std::string>& lines = blocks_[static_cast<std::size_t>(block)];
    if (lines.empty()) {
      const RichBlock& b = q_.block(block);
      lines.reserve(b.lines.size());
      for (const RichLine& l : b.lines) lines.push_back(l.plain());
    }
    return lines[index];
  }

 private:
  const PageQueue& q_;
  std::string buf_, shape_;
  const char* shapeKind_ = nullptr;
  std::int32_t shapeW_ = 0, shapeH_ = 0;
  int shapeDashed_ = 0;
  std::vector<std::vector<std::string>> blocks_;
};

// Each thing drawn on page index, in drawing order: its band, place and
// what it shows as text; `printed` is false for lines, boxes, check marks
// and images (their text only describes them).
template <class F>
void eachDrawn(const PageQueue& q, int index, Describer& d, F&& f) {
  const PageView p = q.page(index);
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
        f(band, op.x, op.y, d.shape("line", op), false);
        break;
      case OpKind::Box:
        f(band, op.x, op.y, d.shape("box", op), false);
        break;
      case OpKind::Check:
        f(band, op.x, op.y, (op.flags & Op::Checked) ? "[X]" : "[ ]", false);
        break;
      case OpKind::Image:
        f(band, op.x, op.y, d.image(op), false);
        break;
      case OpKind::Block: {
        const int block = static_cast<int>(op.a);
        const RichBlock& b = q.block(block);
        int top = b.lines[op.b].y;
        for (std::uint32_t k = op.b; k < op.b + op.c; ++k) {
          const RichLine& l = b.lines[k];
          if (!l.runs.empty()) f(band, op.x + l.runs.front().x, op.y + l.y - top, d.line(block, k), true);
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

void renderPage(const PageQueue& q, int index, Describer& d, std::string& out) {
  const int page = q.page(index).number;
  eachDrawn(q, index, d, [&](const std::string& band, int x, int y, std::string_view what, bool) {
    d.head.line(out, page, band, x, y, what);
  });
}

}  // namespace

std::string renderText(const PageQueue& q) {
  // Room for the whole text at once: a long report's text grown by
  // doubling is copied over and over, fresh memory each time.
  std::string out;
  std::size_t estimate = 0;
  for (int i = 0; i < q.size(); ++i) {
    const PageView p = q.page(i);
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
  Describer d(q);
  for (int i = 0; i < q.size(); ++i) renderPage(q, i, d, out);
  return out;
}

void renderText(const PageQueue& q, const std::function<void(std::string_view)>& page) {
  std::string out;
  Describer d(q);
  for (int i = 0; i < q.size(); ++i) {
    out.clear();
    renderPage(q, i, d, out);
    page(out);
  }
}

std::vector<std::string> pageLines(const PageQueue& q, int index) {
  std::map<int, std::map<int, std::string>> rows;  // y, then x
  Describer d(q);
  eachDrawn(q, index, d, [&](const std::string&, int x, int y, std::string_view what, bool printed) {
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
