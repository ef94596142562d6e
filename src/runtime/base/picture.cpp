/*
 * Turns values into display text under a picture such as "@N(8.2)", and turns shown or typed text
 * back into values. The Picture constructor parses the picture once, through PictureAccess, into
 * kind, size, separators and sign style; the format overloads then switch on the kind and hand
 * over to PictureAccess::number, date, time, pattern or text. Going back, deformat and
 * deformatNumber are lenient and give zero for what they can't read, while typedNumber is strict
 * and gives nullopt. Dates and times travel as plain integers in which zero stands for "none", so
 * empty text and zero match in both directions.
 */
#include "runtime/base/picture.h"

#include <charconv>
#include <optional>

#include "runtime/base/date.h"
#include "runtime/base/text.h"

namespace qv::base {

namespace {

// Works on ASCII letters alone, whatever the locale, so the bytes of multi-byte characters pass
// through unchanged.
char up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads the digits at s[i..], at most 4 (sizes and format numbers are small).
int readSize(std::string_view s, std::size_t& i) {
  // Leaves i on the first character not taken, where the caller's parsing goes on. No digits gives
  // 0, and a fifth digit stays in the text, so the result never exceeds 9999.
  int n = 0;
  for (int count = 0; i < s.size() && isDigit(s[i]) && count < 4; ++i, ++count) n = n * 10 + (s[i] - '0');
  return n;
}

// Date formats: what the day, month and year parts look like and in which
// order. 17 and 18 are the short and long forms of this system.
enum class Order : std::uint8_t { DMY, MDY, YMD, MY, YM };

// Used when reading text back; PictureAccess::date has its own switch over the same format
// numbers, so a change to one has to be matched in the other. Formats with a month name may fall
// under DMY because readDate finds the month by its word first.
Order dateOrder(int format) {
  switch (format) {
    case 1: case 2: case 3: case 4: return Order::MDY;
    case 9: case 10: case 11: case 12: return Order::YMD;
    case 13: case 14: return Order::MY;
    case 15: case 16: return Order::YM;
    default: return Order::DMY;
  }
}

// The longest text each format can give: 18 for format 4 is "September 30, 2024". Formats count
// from 1, so entry 0 is a filler that is never read.
int dateWidth(int format) {
  static constexpr int kWidths[] = {10, 8, 10, 12, 18, 8, 10, 9, 11, 8, 10, 6, 8, 5, 7, 5, 7, 10, 18};
  return format >= 1 && format <= 18 ? kWidths[format] : 10;
}

int timeWidth(int format) {
  static constexpr int kWidths[] = {5, 5, 4, 7, 8, 6, 10, 8, 11};
  return format >= 1 && format <= 8 ? kWidths[format] : 5;
}

// Pads with zeros on the left up to minDigits and never cuts: 5 with 2 gives "05", 2024 with 2
// gives "2024".
void appendInt(std::string& out, long long n, int minDigits) {
  char buf[24];
  // 24 characters hold any 64-bit number with its sign, so the conversion can't fail and ec may be
  // ignored.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  (void)ec;
  for (int len = static_cast<int>(end - buf); len < minDigits; ++len) out.push_back('0');
  out.append(buf, end);
}

}  // namespace

// The free functions below reach the fields of Picture that have no public getter through this
// struct.
struct PictureAccess {
  // Reads the parts in a fixed order: "$", sign, fill, size, then the rest in any order. "$(8.2)"
  // gives currency, parentheses for negatives, width 8 and 2 places, so -12.5 is shown as
  // "($12.50)" and 12.5 as " $12.50 ".
  static void parseNumber(Picture& p, std::string_view s) {
    p.kind_ = Picture::Kind::Number;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '$') p.currency_ = true, ++i;
    if (i < s.size() && s[i] == '-') {
      p.signed_ = true;
      ++i;
    } else if (i < s.size() && s[i] == '(') {
      p.sign_ = '(';
      p.signed_ = true;
      ++i;
    }
    if (i < s.size()) {
      if (s[i] == '0') p.fill_ = '0', ++i;
      else if (s[i] == '_') p.fill_ = ' ', ++i;
      else if (s[i] == '*') p.fill_ = '*', ++i;
    }
    p.size_ = readSize(s, i);
    // Without a fill character thousands are grouped with commas.
    p.group_ = p.fill_ == 0 || p.fill_ == '*' ? ',' : 0;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '.' && i + 1 < s.size() && isDigit(s[i + 1])) {
        ++i;
        p.places_ = readSize(s, i);
        // A 64-bit count of units has room for 18 full decimal digits, and the digit buffer in
        // number() relies on this limit too.
        if (p.places_ > 18) p.places_ = 18;
        // readSize has already stepped past the digits; stepping back one makes up for the loop's
        // own ++i, which would otherwise skip the character after them.
        --i;
      } else if (c == '_') {
        // A blank as the group separator; a zero-filled number is never grouped.
        p.group_ = p.fill_ == '0' ? 0 : ' ';
      } else if (c == '-') {
        if (p.sign_ != '(') p.sign_ = 't';
        p.signed_ = true;
      } else if (c == ')') {
        p.sign_ = '(';
        p.signed_ = true;
      } else if (c == '$') {
        p.currency_ = true;
      } else if (up(c) == 'B') {
        p.blank_ = true;
      } else if (up(c) == 'W') {
        p.whole_ = true;
      }
    }
    p.width_ = p.size_;
  }

  // A leading "0" asks for zero-padded parts and is not part of the format number: "06" is format
  // 6 with zeros. A number that is missing or out of range falls back to 17 for dates and 7 for
  // times.
  static void parseDateTime(Picture& p, std::string_view s, bool date) {
    p.kind_ = date ? Picture::Kind::Date : Picture::Kind::Time;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '0') p.zeros_ = true, ++i;
    p.format_ = readSize(s, i);
    const int last = date ? 18 : 8;
    if (p.format_ < 1 || p.format_ > last) p.format_ = date ? 17 : 7;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '.') p.separator_ = '.';
      else if (c == '_') p.separator_ = ' ';
      else if (c == '\'') p.separator_ = ',';
      // A hyphen separates date parts; in a time it is not taken as one, so
      // that a 12-hour time reads "9:30AM" in every time picture.
      else if (c == '-' && date) p.separator_ = '-';
      else if (up(c) == 'B') p.blank_ = true;
    }
    p.width_ = date ? dateWidth(p.format_) : timeWidth(p.format_);
  }

  static void parsePattern(Picture& p, std::string_view s) {
    p.kind_ = Picture::Kind::Pattern;
    // The closing "P" is a delimiter, not something to show; the opening one was removed by the
    // constructor.
    if (!s.empty() && up(s.back()) == 'P') s.remove_suffix(1);
    p.pattern_ = std::string(s);
    p.width_ = static_cast<int>(charCount(s));
  }

  // `whole`: a value too wide is shown whole whatever the picture says.
  static std::string number(const Decimal& v, const Picture& p, bool whole = false) {
    // Rounding comes first so that the blank-when-zero test and the sign follow what will be
    // shown: -0.004 with 2 places counts as zero and gets no minus.
    const Decimal r = v.round(p.places_);
    const std::int64_t u = r.units();
    if (u == 0 && p.blank_) return {};
    const bool neg = u < 0;
    // Negating in unsigned arithmetic keeps the smallest 64-bit value valid, since its magnitude
    // doesn't fit a signed integer.
    const unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(u) : static_cast<unsigned long long>(u);
    // Room for the 19 digits of the largest magnitude and up to 18 zeros appended below.
    char digits[48];
    auto [end, ec] = std::to_chars(digits, digits + 24, mag);
    (void)ec;
    int n = static_cast<int>(end - digits);
    // A value too large to take extra places keeps fewer; pad them here.
    for (int s = r.scale(); s < p.places_; ++s) digits[n++] = '0';
    const int places = p.places_;
    // The digits hold the number without its point. For 0.05 with 2 places they are "5": n is 1,
    // intDigits 0 and leadZeros 2, one zero before the point and one after it.
    const int intDigits = n > places ? n - places : 0;
    const int leadZeros = n > places ? 0 : places - n + 1;  // "0.05"

    std::string out;
    out.reserve(static_cast<std::size_t>(p.width_ > 0 ? p.width_ : 32));
    // With a trailing minus or parentheses, a number that isn't negative gets a blank where the
    // closing sign would stand, so that digits line up in a column. That blank counts against the
    // width like any other character.
    const bool reserveSuffix = p.sign_ != '-' && (neg || p.width_ > 0);
    std::size_t bodyAt = 0;
    // Rebuilds the text from scratch so that it can run a second time without grouping. bodyAt
    // marks the end of the leading sign and "$", which is where zeros or asterisks go in later.
    const auto build = [&](char group) {
      out.clear();
      if (neg && p.sign_ == '-') out.push_back('-');
      if (neg && p.sign_ == '(') out.push_back('(');
      if (p.currency_) out.push_back('$');
      bodyAt = out.size();
      if (leadZeros > 0) {
        out.push_back('0');
      } else {
        for (int k = 0; k < intDigits; ++k) {
          // A separator goes in wherever the digits still to come are a multiple of three: 1234567
          // gets one before k = 1 and k = 4, giving "1,234,567".
          if (group && k > 0 && (intDigits - k) % 3 == 0) out.push_back(group);
          out.push_back(digits[k]);
        }
      }
      if (places > 0) {
        out.push_back('.');
        for (int k = 1; k < leadZeros; ++k) out.push_back('0');
        out.append(digits + intDigits, static_cast<std::size_t>(n - intDigits));
      }
      if (reserveSuffix) out.push_back(!neg ? ' ' : (p.sign_ == '(' ? ')' : '-'));
    };
    build(p.group_);
    if (p.width_ <= 0) return out;
    const auto width = static_cast<std::size_t>(p.width_);
    // Grouping is a nicety: a number whose digits fit is shown without it
    // rather than as '#'.
    if (out.size() > width && p.group_) build(0);
    if (out.size() > width) return p.whole_ || whole ? out : std::string(width, '#');
    const std::size_t pad = width - out.size();
    if (pad == 0) return out;
    if (p.fill_ == '0' || p.fill_ == '*') {
      // Zeros and asterisks go after the sign and "$", blanks in front of everything: -12 under
      // "N(05)" becomes "(012)", not "0(12)".
      out.insert(bodyAt, pad, p.fill_);
    } else {
      out.insert(0, pad, ' ');
    }
    return out;
  }

  static std::string date(std::int64_t value, const Picture& p) {
    int d = 0, m = 0, y = 0;
    // The range is tested on the 64-bit value before the cast, as a larger one could be cut down
    // to a valid-looking date. Zero, a negative or an impossible date gives empty text.
    if (value <= 0 || value > 0x7fffffff || !splitDate(static_cast<Date>(value), d, m, y)) return {};
    const int f = p.format_;
    const int dm = p.zeros_ || f == 17 ? 2 : 1;  // digits of day and month
    const char sep = p.separator_ ? p.separator_ : '/';
    std::string out;
    out.reserve(20);
    const auto yy = [&] { appendInt(out, y % 100, 2); };
    const auto yyyy = [&] { appendInt(out, y, 4); };
    const auto dd = [&] { appendInt(out, d, dm); };
    const auto mm = [&] { appendInt(out, m, dm); };
    const auto s = [&] { out.push_back(sep); };
    switch (f) {
      case 1: mm(), s(), dd(), s(), yy(); break;
      case 2: mm(), s(), dd(), s(), yyyy(); break;
      case 3:
        out.append(monthName(m).substr(0, 3)), out.push_back(' '), dd(), out.append(", "), yyyy();
        break;
      case 4: case 18:
        out.append(monthName(m)), out.push_back(' '), dd(), out.append(", "), yyyy();
        break;
      case 5: dd(), s(), mm(), s(), yy(); break;
      case 7: case 8: {
        const char gap = p.separator_ ? p.separator_ : ' ';
        dd(), out.push_back(gap), out.append(monthName(m).substr(0, 3)), out.push_back(gap);
        if (f == 7) yy(); else yyyy();
        break;
      }
      case 9: yy(), s(), mm(), s(), dd(); break;
      case 10: yyyy(), s(), mm(), s(), dd(); break;
      // Formats 11 and 12 are plain digit runs that ignore the separator and pad each part,
      // because without fixed lengths the parts couldn't be told apart.
      case 11: appendInt(out, y % 100, 2), appendInt(out, m, 2), appendInt(out, d, 2); break;
      case 12: appendInt(out, y, 4), appendInt(out, m, 2), appendInt(out, d, 2); break;
      case 13: mm(), s(), yy(); break;
      case 14: mm(), s(), yyyy(); break;
      case 15: yy(), s(), mm(); break;
      case 16: yyyy(), s(), mm(); break;
      default: dd(), s(), mm(), s(), yyyy(); break;  // 6 and 17
    }
    return out;
  }

  // A time is hundredths of a second since midnight plus one, which leaves 0 free for "no time": 1
  // is midnight and 3420001 is 9:30. Values past one day aren't refused, so a 24-hour picture can
  // show hours above 23.
  static std::string time(std::int64_t value, const Picture& p) {
    if (value <= 0 || value > 0x7fffffff) return {};
    const std::int64_t t = value - 1;
    const int h = static_cast<int>(t / 360000);
    const int m = static_cast<int>(t / 6000 % 60);
    const int s = static_cast<int>(t / 100 % 60);
    const int f = p.format_;
    const bool twelve = f == 3 || f == 6 || f == 7 || f == 8;
    const int hd = p.zeros_ ? 2 : 1;
    const char sep = p.separator_ ? p.separator_ : ':';
    std::string out;
    out.reserve(12);
    // On a 12-hour clock both 0 and 12 are written as 12, so 0:30 reads "12:30AM".
    const int hours = twelve ? (h % 12 == 0 ? 12 : h % 12) : h;
    appendInt(out, hours, hd);
    if (f == 2 || f == 5) {
      appendInt(out, m, 2);
      if (f == 5) appendInt(out, s, 2);
      return out;
    }
    out.push_back(sep);
    appendInt(out, m, 2);
    if (f == 4 || f == 6 || f == 8) out.push_back(sep), appendInt(out, s, 2);
    if (twelve) {
      if (f == 7 || f == 8) out.push_back(' ');
      out.append(h % 24 < 12 ? "AM" : "PM");
    }
    return out;
  }

  // Each '<' or '#' takes one digit and all else is copied. Under "<#-##" 123 becomes " 1-23":
  // spare places turn into a blank at '<' and a zero at '#'. With more digits than places, each
  // place shows '#'. The sign is dropped.
  static std::string pattern(std::int64_t value, const Picture& p) {
    const unsigned long long mag = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, mag);
    (void)ec;
    int n = static_cast<int>(end - digits);
    int slots = 0;
    for (const char c : p.pattern_)
      if (c == '<' || c == '#') ++slots;
    std::string out = p.pattern_;
    const bool fits = n <= slots;
    // Fill the digit positions from the right.
    int next = n - 1;
    for (std::size_t i = out.size(); i-- > 0;) {
      const char c = out[i];
      if (c != '<' && c != '#') continue;
      if (!fits) out[i] = '#';
      else if (next >= 0) out[i] = digits[next--];
      else out[i] = c == '#' ? '0' : ' ';
    }
    return out;
  }

  static std::string_view text(std::string_view v, const Picture& p) {
    // Size 0 means that the picture sets no limit, not that the text is cut to nothing.
    return p.size_ > 0 ? firstChars(v, static_cast<std::size_t>(p.size_)) : v;
  }

  static int format(const Picture& p) { return p.format_; }
  static char group(const Picture& p) { return p.group_; }
  static int size(const Picture& p) { return p.size_; }
};

