#include "runtime/report/engine.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "runtime/report/richtext.h"

namespace qv::report {

namespace {

// An exact running sum of numbers of any scale.
struct Sum {
  std::int64_t units = 0;
  int scale = 0;
  bool decimal = false;  // any non-whole number added: the sum prints as a decimal

  static std::int64_t pow10(int n) {
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
  }
  void add(const Value& v) {
    std::int64_t u = 0;
    int s = 0;
    if (auto* i = std::get_if<std::int64_t>(&v)) {
      u = *i;
    } else if (auto* d = std::get_if<base::Decimal>(&v)) {
      u = d->units();
      s = d->scale();
      decimal = true;
    } else if (auto* f = std::get_if<double>(&v)) {
      u = static_cast<std::int64_t>(*f * 10000.0 + (*f < 0 ? -0.5 : 0.5));
      s = 4;
      decimal = true;
    } else {
      return;
    }
    if (s > scale) {
      units *= pow10(s - scale);
      scale = s;
    } else if (s < scale) {
      u *= pow10(scale - s);
    }
    units += u;
  }
  Value value() const {
    if (!decimal) return Value{units};
    return Value{base::Decimal::fromUnits(units, scale)};
  }
};

struct TotalState {
  std::int64_t count = 0;
  Sum sum;
  void reset() { *this = TotalState{}; }
};

// What a control prints, worked out before the band is placed.
struct Prepared {
  const Control* c = nullptr;
  std::uint16_t font = 0;
  std::string text;
  bool checked = false;
  // A memo, or a text that wrapped: its lines (with `wrapped`), their room
  // kept for the control's next band.
  PlainLines lines;
  bool wrapped = false;
  // A memo that stands on one line as it is (oneLine): its text in `text`,
  // its line this high, laid out without a block of its own.
  bool oneLine = false;
  int lineHeight = 0;
  int block = -1;                          // rich text
  int shift = 0;                           // down, under a text that grew past its box
  bool cutSmallest = false;                // cut at its box at its smallest size
};

constexpr std::uint8_t alignFlag(Align a) { return static_cast<std::uint8_t>(a); }

}  // namespace

struct Report::Impl {
  // A second layout (laidOutAlso) reads the first one's declaration, so
  // that changes made during the run apply to both.
  ReportLayout own;
  ReportLayout& layout;
  const FontMetrics& metrics;
  std::unique_ptr<Impl> also;
  PageQueue queue;

  bool pageOpen = false;
  bool pageEmpty = true;  // no body band on the page yet
  int pageNo = 0;
  int rowTop = 0, rowH = 0, rowX = 0;
  // Each band's controls as last prepared, their texts' room kept for the
  // band's next print (page bands print while a body band is being placed).
  std::unordered_map<const Band*, std::vector<Prepared>> scratch;
  std::vector<std::size_t> pushOrder;  // pushDown's
  // By font: the width of each printable ASCII character and, last, the
  // widest of them, so that most texts are known to fit their box without
  // being measured whole.
  std::vector<std::vector<int>> asciiWidths;

  std::vector<std::optional<Value>> groupValues;
  std::vector<TotalState> totals;
  std::unordered_map<std::string, int> blockCache;
  // The block printed last: a letter prints the same body on every page,
  // found again by comparing it, without making its key.
  struct LastBlock {
    std::string html;
    int width = 0;
    std::uint16_t font = 0;
    bool fontWins = false;
    int id = -1;
  } lastBlock;
  bool isFinished = false, isCancelled = false;
  bool inFooter = false;
  bool textCut = false;  // a text kept to its box had lines left out

