// The unsigned numbers the '+' schemes' integer encodings read and write: of up to 512 bits
// for the longest of TDS 2.x Table B (90 digits in 299 bits, section 14.5.6.1), and of up to
// 64 bits, most of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "codec/tds/ai_rules.h"

namespace orvanel::tds::plus {

// Limbs least significant first.
class BigNumber {
 public:
  static constexpr std::size_t kLimbs = 16;
  void mulAdd(std::uint32_t factor, std::uint32_t add) {
    std::uint64_t carry = add;
    for (std::size_t i = 0; i < used_; ++i) {
      carry += std::uint64_t{limbs_[i]} * factor;
      limbs_[i] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0 && used_ < kLimbs) limbs_[used_++] = static_cast<std::uint32_t>(carry);
  }
  // Divides by 10 and gives the remainder.
  unsigned divideBy10() {
    std::uint64_t rest = 0;
    for (std::size_t i = used_; i-- > 0;) {
      const std::uint64_t v = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(v / 10);
      rest = v % 10;
    }
    while (used_ > 0 && limbs_[used_ - 1] == 0) --used_;
    return static_cast<unsigned>(rest);
  }
  bool isZero() const { return used_ == 0; }
  unsigned bit(std::size_t i) const { return (limbs_[i / 32] >> (i % 32)) & 1; }
  // Whether the number needs more than `bits` bits.
  bool exceeds(std::size_t bits) const {
    for (std::size_t i = bits; i < used_ * 32; ++i) {
      if (bit(i) != 0) return true;
    }
    return false;
  }

 private:
  std::array<std::uint32_t, kLimbs> limbs_{};
  std::size_t used_ = 0;  // limbs up to the highest that is not 0
};

static_assert(tdt::kBits[0][tdt::kMaxTableBLength] <= BigNumber::kLimbs * 32,
              "BigNumber holds the longest integer of Table B");

// The same for numbers of up to 64 bits.
struct SmallNumber {
  std::uint64_t value;
  unsigned divideBy10() {
    const auto rest = static_cast<unsigned>(value % 10);
    value /= 10;
    return rest;
  }
  bool isZero() const { return value == 0; }
};

}  // namespace orvanel::tds::plus
