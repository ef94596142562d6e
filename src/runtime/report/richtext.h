// Laying out text that wraps: rich text (HTML as the rich-text editor writes
// it, or plain text) and memo text, into lines of runs.
#pragma once
#include <memory>
#include <string_view>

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
// Whether layoutPlainText lays out text (with no trailing blanks), left-
// aligned, as one line holding the text as it stands: no line break,
// carriage return or tab in it, and its words no wider together than
// width. Without `measure` the words are taken to fit (the caller knows
// they do).
bool plainTextOnOneLine(std::string_view text, int width, const Font& font, const FontMetrics& metrics,
                        bool measure = true);

}  // namespace qv::report