  Impl(ReportLayout l, const FontMetrics& m) : own(std::move(l)), layout(own), metrics(m) { setUp(); }
  struct Shared {};
  Impl(Shared, ReportLayout& shared, const FontMetrics& m) : layout(shared), metrics(m) { setUp(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void setUp() {
    queue.setPageSize(layout.landscape ? layout.pageHeight : layout.pageWidth,
                      layout.landscape ? layout.pageWidth : layout.pageHeight);
    groupValues.resize(layout.groups.size());
    totals.resize(layout.totals.size());
  }

  Band* bandOf(std::string_view name) { return name.empty() ? nullptr : layout.band(name); }

  // ---- totals -------------------------------------------------------------

  bool counts(const Total& t, const Band& b) const {
    if (t.bands.empty()) return b.kind == BandKind::Detail;
    return std::find(t.bands.begin(), t.bands.end(), b.name) != t.bands.end();
  }
  void tally(const Band& b) {
    totals.resize(layout.totals.size());
    for (std::size_t i = 0; i < layout.totals.size(); ++i) {
      const Total& t = layout.totals[i];
      if (!counts(t, b)) continue;
      ++totals[i].count;
      if (t.kind == TotalKind::Sum) totals[i].sum.add(t.of());
    }
  }
  void resetTotals(TotalReset scope, int group) {
    totals.resize(layout.totals.size());
    for (std::size_t i = 0; i < layout.totals.size(); ++i) {
      const Total& t = layout.totals[i];
      if (t.reset == scope && (scope != TotalReset::Group || t.group == group)) totals[i].reset();
    }
  }
  Value totalValue(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= totals.size()) return {};
    const Total& t = layout.totals[static_cast<std::size_t>(index)];
    const TotalState& s = totals[static_cast<std::size_t>(index)];
    if (t.kind == TotalKind::Count) return Value{s.count};
    return s.sum.value();
  }

  // ---- preparing a band's controls -----------------------------------------

  // The control's font in the queue; `last` is what the scratch slot held
  // from the band before, most often this very control in the same font.
  std::uint16_t fontIndex(const Control& c, const Band& b, const Prepared& last) {
    const Font& f = c.font ? *c.font : (b.font ? *b.font : layout.font);
    if (last.c == &c && last.font < queue.fontCount() && queue.font(last.font) == f) return last.font;
    return static_cast<std::uint16_t>(queue.internFont(f));
  }

  // A rich-text control with a font of its own (a layout's or a custom font
  // given at run time) prints its text in that face, size and colour.
  int richBlock(const std::string& html, int width, std::uint16_t font, bool fontWins) {
    LastBlock& last = lastBlock;
    if (last.id >= 0 && last.width == width && last.font == font && last.fontWins == fontWins && last.html == html)
      return last.id;
    last = LastBlock{html, width, font, fontWins, richBlockKeyed(html, width, font, fontWins)};
    return last.id;
  }
  int richBlockKeyed(const std::string& html, int width, std::uint16_t font, bool fontWins) {
    std::string key = html;
    key += '\x1f';
    key += std::to_string(width);
    key += '\x1f';
    key += std::to_string(font);
    key += fontWins ? 'w' : '-';
    auto it = blockCache.find(key);
    if (it != blockCache.end()) return it->second;
    int id = queue.addBlock(layoutRichText(html, width, queue.font(font), metrics, queue, fontWins));
    blockCache.emplace(std::move(key), id);
    return id;
  }

  // Fills every control but the totals; returns the index of the rich-text
  // control that may flow, or -1.
  int prepare(const Band& b, std::vector<Prepared>& out, int& height) {
    // The vector and its strings are reused from band to band.
    out.resize(b.controls.size());
    height = b.at.h;
    int rich = -1;
    bool grows = false;  // a text wrapped past its box
    for (std::size_t i = 0; i < b.controls.size(); ++i) {
      const Control& c = b.controls[i];
      Prepared& p = out[i];
      p.font = fontIndex(c, b, p);
      p.c = &c;
      p.text.clear();
      p.checked = false;
      p.wrapped = false;
      p.oneLine = false;
      p.block = -1;
      p.shift = 0;
      p.cutSmallest = false;
      switch (c.kind) {
        case ControlKind::String:
          p.text = c.text;
          grows |= fit(c, b, p);
          break;
        case ControlKind::Text:
          if (c.total >= 0) break;
          if (!c.source.text)
            p.text = formatValue(c.source(), c.picture);
          else if (c.picture.kind() == base::Picture::Kind::None)
            p.text.assign(*c.source.text);  // into the room the last band left
          else
            base::formatInto(p.text, *c.source.text, c.picture);  // likewise
          grows |= fit(c, b, p);
          break;
        case ControlKind::Memo: {
          if (c.source.text)
            p.text.assign(*c.source.text);  // into the room the last band left
          else
            p.text = formatValue(c.source(), {});
          int lines = 0;
          if (standsOnOneLine(c, p)) {
            lines = p.lineHeight;
          } else {
            layOutPlainLines(p.text, c.at.w, p.font, c.align, metrics, queue, p.lines);
            p.wrapped = true;
            lines = p.lines.height();
          }
          height = std::max(height, c.at.y + std::max(c.at.h, lines));
          grows |= lines > c.at.h;
          break;
        }
        case ControlKind::RichText: {
          if (c.source.text) {
            p.block = richBlock(*c.source.text, c.at.w, p.font, c.font.has_value());
          } else {
            Value v = c.source();
            auto* s = std::get_if<std::string>(&v);
            p.block = richBlock(s ? *s : formatValue(v, {}), c.at.w, p.font, c.font.has_value());
          }
          if (rich < 0 && !c.keepsBox) rich = static_cast<int>(i);
          break;
        }
        case ControlKind::Check: p.checked = isTruthy(c.source()); break;
        case ControlKind::PageNumber: p.text = formatValue(Value{std::int64_t{pageNo}}, c.picture); break;
        default: break;
      }
    }
    if (grows || rich >= 0) height = std::max(height, pushDown(b, out, rich));
    return rich;
  }

  // What grew past its box: a wrapped text or memo, the rich text that may
  // flow; 0 for the rest.
  int growth(const Prepared& p, bool flowing) const {
    if (p.wrapped) return std::max(0, p.lines.height() - p.c->at.h);
    if (p.oneLine) return std::max(0, p.lineHeight - p.c->at.h);
    if (flowing) return std::max(0, queue.block(p.block).height() - p.c->at.h);
    return 0;
  }

  // Moves every control that stands wholly under a grown text down by as
  // much as that text grew (and as whatever moved that text); returns the
  // band's height with them.
  int pushDown(const Band& b, std::vector<Prepared>& ps, int rich) {
    // The controls from the top down, those at one height in their order
    // (an insertion sort of a band's few controls, in room kept for it).
    std::vector<std::size_t>& order = pushOrder;
    order.clear();
    for (std::size_t i = 0; i < ps.size(); ++i) {
      std::size_t k = order.size();
      order.push_back(i);
      for (; k > 0 && ps[order[k - 1]].c->at.y > ps[i].c->at.y; --k) order[k] = order[k - 1];
      order[k] = i;
    }
    int height = b.at.h;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const std::size_t i = order[k];
      const Control& c = *ps[i].c;
      for (std::size_t g = 0; g < k; ++g) {
        const std::size_t j = order[g];
        const Control& above = *ps[j].c;
        const int grew = growth(ps[j], static_cast<int>(j) == rich);
        if (grew > 0 && above.at.y + above.at.h <= c.at.y) ps[i].shift = std::max(ps[i].shift, ps[j].shift + grew);
      }
      height = std::max(height, b.at.h + ps[i].shift);
      if (ps[i].wrapped) height = std::max(height, c.at.y + ps[i].shift + std::max(c.at.h, ps[i].lines.height()));
      if (ps[i].oneLine) height = std::max(height, c.at.y + ps[i].shift + std::max(c.at.h, ps[i].lineHeight));
      if (static_cast<int>(i) == rich) height = std::max(height, b.at.h + ps[i].shift + growth(ps[i], true));
    }
    return height;
  }

