// Fixed-width text as record fields hold it, and the text functions the
// program uses (CLIP, LEFT, SUB, UPPER, LEN, INSTRING).
//
// Text is UTF-8; a width counts characters. A FixedText<N> is cut at N
// characters when stored. Comparisons ignore trailing blanks and are
// case-sensitive. The value is held without its trailing blanks.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qv::base {

// Number of characters (UTF-8 code points) in s.
std::size_t charCount(std::string_view s);
// The first n characters of s (whole code points); a text of at most n
// bytes is whole without a look at its characters.
std::string_view firstCharsOfLonger(std::string_view s, std::size_t n);
inline std::string_view firstChars(std::string_view s, std::size_t n) {
  return s.size() <= n ? s : firstCharsOfLonger(s, n);
}

// CLIP: without trailing blanks. In line: every field stored, compared and
// written goes through it.
inline std::string_view clip(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}
std::string_view leftTrim(std::string_view s);  // LEFT(s): without leading blanks
// SUB(s, start, length): 1-based, in characters; out of range gives what
// overlaps (possibly empty); a negative or zero length gives "".
std::string sub(std::string_view s, int start, int length);
std::string upper(std::string_view s);  // ASCII letters; others unchanged
std::string lower(std::string_view s);
int len(std::string_view s);            // LEN: characters, trailing blanks not counted
// INSTRING(needle, haystack, step, start): 1-based position of needle in
// haystack searching from start in steps of step (1 when 0), 0 when absent.
int instring(std::string_view needle, std::string_view haystack, int step = 1, int start = 1);

// Equality and order ignoring trailing blanks, case-sensitive (byte order).
int compareText(std::string_view a, std::string_view b);
inline bool textEquals(std::string_view a, std::string_view b) { return compareText(a, b) == 0; }
// Equality of names without regard to ASCII letter case (INI sections and
// keys, folder entries, keywords); no blanks are ignored.
bool equalsNoCase(std::string_view a, std::string_view b);

// to = s cut to n characters, without trailing blanks: what a FixedText<n>
// holds of s, into the room `to` already has.
void assignFixed(std::string& to, std::string_view s, std::size_t n);

template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t width = N;
  FixedText() = default;
  FixedText(std::string_view s) { assign(s); }  // NOLINT: reads like a text
  FixedText(const char* s) { assign(s); }       // NOLINT
  FixedText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  FixedText& operator=(const char* s) {
    assign(s);
    return *this;
  }
  // Into the room the text already has: a record buffer filled row after
  // row allocates only when a text outgrows it.
  void assign(std::string_view s) { assignFixed(v_, s, N); }
  const std::string& str() const { return v_; }
  const std::string* ptr() const { return &v_; }
  operator std::string_view() const { return v_; }  // NOLINT
  const char* c_str() const { return v_.c_str(); }
  bool empty() const { return v_.empty(); }
  void clear() { v_.clear(); }
  friend bool operator==(const FixedText& a, const FixedText& b) { return a.v_ == b.v_; }
  friend bool operator==(const FixedText& a, std::string_view b) { return textEquals(a.v_, b); }
  friend bool operator==(const FixedText& a, const char* b) { return textEquals(a.v_, b); }

 private:
  std::string v_;
};

}  // namespace qv::base
