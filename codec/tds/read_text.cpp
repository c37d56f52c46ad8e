// Reading a text of any form into the codec's record: the form told by how the text starts
// (hex, bits, the URNs of TDS sections 6 and 12, a GS1 element string, Digital Link or AI JSON, a
// bare identifier), then read as that form's rules say, and converted to the scheme or filter
// asked for.
#include <algorithm>
#include <string>

#include "codec/epc96.h"
#include "codec/tds/chars.h"
#include "codec/tds/dl_binary.h"
#include "codec/tds/record_internal.h"
#include "codec/text.h"

namespace orvanel::tds {

using namespace record;

namespace {

// The header of hex or bit text, when its first 8 bits are there.
std::optional<unsigned> headerOf(std::string_view text, bool bits) {
  unsigned header = 0;
  if (bits) {
    if (text.size() < 8) return std::nullopt;
    for (std::size_t i = 0; i < 8; ++i) header = header << 1 | unsigned(text[i] == '1');
    return header;
  }
  if (text.size() < 2) return std::nullopt;
  const int hi = epc96::hexValueOrNegative(text[0]), lo = epc96::hexValueOrNegative(text[1]);
  if ((hi | lo) < 0) return std::nullopt;
  return unsigned(hi << 4 | lo);
}

// The hex or bits of a numbered scheme read into the storage of `out`.
std::optional<Refusal> readNumbered(std::string_view text, bool bits, Record& out) {
  BitString read;
  NumberedEpc* epc = std::get_if<NumberedEpc>(&out.values);
  if (!epc) epc = &out.values.emplace<NumberedEpc>();
  if (auto r = bits ? decodeBitText(text, *epc, &read) : decodeHex(text, *epc, &read)) return r;
  return keepBits(out, &read);
}

// A '+' EPC read from the bits a tag holds: its bits are those, to the end of its last AI and
// then zeros to a whole 16-bit word, whatever order or encoding they chose.
Result<Record> fromPlusBits(Result<PlusEpc> epc, const BitString& read) {
  if (!epc) return epc.refusal();
  Record out;
  const std::size_t words = (epc->bitLength + 15) / 16 * 16;
  out.bits = read;
  if (words <= read.size) {
    truncateBits(out.bits, words);
  } else {
    out.bits.size = words;  // the store past the bits read is zero
  }
  out.values = std::move(*epc);
  return out;
}

// Kept out of readRecord, into which it would be inlined with every register spilled.
[[gnu::noinline]] Result<Record> fromPlusText(std::string_view text, bool hex) {
  BitString bits;
  if (auto r = hex ? plusBitsFromHex(text, bits) : bitsFromBitText(text, bits)) return *r;
  return fromPlusBits(decodePlus(bits), bits);
}

// The host of a Digital Link (with its port, if it has one).
std::string_view hostOf(std::string_view link) {
  const std::size_t at = link.find("://");
  if (at == std::string_view::npos) return {};
  const std::size_t end = std::min(link.find('/', at + 3), link.size());
  return link.substr(at + 3, end - at - 3);
}

// A refusal of a hostname read from a text, where it starts at `hostAt`: at its place there.
Refusal inText(Refusal r, std::size_t hostAt) {
  if (r.field == "hostname" &&
      (r.kind == RefusalKind::Malformed || r.kind == RefusalKind::BadCharacter)) {
    r.position += hostAt;
  }
  return r;
}

Result<Record> parseAny(std::optional<Form> form, std::string_view text, const ReadOptions& o) {
  if (!form) return refuse(RefusalKind::UnknownForm);
  std::string_view wanted = {};
  if (!o.scheme.empty()) {
    auto named = wantedScheme(o.scheme);
    if (!named) return named.refusal();
    wanted = *named;
  }
  // A pure identity URI, bare identifier or AI form reads as the scheme asked
  // for; the forms that carry their scheme are converted to it.
  const bool carriesScheme = *form == Form::Hex || *form == Form::Bits || *form == Form::TagUri ||
                             *form == Form::RawUri || *form == Form::DigitalLinkHex ||
                             *form == Form::DigitalLinkBase64;
  auto epc = parseAs(*form, text, o, carriesScheme ? std::string_view{} : wanted);
  if (!epc) return epc;
  return convertTo(std::move(*epc), wanted, o);
}

}  // namespace

Result<Record> record::parseAs(Form form, std::string_view text, const ReadOptions& o,
                               std::string_view wanted, bool lengthless) {
  const unsigned filter = o.filter.value_or(0);
  const std::string filterText = std::to_string(filter);
  // The forms that name their kind of scheme (URIs, bare identifiers) are read
  // as the scheme wanted when it is a numbered one, and converted otherwise.
  const std::string_view numberedScheme =
      !wanted.empty() && schemeNamed(wanted) ? wanted : std::string_view{};
  ParseOptions options{numberedScheme, filterText, o.companyPrefixLength};
  switch (form) {
    case Form::Hex:
    case Form::Bits: {
      const bool bits = form == Form::Bits;
      const auto header = headerOf(text, bits);
      if (header && !plusSchemeForHeader(*header).empty()) return fromPlusText(text, !bits);
      Record epc;
      if (auto r = readNumbered(text, bits, epc)) return *r;
      return epc;
    }
    case Form::RawUri: {
      auto bits = rawUriBits(text);
      if (!bits) return bits.refusal();
      if (bits->size >= 8 && !plusSchemeForHeader(bits->bytes[0]).empty()) {
        return fromPlusBits(decodePlus(*bits), *bits);
      }
      // A bank longer than the scheme (a 96-bit EPC in 128 bits) holds the scheme's bits, then
      // zeros (decode checks them).
      auto epc = decode(*bits);
      BitString read = *bits;
      read.size = epc ? epc->scheme->bits : 0;
      return fromNumbered(std::move(epc), &read);
    }
    case Form::TagUri:
    case Form::PureUri: return fromNumbered(parseUri(text, options));
    case Form::Bare: {
      // The '+' schemes' bare identifiers: of the scheme asked for, or, when none is, of the
      // first that reads the text, once no numbered scheme does (but for DSGTIN+'s).
      const std::string_view plus = wanted.empty() ? wanted : plusSchemeNamed(wanted);
      auto plusBare = [&](std::string_view scheme) -> Result<Record> {
        std::string host;
        auto ais = parsePlusBareIdentifier(scheme, text, &host);
        if (!ais) return ais.refusal();
        auto epc = plusFromAis(scheme, filter, *ais, host);
        if (!epc && !host.empty()) return inText(epc.refusal(), text.size() - host.size());
        return epc;
      };
      if (!plus.empty()) return plusBare(plus);
      // A date's label last is DSGTIN+'s, though a SGTIN-198 serial could hold it too.
      for (std::string_view name : plusSchemeNames()) {
        if (!wanted.empty()) break;
        if (!plusSchemeDated(name)) continue;
        if (auto epc = plusBare(name)) return epc;
      }
      const std::size_t eq = text.find('='), end = text.find(';');
      const std::string_view name = text.substr(0, eq);
      const std::string_view value = text.substr(eq + 1, end - eq - 1);
      // The labels of the keys whose company prefix starts after their first digit.
      const std::string_view keyAi = name == "gtin" || name == "itip" ? "01"
                                     : name == "sscc"                 ? "00"
                                                                      : "";
      if (options.companyPrefixLength < 0) {
        options.companyPrefixLength = lookUpCompanyPrefixLength(gcpOf(o), keyAi, value);
      }
      auto numbered = fromNumbered(parseBareIdentifier(text, options));
      if (!numbered && numbered.refusal().kind == RefusalKind::MissingCompanyPrefixLength) {
        numbered = missingLength(gcpOf(o), keyAi, value);
      }
      if (numbered || !wanted.empty() ||
          numbered.refusal().kind == RefusalKind::MissingCompanyPrefixLength) {
        return numbered;
      }
      // Where no numbered scheme has the text's label, the refusal of the '+' scheme that has.
      std::optional<Refusal> labelled;
      for (std::string_view name : plusSchemeNames()) {
        auto epc = plusBare(name);
        if (epc) return epc;
        if (!labelled && epc.refusal().kind != RefusalKind::UnknownForm) labelled = epc.refusal();
      }
      if (labelled && numbered.refusal().kind == RefusalKind::UnknownForm) return *labelled;
      return numbered;
    }
    case Form::DigitalLinkHex:
    case Form::DigitalLinkBase64: {
      const auto hex = epcHexOfDigitalLink(text);
      if (!hex) return hex.refusal();
      return parseAs(Form::Hex, *hex, o, wanted);
    }
    case Form::ElementString:
    case Form::DigitalLink:
    case Form::AiJson: {
      std::size_t aisAt = 0;
      auto ais = form == Form::ElementString ? parseElementString(text)
                 : form == Form::DigitalLink ? parseDigitalLinkAt(text, aisAt)
                                             : parseAiJson(text);
      if (!ais) return ais.refusal();
      if (form != Form::DigitalLink) {
        return fromAis(*ais, wanted, filter, o.companyPrefixLength, gcpOf(o), {}, lengthless);
      }
      // A '++' scheme keeps the link's hostname (TDS 2.3 section 14.5.16), and that alone: a
      // path before the AIs is refused, as its tag could not give it back.
      const std::string_view host = hostOf(text);
      const std::size_t hostAt = std::size_t(host.data() - text.data());
      if (plusSchemeHosted(wanted) && aisAt != hostAt + host.size()) {
        return refuseNaming(RefusalKind::DoesNotFit, "hostname", "path");
      }
      auto epc = fromAis(*ais, wanted, filter, o.companyPrefixLength, gcpOf(o), host, lengthless);
      if (!epc) return inText(epc.refusal(), hostAt);
      return epc;
    }
  }
  return refuse(RefusalKind::UnknownForm);
}

std::optional<Form> detectForm(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Hex and bits first, in one pass: no other form is made of hex digits alone.
  constexpr unsigned kHex = 1, kBit = 2;
  static constexpr auto kClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
      table[c] = std::uint8_t((epc96::hexValueOrNegative(char(c)) >= 0 ? kHex : 0) |
                              (c == '0' || c == '1' ? kBit : 0));
    }
    return table;
  }();
  unsigned kinds = kHex | kBit;
  for (std::size_t i = 0; i < text.size() && kinds != 0; ++i) {
    kinds &= kClass[static_cast<unsigned char>(text[i])];
  }
  if (kinds != 0) return kinds & kBit ? Form::Bits : Form::Hex;
  if (text.starts_with("urn:epc:tag:")) return Form::TagUri;
  if (text.starts_with("urn:epc:id:")) return Form::PureUri;
  if (text.starts_with("urn:epc:raw:")) return Form::RawUri;
  if (text[0] == '(') return Form::ElementString;
  const std::size_t start = text.find_first_not_of(" \t");
  if (start != std::string_view::npos && text[start] == '{') return Form::AiJson;
  if (equalIgnoringCase(text.substr(0, 7), "http://") ||
      equalIgnoringCase(text.substr(0, 8), "https://")) {
    const EpcBinary binary = epcBinaryOf(text);
    return binary == EpcBinary::Hex      ? Form::DigitalLinkHex
           : binary == EpcBinary::Base64 ? Form::DigitalLinkBase64
                                         : Form::DigitalLink;
  }
  for (const Scheme* s : schemes()) {
    const LevelTable& bare = s->level(Level::Bare);
    if (bare.present && text.starts_with(bare.prefix)) return Form::Bare;
  }
  if (startsAsPlusBareIdentifier(text)) return Form::Bare;
  return std::nullopt;
}

