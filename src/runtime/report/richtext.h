// Laying out text that wraps: rich text (HTML as the rich-text editor writes
// it, or plain text) and memo text, into lines of runs.
#pragma once
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"

namespace qv::report {

// Rich text in width, with base as the font of text that names none of its
// own (taken by value: interning fonts in queue moves its fonts). Text that
// is not HTML is taken as plain text. With baseWins the face, size and
// colour of base replace those of the text, which keeps only its bold,
// italic, underline and strike-out.
std::shared_ptr<RichBlock> layoutRichText(std::string_view html, int width, Font base,
                                          const FontMetrics& metrics, PageQueue& queue, bool baseWins = false);
// Plain text wrapped at blanks in width; line breaks in the text are kept.
std::shared_ptr<RichBlock> layoutPlainText(std::string_view text, int width, Font font, Align align,
                                           const FontMetrics& metrics, PageQueue& queue);
// Plain text in one font laid out as layoutPlainText lays it out, each
// line's characters (a run of its own there) one after another in `chars`;
// kept by its user from layout to layout, so that a memo printed for every
// record takes no new room once it has some.
struct PlainLines {
  struct Line {
    std::uint32_t at = 0, size = 0;  // in chars; size 0: a line with nothing to print
    std::int32_t x = 0;              // from the block's left edge
  };
  std::string chars;
  std::vector<Line> lines;
  std::int32_t lineHeight = 0;  // every line's, the font's
  std::string cleaned;          // room for a text with carriage returns taken out
  std::int32_t height() const { return static_cast<std::int32_t>(lines.size()) * lineHeight; }
  std::string_view text(const Line& l) const { return std::string_view(chars).substr(l.at, l.size); }
};
void layOutPlainLines(std::string_view text, int width, std::uint16_t font, Align align, const FontMetrics& metrics,
                      const PageQueue& queue, PlainLines& out);
// Whether layoutPlainText lays out text (with no trailing blanks), left-
// aligned, as one line holding the text as it stands: no line break,
// carriage return or tab in it, and its words no wider together than
// width. Without `measure` the words are taken to fit (the caller knows
// they do).
bool plainTextOnOneLine(std::string_view text, int width, const Font& font, const FontMetrics& metrics,
                        bool measure = true);

}  // namespace qv::report
