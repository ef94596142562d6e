// The lines a letter prints for its member and its club: the name line,
// the three address lines and the salutation of the letter runs and of the
// letter to one member (each composed by its own rules), the remittance
// slip's club address, and the name format question both ask.
#pragma once
#include <cstdint>
#include <string>

namespace qv {

struct ClubData;
struct Members2;

// The salutation formats the user picks from: 1 "Dear Jim Jones", 2 "Dear
// Mr Jones" (titles on) or "Dear J. Jones" (off), 3 "Dear Jim", 4 "Dear
// member", 5 none.
enum class LetterFormat : std::uint8_t { None = 0, Full = 1, Title = 2, FirstName = 3, Member = 4, Blank = 5 };

// "Select Name Format...": the five examples, the fourth the default
// button; LetterFormat::None when cancelled.
LetterFormat askLetterFormat();
// The question's text (titles on: 21 blanks before each example, off: 20).
std::string letterFormatText(bool titlesOn);

// Each line whole, as long as the fields it is made of: a letter and its
// slip print a long one at a smaller size, and over two lines below that.
struct LetterLines {
  std::string name;                           // FORMATBOTHNAME
  std::string address1, address2, address3;   // the town line: town, two blanks, post code
  std::string salutation;                     // CLIPPEDNAME
  bool untitled = false;                      // the title format met a member without a title
};

// The letter runs' lines: titlesOn is the defaults' titles switch,
// ignoreAltName the selection's override of the alternative address name.
LetterLines letterRunLines(const Members2& m, LetterFormat format, bool titlesOn, bool ignoreAltName);
// The lines of the letter to one member: the title format without a title
// greets by first name after two blanks and counts nothing.
LetterLines singleLetterLines(const Members2& m, LetterFormat format, bool titlesOn, bool ignoreAltName);

// The club's return address on a remittance slip: the two postal lines and
// the town with its post code; a blank second line takes the town line,
// leaving the last one blank.
struct ClubReturnAddress {
  std::string line1, line2, town;
};
ClubReturnAddress clubReturnAddress(const ClubData& club);

}  // namespace qv
