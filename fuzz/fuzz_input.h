// Turns fuzzer bytes into the UTF-16 texts the codec takes. Most bytes map to
// characters that matter to the grammar (digits, hex letters, signs, prefixes,
// spaces); a marker byte lets any UTF-16 code unit through.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>

namespace orvanel::fuzz {

inline std::u16string text(FuzzedDataProvider& data, std::size_t maxLength,
                           std::u16string_view alphabet = u"0123456789abcdefABCDEF $x-+X") {
  std::u16string s;
  const std::size_t length = data.ConsumeIntegralInRange<std::size_t>(0, maxLength);
  while (s.size() < length && data.remaining_bytes() > 0) {
    const auto b = data.ConsumeIntegral<std::uint8_t>();
    if (b == 0xFF) {
      s += data.ConsumeIntegral<char16_t>();
    } else {
      s += alphabet[b % alphabet.size()];
    }
  }
  return s;
}

}  // namespace orvanel::fuzz
