#include "common/stops.h"

#include <algorithm>

#include "runtime/base/text.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A key text as the list holds it: exactly n characters, blank-padded.
std::string padded(std::string_view s, std::size_t n) {
  std::string r(base::firstChars(s, n));
  std::size_t chars = base::charCount(r);
  if (chars < n) r.append(n - chars, ' ');
  return r;
}

// The four base-27 digits of a tail: letters 1 to 26, anything else 0. The
// tail counts characters: a letter outside A to Z (an accented capital, two
// bytes in UTF-8) is one digit 0, not two.
long long tailValue(std::string_view tail) {
  std::string_view t = base::clip(tail);
  const int chars = static_cast<int>(base::charCount(t));
  long long n = 0;
  for (int j = 1; j <= 4; ++j) {
    int digit = 0;
    if (j <= chars) {
      std::string c = base::sub(t, j, 1);
      auto at = c.size() == 1 ? kAlphabet.find(c[0]) : std::string_view::npos;
      if (at != std::string_view::npos) digit = static_cast<int>(at) + 1;
    }
    n = n * 27 + digit;
  }
  return n;
}

template <class T>
T& threadRun() {
  if (auto* s = fiber::Scheduler::current())
    if (fiber::Thread* t = s->running()) return t->local<T>();
  static T mainContext;
  return mainContext;
}

}  // namespace

void NumberStops::build(double low, double high) {
  low_ = low;
  high_ = high;
  step_ = (high - low) / 99;
  count_ = 0;
}

double NumberStops::next() {
  ++count_;
  if (count_ == 1) return low_;
  if (count_ == 100) return high_;
  return low_ + step_ * (count_ - 1);
}

void KeyStops::build(std::string_view low, std::string_view high, int length) {
  const std::size_t n = static_cast<std::size_t>(std::clamp(length, 1, 255));
  std::string lo = padded(low, n);
  std::string hi = padded(high, n);
  // A short high key is filled with the last letter, so every stop of the
  // run sorts before the keys that really come after it.
  std::string_view hiClipped = base::clip(hi);
  if (base::charCount(hiClipped) < n)
    hi = std::string(hiClipped) + std::string(n + 1 - base::charCount(hiClipped), 'Z');

  int i = static_cast<int>(n) + 1;
  for (int k = 1; k <= static_cast<int>(n); ++k)
    if (base::sub(lo, k, 1) != base::sub(hi, k, 1)) {
      i = k;
      break;
    }
  prefix_ = base::sub(lo, 1, i - 1);
  lowTail_ = base::upper(base::sub(lo, i, 4));
  highTail_ = base::upper(base::sub(hi, i, 4));
  lowValue_ = tailValue(lowTail_);
  highValue_ = tailValue(highTail_);
  step_ = (highValue_ - lowValue_) / 99;
  count_ = 0;
}

std::string KeyStops::next() {
  ++count_;
  std::string tail;
  if (count_ == 1) {
    tail = lowTail_;
  } else if (count_ == 100) {
    tail = highTail_;
  } else {
    long long v = lowValue_ + step_ * (count_ - 1);
    for (int j = 0; j < 4; ++j) {
      long long d = ((v % 27) + 27) % 27;
      v = (v - d) / 27;
      tail.insert(tail.begin(), d == 0 ? 'A' : kAlphabet[static_cast<std::size_t>(d - 1)]);
    }
  }
  return std::string(base::clip(prefix_ + tail));
}

void BuildNumberStops(double low, double high) { threadRun<NumberStops>().build(low, high); }
double NextNumberStop() { return threadRun<NumberStops>().next(); }
void BuildKeyStops(std::string_view low, std::string_view high, int length) {
  threadRun<KeyStops>().build(low, high, length);
}
std::string NextKeyStop() { return threadRun<KeyStops>().next(); }

}  // namespace qv
