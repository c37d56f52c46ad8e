#include "codec/tds/bits.h"
#include "codec/tds/refuse.h"

namespace orvanel::tds {

std::string toHex(const BitString& bits) {
  std::string out;
  appendHex(bits, out);
  return out;
}

void appendHex(const BitString& bits, std::string& out) {
  const std::size_t bytes = (bits.size + 15) / 16 * 2, from = out.size();
  out.resize(from + 2 * bytes);
  epc96::writeHex(bits.bytes.data(), bytes, out.data() + from);
}

std::string toBitText(const BitString& bits) {
  std::string out(bits.size, '0');
  for (std::size_t i = 0; i < bits.size; ++i) out[i] = bits.bit(i) ? '1' : '0';
  return out;
}

std::optional<Refusal> bitsFromBitText(std::string_view text, BitString& bits) {
  if (text.size() > kMaxEpcBits) {
    return refuse(RefusalKind::WrongLength, {}, 0, text.size(), 0, kMaxEpcBits);
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '0' && text[i] != '1') return refuse(RefusalKind::NotBits, {}, i);
    if (text[i] == '1') bits.bytes[i >> 3] |= std::uint8_t(0x80u >> (i & 7));
  }
  bits.size = text.size();
  return std::nullopt;
}

}  // namespace orvanel::tds