// Text that names no known picture leaves the kind as it was initialised; the parsing here is
// silent and reports no error.
Picture::Picture(std::string_view text) : text_(text) {
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (!s.empty() && s.front() == '@') s.remove_prefix(1);
  if (s.empty()) return;
  std::string_view rest = s.substr(1);
  // A list's column format carries the picture between '@'s ("@s30@80L(2)");
  // what follows the second '@' is not part of it. A pattern may hold any
  // character, so it is left whole.
  if (up(s.front()) != 'P') rest = rest.substr(0, rest.find('@'));
  switch (up(s.front())) {
    case 'S': {
      kind_ = Kind::Text;
      std::size_t i = 0;
      size_ = readSize(rest, i);
      width_ = size_;
      break;
    }
    case 'N': PictureAccess::parseNumber(*this, rest); break;
    case 'D': PictureAccess::parseDateTime(*this, rest, true); break;
    case 'T': PictureAccess::parseDateTime(*this, rest, false); break;
    case 'P': PictureAccess::parsePattern(*this, rest); break;
    default: break;  // not a picture this program uses: shown plainly
  }
}

// A decimal that doesn't fit its number picture is shown as '#' unless the picture has the W flag;
// the integer overload below shows it whole.
std::string format(const Decimal& value, const Picture& picture) {
  switch (picture.kind()) {
    case Picture::Kind::Number: return PictureAccess::number(value, picture);
    case Picture::Kind::Date: return PictureAccess::date(value.toInteger(), picture);
    case Picture::Kind::Time: return PictureAccess::time(value.toInteger(), picture);
    // Rounded to a whole number first, so that 12.6 fills the pattern as 13.
    case Picture::Kind::Pattern: return PictureAccess::pattern(value.round(0).toInteger(), picture);
    case Picture::Kind::Text: return std::string(PictureAccess::text(value.toString(), picture));
    case Picture::Kind::None: break;
  }
  return value.toString();
}

