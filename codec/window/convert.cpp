#include <orvanel/window/convert.h>

#include <array>
#include <iterator>

#include <orvanel/window/errors.h>

#include "codec/epc96.h"
#include "codec/text.h"

namespace orvanel::window {
namespace {

constexpr std::array<std::u16string_view, 16> kNibbles = {
    u"0000", u"0001", u"0010", u"0011", u"0100", u"0101", u"0110", u"0111",
    u"1000", u"1001", u"1010", u"1011", u"1100", u"1101", u"1110", u"1111"};

constexpr std::int64_t kInt32Max = 2147483647;
constexpr int kMaxSignificantHexDigits = 8;

int hexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

bool isDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::optional<std::int32_t> parseHex(std::u16string_view digits, bool negative) {
  std::uint32_t value = 0;
  int significant = 0;
  for (const char16_t c : digits) {
    const int d = hexDigitValue(c);
    if (d < 0) return std::nullopt;
    if (value != 0 || d != 0) ++significant;
    if (significant > kMaxSignificantHexDigits) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> parseDecimal(std::u16string_view digits, bool negative) {
  const std::int64_t limit = negative ? kInt32Max + 1 : kInt32Max;
  std::int64_t value = 0;
  for (const char16_t c : digits) {
    if (!isDecimalDigit(c)) return std::nullopt;
    value = value * 10 + (c - u'0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::optional<std::int32_t> TryTextToInt(std::u16string_view text) noexcept {
  std::size_t i = text.find_first_not_of(u' ');
  if (i == std::u16string_view::npos) return std::nullopt;
  bool negative = false;
  if (text[i] == u'+' || text[i] == u'-') {
    negative = text[i] == u'-';
    ++i;
  }
  std::u16string_view rest = text.substr(i);
  if (rest.empty()) return std::nullopt;
  std::size_t prefix = 0;
  if (rest[0] == u'$' || rest[0] == u'x' || rest[0] == u'X') {
    prefix = 1;
  } else if (rest.size() >= 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X')) {
    prefix = 2;
  }
  if (prefix == 0) return parseDecimal(rest, negative);
  rest.remove_prefix(prefix);
  if (rest.empty()) return std::nullopt;
  return parseHex(rest, negative);
}

std::int32_t TextToInt(std::u16string_view text) {
  if (const auto value = TryTextToInt(text)) return *value;
  throw ConversionError(text);
}

void AppendIntText(std::int64_t value, std::u16string& out) {
  char16_t buffer[24];
  char16_t* end = buffer + std::size(buffer);
  char16_t* p = end;
  // Work on the unsigned magnitude so that the most negative value is exact.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    *--p = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = u'-';
  out.append(p, end);
}

void HexStrToBitStrInto(std::u16string_view hex, std::u16string& out) {
  // Checked from the last character to the first, so that the error names the
  // rightmost bad digit, and before `out` is touched.
  for (std::size_t i = hex.size(); i-- > 0;) {
    if (!IsHexDigit(hex[i])) throw ConversionError(std::u16string{u'$', hex[i]});
  }
  out.clear();
  for (const char16_t c : hex) out.append(kNibbles[static_cast<std::size_t>(hexDigitValue(c))]);
}

void BitStrToHexStrInto(std::u16string_view bits, std::u16string& out) {
  out.assign((bits.size() + 3) / 4, u'0');
  std::size_t pos = out.size();
  int group = 0;
  int taken = 0;
  for (std::size_t i = bits.size(); i-- > 0;) {
    if (bits[i] == u'1') group += 1 << taken;
    if (++taken == 4) {
      out[--pos] = epc96::hexDigit<char16_t>(unsigned(group));
      group = 0;
      taken = 0;
    }
  }
  if (taken != 0) out[--pos] = epc96::hexDigit<char16_t>(unsigned(group));
}

std::int64_t BitStrToInt(std::u16string_view bits) {
  // Unsigned so that an over-long string wraps instead of overflowing; the
  // fields passed here are at most 40 characters and always exact.
  std::uint64_t sum = 0;
  for (const char16_t c : bits) {
    if (!isDecimalDigit(c)) throw ConversionError(std::u16string(1, c));
    sum = sum * 2 + static_cast<std::uint64_t>(c - u'0');
  }
  return static_cast<std::int64_t>(sum);
}

void IntToBitStrInto(std::int32_t value, int width, std::u16string& out) {
  char16_t buffer[32];
  char16_t* end = buffer + std::size(buffer);
  char16_t* p = end;
  for (std::uint32_t v = value > 0 ? static_cast<std::uint32_t>(value) : 0; v != 0; v /= 2) {
    *--p = (v & 1) ? u'1' : u'0';
  }
  const auto length = static_cast<int>(end - p);
  out.assign(width > length ? static_cast<std::size_t>(width - length) : 0, u'0');
  out.append(p, end);
}

bool IsHexDigit(char16_t c) { return hexDigitValue(c) >= 0; }

std::u16string IntToText(std::int64_t value) {
  std::u16string text;
  AppendIntText(value, text);
  return text;
}

std::u16string HexStrToBitStr(std::u16string_view hex) {
  std::u16string bits;
  HexStrToBitStrInto(hex, bits);
  return bits;
}

std::u16string BitStrToHexStr(std::u16string_view bits) {
  std::u16string hex;
  BitStrToHexStrInto(bits, hex);
  return hex;
}

std::u16string IntToBitStr(std::int32_t value, int width) {
  std::u16string bits;
  IntToBitStrInto(value, width, bits);
  return bits;
}

std::u16string fromUtf8(std::string_view bytes) { return orvanel::fromUtf8(bytes); }

std::string toUtf8(std::u16string_view text) { return orvanel::toUtf8(text); }

}  // namespace orvanel::window