  // A String or Text control whose text is wider than its box, by its fit:
  // a smaller font, lines that wrap (in p.lines), or its smallest size and
  // a cut. True when the lines run past the box.
  bool fit(const Control& c, const Band& b, Prepared& p) {
    const Fit how = c.fit ? *c.fit : b.fit;
    if (how == Fit::Cut || c.at.w <= 0) return false;
    if (surelyFits(p.font, p.text, c.at.w)) return false;
    const std::string_view text = std::string_view(p.text).substr(0, p.text.find_last_not_of(' ') + 1);
    if (text.empty() || surelyFits(p.font, text, c.at.w)) return false;
    Font f = queue.font(p.font);
    if (metrics.width(f, text) <= c.at.w) return false;
    if (how == Fit::Shrink || how == Fit::ShrinkCut) {
      while (f.size - 0.5 >= c.smallest) {
        f.size -= 0.5;
        if (metrics.width(f, text) <= c.at.w) {
          p.font = static_cast<std::uint16_t>(queue.internFont(f));
          return false;
        }
      }
      p.font = static_cast<std::uint16_t>(queue.internFont(f));
      if (how == Fit::ShrinkCut) {
        p.cutSmallest = true;
        return false;
      }
    }
    // Laid out from the text's own room: p.text itself is not changed.
    layOutPlainLines(text, c.at.w, p.font, c.align, metrics, queue, p.lines);
    p.wrapped = true;
    return p.lines.height() > c.at.h;
  }

