// The character tests the codec's readers share: white space as JSON and XML
// skip it, a digit's value, and runs of digits. A digit alone is IsDigit
// (ai_rules.h), which these build on.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "codec/tds/ai_rules.h"

namespace orvanel::tds {

// ' ', tab, line feed and carriage return: white space in JSON (RFC 8259) and in XML (its S).
constexpr bool IsSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Moves i past the white space at text[i].
constexpr void SkipSpace(std::string_view text, std::size_t& i) noexcept {
  while (i < text.size() && IsSpace(text[i])) ++i;
}

// A digit's value; above 9 for any other character, so that one comparison both tests and reads.
constexpr unsigned DigitValue(char c) noexcept {
  return unsigned(static_cast<unsigned char>(c)) - '0';
}

// The offset of the first character of s that is not a digit; nothing when all are.
constexpr std::optional<std::size_t> FirstNonDigit(std::string_view s) noexcept {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return i;
  }
  return std::nullopt;
}

// One digit or more, and nothing else.
constexpr bool AllDigits(std::string_view s) noexcept { return !s.empty() && !FirstNonDigit(s); }

}  // namespace orvanel::tds
