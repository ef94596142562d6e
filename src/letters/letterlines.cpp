/*
 * Turns a member's record into a letter's name line, address lines and salutation, and the club's
 * record into a slip's return address. Both member composers clip the fields into NameParts, let
 * addressBlock fill name and address, then choose the salutation by format. The titles switch and
 * the alternative name override reach them as arguments; askLetterFormat reads the switch from the
 * defaults itself.
 */
#include "letters/letterlines.h"

#include "common/globals.h"
#include "data/club.h"
#include "data/control.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

bool blank(std::string_view s) { return base::clip(s).empty(); }

// The parts both composers read: each without trailing blanks.
struct NameParts {
  std::string title, first, last, initial, alt;
  explicit NameParts(const Members2& m)
      : title(base::clip(m.SALUTATION.str())),
        first(base::clip(m.FirstName.str())),
        last(base::clip(m.LastName.str())),
        initial(nameInitial(m.FirstName.str())),
        alt(base::clip(m.AltAddressName.str())) {}
  std::string titled() const { return title + " " + initial + ". " + last; }  // "Mr J. Jones"
  std::string initialled() const { return initial + ". " + last; }          // "J. Jones"
  std::string full() const { return title.empty() ? first + " " + last : title + " " + first + " " + last; }
};

// The name line and the address block, in the order both composers take
// them: the town line first, so that a blank second line can take it.
void addressBlock(LetterLines& l, const Members2& m, const NameParts& n, LetterFormat format, bool titlesOn,
                  bool ignoreAltName) {
  l.address3 = std::string(base::clip(m.CITY.str())) + "  " + std::string(base::clip(m.ZIPCODE.str()));
  // Later assignments win: the full name replaces this one whatever the titles switch says, and an
  // alternative name replaces either, even in the Blank format.
  l.name = titlesOn ? n.titled() : n.initialled();
  if (format == LetterFormat::Full) l.name = n.full();
  if (!n.alt.empty() && !ignoreAltName) l.name = n.alt;
  l.address1 = base::clip(m.ADDRESS.str());
  l.address2 = base::clip(m.ADDRESS2.str());
  // With ADDRESS2 blank, town "Leeds" and post code "LS1 1AA", address2 becomes "Leeds  LS1 1AA"
  // and address3 is empty, so no gap stands above the town.
  if (blank(l.address2)) {
    l.address2 = l.address3;
    l.address3.clear();
  }
}

}  // namespace

std::string letterFormatText(bool titlesOn) {
  const std::string pad(titlesOn ? 21 : 20, ' ');
  return "Examples...|" + pad + "1.  Dear Jim Jones|" + pad + (titlesOn ? "2.  Dear Mr Jones|" : "2.  Dear J. Jones|") +
         pad + "3.  Dear Jim|" + pad + "4.  Dear member|" + pad + "5.  None (leave blank)|";
}

LetterFormat askLetterFormat() {
  int answer = ui::message(letterFormatText(defaults().SALUTATIONONOFF == 1), "Select Name Format...",
                           ui::Icon::Question, "&1|&2|&3|&4|&5|&Cancel", 4);
  // The button number is cast straight to LetterFormat, so the buttons must keep the order of the
  // enum's values; Cancel, the sixth, falls outside the range and gives None.
  return answer >= 1 && answer <= 5 ? static_cast<LetterFormat>(answer) : LetterFormat::None;
}

LetterLines letterRunLines(const Members2& m, LetterFormat format, bool titlesOn, bool ignoreAltName) {
  const NameParts n(m);
  LetterLines l;
  addressBlock(l, m, n, format, titlesOn, ignoreAltName);
  switch (format) {
    case LetterFormat::Full: l.salutation = "Dear " + n.full(); break;
    case LetterFormat::Title:
      if (!titlesOn) {
        l.salutation = "Dear " + n.initialled();
      } else if (!n.title.empty()) {
        l.salutation = "Dear " + n.title + " " + n.last;
      } else {
        l.salutation = "Dear " + n.first;
        // Lets runLetters count the members greeted "Dear Jim" where the format promised "Dear Mr
        // Jones".
        l.untitled = true;
      }
      break;
    case LetterFormat::FirstName: l.salutation = "Dear " + n.first; break;
    case LetterFormat::Member: l.salutation = "Dear member"; break;
    default: break;
  }
  // Has to follow the switch, since it overwrites the salutation chosen there; Blank is excepted,
  // so it leaves no salutation even with an alternative name.
  if (format != LetterFormat::Blank && !n.alt.empty() && !ignoreAltName) l.salutation = "Dear " + n.alt;
  return l;
}

// Repeats letterRunLines except where the title is missing, so a rule meant for both has to change
// in both.
LetterLines singleLetterLines(const Members2& m, LetterFormat format, bool titlesOn, bool ignoreAltName) {
  const NameParts n(m);
  LetterLines l;
  addressBlock(l, m, n, format, titlesOn, ignoreAltName);
  switch (format) {
    case LetterFormat::Full: l.salutation = "Dear " + n.full(); break;
    case LetterFormat::Title:
      if (!titlesOn)
        l.salutation = "Dear " + n.initialled();
      else
        l.salutation = n.title.empty() ? "Dear  " + n.first : "Dear " + n.title + " " + n.last;
      break;
    case LetterFormat::FirstName: l.salutation = "Dear " + n.first; break;
    case LetterFormat::Member: l.salutation = "Dear member"; break;
    default: break;
  }
  if (format != LetterFormat::Blank && !n.alt.empty() && !ignoreAltName) l.salutation = "Dear " + n.alt;
  return l;
}

ClubReturnAddress clubReturnAddress(const ClubData& club) {
  ClubReturnAddress a;
  a.line1 = base::clip(club.POSTALADD1.str());
  a.line2 = base::clip(club.POSTALADD2.str());
  // One blank joins town and post code here, where the member's town line has two.
  a.town = std::string(base::clip(club.POSTTOWN.str())) + " " + std::string(base::clip(club.ZIPCODE.str()));
  if (blank(a.line2)) {
    a.line2 = a.town;
    a.town.clear();
  }
  return a;
}

}  // namespace qv