  // Whether a memo's text (in p.text) is laid out as one line of itself
  // (plainTextOnOneLine), measured only when its length alone does not
  // show it fits. Most memos of a list (a name, a type) are so, and their
  // line is then printed without a block laid out and held for it: p.text
  // holds it without its trailing blanks, p.lineHeight its height.
  bool standsOnOneLine(const Control& c, Prepared& p) {
    if (c.align != Align::Left) return false;
    std::string_view text = p.text;
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // A text its length does not show to fit is laid out at once: the
    // lines of one that fits after all are the same one line.
    if (!surelyFits(p.font, text, std::max(1, c.at.w), true)) return false;
    if (!plainTextOnOneLine(text, c.at.w, queue.font(p.font), metrics, false)) return false;
    p.text.resize(text.size());
    p.oneLine = true;
    p.lineHeight = metrics.height(queue.font(p.font));
    return true;
  }

  // Whether a text fits `width` without measuring it whole: as many of the
  // font's widest ASCII character as it has bytes would (a character
  // beyond ASCII takes two bytes or more, and none of the faces' letters
  // is as wide as two of those); else, for printable ASCII, its
  // characters' own widths add up to no more. Each width gains half a
  // thousandth for its rounding.
  // byWidest: that first test alone, which holds for the words of the text
  // measured one by one as much as for the whole.
  bool surelyFits(std::uint16_t font, std::string_view text, int width, bool byWidest = false) {
    if (asciiWidths.size() <= font) asciiWidths.resize(font + 1u);
    std::vector<int>& widths = asciiWidths[font];
    if (widths.empty()) {
      const Font& f = queue.font(font);
      int widest = 0;
      for (char ch = ' '; ch <= '~'; ++ch) {
        widths.push_back(metrics.width(f, std::string_view(&ch, 1)));
        widest = std::max(widest, widths.back());
      }
      widths.push_back(widest + 1);
    }
    if (static_cast<std::int64_t>(text.size()) * widths.back() <= width) return true;
    if (byWidest) return false;
    std::int64_t sum = static_cast<std::int64_t>(text.size() + 1) / 2;
    for (char ch : text) {
      if (ch < ' ' || ch > '~') return false;
      sum += widths[static_cast<std::size_t>(ch - ' ')];
    }
    return sum <= width;
  }

  void fillTotalsAndPageNumbers(std::vector<Prepared>& ps) {
    for (auto& p : ps) {
      if (p.c->kind == ControlKind::Text && p.c->total >= 0) p.text = formatValue(totalValue(p.c->total), p.c->picture);
      if (p.c->kind == ControlKind::PageNumber)
        p.text = formatValue(Value{std::int64_t{pageNo}}, p.c->picture);
    }
  }

  // ---- emitting draw operations ------------------------------------------------

  Op op(OpKind k, std::uint16_t band, std::uint16_t font, int x, int y, int w, int h) {
    Op o;
    o.kind = k;
    o.band = band;
    o.font = font;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    return o;
  }

  void addText(std::uint16_t band, std::uint16_t font, int x, int y, int w, int h, Align a, std::string_view text,
               OpKind kind = OpKind::Text, std::uint8_t flags = 0) {
    Op o = op(kind, band, font, x, y, w, h);
    o.flags = static_cast<std::uint8_t>(alignFlag(a) | flags);
    o.a = queue.addText(text);
    o.b = static_cast<std::uint32_t>(text.size());
    queue.addOp(o);
  }

