/*
 * Turns a stored label layout into the page of a label run, and a member record into the text
 * lines printed on a label. Sizes pass from a Labels record through labelThousandths into a
 * LabelGeometry, which labelLayoutFault checks and labelSheetLayout makes into a report body with
 * one detail band. The line functions build their text from the member's fields, and two small
 * functions say how far down the label a line stands. Nothing is kept between calls; the fault
 * check belongs before the sheet is built.
 */
#include "letters/labelgeometry.h"

#include <algorithm>
#include <cstdlib>

#include "data/letters.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "runtime/base/date.h"
#include "runtime/base/text.h"

namespace qv {

namespace {

using namespace report;

// A mailing label's name line stands this far below the label's top.
constexpr int kMailingFirstTop = 63;

std::string firstInitial(const Members2& m) { return nameInitial(m.FirstName.str(), " "); }

std::string cut(std::string_view s, std::size_t n) { return cutName(s, n); }

}  // namespace

int labelThousandths(const base::Decimal& value, const base::Decimal& unitsPerInch) {
  // Exact: value / unitsPerInch in hundredths, both at two places.
  const std::int64_t v = value.round(2).units(), per = unitsPerInch.round(2).units();
  if (per == 0) return 0;
  // Half the divisor is added before the integer division, which would otherwise round down. For
  // 21.00 cm: 2100 * 200 + 254 = 420254, over 508 gives 827 hundredths, returned as 8270.
  const std::int64_t num = std::llabs(v) * 100 * 2 + std::llabs(per);
  std::int64_t hundredths = num / (2 * std::llabs(per));
  // The sign goes back on after rounding, so a negative size stays at or below 0, where
  // labelLayoutFault finds it.
  if ((v < 0) != (per < 0)) hundredths = -hundredths;
  return static_cast<int>(hundredths * 10);
}

// Through labelGeometry these become a page of 8270 by 11690 and labels of 4000 by 1500, hence 2
// across and 7 down.
void primeLabelDefaults(Labels& LAB) {
  LAB.PAGEWIDTH = base::Decimal::fromUnits(2100, 2);
  LAB.PAGEHEIGHT = base::Decimal::fromUnits(2970, 2);
  LAB.LABELWIDTH = base::Decimal::fromUnits(1015, 2);
  LAB.LABELHEIGHT = base::Decimal::fromUnits(380, 2);
  LAB.TOPMARGIN = base::Decimal::fromUnits(1270, 2);
  LAB.LEFTMARGIN = base::Decimal::fromUnits(1270, 2);
  LAB.FONTSIZE = 11;
}

int LabelGeometry::across() const {
  // A label as wide as the page or wider counts as one across, and a width of 0 never reaches the
  // division.
  return labelWidth > 0 && labelWidth < pageWidth ? std::max(1, pageWidth / labelWidth) : 1;
}

int LabelGeometry::down() const { return labelHeight > 0 ? std::max(1, pageHeight / labelHeight) : 1; }

LabelGeometry labelGeometry(const Labels& LAB) {
  const base::Decimal cm = base::Decimal::fromUnits(254, 2), mm = base::Decimal::fromUnits(2540, 2);
  LabelGeometry g;
  g.pageWidth = labelThousandths(LAB.PAGEWIDTH.value(), cm);
  g.pageHeight = labelThousandths(LAB.PAGEHEIGHT.value(), cm);
  g.labelWidth = labelThousandths(LAB.LABELWIDTH.value(), cm);
  g.labelHeight = labelThousandths(LAB.LABELHEIGHT.value(), cm);
  // Margins divide by 25.40, not 2.54: 12.70 mm gives 500, half an inch.
  g.left = labelThousandths(LAB.LEFTMARGIN.value(), mm);
  g.top = labelThousandths(LAB.TOPMARGIN.value(), mm);
  g.fontSize = LAB.FONTSIZE;
  return g;
}

std::string labelLayoutFault(const LabelGeometry& g) {
  const std::pair<int, const char*> sizes[] = {{g.pageWidth, "page width"},
                                               {g.pageHeight, "page height"},
                                               {g.labelWidth, "label width"},
                                               {g.labelHeight, "label height"}};
  // Only the first bad size is named. Margins and font size are not checked.
  for (auto [size, name] : sizes)
    if (size <= 0)
      return std::string("The ") + name + " of this label type is not above 0.||Change the label type to print on it.";
  return {};
}

ReportLayout labelSheetLayout(const LabelGeometry& g, std::string title, const Font& reportFont) {
  ReportLayout l;
  l.title = std::move(title);
  l.font = reportFont;
  // The body starts at the margins but keeps the full page size; the margins are not taken off it.
  l.body = {g.left, g.top, g.pageWidth, g.pageHeight};
  Band& b = l.addBand("detail", BandKind::Detail, {0, 0, g.labelWidth, g.labelHeight});
  b.font = Font{.face = "Arial", .size = static_cast<double>(g.fontSize)};
  return l;
}

int badgeLineTop(int line, int fontSize) { return 16 * fontSize * line; }

// At size 11 the lines stand at 63, 239, 415 and 591.
int mailingLineTop(int line, int fontSize) { return kMailingFirstTop + 16 * fontSize * (line - 1); }

// ---- badges ---------------------------------------------------------------------------

std::string badgeNameLine(const Members2& m, BadgeName format, bool& untitled) {
  std::string line;
  const std::string last(base::clip(m.LastName.str()));
  switch (format) {
    case BadgeName::Title:
      // The other formats leave untitled as the caller set it, so it must come in as false.
      untitled = base::clip(m.SALUTATION.str()).empty();
      line = std::string(base::clip(m.SALUTATION.str())) + " " + firstInitial(m) + ". " + last;
      break;
    case BadgeName::FirstName:
      line = std::string(base::clip(base::leftTrim(m.FirstName.str()))) + " " + last;
      break;
    case BadgeName::Initial: line = firstInitial(m) + ". " + last; break;
  }
  // Without a title the line starts with the joining blank, which is trimmed here, after the cut.
  return std::string(base::leftTrim(cut(line, 40)));
}

std::string badgeTypeLine(const Members2& m) {
  return std::string(base::clip(m.MemberType.str())) + "  No. " + std::to_string(m.MemberNumber);
}

std::string badgeJoinedLine(const Members2& m) {
  if (m.DateJoin == 0) return {};
  return "Joined:  " + std::to_string(base::yearOf(m.DateJoin));
}

// ---- mailing labels -------------------------------------------------------------------

std::string mailingNameLine(const Members2& m, int format, bool ignoreAltName, bool& untitled) {
  const std::string title(base::clip(m.SALUTATION.str())), first(base::clip(m.FirstName.str())),
      last(base::clip(m.LastName.str()));
  std::string line;
  untitled = false;
  switch (format) {
    case 1:
    case 2: {
      untitled = title.empty();
      std::string rest = format == 1 ? first + " " + last : firstInitial(m) + ". " + last;
      line = title.empty() ? rest : title + " " + rest;
      break;
    }
    case 3: line = std::string(base::leftTrim(first)) + " " + last; break;
    default: line = firstInitial(m) + ". " + last; break;
  }
  line = cut(line, 40);
  std::string alt(base::clip(m.AltAddressName.str()));
  // The alternative name replaces the whole line, but untitled keeps what the title format found.
  if (!alt.empty() && !ignoreAltName) line = cut(alt, 40);
  return line;
}

MailingAddress mailingAddress(const Members2& m) {
  std::string town = cut(std::string(base::clip(m.CITY.str())) + "  " + std::string(base::clip(m.ZIPCODE.str())), 40);
  if (!base::clip(m.ADDRESS2.str()).empty()) return {std::string(m.ADDRESS2.str()), town};
  return {town, {}};
}

}  // namespace qv