std::string format(std::int64_t value, const Picture& picture) {
  switch (picture.kind()) {
    // A whole number (a member or receipt number, a count) is never hidden
    // behind '#': wider than its picture, it is shown whole.
    case Picture::Kind::Number: return PictureAccess::number(Decimal(value), picture, true);
    case Picture::Kind::Date: return PictureAccess::date(value, picture);
    case Picture::Kind::Time: return PictureAccess::time(value, picture);
    case Picture::Kind::Pattern: return PictureAccess::pattern(value, picture);
    case Picture::Kind::Text: return std::string(PictureAccess::text(std::to_string(value), picture));
    case Picture::Kind::None: break;
  }
  return std::to_string(value);
}

std::string format(std::string_view value, const Picture& picture) {
  std::string out;
  formatInto(out, value, picture);
  return out;
}

// For number, date, time and pattern pictures the text is parsed as a decimal, and text that
// doesn't parse is formatted as zero. Because this goes through the Decimal overload, a whole
// number held as text can still end up as '#'.
void formatInto(std::string& out, std::string_view value, const Picture& picture) {
  switch (picture.kind()) {
    case Picture::Kind::Text: out.assign(PictureAccess::text(value, picture)); return;
    case Picture::Kind::None: out.assign(value); return;
    default: break;
  }
  out = format(Decimal::parse(value).value_or(Decimal()), picture);
}

