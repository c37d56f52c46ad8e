// The 96 bits of an EPC as two machine integers, and the SGTIN-96 fields cut
// from them and joined into them by the partition table of codec/sgtin96_layout.h.
// Plain table-and-shift work for the hot paths of the window's codec and the
// command line; texts in either character type (char or char16_t).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <orvanel/hex.hpp>

#include "codec/sgtin96_layout.h"

namespace orvanel::epc96 {

// Bits 1 to 64 (most significant first) and bits 65 to 96.
struct Bits {
  std::uint64_t high;
  std::uint32_t low;
  friend constexpr bool operator==(const Bits&, const Bits&) = default;
};

// The SGTIN-96 fields as integers.
// The fields as integers: the library's own (<orvanel/sgtin96.hpp>).
using Fields = sgtin96::Fields;

// 10^0 .. 10^19, the one table of them, at namespace scope: a table local to a function is
// copied to the stack at each call that indexes it.
inline constexpr auto kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

namespace detail {

constexpr std::uint8_t kNotHex = 0xFF;

constexpr std::array<std::uint8_t, 128> makeHexValues() {
  std::array<std::uint8_t, 128> values{};
  for (auto& v : values) v = kNotHex;
  for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<std::uint8_t>(d);
  for (int d = 0; d < 6; ++d) {
    values['A' + d] = static_cast<std::uint8_t>(10 + d);
    values['a' + d] = static_cast<std::uint8_t>(10 + d);
  }
  return values;
}

inline constexpr std::array<std::uint8_t, 128> kHexValues = makeHexValues();

// The eight bit characters of each byte value, most significant first.
template <class Char>
inline constexpr auto kByteBits = [] {
  std::array<std::array<Char, 8>, 256> table{};
  for (unsigned v = 0; v < 256; ++v) {
    for (unsigned i = 0; i < 8; ++i) table[v][i] = static_cast<Char>('0' + ((v >> (7 - i)) & 1));
  }
  return table;
}();

// The two upper-case hex digits of each byte value.
template <class Char>
inline constexpr auto kByteHex = [] {
  std::array<std::array<Char, 2>, 256> table{};
  for (unsigned v = 0; v < 256; ++v) {
    table[v] = {static_cast<Char>(kHexDigits[v >> 4]), static_cast<Char>(kHexDigits[v & 0xF])};
  }
  return table;
}();

// Copies a table entry; one store where the compiler can.
template <class Char, std::size_t N>
constexpr void put(const std::array<Char, N>& entry, Char* out) noexcept {
  if (std::is_constant_evaluated()) {
    for (std::size_t i = 0; i < N; ++i) out[i] = entry[i];
  } else {
    std::memcpy(out, entry.data(), sizeof entry);
  }
}

// "00" to "99": two decimal digits per division.
inline constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (unsigned v = 0; v < 100; ++v) {
    pairs[2 * v] = static_cast<char>('0' + v / 10);
    pairs[2 * v + 1] = static_cast<char>('0' + v % 10);
  }
  return pairs;
}();

constexpr std::uint64_t lowMask(std::size_t bits) { return (std::uint64_t{1} << bits) - 1; }

// Where the fields sit in Bits: header, filter and partition at the top of
// `high`; company and item (44 bits) end 6 bits above the bottom of `high`;
// the serial is the last 6 bits of `high` followed by all of `low`.
constexpr unsigned kHeaderShift = 56;
constexpr unsigned kFilterShift = 53;
constexpr unsigned kPartitionShift = 50;
constexpr unsigned kCompanyItemShift = 6;
constexpr unsigned kLowBits = 32;

}  // namespace detail

// The value of one hex digit (either case), or a value above 15 for any other
// character.
template <class Char>
constexpr unsigned hexValue(Char c) noexcept {
  const auto code = static_cast<std::make_unsigned_t<Char>>(c);
  return code < detail::kHexValues.size() ? detail::kHexValues[code] : detail::kNotHex;
}

