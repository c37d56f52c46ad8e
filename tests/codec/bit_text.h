// The '+' codec's bits as the texts the tests write them in: '0' and '1', and hex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codec/tds/bits.h"
#include "codec/tds/plus.h"

namespace orvanel::tds {

// What encodePlus writes, as '0' and '1'.
inline Result<std::string> encodeText(std::string_view scheme, std::uint8_t filter,
                                      const AiList& ais) {
  auto bits = encodePlus(scheme, filter, ais);
  if (!bits) return bits.refusal();
  return toBitText(*bits);
}

// A text of '0' and '1' (a multiple of 4 of them) as hex.
inline std::string bitsToHex(std::string_view text) {
  BitString bits;
  if (bitsFromBitText(text, bits)) return {};
  return toHex(bits);
}

}  // namespace orvanel::tds
