/*
 * Measures text for the layout, either by fixed proportions of the font size or through Qt. On the
 * Qt path a layout font is mapped to an installed face, turned into a QFont whose pixels stand for
 * thousandths of an inch, and its metrics are cached. What Qt reports is therefore already in
 * layout units and is only rounded.
 */
#include "runtime/report/metrics.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <cmath>
#include <unordered_map>

#include "runtime/base/text.h"
#include "runtime/report/qfonts.h"

namespace qv::report {

namespace {

double pointInThousandths(double points) { return points * 1000.0 / 72.0; }

// Underline, strike-out and colour are left out because they change no measurement, so fonts that
// differ only in those share one cache entry.
std::string fontKey(const Font& f) {
  std::string k = f.face;
  k += '|';
  k += std::to_string(f.size);
  k += f.bold ? 'b' : '-';
  k += f.italic ? 'i' : '-';
  return k;
}

}  // namespace

// Fixed metrics: a character is 0.55 of the size wide, a line 1.2 of it high.
int FixedMetrics::ascent(const Font& f) const { return static_cast<int>(std::lround(pointInThousandths(f.size) * 0.95)); }
int FixedMetrics::height(const Font& f) const { return static_cast<int>(std::lround(pointInThousandths(f.size) * 1.2)); }
// Rounds once for the whole text, not per character: four characters at 10 points come to 305.56,
// so 306, where four rounded widths of 76 would give 304.
int FixedMetrics::width(const Font& f, std::string_view text) const {
  return static_cast<int>(std::lround(static_cast<double>(base::charCount(text)) * pointInThousandths(f.size) * 0.55));
}

// A blank name gets the sans face; an unlisted one is returned exactly as it came, not in the
// lowered form used for comparing.
std::string installedFace(std::string_view face) {
  std::string lower = base::lower(base::clip(base::leftTrim(face)));
  if (lower == "arial" || lower == "ms sans serif" || lower == "ms shell dlg" || lower == "ms shell dlg 2" ||
      lower == "microsoft sans serif" || lower == "helvetica" || lower == "tahoma" || lower == "verdana" ||
      lower == "segoe ui" || lower.empty())
    return "Liberation Sans";
  if (lower == "times new roman" || lower == "times" || lower == "ms serif") return "Liberation Serif";
  if (lower == "courier new" || lower == "courier" || lower == "fixedsys" || lower == "lucida console")
    return "Liberation Mono";
  return std::string(face);
}

QStringList installedFamilies(std::string_view face) {
  // DejaVu stands behind each Liberation face on a machine without it.
  QString installed = QString::fromStdString(installedFace(face));
  QString fallback = installed == "Liberation Serif"  ? QStringLiteral("DejaVu Serif")
                     : installed == "Liberation Mono" ? QStringLiteral("DejaVu Sans Mono")
                                                      : QStringLiteral("DejaVu Sans");
  return {installed, fallback};
}

QFont toQFont(const Font& f) {
  QFont q;
  q.setFamilies(installedFamilies(f.face));
  // 10 points become 139 pixels. Qt does not accept a pixel size of zero or less, hence the floor
  // of 1.
  q.setPixelSize(std::max(1, static_cast<int>(std::lround(pointInThousandths(f.size)))));
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStrikeOut(f.strikeOut);
  // The same glyph advances at every scale, so that what was measured for
  // the layout is what the printer and the preview draw.
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setKerning(false);
  return q;
}

struct QtMetrics::Cache {
  std::unordered_map<std::string, QFontMetricsF> metrics;
  // The reference stays valid while other fonts are added, as an unordered_map does not move its
  // elements when it grows.
  const QFontMetricsF& of(const Font& f) {
    auto key = fontKey(f);
    auto it = metrics.find(key);
    if (it == metrics.end()) it = metrics.emplace(key, QFontMetricsF(toQFont(f))).first;
    return it->second;
  }
};

QtMetrics::QtMetrics() : cache_(std::make_unique<Cache>()) {}
QtMetrics::~QtMetrics() = default;

int QtMetrics::ascent(const Font& f) const { return static_cast<int>(std::lround(cache_->of(f).ascent())); }
int QtMetrics::height(const Font& f) const { return static_cast<int>(std::lround(cache_->of(f).lineSpacing())); }
int QtMetrics::descent(const Font& f) const { return static_cast<int>(std::lround(cache_->of(f).descent())); }
int QtMetrics::width(const Font& f, std::string_view text) const {
  return static_cast<int>(
      std::lround(cache_->of(f).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))));
}

}  // namespace qv::report
