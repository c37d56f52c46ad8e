// A run of bits, most significant first, and the one reader and writer of it: n bits read or
// peeked at a bit position, n bits written at one or appended; and the texts that carry bits,
// hex and '0'/'1', turned into bits and back.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "codec/epc96.h"
#include "codec/tds/refusal.h"
#include "codec/tds/refuse.h"

namespace orvanel::tds {

// No EPC is longer than an EPC bank holds: the PC word's length field counts at most 31 16-bit
// words of EPC (TDS Table 15-1, bits 10h-14h), 496 bits, so no EPC longer is read or written.
inline constexpr std::size_t kMaxEpcBits = 31 * 16;

// A run of bits, most significant first, in room for the longest bank the codec reads: a TID
// bank of 512 bits (<orvanel/tid.hpp>'s kTidMaxBits), longer than any EPC.
struct BitString {
  static constexpr std::size_t kMaxBits = 512;
  std::array<std::uint8_t, kMaxBits / 8> bytes = {};
  std::size_t size = 0;

  bool bit(std::size_t i) const noexcept { return (bytes[i >> 3] >> (7 - (i & 7))) & 1; }
  friend bool operator==(const BitString&, const BitString&) = default;
};

// The bits as upper-case hex, zero bits added up to whole 16-bit words as tags store them.
std::string toHex(const BitString& bits);
void appendHex(const BitString& bits, std::string& out);
std::string toBitText(const BitString& bits);

// Text as the bits it writes, into a new BitString (all zeros). Hex digits of either case, four
// bits a digit: nothing but a character that is not hex is refused (NotHex), the caller holding
// `hex` to at most kMaxBits / 4 digits. '0' and '1': NotBits, or WrongLength past kMaxEpcBits.
inline std::optional<Refusal> bitsFromHex(std::string_view hex, BitString& bits);
std::optional<Refusal> bitsFromBitText(std::string_view text, BitString& bits);

// ---- reading ----

// The n bits from `pos` as an integer, n <= 57: one 64-bit window over the bytes. Bytes past
// the end of the store read as zero.
[[gnu::always_inline]] inline std::uint64_t bitWindow(const BitString& bits, std::size_t pos,
                                                      std::size_t n) {
  if (n == 0) return 0;
  const std::size_t first = pos >> 3;
  std::uint64_t w = 0;
  if (first + 8 <= bits.bytes.size()) {
    std::memcpy(&w, bits.bytes.data() + first, 8);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  } else {
    for (std::size_t i = 0; i < 8; ++i) {
      w = (w << 8) | (first + i < bits.bytes.size() ? bits.bytes[first + i] : 0u);
    }
  }
  return (w << (pos & 7)) >> (64 - n);
}

// The n bits from `pos` as an integer; of more than 64 bits, the last 64.
[[gnu::always_inline]] inline std::uint64_t bitsAt(const BitString& bits, std::size_t pos,
                                                   std::size_t n) {
  if (n > 64) {
    pos += n - 64;
    n = 64;
  }
  if (n <= 57) return bitWindow(bits, pos, n);
  return bitWindow(bits, pos, n - 32) << 32 | bitWindow(bits, pos + n - 32, 32);
}

// Reads a BitString from `pos` on: has() before take(), as take() does not check.
struct BitReader {
  const BitString& bits;
  std::size_t pos = 0;
  bool has(std::size_t n) const { return n <= bits.size && pos <= bits.size - n; }
  [[gnu::always_inline]] std::uint64_t take(std::size_t n) {
    const std::uint64_t v = bitsAt(bits, pos, n);
    pos += n;
    return v;
  }
  [[gnu::always_inline]] std::uint64_t peek(std::size_t n) const { return bitsAt(bits, pos, n); }
};

// ---- writing ----

// The low n bits of v, n <= 57, ORed into one 64-bit window over the bytes from `pos`: written,
// where the store holds zeros. Bits past the store are dropped; `size` is not changed.
[[gnu::always_inline]] inline void orBitWindow(BitString& bits, std::size_t pos, std::uint64_t v,
                                               std::size_t n) {
  if (n == 0) return;
  const std::size_t first = pos >> 3, shift = 64 - n - (pos & 7);
  const std::uint64_t w = (v & (~std::uint64_t{0} >> (64 - n))) << shift;
  if (first + 8 <= bits.bytes.size()) {
    std::uint64_t old;
    std::memcpy(&old, bits.bytes.data() + first, 8);
    std::uint64_t big = w;
    if constexpr (std::endian::native == std::endian::little) big = __builtin_bswap64(w);
    old |= big;
    std::memcpy(bits.bytes.data() + first, &old, 8);
    return;
  }
  for (std::size_t i = 0; first + i < bits.bytes.size() && i < 8; ++i) {
    bits.bytes[first + i] |= std::uint8_t(w >> (56 - 8 * i));
  }
}

// The low n bits of v, n <= 64, ORed in at `pos` as orBitWindow does.
inline void orBitsAt(BitString& bits, std::size_t pos, std::uint64_t v, std::size_t n) {
  if (n > 57) {  // two windows of at most 57 bits each
    orBitWindow(bits, pos, v >> 32, n - 32);
    pos += n - 32;
    n = 32;
  }
  orBitWindow(bits, pos, v, n);
}

// Appends to a BitString that starts zero past its size, as a new one does.
struct BitWriter {
  BitString& bits;
  // The low n bits of v (zeros above the 64th); false, writing nothing, when they do not fit.
  bool put(std::uint64_t v, std::size_t n) {
    if (n > BitString::kMaxBits - bits.size) return false;
    if (n > 64) {
      bits.size += n - 64;  // the store starts zero: leading zero bits need no writing
      n = 64;
    }
    orBitsAt(bits, bits.size, v, n);
    bits.size += n;
    return true;
  }
  // Every bit of `from`; false, writing nothing, when they do not fit.
  bool append(const BitString& from) {
    if (from.size > BitString::kMaxBits - bits.size) return false;
    for (std::size_t pos = 0; pos < from.size; pos += 57) {
      const std::size_t n = std::min<std::size_t>(57, from.size - pos);
      put(bitWindow(from, pos, n), n);
    }
    return true;
  }
};

// The bits cut to their first n (n <= size), the store past them zero again, as a new one's.
inline void truncateBits(BitString& bits, std::size_t n) {
  for (std::size_t i = n; i < bits.size && (i & 7) != 0; ++i) {
    bits.bytes[i >> 3] &= std::uint8_t(~(0x80u >> (i & 7)));
  }
  std::fill(bits.bytes.begin() + std::ptrdiff_t((n + 7) / 8), bits.bytes.end(), std::uint8_t{0});
  bits.size = n;
}

// Where the last 1 bit ends: the bits from there on are zeros.
inline std::size_t endOfOnes(const BitString& bits) {
  for (std::size_t i = (bits.size + 7) / 8; i-- > 0;) {
    if (bits.bytes[i] != 0) {
      return std::min(bits.size, i * 8 + 8 - std::size_t(std::countr_zero(bits.bytes[i])));
    }
  }
  return 0;
}

// ---- texts ----

inline std::optional<Refusal> bitsFromHex(std::string_view hex, BitString& bits) {
  // Every digit read before any is looked at again: a text that is not all hex is rare.
  unsigned bad = 0;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const unsigned hi = epc96::hexValue(hex[i]), lo = epc96::hexValue(hex[i + 1]);
    bad |= hi | lo;
    bits.bytes[i / 2] = std::uint8_t(hi << 4 | (lo & 0xF));
  }
  if (hex.size() % 2) {
    const unsigned hi = epc96::hexValue(hex.back());
    bad |= hi;
    bits.bytes[hex.size() / 2] = std::uint8_t(hi << 4);
  }
  if (bad > 0xF) {
    std::size_t at = 0;
    while (epc96::hexValue(hex[at]) <= 0xF) ++at;
    return refuse(RefusalKind::NotHex, {}, at);
  }
  bits.size = hex.size() * 4;
  return std::nullopt;
}

}  // namespace orvanel::tds
