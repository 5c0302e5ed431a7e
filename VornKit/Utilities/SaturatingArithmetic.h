#pragma once
// Sums, differences and products of 64-bit counts (bytes, priorities) that
// stop at the largest (or smallest) signed value instead of wrapping: a
// total over figures from outside (a scan, a sibling's status, a catalogue)
// must never turn negative because one figure was absurd. Stateless.

#include <cstdint>
#include <initializer_list>
#include <limits>

namespace vorn {

inline int64_t saturatingAdd(int64_t left, int64_t right) {
  int64_t sum = 0;
  if (__builtin_add_overflow(left, right, &sum)) {
    return right > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return sum;
}

inline int64_t saturatingSubtract(int64_t left, int64_t right) {
  int64_t difference = 0;
  if (__builtin_sub_overflow(left, right, &difference)) {
    return right < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return difference;
}

inline int64_t saturatingMultiply(int64_t left, int64_t right) {
  int64_t product = 0;
  if (__builtin_mul_overflow(left, right, &product)) {
    return (left < 0) == (right < 0) ? std::numeric_limits<int64_t>::max()
                                     : std::numeric_limits<int64_t>::min();
  }
  return product;
}

// A running total of many figures: the sum is kept exactly and clamped only
// when read, so a negative figure after a huge one gives the true total
// whatever the order.
class SaturatingTotal {
 public:
  SaturatingTotal() = default;
  SaturatingTotal(std::initializer_list<int64_t> figures) {
    for (const int64_t figure : figures) {
      add(figure);
    }
  }

  void add(int64_t figure) { sum_ += figure; }
  int64_t value() const {
    if (sum_ > std::numeric_limits<int64_t>::max()) {
      return std::numeric_limits<int64_t>::max();
    }
    if (sum_ < std::numeric_limits<int64_t>::min()) {
      return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(sum_);
  }

 private:
  // 2^64 figures of any size fit in 128 bits.
  __int128 sum_ = 0;
};

}  // namespace vorn