  void addBlock(std::uint16_t band, std::uint16_t font, int x, int y, int w, int block, int first, int count) {
    if (count <= 0) return;
    const RichBlock& rb = queue.block(block);
    int h = rb.lines[static_cast<std::size_t>(first + count - 1)].y + rb.lines[static_cast<std::size_t>(first + count - 1)].height -
            rb.lines[static_cast<std::size_t>(first)].y;
    Op o = op(OpKind::Block, band, font, x, y, w, h);
    o.a = static_cast<std::uint32_t>(block);
    o.b = static_cast<std::uint32_t>(first);
    o.c = static_cast<std::uint32_t>(count);
    queue.addOp(o);
  }

  // The lines of a memo or of a text that wrapped.
  void emitLines(std::uint16_t band, const Prepared& p, int x, int y) {
    const int h = p.lines.lineHeight;
    int ly = y;
    for (const PlainLines::Line& l : p.lines.lines) {
      if (l.size > 0) addText(band, p.font, x + l.x, ly, p.c->at.w - l.x, h, Align::Left, p.lines.text(l));
      ly += h;
    }
  }

  // Emits one prepared control with its band's origin at (ox, oy).
  void emit(std::uint16_t band, const Prepared& p, int ox, int oy) {
    const Control& c = *p.c;
    int x = ox + c.at.x, y = oy + c.at.y;
    switch (c.kind) {
      case ControlKind::String:
      case ControlKind::Text:
        if (p.wrapped) {
          emitLines(band, p, x, y);
          break;
        }
        [[fallthrough]];
      case ControlKind::PageNumber: {
        int h = c.at.h > 0 ? c.at.h : metrics.height(queue.font(p.font));
        addText(band, p.font, x, y, c.at.w, h, c.align, p.text, OpKind::Text, p.cutSmallest ? Op::CutSmallest : 0);
        break;
      }
      case ControlKind::PageCount: {
        int h = c.at.h > 0 ? c.at.h : metrics.height(queue.font(p.font));
        addText(band, p.font, x, y, c.at.w, h, c.align, c.picture.text(), OpKind::PageCount);
        break;
      }
      case ControlKind::Memo:
        if (!p.oneLine)
          emitLines(band, p, x, y);
        else if (!p.text.empty())
          addText(band, p.font, x, y, c.at.w, p.lineHeight, Align::Left, p.text);
        break;
      case ControlKind::RichText: {
        const RichBlock& rb = queue.block(p.block);
        int lines = static_cast<int>(rb.lines.size());
        if (c.keepsBox) {
          int fit = 0;
          while (fit < lines && rb.lines[static_cast<std::size_t>(fit)].y + rb.lines[static_cast<std::size_t>(fit)].height <= c.at.h)
            ++fit;
          textCut |= fit < lines;
          lines = fit;
        }
        addBlock(band, p.font, x, y, c.at.w, p.block, 0, lines);
        break;
      }
      case ControlKind::Line:
      case ControlKind::Box:
      case ControlKind::Check: {
        Op o = op(c.kind == ControlKind::Line ? OpKind::Line : c.kind == ControlKind::Box ? OpKind::Box : OpKind::Check,
                  band, p.font, x, y, c.at.w, c.at.h);
        o.flags = static_cast<std::uint8_t>((c.dashed ? Op::Dashed : 0) | (p.checked ? Op::Checked : 0));
        o.a = static_cast<std::uint32_t>(std::max(0, c.penWidth));
        o.b = c.fill;
        o.c = c.color;
        queue.addOp(o);
        break;
      }
      case ControlKind::Image: {
        Op o = op(OpKind::Image, band, p.font, x, y, c.at.w, c.at.h);
        o.a = static_cast<std::uint32_t>(queue.internImage(c.text));
        queue.addOp(o);
        break;
      }
    }
  }

  // ---- pages ----------------------------------------------------------------

  void printFixedBand(const Band* b) {
    if (!b) return;
    std::vector<Prepared>& ps = scratch[b];
    int h = 0;
    prepare(*b, ps, h);
    if (counts_any(*b)) tally(*b);
    fillTotalsAndPageNumbers(ps);
    auto band = static_cast<std::uint16_t>(queue.internBand(b->name));
    // A text that wrapped moves what stands under it down, as in a body
    // band, though the band keeps its place and does not grow.
    for (const auto& p : ps) emit(band, p, b->at.x, b->at.y + p.shift);
  }

  bool counts_any(const Band& b) const {
    for (const Total& t : layout.totals)
      if (!t.bands.empty() && counts(t, b)) return true;
    return false;
  }

