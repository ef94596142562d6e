// How a label layout becomes the page of a label run, and the lines a label
// or badge prints: written once for the name badges and the mailing labels.
//
// A layout keeps its sizes in centimetres (page and pitch) and millimetres
// (margins). A run turns each into inches rounded to the hundredth before it
// works in thousandths of an inch, so 21.00 cm is 8270 and 7.00 cm is 2760.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/base/decimal.h"
#include "runtime/report/layout.h"

namespace qv {

struct Labels;
struct Members2;

// A size in thousandths of an inch: the value divided by unitsPerInch
// (2.54 for centimetres, 25.4 for millimetres), rounded half away from zero
// to hundredths of an inch.
int labelThousandths(const base::Decimal& value, const base::Decimal& unitsPerInch);

// A new layout's sizes: A4 with two columns of seven labels, half an inch
// in, font size 11.
void primeLabelDefaults(Labels& LAB);

struct LabelGeometry {
  int pageWidth = 0, pageHeight = 0;    // the body area, from the margins
  int labelWidth = 0, labelHeight = 0;  // the pitch across and down
  int top = 0, left = 0;                // the margins
  int fontSize = 0;                     // points
  // Labels a full row and a full page hold (at least one each, as the
  // report engine places them).
  int across() const;
  int down() const;
};
LabelGeometry labelGeometry(const Labels& LAB);

// What makes a layout unusable for a run: the text of the message that
// names it, empty when the layout can be printed on. A size not above 0
// would give a label of no width or a page that never ends.
std::string labelLayoutFault(const LabelGeometry& g);

// The report of a label run: the body at the margins, one detail band
// "detail" the size of a label, font `font` at the layout's size.
report::ReportLayout labelSheetLayout(const LabelGeometry& g, std::string title, const report::Font& reportFont);

// The tops of a label's lines, in thousandths of an inch below the label's
// top: badges at 16 x size, 32 x size, 48 x size; mailing labels at 63,
// then each 16 x size below the one before.
int badgeLineTop(int line, int fontSize);    // line 1..3
int mailingLineTop(int line, int fontSize);  // line 1..4

// ---- the lines -------------------------------------------------------------------

enum class BadgeName { Title, FirstName, Initial };

// The badge's name line; `untitled` is set when the title format met a
// member without a title.
std::string badgeNameLine(const Members2& m, BadgeName format, bool& untitled);
// "Senior  No. 123".
std::string badgeTypeLine(const Members2& m);
// "Joined:  1998"; blank without a join date.
std::string badgeJoinedLine(const Members2& m);

// The mailing label's name line in format 1 ("Mr Jim Jones"), 2
// ("Mr J. Jones"), 3 ("Jim Jones") or 4 ("J. Jones"), or the alternative
// address name unless ignoreAltName; `untitled` as above for formats 1 and 2.
std::string mailingNameLine(const Members2& m, int format, bool ignoreAltName, bool& untitled);
// The third and fourth lines: the second address line and the town line,
// or the town line and a blank.
struct MailingAddress {
  std::string line3, line4;
};
MailingAddress mailingAddress(const Members2& m);

}  // namespace qv
