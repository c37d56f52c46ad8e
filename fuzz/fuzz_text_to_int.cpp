// TextToInt against a deliberately plain reference parser.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include <orvanel/window/convert.h>
#include <orvanel/window/errors.h>
#include "fuzz/fuzz_input.h"

using namespace orvanel::window;

namespace {

std::optional<std::int32_t> reference(std::u16string_view text) {
  std::string s;
  for (const char16_t c : text) {
    if (c > 127) return std::nullopt;  // only ASCII can be part of a number
    s += static_cast<char>(c);
  }
  while (!s.empty() && s[0] == ' ') s.erase(0, 1);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.erase(0, 1);
  }
  int base = 10;
  for (const char* prefix : {"0x", "0X", "$", "x", "X"}) {
    if (s.rfind(prefix, 0) == 0) {
      base = 16;
      s.erase(0, std::string(prefix).size());
      break;
    }
  }
  if (s.empty()) return std::nullopt;
  for (const char c : s) {
    const bool ok =
        base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
    if (!ok) return std::nullopt;
  }
  const std::string significant = s.substr(std::min(s.find_first_not_of('0'), s.size()));
  if (significant.size() > (base == 16 ? 8u : 10u)) return std::nullopt;
  const long long magnitude = significant.empty() ? 0 : std::stoll(significant, nullptr, base);
  if (base == 16) {
    const auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  const long long value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const std::u16string text = orvanel::fuzz::text(data, 24);
  const auto expected = reference(text);
  const auto actual = orvanel::window::TryTextToInt(text);
  if (expected != actual) std::abort();
  try {
    if (orvanel::window::TextToInt(text) != *expected) std::abort();
  } catch (const orvanel::window::ConversionError& e) {
    if (expected || e.offendingText() != text) std::abort();
  }
  if (actual && orvanel::window::TextToInt(orvanel::window::IntToText(*actual)) != *actual)
    std::abort();
  return 0;
}