Result<Record> readRecord(std::string_view text, const ReadOptions& o) {
  Record epc;
  if (auto r = readRecord(text, o, epc)) return *r;
  return epc;
}

std::optional<Refusal> readRecord(std::string_view text, const ReadOptions& o, Record& out) {
  // The commonest input, the hex or bits of a numbered scheme to be read as it is, is read
  // into the storage of `out`. Hex that cannot be bits (its first digit is neither 0 nor 1) is
  // tried before the form is looked for; what that refuses goes the long way.
  const bool plain = o.scheme.empty() && !o.filter;
  std::optional<Refusal> hexRefused;  // that try's refusal, for a text that is hex: read once
  if (plain && text.size() >= 2 && text[0] != '0' && text[0] != '1') {
    const auto header = headerOf(text, false);
    if (header && plusSchemeForHeader(*header).empty()) {
      hexRefused = readNumbered(text, false, out);
      if (!hexRefused) return std::nullopt;
    }
  }
  const auto form = detectForm(text);
  if ((form == Form::Hex || form == Form::Bits) && plain) {
    const bool bits = form == Form::Bits;
    if (!bits && hexRefused) return hexRefused;
    const auto header = headerOf(text, bits);
    if (!header || plusSchemeForHeader(*header).empty()) return readNumbered(text, bits, out);
  }
  auto epc = parseAny(form, text, o);
  if (!epc) return epc.refusal();
  out = std::move(*epc);
  learnCompanyPrefixLength(out, o);
  return std::nullopt;
}

}  // namespace orvanel::tds