  Band* fixedBand(BandKind kind) {
    for (auto& b : layout.bands)
      if (b.kind == kind) return &b;
    return nullptr;
  }

  void startPage() {
    ++pageNo;
    queue.openPage(pageNo);
    pageOpen = true;
    pageEmpty = true;
    rowTop = layout.body.y;
    rowH = 0;
    rowX = layout.body.x;
    printFixedBand(fixedBand(BandKind::PageHeader));
  }

  void closePage() {
    if (!pageOpen) return;
    printFixedBand(fixedBand(BandKind::PageFooter));
    queue.closePage();
    pageOpen = false;
    resetTotals(TotalReset::Page, 0);
  }

  // ---- body bands ----------------------------------------------------------------

  void printBody(const Band& b) {
    std::vector<Prepared>& ps = scratch[&b];
    int height = 0;
    int rich = prepare(b, ps, height);
    if (!pageOpen) startPage();
    const Rect& body = layout.body;
    int bodyBottom = body.y + body.h;
    int width = b.at.w > 0 ? b.at.w : body.w - b.at.x;
    int x, y;
    bool across = !pageEmpty && b.at.w > 0 && b.at.w < body.w && rowX + width <= body.x + body.w;
    if (across) {
      x = rowX;
      y = rowTop;
    } else {
      x = body.x + b.at.x;
      y = rowTop + rowH;
      bool fits = y + height <= bodyBottom;
      bool flows = rich >= 0;
      if (!fits && !pageEmpty) {
        // A flowing band starts here when its first line still fits.
        bool startHere = false;
        if (flows) {
          const Prepared& rp = ps[static_cast<std::size_t>(rich)];
          const RichBlock& rb = queue.block(rp.block);
          int need = rp.c->at.y + (rb.lines.empty() ? 0 : rb.lines.front().height);
          startHere = y + need <= bodyBottom;
        }
        if (!startHere) {
          closePage();
          startPage();
          y = rowTop;
        }
      }
      rowTop = y;
      rowH = 0;
    }
    pageEmpty = false;
    tally(b);
    fillTotalsAndPageNumbers(ps);
    auto band = static_cast<std::uint16_t>(queue.internBand(b.name));

    if (rich < 0 || y + height <= bodyBottom) {
      for (const auto& p : ps) emit(band, p, x, y + p.shift);
      rowX = x + width;
      rowH = std::max(rowH, height);
    } else {
      flow(b, band, ps, rich, x, y);
    }
    if (b.pageBreakAfter) closePage();
  }

  // A band whose rich text runs past the bottom of the body area: the text
  // continues on the next pages, line by line; controls below it follow its
  // end.
  void flow(const Band& b, std::uint16_t band, const std::vector<Prepared>& ps, int rich, int x, int y) {
    const Prepared& rp = ps[static_cast<std::size_t>(rich)];
    const Control& rc = *rp.c;
    const RichBlock& rb = queue.block(rp.block);
    int declaredBottom = rc.at.y + rc.at.h;
    for (const auto& p : ps)
      if (p.c != &rc && p.c->at.y < declaredBottom) emit(band, p, x, y);

    const Rect& body = layout.body;
    int bodyBottom = body.y + body.h;
    int n = static_cast<int>(rb.lines.size());
    int i = 0;
    int cy = y + rc.at.y;
    bool brokeOnce = false;
    while (true) {
      // Lines from first on, measured from the top of the first one: the
      // space before a paragraph that starts a page is dropped.
      int first = i;
      auto bottomOf = [&](int k) {
        const RichLine& l = rb.lines[static_cast<std::size_t>(k)];
        return l.y + l.height - rb.lines[static_cast<std::size_t>(first)].y;
      };
      while (i < n && (cy + bottomOf(i) <= bodyBottom || (i == first && cy == body.y))) ++i;
      addBlock(band, rp.font, x + rc.at.x, cy, rc.at.w, rp.block, first, i - first);
      if (i > first) cy += bottomOf(i - 1);
      if (i >= n) break;
      closePage();
      startPage();
      pageEmpty = false;
      brokeOnce = true;
      cy = body.y;
    }
    int anchor = std::max(cy - declaredBottom, brokeOnce ? body.y - declaredBottom : y);
    // What stands below the text goes to the next page when it would run
    // into the page footer.
    bool below = false;
    for (const auto& p : ps) below |= p.c != &rc && p.c->at.y >= declaredBottom;
    if (below && anchor + b.at.h > bodyBottom) {
      closePage();
      startPage();
      pageEmpty = false;
      anchor = body.y - declaredBottom;
    }
    for (const auto& p : ps)
      if (p.c != &rc && p.c->at.y >= declaredBottom) emit(band, p, x, anchor);
    rowTop = anchor;
    rowH = b.at.h;
    rowX = x + (b.at.w > 0 ? b.at.w : body.w - b.at.x);
  }