// ---------------------------------------------------------------------------
// Reading text back.

namespace {

// A number as shown or typed: grouping, blanks, "$" and fill asterisks are
// skipped; a minus before or after the digits or parentheses make it negative.
std::optional<Decimal> readNumber(std::string_view t) {
  std::string clean;
  clean.reserve(t.size());
  for (const char c : t)
    if (c != ' ' && c != ',' && c != '$' && c != '*' && c != '\t') clean.push_back(c);
  bool neg = false;
  std::string_view s = clean;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    neg = true;
    s = s.substr(1, s.size() - 2);
  } else if (!s.empty() && s.front() == '-') {
    neg = true;
    s.remove_prefix(1);
  } else if (!s.empty() && s.back() == '-') {
    neg = true;
    s.remove_suffix(1);
  } else if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
  }
  // A second minus, as in "--5" or "(-5)", is refused here rather than left to cancel the first.
  if (s.empty() || s.front() == '-') return std::nullopt;
  auto d = Decimal::parse(s);
  if (d && neg) *d = -*d;
  return d;
}

// The text is a view into the string being split, so a token must not outlive it.
struct Token {
  std::string_view text;
  bool word;
};

// Splits typed text into runs of digits and runs of letters; anything else
// separates them. At most 8 tokens: more is not a date or a time.
int tokenize(std::string_view t, Token* out, int max) {
  // Returns the number of tokens, or -1 when there are more than max; both callers treat 0 and -1
  // alike as unreadable. A change between digits and letters also splits, so "5Mar2024" gives
  // three tokens.
  int n = 0;
  std::size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    if (!isDigit(c) && !isLetter(c)) {
      ++i;
      continue;
    }
    const bool word = isLetter(c);
    std::size_t j = i;
    while (j < t.size() && (word ? isLetter(t[j]) : isDigit(t[j]))) ++j;
    if (n == max) return -1;
    out[n++] = {t.substr(i, j - i), word};
    i = j;
  }
  return n;
}

