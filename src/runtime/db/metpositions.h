// The records a walk has met, by position: a key whose entry leads to a
// record the walk already took (an entry's row id damaged into another
// row's, which leaves the key's count as it was) would give that record
// twice and the one it stood for never. The walk looks each row up here
// before it is taken, and a row met twice while the file stood still ends
// the walk as a key that must be rebuilt.
//
// One bit a position up to kBitLimit (a file of tens of millions of
// records at most), a set beyond it; cleared by the words used, so that a
// walk of a page costs a page.
#pragma once
#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace qv::db {

class MetPositions {
 public:
  void clear() {
    std::fill(bits_.begin(), bits_.begin() + static_cast<std::ptrdiff_t>(used_), 0);
    used_ = 0;
    beyond_.clear();
  }
  // Notes pos as met: true when it was already.
  bool met(std::int64_t pos) {
    if (pos < 0 || pos >= kBitLimit) return !beyond_.insert(pos).second;
    const auto word = static_cast<std::size_t>(pos >> 6);
    if (word >= bits_.size()) bits_.resize(std::max(word + 1, bits_.size() * 2), 0);
    used_ = std::max(used_, word + 1);
    const std::uint64_t bit = std::uint64_t(1) << (pos & 63);
    const bool was = (bits_[word] & bit) != 0;
    bits_[word] |= bit;
    return was;
  }

 private:
  static constexpr std::int64_t kBitLimit = std::int64_t(1) << 26;
  std::vector<std::uint64_t> bits_;
  std::size_t used_ = 0;
  std::unordered_set<std::int64_t> beyond_;
};

}  // namespace qv::db
