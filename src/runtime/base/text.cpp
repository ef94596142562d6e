/*
 * Cuts, searches and compares UTF-8 text by characters without decoding it: a character begins at
 * each byte that is not a continuation byte, and byteOffset turns a character index into the place
 * to cut. Pure ASCII text takes a shorter way, since there characters and bytes coincide. Case
 * changes and trimming touch only ASCII bytes, so longer sequences pass through unchanged.
 */
#include "runtime/base/text.h"

#include <vector>

namespace qv::base {

namespace {

// Continuation bytes have the top bits 10: of "é" (C3 A9), C3 masks to C0 and counts as a
// character, A9 masks to 80 and does not.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool isAscii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Byte offset of character `index` (0-based); s.size() when past the end.
std::size_t byteOffset(std::string_view s, std::size_t index) {
  // In "aéb" (61 C3 A9 62) index 2 gives offset 3, and index 3 gives 4, the size.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (isContinuation(static_cast<unsigned char>(s[i]))) continue;
    if (chars == index) return i;
    ++chars;
  }
  return s.size();
}

}  // namespace

std::size_t charCount(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s)
    if (!isContinuation(static_cast<unsigned char>(c))) ++n;
  return n;
}

std::string_view firstCharsOfLonger(std::string_view s, std::size_t n) {
  if (s.size() <= n) return s;  // never more characters than bytes
  return s.substr(0, byteOffset(s, n));
}

// The cut comes before the clip, as it can itself leave a blank at the end: "ab cd" cut to 3 is
// "ab ", held as "ab".
void assignFixed(std::string& to, std::string_view s, std::size_t n) { to.assign(clip(firstChars(s, n))); }

std::string_view leftTrim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string sub(std::string_view s, int start, int length) {
  if (length <= 0) return {};
  // Characters start-1 .. start+length-2 (0-based), cut to what exists.
  long long from = static_cast<long long>(start) - 1;
  // Reckoned in 64 bits, so that a large start plus length cannot overflow. Start 0 with length 3
  // gives -1 to 2, cut to 0 to 2: two characters.
  long long to = from + length;  // exclusive
  if (from < 0) from = 0;
  if (to <= from) return {};
  if (isAscii(s)) {
    const auto size = static_cast<long long>(s.size());
    if (from >= size) return {};
    if (to > size) to = size;
    return std::string(s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
  }
  // Either offset is the text's size when past its end, so a start beyond the text gives an empty
  // result.
  const std::size_t b = byteOffset(s, static_cast<std::size_t>(from));
  const std::size_t e = byteOffset(s, static_cast<std::size_t>(to));
  return std::string(s.substr(b, e - b));
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

int len(std::string_view s) { return static_cast<int>(charCount(clip(s))); }

int instring(std::string_view needle, std::string_view haystack, int step, int start) {
  if (needle.empty() || haystack.empty()) return 0;
  if (step == 0) step = 1;
  // Character positions as byte offsets (plus the end), so that the search
  // counts in characters also for non-ASCII text.
  std::vector<std::size_t> offsets;
  const bool ascii = isAscii(haystack);
  std::size_t chars = haystack.size();
  if (!ascii) {
    for (std::size_t i = 0; i < haystack.size(); ++i)
      if (!isContinuation(static_cast<unsigned char>(haystack[i]))) offsets.push_back(i);
    chars = offsets.size();
    offsets.push_back(haystack.size());
  }
  const auto at = [&](long long pos) { return ascii ? static_cast<std::size_t>(pos) : offsets[static_cast<std::size_t>(pos)]; };
  // A negative step searches backwards until pos falls below 0; a start outside the text finds
  // nothing. Step 2 from 1 looks at positions 1 and 3 of "abcb" and misses both "b".
  for (long long pos = static_cast<long long>(start) - 1; pos >= 0 && pos < static_cast<long long>(chars); pos += step) {
    const std::size_t b = at(pos);
    if (haystack.size() - b >= needle.size() && haystack.compare(b, needle.size(), needle) == 0)
      return static_cast<int>(pos + 1);
  }
  return 0;
}

int compareText(std::string_view a, std::string_view b) {
  const int c = clip(a).compare(clip(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  // Unequal lengths settle it at once, which is also why a trailing blank counts here.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace qv::base
