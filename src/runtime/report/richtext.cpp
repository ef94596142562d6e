#include "runtime/report/richtext.h"

#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <algorithm>

#include "runtime/picture/richimages.h"

namespace qv::report {

namespace {

// Rich text measures its margins in pixels of a 96-dpi screen.
int pxToThousandths(double px) { return static_cast<int>(px * 1000.0 / 96.0 + 0.5); }

constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";  // of <br>

bool blank(char c) { return c == ' ' || c == '\t'; }

// The line separator of <br> at i (its first byte looked at first).
bool lineSeparator(std::string_view text, std::size_t i) {
  return text[i] == '\xE2' && text.compare(i, 3, kLineSeparator) == 0;
}

// The end of the piece of a line that starts at i: a run of blanks, or of
// anything else, up to a line break.
std::size_t pieceEnd(std::string_view text, std::size_t i) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t j = i;
  if (blank(p[i])) {
    // A line break or a separator is no blank.
    while (j < n && blank(p[j])) ++j;
    return j;
  }
  for (; j < n; ++j) {
    const char c = p[j];
    if (c == ' ' || c == '\t' || c == '\n' || (c == '\xE2' && lineSeparator(text, j))) break;
  }
  return j;
}

// A word, or a run of blanks, of the line being filled: its characters in
// the wrapper's own text of the line, its font and width.
struct Word {
  std::uint32_t at = 0, size = 0;
  std::uint16_t font = 0;
  int width = 0;
  bool space = false;
};

// Fills lines from words, wrapping at blanks; a word wider than the whole
// width is cut between characters. A line's words are kept one after
// another in one text of its own, so that a word costs no allocation and a
// run of words in one font is one piece of it.
class Wrapper {
 public:
  Wrapper(int width, Align align, int left, std::uint16_t emptyFont, const FontMetrics& m, const PageQueue& q)
      : width_(std::max(1, width - left)), left_(left), align_(align), emptyFont_(emptyFont), m_(&m), q_(&q) {
    line_.reserve(64);  // a line's words, as many as a wide line holds
  }
  Wrapper() { line_.reserve(64); }

  // Set up again for plain text in one font, its lines going into `plain`;
  // the room of the words and characters of a line is kept.
  void restart(int width, Align align, std::uint16_t font, const FontMetrics& m, const PageQueue& q,
               PlainLines& plain) {
    width_ = std::max(1, width);
    left_ = 0;
    align_ = align;
    emptyFont_ = font;
    m_ = &m;
    q_ = &q;
    line_.clear();
    chars_.clear();
    x_ = 0;
    wrapped_ = false;
    lines_.clear();
    plain_ = &plain;
    blankWidth_ = -1;  // the metrics or the queue's fonts may not be the last layout's
  }

