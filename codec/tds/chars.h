// The character tests the codec's readers share: a digit, white space as JSON
// and XML skip it, a digit's value, runs of digits, and GS1's check digit over them;
// and the base 64 alphabet of the '+' encodings and the Digital Link's EPC binary.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace orvanel::tds {

constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// RFC 4648 section 5: the URL- and file-name-safe base 64 alphabet, in the order of its values.
inline constexpr std::string_view kBase64Url =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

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

// The GS1 check digit of a run of decimal digits (GS1 General Specifications 7.9.1: weights 3, 1,
// 3, ... from the right).
constexpr unsigned checkDigit(std::string_view digits) noexcept {
  // Pairs from the right: the first of each pair weighs 3, the second 1.
  unsigned threes = 0, ones = 0;
  std::size_t i = digits.size();
  for (; i >= 2; i -= 2) {
    threes += static_cast<unsigned>(digits[i - 1] - '0');
    ones += static_cast<unsigned>(digits[i - 2] - '0');
  }
  if (i == 1) threes += static_cast<unsigned>(digits[0] - '0');
  return (10 - (3 * threes + ones) % 10) % 10;
}

}  // namespace orvanel::tds
