// The TID bank's layout (TDS section 16) as the codec's TID module reads and writes it: the
// fixed fields to bit 2Fh, and the XTID segments in the order their header bits announce them
// (section 16.2: from the header's most significant bit down), each with its length.
#pragma once

#include <orvanel/tid.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvanel::tid {

inline constexpr std::size_t kShortBits = 32;  // to bit 1Fh (section 16.1)
inline constexpr std::size_t kWordDigits = 4;  // hex digits of a 16-bit word

// The header's bits 15-13: N, the serial's 48 + 16(N-1) bits (16.2.2).
constexpr std::size_t serialBitsOf(unsigned header) noexcept {
  const unsigned n = header >> 13;
  return n == 0 ? 0 : 48 + 16 * (n - 1);
}

// A segment after the serial: the header bit that announces it, its length and where the Tid
// keeps its hex.
struct Segment {
  std::string_view name;
  unsigned headerBit;
  std::size_t bits;
  std::string Tid::*hex;
};
inline constexpr std::array<Segment, 3> kSegments = {{
    {"optional command support segment", 12, 16, &Tid::optionalCommandSupport},  // 16.2.3
    {"BlockWrite and BlockErase segment", 11, 64, &Tid::blockWriteErase},        // 16.2.4
    {"user memory and BlockPermaLock segment", 10, 32, &Tid::userMemory},        // 16.2.5
}};

// The largest 9-bit mask-designer identifier and 12-bit tag model number (TDS section 16).
inline constexpr unsigned kMaxMdid = 0x1FF, kMaxTmn = 0xFFF;

// Bits 08h-13h as one 12-bit number, as the STID URI takes them (16.3.2 step 3).
constexpr unsigned designerBits(const Tid& t) noexcept {
  return unsigned(t.xtid) << 11 | unsigned(t.security) << 10 | unsigned(t.file) << 9 |
         (t.mdid & kMaxMdid);
}

}  // namespace orvanel::tid