// The typed word must be the beginning of the full name, so the order of the arguments matters:
// "Sept" matches "September", not the other way round.
bool startsWithNoCase(std::string_view name, std::string_view word) {
  if (word.size() > name.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (up(name[i]) != up(word[i])) return false;
  return true;
}

int monthFromWord(std::string_view w) {
  // Three letters are the least that tell the months apart: "Ma" fits both March and May, "Ju"
  // both June and July.
  if (w.size() < 3) return 0;
  for (int m = 1; m <= 12; ++m)
    if (startsWithNoCase(monthName(m), w)) return m;
  return 0;
}

bool isDayWord(std::string_view w) {
  if (w.size() < 3) return false;
  // Seven dates in a row cover each day of the week once, whichever day the count starts on.
  for (Date d = 7; d < 14; ++d)
    if (startsWithNoCase(dayName(d), w)) return true;
  return false;
}

int toInt(std::string_view s) {
  int n = 0;
  for (const char c : s) {
    // Tested before the multiplication, so a long run of digits can't overflow. The -1 it gives
    // fails the range checks in checkedDate and readTime.
    if (n > 100000) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A two-digit year lies within the 80 years before and 20 after this one.
int fullYear(int yy, std::size_t digits) {
  // Three or more typed digits are taken as the year itself; only shorter ones are placed in a
  // century. In 2024, 44 gives 2044 and 45 gives 1945; in 2090, 05 gives 2105.
  if (digits > 2) return yy;
  int current = yearOf(Clock::today());
  if (current == 0) current = 2000;
  int y = current - current % 100 + yy;
  if (y > current + 20) y -= 100;
  else if (y <= current - 80) y += 100;
  return y;
}

Date checkedDate(int d, int m, int y) {
  // The month is checked before daysInMonth uses it. Zero means "no date" to the callers; note
  // that makeDate takes the month first, unlike this function.
  if (y < 1801 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(m, y)) return 0;
  return makeDate(m, d, y);
}

// Works by what was typed first and by the picture second: a month name settles the month, a
// four-digit first number of three settles the year, and only then does the picture's order
// decide. An absent year is the current one, and an absent day in month-and-year pictures is the
// 1st.
Date readDate(std::string_view t, int format) {
  Token tok[8];
  const int n = tokenize(t, tok, 8);
  if (n <= 0) return 0;
  int month = 0;
  int nums[3];
  std::size_t lens[3];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (tok[i].word) {
      // A second month name falls through to the weekday test and makes the text unreadable;
      // weekday names are accepted but not checked against the date.
      if (const int m = monthFromWord(tok[i].text); m != 0 && month == 0) month = m;
      else if (!isDayWord(tok[i].text)) return 0;
      continue;
    }
    if (count == 3) return 0;
    lens[count] = tok[i].text.size();
    nums[count++] = toInt(tok[i].text);
  }
  int current = yearOf(Clock::today());
  if (current == 0) current = 2000;
  const Order order = dateOrder(format);

  if (month != 0) {  // "5 March 2024", "March 5, 2024", "Mar 5"
    if (count == 1) return checkedDate(nums[0], month, current);
    if (count != 2) return 0;
    // More than two digits in front can't be a day, so "2024 March 5" is read with the year first.
    if (lens[0] > 2) return checkedDate(nums[1], month, fullYear(nums[0], lens[0]));
    return checkedDate(nums[0], month, fullYear(nums[1], lens[1]));
  }
  if (count == 1) {
    // Digits typed without separators: ddmmyy, ddmmyyyy and the like.
    const std::string_view s = tok[n - 1].text;
    const std::size_t len = s.size();
    const auto part = [&](std::size_t at, std::size_t size) { return toInt(s.substr(at, size)); };
    if (order == Order::MY || order == Order::YM) {
      if (len != 4 && len != 6) return 0;
      // What is left after the two month digits is the year, two or four long: "0324" and "032024"
      // both give 1 March 2024 when read in 2024.
      const std::size_t yl = len - 2;
      return order == Order::MY ? checkedDate(1, part(0, 2), fullYear(part(2, yl), yl))
                                : checkedDate(1, part(yl, 2), fullYear(part(0, yl), yl));
    }
    if (len != 6 && len != 8) return 0;
    // Day and month take four digits, so the year has 2 of 6 or 4 of 8. "050324" is 5 March
    // day-first and 3 May month-first.
    const std::size_t yl = len - 4;
    switch (order) {
      case Order::MDY: return checkedDate(part(2, 2), part(0, 2), fullYear(part(4, yl), yl));
      case Order::YMD: return checkedDate(part(yl + 2, 2), part(yl, 2), fullYear(part(0, yl), yl));
      default: return checkedDate(part(0, 2), part(2, 2), fullYear(part(4, yl), yl));
    }
  }
  if (count < 2) return 0;
  // A four-digit first number is a year whatever the picture: "2024-03-05".
  if (count == 3 && lens[0] == 4) return checkedDate(nums[2], nums[1], nums[0]);
  switch (order) {
    case Order::MY:
      return count == 2 ? checkedDate(1, nums[0], fullYear(nums[1], lens[1])) : 0;
    case Order::YM:
      return count == 2 ? checkedDate(1, nums[1], fullYear(nums[0], lens[0])) : 0;
    case Order::MDY:
      return count == 2 ? checkedDate(nums[1], nums[0], current)
                        : checkedDate(nums[1], nums[0], fullYear(nums[2], lens[2]));
    case Order::YMD:
      return count == 2 ? checkedDate(nums[1], nums[0], current)
                        : checkedDate(nums[2], nums[1], fullYear(nums[0], lens[0]));
    case Order::DMY:
      break;
  }
  return count == 2 ? checkedDate(nums[0], nums[1], current)
                    : checkedDate(nums[0], nums[1], fullYear(nums[2], lens[2]));
}

Time readTime(std::string_view t) {
  Token tok[8];
  const int n = tokenize(t, tok, 8);
  if (n <= 0) return 0;
  int half = 0;  // 1 AM, 2 PM
  int parts[4] = {0, 0, 0, 0};
  std::size_t lens[4] = {0, 0, 0, 0};
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (tok[i].word) {
      const std::string_view w = tok[i].text;
      // Accepts "a", "am", "p" and "pm" in either case, once; any other word makes the text
      // unreadable.
      if (half != 0 || w.size() > 2 || (w.size() == 2 && up(w[1]) != 'M')) return 0;
      if (up(w[0]) == 'A') half = 1;
      else if (up(w[0]) == 'P') half = 2;
      else return 0;
      continue;
    }
    if (count == 4) return 0;
    lens[count] = tok[i].text.size();
    parts[count++] = toInt(tok[i].text);
  }
  if (count == 0) return 0;
  // Parts that weren't typed are still zero, so "9" alone is 9:00.
  int h = parts[0], m = parts[1], s = parts[2], hs = parts[3];
  if (count == 1 && lens[0] > 2) {
    // Digits typed without separators: hmm, hhmm, hhmmss.
    const int v = parts[0];
    if (lens[0] <= 4) h = v / 100, m = v % 100;
    else if (lens[0] <= 6) h = v / 10000, m = v / 100 % 100, s = v % 100;
    else return 0;
  }
  if (count == 4 && lens[3] == 1) hs *= 10;  // ".5" of a second is 50 hundredths
  if (half != 0) {
    if (h < 1 || h > 12) return 0;
    // 12 AM is hour 0, while 12 PM stays 12 because the next line adds 12 only to hours below it.
    if (half == 1 && h == 12) h = 0;
    if (half == 2 && h < 12) h += 12;
  }
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || hs < 0 || hs > 99) return 0;
  return makeTime(h, m, s, hs);
}

