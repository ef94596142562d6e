/*
 * Builds the page header, page footer and body of an A4 report layout from one set of style
 * measurements. Each call writes straight into the ReportLayout the caller passed in, so nothing
 * has to be committed at the end. The header and footer methods add a band and return it, and the
 * smaller methods then put controls into that band at places relative to it. The footer's height
 * is the one thing remembered between calls, so a footer comes before the one-argument body().
 */
#include "common/reportframe.h"

#include "common/globals.h"
#include "common/reportrun.h"

namespace qv {

using namespace report;

PageFrame::PageFrame(ReportLayout& l, const ReportRun& run, const FrameStyle& style, std::string jobName)
    : l_(l), run_(run), style_(style) {
  l_.pageWidth = kA4Width;
  l_.pageHeight = kA4Height;
  // An empty name leaves whatever title the layout already has.
  if (!jobName.empty()) l_.title = std::move(jobName);
}

Band& PageFrame::header(int height) {
  return l_.addBand("header", BandKind::PageHeader, {style_.left, style_.top, style_.width, height});
}

Band& PageFrame::footer(int height, std::optional<int> y) {
  footerHeight_ = height;
  // With the default style a footer 350 deep starts at 11693 - 500 - 350 = 10843.
  const int at = y ? *y : l_.pageHeight - style_.bottom - height;
  Band& band = l_.addBand("footer", BandKind::PageFooter, {style_.left, at, style_.width, height});
  rule(band, 0);
  return band;
}

void PageFrame::createdLabel(Band& band) {
  band.add(fixedText({0, 0, style_.createdWidth, style_.lineHeight}, style_.createdText));
}

void PageFrame::createdStamp(Band& band) {
  band.add(textField({style_.dateX, 0, style_.dateWidth, style_.lineHeight}, bound(run_.RPTDATE), style_.datePicture));
  band.add(textField({style_.timeX, 0, style_.timeWidth, style_.lineHeight}, bound(run_.RPTTIME), style_.timePicture));
}

void PageFrame::created(Band& band) {
  createdLabel(band);
  createdStamp(band);
}

void PageFrame::clubName(Band& band, Rect at, Align align) {
  // A long name takes a smaller size rather than losing its end.
  band.add(textField(at, bound(GLO.ClubName), "@s60").aligned(align).shrinks());
}

void PageFrame::title(Band& band, Rect at, std::string text, Font font, Align align) {
  band.add(fixedText(at, std::move(text)).withFont(std::move(font)).aligned(align));
}

void PageFrame::rule(Band& band, int y) { band.add(lineControl({0, y, style_.width, 0})); }

void PageFrame::pageNumber(Band& band, Rect at, const char* picture) { band.add(pageNumberField(at, picture)); }

Band& PageFrame::selectionFooter(const char* sortedBy) {
  Band& foot = footer(550);
  const Font grey{.size = 8, .color = rgb(128, 128, 128)};
  foot.add(fixedText({0, 100, 900, 200}, sortedBy).withFont(grey));
  // The upper line takes REPORTSORTMSG2 and the lower one REPORTSORTMSG1, so the numbers run
  // against the printed order.
  foot.add(textField({950, 100, 3000, 200}, bound(GLO.REPORTSORTMSG2), "@s30").withFont(grey));
  foot.add(fixedText({0, 320, 900, 200}, "Sort Status:").withFont(grey));
  foot.add(textField({950, 320, 3000, 200}, bound(GLO.REPORTSORTMSG1), "@s35").withFont(grey));
  pageNumber(foot, {style_.width - 1300, 100, 1300, 200});
  return foot;
}

Band& PageFrame::sortFooter(const char* label, const std::string& sortedBy, const std::string& status, int valueX,
                           const Font& font) {
  Band& foot = footer(560);
  const int valueWidth = style_.width - valueX;
  // Labels stop 50 short of valueX, which keeps them clear of the values.
  foot.add(fixedText({0, 100, valueX - 50, 200}, label).withFont(font));
  foot.add(textField({valueX, 100, valueWidth, 200}, bound(sortedBy), "@s90").withFont(font));
  foot.add(fixedText({0, 320, valueX - 50, 200}, "Sort status:").withFont(font));
  foot.add(textField({valueX, 320, valueWidth, 200}, bound(status), "@s90").withFont(font));
  pageNumber(foot, {style_.width - 1500, 100, 1500, 200});
  return foot;
}

Band& PageFrame::listHeader(std::string title, Font titleFont, std::span<const ListColumn> columns) {
  Band& head = header(1000);
  created(head);
  // In kListFrame the time ends at 2350 + 1000 = 3350, so the name starts just past it.
  clubName(head, {3400, 0, style_.width - 3400, 200});
  // The parameter hides the method of the same name, hence this->.
  this->title(head, {0, 250, 4000, 320}, std::move(title), std::move(titleFont));
  const Font bold{.size = 8, .bold = true};
  for (const ListColumn& c : columns) head.add(fixedText({c.x, 650, c.width, 200}, c.heading).withFont(bold));
  rule(head, 900);
  return head;
}

Band& PageFrame::listFooter(std::string sortedBy) {
  Band& foot = footer(350);
  foot.add(fixedText({0, 100, 4000, 200}, std::move(sortedBy)).withFont({.size = 8}));
  pageNumber(foot, {style_.width - 1300, 100, 1300, 200});
  // The 1000 is the height listHeader() gives its band and must change with it; 100 is the gap
  // below.
  body(style_.top + 1000 + 100);
  return foot;
}

// Reckons with a footer standing on the bottom margin; before any footer its height counts as 0. A
// kListFrame list gets 11693 - 500 - 350 - 1400 = 9443.
void PageFrame::body(int y) { body(y, l_.pageHeight - style_.bottom - footerHeight_ - y); }

void PageFrame::body(int y, int height) { l_.body = {style_.left, y, style_.width, height}; }

}  // namespace qv