  void add(std::string_view text, std::uint16_t font) {
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] == '\n') {
        breakLine();
        ++i;
        continue;
      }
      if (lineSeparator(text, i)) {
        breakLine();
        i += 3;
        continue;
      }
      const bool space = blank(text[i]);
      const std::size_t j = pieceEnd(text, i);
      addWord(text.substr(i, j - i), font, space);
      i = j;
    }
  }

  // Ends the paragraph: its last line, even when empty.
  std::vector<RichLine> finish() {
    flush(true);
    return std::move(lines_);
  }

 private:
  void push(std::string_view text, std::uint16_t font, int width, bool space) {
    line_.push_back({static_cast<std::uint32_t>(chars_.size()), static_cast<std::uint32_t>(text.size()), font, width,
                     space});
    chars_.append(text);
  }

  void addWord(std::string_view text, std::uint16_t font, bool space) {
    const Font& f = q_->font(font);
    if (space) {
      if (line_.empty() && wrapped_) return;  // blanks at a wrap are dropped
      // A tab stands for one blank.
      push(text, font, 0, true);
      std::replace(chars_.end() - static_cast<std::ptrdiff_t>(text.size()), chars_.end(), '\t', ' ');
      // One blank between words, the most common, measured once a font.
      const bool one = text.size() == 1;
      if (one && blankFont_ == font && blankWidth_ >= 0) {
        line_.back().width = blankWidth_;
        x_ += blankWidth_;
        return;
      }
      const int w = m_->width(f, std::string_view(chars_).substr(line_.back().at));
      if (one) {
        blankFont_ = font;
        blankWidth_ = w;
      }
      line_.back().width = w;
      x_ += w;
      return;
    }
    int w = m_->width(f, text);
    if (x_ + w > width_ && !line_.empty()) {
      flush(false);
      wrapped_ = true;
    }
    while (w > width_ && line_.empty()) {
      // Cut the word at the last character that still fits (at least one).
      std::size_t cut = 0, pos = 0;
      while (pos < text.size()) {
        std::size_t next = pos + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        if (cut > 0 && m_->width(f, text.substr(0, next)) > width_) break;
        cut = next;
        pos = next;
      }
      if (cut >= text.size()) break;
      const std::string_view head = text.substr(0, cut);
      push(head, font, m_->width(f, head), false);
      flush(false);
      wrapped_ = true;
      text.remove_prefix(cut);
      w = m_->width(f, text);
    }
    push(text, font, w, false);
    x_ += w;
  }

  void breakLine() {
    flush(true);
    wrapped_ = false;
  }

  void flush(bool force) {
    if (line_.empty() && !force) return;
    while (!line_.empty() && line_.back().space) line_.pop_back();
    int used = 0;
    for (const auto& w : line_) used += w.width;
    int offset = left_;
    if (align_ == Align::Right) offset += std::max(0, width_ - used);
    if (align_ == Align::Center) offset += std::max(0, width_ - used) / 2;
    if (plain_) {
      // One font: the line is one run, from its first word to its last.
      PlainLines::Line& l = plain_->lines.emplace_back();
      if (!line_.empty()) {
        const std::uint32_t from = line_.front().at, end = line_.back().at + line_.back().size;
        l.at = static_cast<std::uint32_t>(plain_->chars.size());
        l.size = end - from;
        l.x = offset;
        plain_->chars.append(chars_, from, end - from);
      }
      line_.clear();
      chars_.clear();
      x_ = 0;
      return;
    }
    RichLine l;
    int x = offset;
    // Each run of words in one font, their characters lying one after another.
    for (std::size_t i = 0; i < line_.size();) {
      const std::uint16_t font = line_[i].font;
      std::size_t j = i;
      int runWidth = 0;
      for (; j < line_.size() && line_[j].font == font; ++j) runWidth += line_[j].width;
      const std::uint32_t end = line_[j - 1].at + line_[j - 1].size;
      l.runs.push_back({font, x, chars_.substr(line_[i].at, end - line_[i].at)});
      x += runWidth;
      const Font& f = q_->font(font);
      l.height = std::max(l.height, m_->height(f));
      l.ascent = std::max(l.ascent, m_->ascent(f));
      i = j;
    }
    if (line_.empty()) {
      l.height = m_->height(q_->font(emptyFont_));
      l.ascent = m_->ascent(q_->font(emptyFont_));
    }
    lines_.push_back(std::move(l));
    line_.clear();
    chars_.clear();
    x_ = 0;
  }

  int width_ = 1, left_ = 0;
  Align align_ = Align::Left;
  std::uint16_t emptyFont_ = 0;
  const FontMetrics* m_ = nullptr;
  const PageQueue* q_ = nullptr;
  std::vector<Word> line_;
  std::string chars_;  // the characters of line_'s words, one after another
  int x_ = 0;
  bool wrapped_ = false;
  std::vector<RichLine> lines_;
  PlainLines* plain_ = nullptr;  // plain text's lines go there instead
  std::uint16_t blankFont_ = 0;
  int blankWidth_ = -1;  // of one blank in blankFont_, once measured
};

