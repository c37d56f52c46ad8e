#include "codec/tds/dl_binary.h"

#include <algorithm>
#include <array>

#include "codec/epc96.h"
#include "codec/tds/bits.h"
#include "codec/tds/chars.h"
#include "codec/tds/epc.h"
#include "codec/tds/gs1_forms.h"
#include "codec/tds/refuse.h"

namespace orvanel::tds {
namespace {

constexpr auto kBase64Values = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(0xFF);
  for (std::size_t i = 0; i < kBase64Url.size(); ++i) {
    values[static_cast<unsigned char>(kBase64Url[i])] = std::uint8_t(i);
  }
  return values;
}();

// The EPC binary segment of a link: where its payload starts and ends, and its kind.
struct Segment {
  EpcBinary kind = EpcBinary::None;
  std::size_t at = 0, end = 0;
};

Segment segmentOf(std::string_view link) {
  const std::size_t scheme = link.find("://");
  if (scheme == std::string_view::npos) return {};
  const std::size_t host = scheme + 3;
  const std::size_t end = std::min({link.find('?', host), link.find('#', host), link.size()});
  const std::size_t slash = link.rfind('/', end - 1);
  if (slash == std::string_view::npos || slash < host || end - slash < 4) return {};
  const std::string_view segment = link.substr(slash + 1, end - slash - 1);
  const EpcBinary kind = segment.starts_with("eh")   ? EpcBinary::Hex
                         : segment.starts_with("ex") ? EpcBinary::Base64
                                                     : EpcBinary::None;
  if (kind == EpcBinary::None) return {};
  // A segment after an AI's digits is that AI's value: /21/ex1 is a serial, not an EPC.
  const std::size_t before = link.rfind('/', slash - 1);
  if (before != std::string_view::npos && before >= host) {
    const std::string_view previous = link.substr(before + 1, slash - before - 1);
    if (allDigits(previous)) return {};
  }
  return {kind, slash + 3, end};
}

}  // namespace

EpcBinary epcBinaryOf(std::string_view link) { return segmentOf(link).kind; }

Result<std::string> epcHexOfDigitalLink(std::string_view link) {
  if (auto path = digitalLinkPath(link); !path) return path.refusal();
  const Segment s = segmentOf(link);
  if (s.kind == EpcBinary::None) return refuse(RefusalKind::UnknownForm);
  const std::string_view field = s.kind == EpcBinary::Hex ? "eh" : "ex";
  // The EPC binary is the EPC whole: an AI in the query would be lost (names that are no AI,
  // such as linkType, are skipped as in any Digital Link).
  const std::size_t end = std::min(link.find('#', s.end), link.size());
  for (std::size_t p = s.end + 1; p < end;) {
    const std::size_t next = std::min(link.find('&', p), end);
    const std::string_view name = link.substr(p, std::min(link.find('=', p), next) - p);
    if (allDigits(name)) {
      Refusal r = refuse(RefusalKind::DoesNotFit, name, p, name.size());
      r.detail = "EPC binary";
      return r;
    }
    p = next + 1;
  }
  const std::string_view payload = link.substr(s.at, s.end - s.at);
  // No more than an EPC bank holds, counted in the payload's own characters.
  const std::size_t most = s.kind == EpcBinary::Hex ? kMaxEpcBits / 4 : (kMaxEpcBits + 5) / 6;
  const std::string_view text =
      s.kind == EpcBinary::Hex ? payload : payload.substr(0, payload.find_last_not_of('=') + 1);
  if (text.size() > most) {
    Refusal r = refuse(RefusalKind::WrongLength, field, s.at, text.size(), 1, most);
    r.detail = "EPC bank";
    return r;
  }
  std::string hex;
  bool leftOver = false;  // base64 bits past the last whole byte that are not 0
  if (s.kind == EpcBinary::Hex) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (epc96::hexValue(text[i]) > 0xF) return refuse(RefusalKind::NotHex, {}, s.at + i, 1);
      hex += epc96::hexDigit<char>(epc96::hexValue(text[i]));
    }
  } else {
    unsigned held = 0, bits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::uint8_t v = kBase64Values[static_cast<unsigned char>(text[i])];
      if (v > 63) return refuse(RefusalKind::BadCharacter, field, s.at + i, 1);
      held = (held << 6 | v) & 0xFFF;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        const unsigned byte = (held >> bits) & 0xFF;
        hex += epc96::hexDigit<char>(byte >> 4);
        hex += epc96::hexDigit<char>(byte & 0xF);
      }
    }
    leftOver = (held & ((1U << bits) - 1)) != 0;
  }
  // A writer may leave out the zeros of the padding after the EPC's last field, and no more: a
  // digit of a field left out would make another EPC. A numbered scheme of fixed length has its
  // padding restored here, to its whole 16-bit words; the others' decoders read the bits given,
  // and refuse them where a field is cut short.
  if (hex.size() >= 2) {
    const unsigned header = epc96::hexValue(hex[0]) << 4 | epc96::hexValue(hex[1]);
    if (const Scheme* numbered = schemeForHeader(header); numbered && numbered->bits) {
      const std::size_t needed = (numbered->bits + 3) / 4, words = (numbered->bits + 15) / 16 * 4;
      if (hex.size() < needed) {
        // Counted as the link counts it: hex digits, or base64's six bits a character.
        const bool base64 = s.kind == EpcBinary::Base64;
        Refusal r = refuse(RefusalKind::WrongLength, field, s.at, base64 ? text.size() : hex.size(),
                           base64 ? (numbered->bits + 5) / 6 : needed);
        r.detail = std::string(numbered->name);
        return r;
      }
      hex.resize(std::max(words, hex.size()), '0');
    }
  }
  // The bits of the last base64 character that make no whole byte are zeros, as the writer's.
  if (leftOver) return refuse(RefusalKind::NonZeroPadding, "ex", s.at + text.size() - 1, 1);
  return hex;
}

void appendDigitalLinkBinary(const BitString& bits, EpcBinary kind, std::string_view stem,
                             std::string& out) {
  out.append(stemOfLink(stem));
  if (kind == EpcBinary::Hex) {
    out += "/eh";
    const std::size_t from = out.size();
    appendHex(bits, out);
    std::transform(out.begin() + std::ptrdiff_t(from), out.end(),
                   out.begin() + std::ptrdiff_t(from),
                   [](char c) { return c >= 'A' && c <= 'F' ? char(c - 'A' + 'a') : c; });
    return;
  }
  out += "/ex";
  // The bytes of the hex form: whole 16-bit words.
  const std::size_t bytes = (bits.size + 15) / 16 * 2;
  unsigned held = 0, pending = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    held = (held << 8 | bits.bytes[i]) & 0xFFFF;
    pending += 8;
    while (pending >= 6) {
      pending -= 6;
      out += kBase64Url[(held >> pending) & 63];
    }
  }
  if (pending > 0) out += kBase64Url[(held << (6 - pending)) & 63];
}

}  // namespace orvanel::tds
