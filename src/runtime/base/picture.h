// Display pictures: how a value is shown in a list, report or entry field,
// and how typed text is read back.
//
//   @s20        text of 20 characters
//   @N11.2-     number: [$][-|(][0|_|*]size[.places][-|)][B]
//               0 fills with zeros, _ with blanks, * with asterisks; without
//               a fill thousands are grouped with commas; a leading "-" (or
//               none) puts the minus before the number, a trailing "-" after
//               it, "(" ")" put a negative value in parentheses; B shows
//               nothing for zero. A value too wide fills the width with '#';
//               with W it is shown whole, wider than the picture (an
//               identifier such as a member number, never cut). A whole
//               number (std::int64_t) is always shown so: only a figure with
//               places, an amount, ever shows as '#'.
//   @D017B      date: [0]format[separator][B]; 0 gives two-digit day and month
//   @T7         time: [0]format[separator][B]
//   @pPage <<<#p  pattern: '<' a digit or a blank for a leading zero, '#' a
//               digit; everything else as written.
//
// A date or a time of 0 means none and always shows as nothing; B is
// accepted on them for symmetry. Letters after @ may be in either case. A Picture is parsed once and can be
// reused for every row; formatting does no parsing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/decimal.h"

namespace qv::base {

class Picture {
 public:
  enum class Kind : std::uint8_t { None, Text, Number, Date, Time, Pattern };

  Picture() = default;  // no picture: values as plain text
  Picture(std::string_view text);  // NOLINT: pictures are written as literals
  Picture(const char* text) : Picture(std::string_view(text)) {}  // NOLINT
  Picture(const std::string& text) : Picture(std::string_view(text)) {}  // NOLINT

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // Characters of a formatted value (the widest one for dates and times);
  // 0 when the picture sets none.
  int width() const { return width_; }
  int places() const { return places_; }
  bool blankWhenZero() const { return blank_; }
  // A number picture that writes a sign ("-" before or after, or
  // parentheses); one without takes no negative value as typed.
  bool takesSign() const { return signed_; }

 private:
  friend struct PictureAccess;
  std::string text_;
  std::string pattern_;  // Pattern: the text between the p's
  Kind kind_ = Kind::None;
  int width_ = 0;
  int size_ = 0;       // Number/Text: the size written in the picture
  int places_ = 0;
  int format_ = 0;     // Date and Time: the format number
  char fill_ = 0;      // Number: '0', ' ' or '*'; 0 for none
  char sign_ = '-';    // Number: '-' leading, 't' trailing, '(' parentheses
  char group_ = 0;     // Number: thousands separator, 0 for none
  char separator_ = 0; // Date and Time: separator, 0 for the format's own
  bool currency_ = false;
  bool whole_ = false;  // Number: a value too wide is shown whole, not as '#'
  bool zeros_ = false;  // Date and Time: two-digit day, month, hours
  bool blank_ = false;
  bool signed_ = false;  // Number: a sign written in the picture
};

// The value shown with the picture. A number is taken as a date or a time by
// date and time pictures, and a text as a number by number, date and time
// pictures.
std::string format(const Decimal& value, const Picture& picture);
std::string format(std::int64_t value, const Picture& picture);
std::string format(std::string_view value, const Picture& picture);
// The same written over `out`, whose room is reused: a report formats its
// fields into the same strings band after band.
void formatInto(std::string& out, std::string_view value, const Picture& picture);

// Typed or displayed text read back with the picture: the plain value as
// text ("-1234.5", a day number, a time number, or the text cut to the
// picture's width). Anything unreadable gives "0" (or "" for a text).
std::string deformat(std::string_view text, const Picture& picture);
// The same as a number: for a date picture the day number, for a time
// picture the time number; 0 for anything unreadable.
Decimal deformatNumber(std::string_view text, const Picture& picture);

// Typed text read as one number the picture could show, or nullopt: a sign
// ("-", "+", a trailing "-" or parentheses) and a "$" once each, fill
// asterisks, thousands grouped in threes, one point and no more places
// than the picture shows (trailing zeros aside; any number for no
// picture). Blank text is 0. So "60.00 25", "1.2.3", "--5", "1e5" and
// "25,00" are none, never a part of one; nor is a minus (or parentheses)
// for a number picture that writes no sign.
std::optional<Decimal> typedNumber(std::string_view text, const Picture& picture);

// The largest number a number picture shows whole (not as '#'); 0 for a
// picture of another kind or of no width.
Decimal largestShown(const Picture& picture);

}  // namespace qv::base