  // ---- groups --------------------------------------------------------------------

  void closeGroupsFrom(std::size_t g) {
    for (std::size_t i = layout.groups.size(); i-- > g;) {
      if (!groupValues[i]) continue;
      if (Band* f = bandOf(layout.groups[i].footer)) printBody(*f);
      groupValues[i].reset();
    }
  }

  void breakGroups() {
    groupValues.resize(layout.groups.size());
    std::vector<Value> now;
    now.reserve(layout.groups.size());
    for (const Group& g : layout.groups) now.push_back(g.breakOn());
    std::size_t changed = layout.groups.size();
    for (std::size_t i = 0; i < layout.groups.size(); ++i) {
      if (!groupValues[i] || !sameValue(*groupValues[i], now[i])) {
        changed = i;
        break;
      }
    }
    if (changed == layout.groups.size()) return;
    closeGroupsFrom(changed);
    for (std::size_t i = changed; i < layout.groups.size(); ++i) {
      groupValues[i] = now[i];
      resetTotals(TotalReset::Group, static_cast<int>(i));
      if (Band* h = bandOf(layout.groups[i].header)) printBody(*h);
    }
  }
};

Report::Report(ReportLayout layout, const FontMetrics& metrics)
    : d_(std::make_unique<Impl>(std::move(layout), metrics)) {}
Report::~Report() = default;

ReportLayout& Report::layout() { return d_->layout; }

void Report::layOutAlso(const FontMetrics& metrics) {
  if (!d_->also && d_->pageNo == 0 && !d_->isFinished && !d_->isCancelled)
    d_->also = std::make_unique<Impl>(Impl::Shared{}, d_->layout, metrics);
}

const PageQueue* Report::alsoLaidOut() const { return d_->also ? &d_->also->queue : nullptr; }

bool Report::print(std::string_view name) {
  if (d_->isFinished || d_->isCancelled) return false;
  Band* b = d_->layout.band(name);
  if (!b) return false;
  for (Impl* r = d_.get(); r; r = r->also.get()) {
    switch (b->kind) {
      case BandKind::PageHeader:
      case BandKind::PageFooter: return false;  // they print with their pages
      case BandKind::Detail:
        if (!r->layout.groups.empty()) r->breakGroups();
        break;
      case BandKind::Summary: r->closeGroupsFrom(0); break;
      default: break;
    }
    r->printBody(*b);
  }
  return true;
}

void Report::finish() {
  if (d_->isFinished || d_->isCancelled) return;
  for (Impl* r = d_.get(); r; r = r->also.get()) {
    r->closeGroupsFrom(0);
    r->closePage();
    r->isFinished = true;
  }
}

void Report::blankPage() {
  if (d_->isFinished || d_->isCancelled || d_->pageOpen || !d_->queue.empty()) return;
  for (Impl* r = d_.get(); r; r = r->also.get()) r->startPage();
}

void Report::cancel() {
  for (Impl* r = d_.get(); r; r = r->also.get()) {
    r->queue.clear();
    r->blockCache.clear();
    r->lastBlock = {};
    r->pageOpen = false;
    r->isCancelled = true;
  }
}

bool Report::textCut() const { return d_->textCut; }

bool Report::finished() const { return d_->isFinished; }
bool Report::cancelled() const { return d_->isCancelled; }
int Report::pageNumber() const { return d_->pageNo; }
Value Report::total(int index) const { return d_->totalValue(index); }
const PageQueue& Report::pages() const { return d_->queue; }
PageQueue& Report::pages() { return d_->queue; }

}  // namespace qv::report