std::int64_t readPatternDigits(std::string_view t) {
  std::int64_t v = 0;
  int digits = 0;
  for (const char c : t) {
    if (!isDigit(c)) continue;
    // Eighteen digits fit a 64-bit integer; a longer run gives 0 rather than overflowing.
    if (++digits > 18) return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The whole part's digits: plain, or grouped in threes by `group` (a comma
// always does); empty when it is neither.
std::optional<std::string> wholeDigits(std::string_view whole, char group) {
  // An empty whole part gives an empty string, not nullopt, so that typedNumber can accept ".5".
  // "1,234" gives "1234"; "12,34" and "1234,567" are refused.
  std::string digits;
  std::size_t run = 0;
  bool grouped = false;
  for (const char c : whole) {
    if (isDigit(c)) {
      digits.push_back(c);
      ++run;
    } else if (c == ',' || (group != 0 && c == group)) {
      // The first group holds one to three digits, every later one three.
      if (run == 0 || run > 3 || (grouped && run != 3)) return std::nullopt;
      grouped = true;
      run = 0;
    } else {
      return std::nullopt;
    }
  }
  if (grouped && run != 3) return std::nullopt;
  return digits;
}

}  // namespace

// Reads what a user typed and refuses what readNumber would pass over, such as misplaced commas or
// a second sign. Empty text counts as zero. The picture's width isn't tested here; largestShown
// gives the limit for that.
std::optional<Decimal> typedNumber(std::string_view t, const Picture& picture) {
  while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
  if (t.empty()) return Decimal();
  bool neg = false, signSeen = false, currency = false;
  if (t.front() == '(') {
    if (t.size() < 2 || t.back() != ')') return std::nullopt;
    neg = signSeen = true;
    t = t.substr(1, t.size() - 2);
  } else if (t.back() == '-') {
    neg = signSeen = true;
    t.remove_suffix(1);
  }
  // Before the digits: a sign and a currency sign, in either order, then
  // the fill's asterisks.
  for (; !t.empty(); t.remove_prefix(1)) {
    if (t.front() == '$' && !currency) currency = true;
    else if ((t.front() == '-' || t.front() == '+') && !signSeen) neg = t.front() == '-', signSeen = true;
    else break;
  }
  while (!t.empty() && t.front() == '*') t.remove_prefix(1);
  const std::size_t point = t.find('.');
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : t.substr(point + 1);
  // The search finds the first point, so a second one lands in the fraction and is refused here as
  // a non-digit.
  if (fraction.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const char group = picture.kind() == Picture::Kind::Number ? PictureAccess::group(picture) : 0;
  const auto whole = wholeDigits(t.substr(0, point), group);
  if (!whole || (whole->empty() && fraction.empty())) return std::nullopt;
  // The point is added even without a fraction, so 5 reaches Decimal::parse as "5." and that form
  // must stay acceptable to it.
  auto d = Decimal::parse((whole->empty() ? std::string("0") : *whole) + "." + std::string(fraction));
  if (!d) return std::nullopt;
  // More places than the picture shows would be rounded away unseen.
  if (picture.kind() == Picture::Kind::Number && d->round(picture.places()) != *d) return std::nullopt;
  if (neg && picture.kind() == Picture::Kind::Number && !picture.takesSign()) return std::nullopt;
  if (neg) *d = -*d;
  return d;
}

// Tries 18 nines, then one fewer each time, until the formatted text holds no '#'. For "N(6.2)"
// the answer is 99.99, since the blank kept for ")" takes the sixth place. Zero means that the
// picture sets no limit or has no room for even one nine.
Decimal largestShown(const Picture& picture) {
  if (picture.kind() != Picture::Kind::Number || picture.width() <= 0) return Decimal();
  std::int64_t nines = 999999999999999999;  // 18 digits
  for (; nines > 0; nines /= 10) {
    // Must stay a Decimal: the integer overload of format shows wide numbers whole, and the search
    // for '#' would stop at once.
    const Decimal d = Decimal::fromUnits(nines, picture.places());
    if (format(d, picture).find('#') == std::string::npos) return d;
  }
  return Decimal();
}

// Unreadable text and a real zero look the same to the caller; typedNumber is the one that tells
// them apart. Text and plain pictures are read as numbers too.
Decimal deformatNumber(std::string_view text, const Picture& picture) {
  switch (picture.kind()) {
    case Picture::Kind::Date: return Decimal(readDate(text, PictureAccess::format(picture)));
    case Picture::Kind::Time: return Decimal(readTime(text));
    case Picture::Kind::Pattern: return Decimal(readPatternDigits(text));
    default: break;
  }
  return readNumber(text).value_or(Decimal());
}

// For a date or time picture the result is the stored integer written as text, not a date in
// another layout. A text picture cuts to its size here just as it does for display.
std::string deformat(std::string_view text, const Picture& picture) {
  switch (picture.kind()) {
    case Picture::Kind::Text: return std::string(PictureAccess::text(text, picture));
    case Picture::Kind::None: return std::string(text);
    default: break;
  }
  return deformatNumber(text, picture).toString();
}

}  // namespace qv::base
