// The bit reader of a '+' EPC (TDS 2.x section 14.5): n bits at a time, most significant first,
// over hex digits or a text of '0' and '1' as given, knowing where the zeros that pad it start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codec/tds/ai_rules.h"
#include "codec/tds/plus_numbers.h"

namespace orvanel::tds::plus {

class Reader {
 public:
  Reader(std::string_view text, bool hex) : text_(text), hex_(hex) {
    size_ = hex ? text.size() * 4 : text.size();
    end_ = size_;
    while (end_ > 0 && bit(end_ - 1) == 0) --end_;
  }
  std::size_t pos() const { return pos_; }
  std::size_t size() const { return size_; }
  bool has(std::size_t n) const { return n <= size_ - pos_; }
  bool restZero() const { return pos_ >= end_; }
  std::size_t nextOne() const {  // the first 1 bit from here; the rest is not all zero
    std::size_t i = pos_;
    while (i < size_ && bit(i) == 0) ++i;
    return i;
  }
  std::uint64_t read(std::size_t n) {  // n <= 64
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = (v << 1) | bit(pos_++);
    return v;
  }
  BigNumber readBig(std::size_t n) {
    BigNumber v;
    for (std::size_t i = 0; i < n; ++i) v.mulAdd(2, bit(pos_++));
    return v;
  }

 private:
  unsigned bit(std::size_t i) const {
    if (!hex_) return text_[i] == '1' ? 1 : 0;
    const char c = text_[i / 4];
    const unsigned nibble =
        isDigit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
    return (nibble >> (3 - i % 4)) & 1;
  }
  std::string_view text_;
  bool hex_;
  std::size_t size_ = 0, end_ = 0, pos_ = 0;
};

}  // namespace orvanel::tds::plus
