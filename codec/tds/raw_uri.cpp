// The raw URI (TDS 1.13 section 12.4): any bits as "urn:epc:raw:" and their length, then hex or
// decimal, written and read; and read as the EPC its bits decode to.
#include <algorithm>
#include <array>
#include <string>

#include "codec/tds/epc_internal.h"

namespace orvanel::tds {

using namespace numbered;

Result<BitString> rawUriBits(std::string_view text) {
  // TDS 1.13 section 12.4: "urn:epc:raw:", control fields "[name=value]..."
  // and ":" if any, then Length "." and the payload: "x" and hex, or decimal,
  // or "x" AFI ".x" hex for the ISO UII an EPC bank holds when its toggle bit is 1.
  if (!text.starts_with(kRawPrefix)) return refuse(RefusalKind::UnknownForm);
  std::size_t at = kRawPrefix.size();
  if (at < text.size() && text[at] == '[') {
    while (at < text.size() && text[at] == '[') {
      const std::size_t close = text.find(']', at);
      const std::size_t eq = text.find('=', at);
      if (close == std::string_view::npos || eq > close)
        return refuse(RefusalKind::Malformed, {}, at);
      const std::string_view name = text.substr(at + 1, eq - at - 1);
      const std::string_view value = text.substr(eq + 1, close - eq - 1);
      const bool binary = value == "0" || value == "1";
      const bool hex = value.size() > 1 && value[0] == 'x' &&
                       std::all_of(value.begin() + 1, value.end(), [](char c) {
                         return hexValue(c) >= 0 && !(c >= 'a' && c <= 'f');
                       });
      if ((name != "att" && name != "umi" && name != "xpc") || !(binary || hex)) {
        return refuse(RefusalKind::Malformed, {}, at);
      }
      at = close + 1;
    }
    if (at >= text.size() || text[at] != ':') return refuse(RefusalKind::Malformed, {}, at);
    ++at;
  }
  const std::size_t dot = text.find('.', at);
  const std::string_view lengthText = text.substr(at, dot - at);
  const auto length = dot == std::string_view::npos || lengthText.empty() || lengthText[0] == '0'
                          ? std::nullopt
                          : parseDecimal(lengthText);
  if (!length) return refuse(RefusalKind::Malformed, {}, at);
  if (*length > kMaxEpcBits) {
    Refusal r = refuse(RefusalKind::WrongLength, {}, at);
    r.length = std::size_t(*length);
    r.maximum = kMaxEpcBits;
    r.detail = "EPC bank";
    return r;
  }
  std::size_t payload = dot + 1;
  BitString bits;
  if (payload < text.size() && text[payload] == 'x') {
    ++payload;
    const std::size_t afi = text.find(".x", payload);
    if (afi != std::string_view::npos) {
      Refusal r = refuse(RefusalKind::DoesNotFit, "AFI", payload);
      r.length = afi - payload;
      r.detail = std::string(text.substr(payload, afi - payload));
      return r;
    }
    const std::string_view hex = text.substr(payload);
    if (hex.size() != (*length + 3) / 4) {
      Refusal r = refuse(RefusalKind::WrongLength, {}, payload);
      r.length = hex.size();
      r.minimum = r.maximum = (*length + 3) / 4;
      return r;
    }
    for (std::size_t i = 0; i < hex.size(); ++i) {
      const int v = hexValue(hex[i]);
      if (v < 0 || (hex[i] >= 'a' && hex[i] <= 'f')) {
        return refuse(RefusalKind::NotHex, {}, payload + i);
      }
      bits.bytes[i / 2] |= std::uint8_t(i % 2 ? v : v << 4);
    }
    for (std::size_t i = *length; i < hex.size() * 4; ++i) {
      if (bits.bit(i)) return refuse(RefusalKind::NonZeroPadding, {}, i);
    }
  } else {
    // The payload as a decimal number of at most Length bits, the bytes
    // holding it right-aligned to Length.
    const std::string_view digits = text.substr(payload);
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) {
      return refuse(RefusalKind::Malformed, {}, payload);
    }
    std::array<std::uint8_t, BitString::kMaxBits / 8> value{};  // big-endian
    for (std::size_t i = 0; i < digits.size(); ++i) {
      if (!isDigit(digits[i])) return refuse(RefusalKind::Malformed, {}, payload + i);
      unsigned carry = unsigned(digits[i] - '0');
      for (std::size_t b = value.size(); b-- > 0;) {
        const unsigned v = value[b] * 10u + carry;
        value[b] = std::uint8_t(v & 0xFF);
        carry = v >> 8;
      }
      if (carry) return refuse(RefusalKind::OutOfRange, "payload", payload);
    }
    // Bit k of the number (from the right) is bit Length - 1 - k of the EPC.
    const std::size_t total = value.size() * 8;
    for (std::size_t k = 0; k < total; ++k) {
      const bool set = (value[value.size() - 1 - k / 8] >> (k % 8)) & 1;
      if (!set) continue;
      if (k >= *length) return refuse(RefusalKind::OutOfRange, "payload", payload);
      const std::size_t i = std::size_t(*length) - 1 - k;
      bits.bytes[i / 8] |= std::uint8_t(0x80 >> (i % 8));
    }
  }
  bits.size = std::size_t(*length);
  return bits;
}

std::string rawUri(const BitString& bits) {
  std::string out(kRawPrefix);
  out += std::to_string(bits.size);
  out += ".x";
  for (std::size_t i = 0; i < (bits.size + 3) / 4; ++i) {
    const std::uint8_t byte = bits.bytes[i / 2];
    out += hexDigit(i % 2 ? byte & 15 : byte >> 4);
  }
  return out;
}

namespace numbered {

Result<NumberedEpc> parseRaw(std::string_view text) {
  auto bits = rawUriBits(text);
  if (!bits) return bits.refusal();
  return decode(*bits);
}

}  // namespace numbered
}  // namespace orvanel::tds
