// Percent-encoding (RFC 3986 section 2.1), one reader and one writer for the
// EPC URIs (TDS 1.13 Table A-1 escapes) and GS1 Digital Link URIs. Each hands
// its output a character at a time to `put`, which returns false when it has
// no more room.
#pragma once

#include <cstddef>
#include <string_view>

#include "codec/epc96.h"

namespace orvanel::tds {

// Every character `plain` refuses as %XX (upper-case hex); false when put did.
template <class Plain, class Put>
bool percentEncode(std::string_view text, Plain plain, Put put) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const bool ok = plain(u) ? put(c)
                             : put('%') && put(epc96::hexDigit<char>(u >> 4)) &&
                                   put(epc96::hexDigit<char>(u & 15));
    if (!ok) return false;
  }
  return true;
}

inline constexpr std::size_t kPercentOk = static_cast<std::size_t>(-1);
inline constexpr std::size_t kPercentFull = static_cast<std::size_t>(-2);

// Each %XX (hex of either case) as its byte: kPercentOk, or the offset of a
// '%' without two hex digits, or kPercentFull when put returned false.
template <class Put>
std::size_t percentDecode(std::string_view text, Put put) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      const int hi = i + 2 < text.size() ? epc96::hexValueOrNegative(text[i + 1]) : -1;
      const int lo = hi >= 0 ? epc96::hexValueOrNegative(text[i + 2]) : -1;
      if (lo < 0) return i;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    if (!put(c)) return kPercentFull;
  }
  return kPercentOk;
}

}  // namespace orvanel::tds
