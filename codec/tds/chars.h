// The character tests the codec's readers share: a digit, white space as JSON
// and XML skip it, a digit's value, and runs of digits.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace orvanel::tds {

constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// ' ', tab, line feed and carriage return: white space in JSON (RFC 8259) and in XML (its S).
constexpr bool isSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Moves i past the white space at text[i].
constexpr void skipWhiteSpace(std::string_view text, std::size_t& i) noexcept {
  while (i < text.size() && isSpace(text[i])) ++i;
}

// A digit's value; above 9 for any other character, so that one comparison both tests and reads.
constexpr unsigned digitValue(char c) noexcept {
  return unsigned(static_cast<unsigned char>(c)) - '0';
}

// The offset of the first character of s that is not a digit; nothing when all are.
constexpr std::optional<std::size_t> firstNonDigit(std::string_view s) noexcept {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!isDigit(s[i])) return i;
  }
  return std::nullopt;
}

// One digit or more, and nothing else.
constexpr bool allDigits(std::string_view s) noexcept { return !s.empty() && !firstNonDigit(s); }

}  // namespace orvanel::tds