// Carriage returns go; blanks and line breaks at the end are dropped.
std::string_view plainCleaned(std::string_view text, std::string& room) {
  if (text.find('\r') != std::string_view::npos) {
    room.assign(text);
    room.erase(std::remove(room.begin(), room.end(), '\r'), room.end());
    text = room;
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

Font fontOf(const QTextCharFormat& cf, const Font& base, bool baseWins) {
  Font f = base;
  if (baseWins) {
    // the face stays the base's
  } else if (cf.hasProperty(QTextFormat::FontFamilies)) {
    QStringList families = cf.fontFamilies().toStringList();
    if (!families.isEmpty()) f.face = families.first().toStdString();
  } else if (cf.hasProperty(QTextFormat::FontFamily)) {
    f.face = cf.property(QTextFormat::FontFamily).toString().toStdString();
  }
  if (cf.hasProperty(QTextFormat::FontPointSize) && !baseWins) f.size = cf.fontPointSize();
  // A font that wins adds its own emphasis to the text's: a custom bold
  // letter font makes the whole body bold, its italic words staying italic.
  const bool add = baseWins;
  if (cf.hasProperty(QTextFormat::FontWeight)) f.bold = (add && base.bold) || cf.fontWeight() >= QFont::DemiBold;
  if (cf.hasProperty(QTextFormat::FontItalic)) f.italic = (add && base.italic) || cf.fontItalic();
  if (cf.hasProperty(QTextFormat::FontUnderline) || cf.hasProperty(QTextFormat::TextUnderlineStyle))
    f.underline = (add && base.underline) || cf.fontUnderline();
  if (cf.hasProperty(QTextFormat::FontStrikeOut)) f.strikeOut = (add && base.strikeOut) || cf.fontStrikeOut();
  if (cf.hasProperty(QTextFormat::ForegroundBrush) && !baseWins) {
    QColor c = cf.foreground().color();
    f.color = rgb(c.red(), c.green(), c.blue());
  }
  return f;
}

Align alignOf(Qt::Alignment a) {
  if (a & Qt::AlignRight) return Align::Right;
  if (a & Qt::AlignHCenter) return Align::Center;
  return Align::Left;
}

void append(RichBlock& block, std::vector<RichLine> lines, int& y) {
  for (auto& l : lines) {
    l.y = y;
    y += l.height;
    block.lines.push_back(std::move(l));
  }
}

}  // namespace

std::shared_ptr<RichBlock> layoutPlainText(std::string_view text, int width, Font font, Align align,
                                           const FontMetrics& metrics, PageQueue& queue) {
  auto block = std::make_shared<RichBlock>();
  block->width = width;
  auto f = static_cast<std::uint16_t>(queue.internFont(font));
  Wrapper w(width, align, 0, f, metrics, queue);
  std::string cleaned;
  w.add(plainCleaned(text, cleaned), f);
  int y = 0;
  append(*block, w.finish(), y);
  return block;
}

void layOutPlainLines(std::string_view text, int width, std::uint16_t font, Align align, const FontMetrics& metrics,
                      const PageQueue& queue, PlainLines& out) {
  // One wrapper for every layout of the thread: it holds no text between
  // layouts, only the room a line's words take.
  thread_local Wrapper w;
  out.chars.clear();
  out.lines.clear();
  out.lineHeight = metrics.height(queue.font(font));
  w.restart(width, align, font, metrics, queue, out);
  w.add(plainCleaned(text, out.cleaned), font);
  w.finish();
}

bool plainTextOnOneLine(std::string_view text, int width, const Font& font, const FontMetrics& metrics, bool measure) {
  // One look at each character (find_first_of looks for each in the set).
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n' || c == '\t' || (c == '\xE2' && lineSeparator(text, i))) return false;
  }
  if (!measure) return true;
  // Measured as the wrapping measures it: piece by piece.
  const int room = std::max(1, width);
  int used = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t j = pieceEnd(text, i);
    used += metrics.width(font, text.substr(i, j - i));
    if (used > room) return false;
    i = j;
  }
  return true;
}

std::shared_ptr<RichBlock> layoutRichText(std::string_view html, int width, Font base,
                                          const FontMetrics& metrics, PageQueue& queue, bool baseWins) {
  QString source = QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size()));
  if (!Qt::mightBeRichText(source)) return layoutPlainText(html, width, base, Align::Left, metrics, queue);

  pictures::GuardedTextDocument doc;
  doc.setHtml(source);
  auto block = std::make_shared<RichBlock>();
  block->width = width;
  int y = 0;
  int previousBottom = 0;
  bool first = true;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    QTextBlockFormat bf = b.blockFormat();
    int top = pxToThousandths(bf.topMargin());
    // Margins between paragraphs collapse, as they do on screen.
    y += first ? top : std::max(0, top - previousBottom);
    first = false;
    int left = pxToThousandths(bf.leftMargin() + bf.indent() * doc.indentWidth());
    std::string prefix;
    if (QTextList* list = b.textList()) {
      left += pxToThousandths(list->format().indent() * doc.indentWidth());
      switch (list->format().style()) {
        case QTextListFormat::ListDisc: prefix = "\xE2\x80\xA2 "; break;
        case QTextListFormat::ListCircle: prefix = "\xE2\x97\xA6 "; break;
        case QTextListFormat::ListSquare: prefix = "\xE2\x96\xAA "; break;
        default: prefix = list->itemText(b).toStdString() + " "; break;
      }
    }
    auto emptyFont = static_cast<std::uint16_t>(queue.internFont(fontOf(b.charFormat(), base, baseWins)));
    Wrapper w(width, alignOf(bf.alignment()), std::min(left, width / 2), emptyFont, metrics, queue);
    if (!prefix.empty()) w.add(prefix, emptyFont);
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      QString t = frag.text();
      t.remove(QChar::ObjectReplacementCharacter);  // embedded images are not printed
      if (t.isEmpty()) continue;
      auto f = static_cast<std::uint16_t>(queue.internFont(fontOf(frag.charFormat(), base, baseWins)));
      w.add(t.toStdString(), f);
    }
    append(*block, w.finish(), y);
    previousBottom = pxToThousandths(bf.bottomMargin());
    y += previousBottom;
  }
  return block;
}

}  // namespace qv::report