#if defined(__SSE2__)
namespace detail {

// 16 hex digits of either case from `p` on as the 64-bit value they spell, the first digit the
// most significant; false for any other byte (a byte of 0x80 or more is negative, so below '0').
inline bool hexDigits16(const char* p, std::uint64_t& out) noexcept {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const auto within = [](__m128i v, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(low - 1))),
                         _mm_cmplt_epi8(v, _mm_set1_epi8(char(high + 1))));
  };
  // A letter with bit 0x20 set is lower case: a-f stands for both cases.
  const __m128i letter = within(_mm_or_si128(x, _mm_set1_epi8(0x20)), 'a', 'f');
  if (_mm_movemask_epi8(_mm_or_si128(within(x, '0', '9'), letter)) != 0xFFFF) return false;
  // A digit's value is its low four bits; a letter's nine more.
  const __m128i value =
      _mm_add_epi8(_mm_and_si128(x, _mm_set1_epi8(0x0F)), _mm_and_si128(letter, _mm_set1_epi8(9)));
  // Each pair of digits into the low byte of its 16 bits, the first digit high, then the eight
  // low bytes packed in order.
  const __m128i pairs = _mm_and_si128(
      _mm_or_si128(_mm_slli_epi16(value, 4), _mm_srli_epi16(value, 8)), _mm_set1_epi16(0x00FF));
  out = __builtin_bswap64(
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(pairs, pairs))));
  return true;
}

}  // namespace detail
#endif

// Exactly 24 hex digits (either case) -> bits; false, `out` untouched, otherwise.
template <class Char>
constexpr bool parseHex(std::basic_string_view<Char> hex, Bits& out) noexcept {
  if (hex.size() != sgtin96::kEpcHexDigits) return false;
#if defined(__SSE2__)
  // Sixteen digits at a time, where a stream's every SGTIN-96 read comes: digits 1 to 16, then
  // 9 to 24, whose last eight are the low bits.
  if constexpr (std::is_same_v<Char, char>) {
    if (!std::is_constant_evaluated()) {
      std::uint64_t high = 0, last = 0;
      const bool first = detail::hexDigits16(hex.data(), high);
      const bool second = detail::hexDigits16(hex.data() + 8, last);
      if (!first || !second) return false;
      out = {high, static_cast<std::uint32_t>(last)};
      return true;
    }
  }
#endif
  std::uint64_t high = 0;
  std::uint32_t low = 0;
  unsigned bad = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    const unsigned v = hexValue(hex[i]);
    bad |= v;
    high = (high << 4) | (v & 0xF);
  }
  for (std::size_t i = 16; i < sgtin96::kEpcHexDigits; ++i) {
    const unsigned v = hexValue(hex[i]);
    bad |= v;
    low = (low << 4) | (v & 0xF);
  }
  if (bad > 0xF) return false;
  out = {high, low};
  return true;
}

// The value of one hex digit (either case), or -1 for any other character.
template <class Char>
constexpr int hexValueOrNegative(Char c) noexcept {
  const unsigned v = hexValue(c);
  return v <= 0xF ? static_cast<int>(v) : -1;
}

// The upper-case hex digit of a value from 0 to 15.
template <class Char>
constexpr Char hexDigit(unsigned value) noexcept {
  return static_cast<Char>(kHexDigits[value & 0xF]);  // <orvanel/hex.hpp>
}

// 24 upper-case hex digits written at out[0..23].
template <class Char>
constexpr void writeHex(Bits bits, Char* out) noexcept {
  for (int i = 14; i >= 0; i -= 2, bits.high >>= 8) {
    detail::put(detail::kByteHex<Char>[bits.high & 0xFF], out + i);
  }
  for (int i = 22; i >= 16; i -= 2, bits.low >>= 8) {
    detail::put(detail::kByteHex<Char>[bits.low & 0xFF], out + i);
  }
}

// `n` bytes as 2n upper-case hex digits written at out[0..2n-1].
template <class Char>
constexpr void writeHex(const std::uint8_t* bytes, std::size_t n, Char* out) noexcept {
  for (std::size_t i = 0; i < n; ++i) detail::put(detail::kByteHex<Char>[bytes[i]], out + 2 * i);
}

// The low `width` bits of `value` (at most 64) as characters '0' and '1',
// most significant first, written at out[0..width-1].
template <class Char>
constexpr void writeBinary(std::uint64_t value, std::size_t width, Char* out) noexcept {
  Char* end = out + width;
  for (; end - out >= 8; value >>= 8) {
    end -= 8;
    detail::put(detail::kByteBits<Char>[value & 0xFF], end);
  }
  for (; end != out; value >>= 1) *--end = static_cast<Char>('0' + (value & 1));
}

