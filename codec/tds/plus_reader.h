// The bit reader of a '+' EPC (TDS 2.x section 14.5): the codec's one BitReader (bits.h), knowing
// besides where the zeros that pad the EPC start, and reading the integers of more than 64 bits
// that Table B gives the longest values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "codec/tds/bits.h"
#include "codec/tds/plus_numbers.h"

namespace orvanel::tds::plus {

class Reader {
 public:
  explicit Reader(const BitString& bits) : in_{bits}, end_(endOfOnes(bits)) {}
  std::size_t pos() const { return in_.pos; }
  std::size_t size() const { return in_.bits.size; }
  bool has(std::size_t n) const { return in_.has(n); }
  bool restZero() const { return in_.pos >= end_; }
  std::size_t nextOne() const {  // the first 1 bit from here; the rest is not all zero
    std::size_t i = in_.pos;
    while (i < size() && !in_.bits.bit(i)) ++i;
    return i;
  }
  std::uint64_t read(std::size_t n) { return in_.take(n); }  // n <= 64
  // Whether the bits from `at` to here are `bits`.
  bool readAs(std::size_t at, const BitString& bits) const {
    if (in_.pos - at != bits.size) return false;
    for (std::size_t i = 0; i < bits.size; i += 57) {
      const std::size_t n = std::min<std::size_t>(57, bits.size - i);
      if (bitWindow(in_.bits, at + i, n) != bitWindow(bits, i, n)) return false;
    }
    return true;
  }
  BigNumber readBig(std::size_t n) {
    BigNumber v;
    for (; n > 0;) {
      const std::size_t k = std::min<std::size_t>(n, 16);
      v.mulAdd(std::uint32_t{1} << k, static_cast<std::uint32_t>(in_.take(k)));
      n -= k;
    }
    return v;
  }

 private:
  BitReader in_;
  std::size_t end_;
};

}  // namespace orvanel::tds::plus
