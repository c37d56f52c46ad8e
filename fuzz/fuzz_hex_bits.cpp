// Hex text <-> bit string conversions: round trips and error naming.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <orvanel/window/convert.h>
#include <orvanel/window/errors.h>
#include "fuzz/fuzz_input.h"

using namespace orvanel::window;

namespace {

char16_t upper(char16_t c) { return c >= u'a' && c <= u'f' ? c - u'a' + u'A' : c; }

void checkHex(const std::u16string& hex) {
  std::size_t bad = hex.size();
  for (std::size_t i = 0; i < hex.size(); ++i) {
    if (!orvanel::window::IsHexDigit(hex[i])) bad = i;  // the rightmost one wins
  }
  try {
    const std::u16string bits = orvanel::window::HexStrToBitStr(hex);
    if (bad != hex.size() || bits.size() != hex.size() * 4) std::abort();
    std::u16string expected;
    for (const char16_t c : hex) expected += upper(c);
    if (orvanel::window::BitStrToHexStr(bits) != expected) std::abort();
  } catch (const orvanel::window::ConversionError& e) {
    if (bad == hex.size() || e.offendingText() != std::u16string{u'$', hex[bad]}) std::abort();
  }
}

void checkBits(const std::u16string& text) {
  // Any character but '1' counts as 0; the grouping is anchored at the right.
  std::u16string normal;
  for (const char16_t c : text) normal += c == u'1' ? u'1' : u'0';
  const std::u16string hex = orvanel::window::BitStrToHexStr(text);
  if (hex != orvanel::window::BitStrToHexStr(normal) || hex.size() != (text.size() + 3) / 4)
    std::abort();

  if (normal.size() <= 31) {
    std::int64_t value = 0;
    for (const char16_t c : normal) value = value * 2 + (c == u'1');
    if (orvanel::window::BitStrToInt(normal) != value) std::abort();
    const auto width = static_cast<int>(normal.size());
    if (orvanel::window::IntToBitStr(static_cast<std::int32_t>(value), width) != normal)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  checkHex(orvanel::fuzz::text(data, 40));
  checkBits(orvanel::fuzz::text(data, 64, u"0110 1a01"));
  return 0;
}