// 96 characters '0' and '1', most significant first, written at out[0..95].
template <class Char>
constexpr void writeBitText(Bits bits, Char* out) noexcept {
  writeBinary(bits.high, 64, out);
  writeBinary(bits.low, 32, out + 64);
}

// split: header, filter and partition always; company, item and serial for
// partitions 0 to 6 only. Partition 7 has no row: false, with those three 0.
constexpr bool split(Bits bits, Fields& out) noexcept {
  using namespace detail;
  out.header = static_cast<unsigned>(bits.high >> kHeaderShift);
  out.filter = static_cast<unsigned>((bits.high >> kFilterShift) & lowMask(sgtin96::kFilter.width));
  out.partition =
      static_cast<unsigned>((bits.high >> kPartitionShift) & lowMask(sgtin96::kPartition.width));
  if (out.partition >= sgtin96::kPartitionTable.size()) {
    out.company = out.item = out.serial = 0;
    return false;
  }
  const auto row = sgtin96::kPartitionTable[out.partition];
  const std::uint64_t companyItem =
      (bits.high >> kCompanyItemShift) & lowMask(sgtin96::kCompanyAndItemBits);
  out.company = companyItem >> row.itemBits;
  out.item = companyItem & lowMask(row.itemBits);
  out.serial = ((bits.high & lowMask(kCompanyItemShift)) << kLowBits) | bits.low;
  return true;
}

// join: false, `out` untouched, when the partition has no row or a field is
// wider than its bits.
constexpr bool join(const Fields& fields, Bits& out) noexcept {
  using namespace detail;
  if (fields.partition >= sgtin96::kPartitionTable.size()) return false;
  const auto row = sgtin96::kPartitionTable[fields.partition];
  if (fields.header > lowMask(sgtin96::kHeader.width) ||
      fields.filter > lowMask(sgtin96::kFilter.width) ||
      fields.company > lowMask(row.companyBits) || fields.item > lowMask(row.itemBits) ||
      fields.serial > lowMask(sgtin96::kSerial.width)) {
    return false;
  }
  const std::uint64_t companyItem = (fields.company << row.itemBits) | fields.item;
  out.high = (std::uint64_t{fields.header} << kHeaderShift) |
             (std::uint64_t{fields.filter} << kFilterShift) |
             (std::uint64_t{fields.partition} << kPartitionShift) |
             (companyItem << kCompanyItemShift) | (fields.serial >> kLowBits);
  out.low = static_cast<std::uint32_t>(fields.serial);
  return true;
}

namespace detail {
// The decimal digits of `value` written backwards, ending just before `end`; returns where they
// start. At most 20 characters.
template <class Char>
constexpr Char* writeDigitsBefore(std::uint64_t value, Char* end) noexcept {
  Char* first = end;
  for (; value >= 100; value /= 100) {
    first -= 2;
    first[0] = static_cast<Char>(kDigitPairs[2 * (value % 100)]);
    first[1] = static_cast<Char>(kDigitPairs[2 * (value % 100) + 1]);
  }
  if (value >= 10) {
    first -= 2;
    first[0] = static_cast<Char>(kDigitPairs[2 * value]);
    first[1] = static_cast<Char>(kDigitPairs[2 * value + 1]);
  } else {
    *--first = static_cast<Char>('0' + value);
  }
  return first;
}
}  // namespace detail

// Decimal of `value` with zeros before it up to `width` digits (none when it
// has that many or more); returns the end. The digits are counted first, so
// that they are written in place from the end back.
template <class Char>
constexpr Char* writePaddedDecimal(std::uint64_t value, std::size_t width, Char* out) noexcept {
  // floor(log10(2) * bits) is 1233 * bits / 4096 for every width up to 64: a value of 1 or more
  // has that many digits, or one more; 0 has one.
  const auto guess = static_cast<std::size_t>((std::bit_width(value) * 1233) >> 12);
  const std::size_t digits = value == 0 ? 1 : guess + (value >= kPowersOfTen[guess] ? 1 : 0);
  Char* const end = out + (digits > width ? digits : width);
  for (Char* first = detail::writeDigitsBefore(value, end); out != first;) *out++ = Char('0');
  return end;
}

// Plain decimal of `value` written from `out` on; returns the end. At most 20
// characters.
template <class Char>
constexpr Char* writeDecimal(std::uint64_t value, Char* out) noexcept {
  return writePaddedDecimal(value, 0, out);
}

}  // namespace orvanel::epc96
