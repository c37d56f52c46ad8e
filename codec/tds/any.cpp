#include "codec/tds/any.h"

#include <algorithm>
#include <charconv>

#include "codec/epc96.h"
#include "codec/tds/chars.h"
#include "codec/tds/dl_binary.h"
#include "codec/text.h"

namespace orvanel::tds {
namespace {

Refusal refusal(RefusalKind kind, std::string field = {}, std::string detail = {}) {
  Refusal r{kind};
  r.field = std::move(field);
  r.detail = std::move(detail);
  return r;
}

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

// A numbered EPC's bits: `read`, the bits it was read from, when it was (fixed-length schemes),
// else its encoding.
std::optional<Refusal> keepBits(AnyEpc& out, const BitString* read) {
  if (read && read->size) {
    out.bits = *read;
    return std::nullopt;
  }
  auto bits = encode(out.numbered());
  if (!bits) return bits.refusal();
  out.bits = *bits;
  return std::nullopt;
}

// The hex or bits of a numbered scheme read into the storage of `out`.
std::optional<Refusal> readNumbered(std::string_view text, bool bits, AnyEpc& out) {
  BitString read;
  Epc* epc = std::get_if<Epc>(&out.values);
  if (!epc) epc = &out.values.emplace<Epc>();
  if (auto r = bits ? decodeBitText(text, *epc, &read) : decodeHex(text, *epc, &read)) return r;
  return keepBits(out, &read);
}

Result<AnyEpc> fromNumbered(Result<Epc> epc, const BitString* read = nullptr) {
  if (!epc) return epc.refusal();
  AnyEpc out;
  out.values = std::move(*epc);
  if (auto r = keepBits(out, read)) return *r;
  return out;
}

// A '+' EPC read from the bits a tag holds: its bits are those, to the end of its last AI and
// then zeros to a whole 16-bit word, whatever order or encoding they chose.
Result<AnyEpc> fromPlusBits(Result<PlusEpc> epc, const BitString& read) {
  if (!epc) return epc.refusal();
  AnyEpc out;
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

// Kept out of readAny, into which it would be inlined with every register spilled.
[[gnu::noinline]] Result<AnyEpc> fromPlusText(std::string_view text, bool hex) {
  BitString bits;
  if (auto r = hex ? plusBitsFromHex(text, bits) : bitsFromBitText(text, bits)) return *r;
  return fromPlusBits(decodePlus(bits), bits);
}

// A '+' EPC with its bits as written from its elements in the order the GS1
// forms write them (canonicalOrder), so that every form of it gives the same bits.
Result<AnyEpc> fromPlus(Result<PlusEpc> epc) {
  if (!epc) return epc.refusal();
  AiList ordered = canonicalOrder(epc->ais);
  const bool reordered = ordered != epc->ais;
  auto bits = encodePlus(epc->scheme, epc->filter, ordered, epc->host);
  if (!bits) return bits.refusal();
  AnyEpc out;
  out.bits = *bits;
  // Read back as written: the encoder's order of the elements.
  if (!epc->canonical || reordered) {
    epc = decodePlus(out.bits);
    if (!epc) return epc.refusal();
  }
  out.values = std::move(*epc);
  return out;
}

// A '++' scheme's hostname is `host`.
Result<AnyEpc> plusFromAis(std::string_view scheme, unsigned filter, const AiList& ais,
                           std::string_view host = {}) {
  auto bits = encodePlus(scheme, std::uint8_t(filter), canonicalOrder(ais), host);
  if (!bits) return bits.refusal();
  return fromPlus(decodePlus(*bits));
}

// Where a key's GS1 Company Prefix starts, for the table: after the GTIN's
// indicator, the SSCC's extension digit or the GRAI's filler zero.
std::string_view gcpDigits(std::string_view ai, std::string_view value) {
  const bool skipFirst = ai == "00" || ai == "01" || ai == "02" || ai == "8006" || ai == "8003";
  return skipFirst && !value.empty() ? value.substr(1) : value;
}

int lookUpCompanyPrefixLength(const GcpTable* gcp, std::string_view ai, std::string_view value) {
  if (!gcp) return -1;
  auto length = gcp->lookup(gcpDigits(ai, value));
  return length ? int(*length) : -1;
}

// A key's missing company prefix length, told apart when the table lists its prefix with none
// (detail "none listed").
Refusal missingLength(const GcpTable* gcp, std::string_view ai, std::string_view value) {
  Refusal r = refusal(RefusalKind::MissingCompanyPrefixLength);
  if (gcp && gcp->listsNoCompanyPrefix(gcpDigits(ai, value))) r.detail = "none listed";
  return r;
}

// The host of a Digital Link (with its port, if it has one).
std::string_view hostOf(std::string_view link) {
  const std::size_t at = link.find("://");
  if (at == std::string_view::npos) return {};
  const std::size_t end = std::min(link.find('/', at + 3), link.size());
  return link.substr(at + 3, end - at - 3);
}

// A list of AIs as the EPC of `scheme`, or of the first scheme of its key
// that takes it: numbered schemes first, then '+', and never past a missing
// company prefix length.
// Whether the scheme's AIs start with `ai` (its key), or with `anywhere`, hold it.
bool isKeyOf(const Scheme& s, std::string_view ai, bool anywhere = false) {
  for (std::string_view keys = s.aiKeys; !keys.empty();) {
    const std::size_t comma = keys.find(',');
    if (keys.substr(0, comma) == ai) return true;
    if (!anywhere || comma == std::string_view::npos) return false;
    keys.remove_prefix(comma + 1);
  }
  return false;
}

// `lengthless`: a caller that wants the AIs alone back takes a '+' scheme, which needs no company
// prefix length, where the length is not known.
Result<AnyEpc> fromAis(const AiList& ais, std::string_view scheme, unsigned filter, int gcpLength,
                       const GcpTable* gcp, std::string_view host = {}, bool lengthless = false) {
  if (ais.empty()) return refusal(RefusalKind::UnknownForm);
  const AiList ordered = canonicalOrder(ais);
  const AiElement& key = ordered.front();
  if (auto r = incompleteForEpc(key)) return *r;
  if (gcpLength < 0) gcpLength = lookUpCompanyPrefixLength(gcp, key.ai, key.value);
  const std::string filterText = std::to_string(filter);
  const ParseOptions options{scheme, filterText, gcpLength};
  if (!scheme.empty()) {
    if (const std::string_view plus = plusSchemeNamed(scheme); !plus.empty()) {
      return plusFromAis(plus, filter, ais, host);
    }
    auto epc = fromAiList(ais, options);
    if (!epc && epc.refusal().kind == RefusalKind::MissingCompanyPrefixLength) {
      return missingLength(gcp, key.ai, key.value);
    }
    return fromNumbered(std::move(epc));
  }
  std::optional<Refusal> first, prefix;
  for (const Scheme* s : schemes()) {
    if (s->deprecated || !isKeyOf(*s, key.ai)) continue;
    auto epc = fromAiList(ais, {s->name, filterText, gcpLength});
    if (epc) return fromNumbered(std::move(epc));
    if (epc.refusal().kind == RefusalKind::MissingCompanyPrefixLength) {
      if (lengthless) break;
      return missingLength(gcp, key.ai, key.value);
    }
    if (epc.refusal().field == "gs1companyprefix" && !prefix) {
      prefix = epc.refusal();
      if (prefix->kind == RefusalKind::BadCharacter) prefix->detail = "length";
    }
    if (!first) first = epc.refusal();
  }
  // A length given or listed that splits no company prefix off the key (no partition row for
  // it, or digits the key lacks) is refused: no silent turn to a '+' scheme, which needs none.
  if (prefix) return *prefix;
  for (std::string_view name : plusSchemeNames()) {
    auto epc = plusFromAis(name, filter, ais, host);
    if (epc) return epc;
    if (!first) first = epc.refusal();
  }
  return first ? *first : refusal(RefusalKind::UnknownAi, {}, key.ai);
}

// A refusal of a hostname read from a text, where it starts at `hostAt`: at its place there.
Refusal inText(Refusal r, std::size_t hostAt) {
  if (r.field == "hostname" &&
      (r.kind == RefusalKind::Malformed || r.kind == RefusalKind::BadCharacter)) {
    r.position += hostAt;
  }
  return r;
}

// The text in its form; `wanted` is the scheme to make, "" for any.
Result<AnyEpc> parseAs(Form form, std::string_view text, const AnyOptions& o,
                       std::string_view wanted, bool lengthless = false) {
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
      AnyEpc epc;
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
      auto plusBare = [&](std::string_view scheme) -> Result<AnyEpc> {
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
        options.companyPrefixLength = lookUpCompanyPrefixLength(o.gcp, keyAi, value);
      }
      auto numbered = fromNumbered(parseBareIdentifier(text, options));
      if (!numbered && numbered.refusal().kind == RefusalKind::MissingCompanyPrefixLength) {
        numbered = missingLength(o.gcp, keyAi, value);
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
        return fromAis(*ais, wanted, filter, o.companyPrefixLength, o.gcp, {}, lengthless);
      }
      // A '++' scheme keeps the link's hostname (TDS 2.3 section 14.5.16), and that alone: a
      // path before the AIs is refused, as its tag could not give it back.
      const std::string_view host = hostOf(text);
      const std::size_t hostAt = std::size_t(host.data() - text.data());
      if (plusSchemeHosted(wanted) && aisAt != hostAt + host.size()) {
        return refusal(RefusalKind::DoesNotFit, "hostname", "path");
      }
      auto epc = fromAis(*ais, wanted, filter, o.companyPrefixLength, o.gcp, host, lengthless);
      if (!epc) return inText(epc.refusal(), hostAt);
      return epc;
    }
  }
  return refusal(RefusalKind::UnknownForm);
}

// The EPC as `scheme` (or its own) with the filter asked for.
Result<AnyEpc> convert(const AnyEpc& from, std::string_view scheme, const AnyOptions& o) {
  const unsigned filter = o.filter.value_or(from.filter());
  if (o.filter) {
    const auto most = maxFilter(scheme);
    if (!most) return refusal(RefusalKind::DoesNotFit, "filter", std::string(scheme));
    if (filter > *most) {
      Refusal r = refusal(RefusalKind::OutOfRange, "filter");
      r.maximum = *most;
      return r;
    }
  }
  if (equalIgnoringCase(scheme, from.schemeName()) && !from.plus()) {
    Epc epc = from.numbered();
    if (!epc.setField("filter", std::to_string(filter)) && o.filter) {
      return refusal(RefusalKind::DoesNotFit, "filter");
    }
    return fromNumbered(epc);
  }
  auto ais = aiListOf(from);
  if (!ais) return ais.refusal();
  int gcpLength = o.companyPrefixLength;
  if (gcpLength < 0 && !from.plus()) {
    const std::string_view prefix = from.numbered().field("gs1companyprefix");
    if (!prefix.empty()) gcpLength = int(prefix.size());
  }
  return fromAis(*ais, scheme, filter, gcpLength, o.gcp,
                 from.plus() ? std::string_view(from.plusEpc().host) : std::string_view{});
}

// A '+' EPC's pure identity URI: that of the first numbered scheme of its key that holds its
// value, as the company prefix length splits it.
std::optional<Refusal> appendPlusPureUri(const AnyEpc& epc, std::string& out) {
  if (epc.companyPrefixLength < 0) return refusal(RefusalKind::MissingCompanyPrefixLength);
  const auto own = std::span(epc.plusEpc().ais).first(epc.plusEpc().epcAis);
  const std::string_view key = own.empty() ? std::string_view{} : own.front().ai;
  std::optional<Refusal> first;
  for (const Scheme* s : schemes()) {
    if (s->deprecated || !isKeyOf(*s, key)) continue;
    AiList ais;
    for (const AiElement& e : own) {
      if (isKeyOf(*s, e.ai, true)) ais.push_back(e);
    }
    auto numbered = fromAiList(ais, {s->name, "0", epc.companyPrefixLength});
    if (numbered) return appendText(*numbered, Level::PureUri, out);
    if (!first) first = numbered.refusal();
  }
  return first ? *first : refusal(RefusalKind::DoesNotFit, {}, "pure-uri");
}

// The fields whose numbers a batch counts up, in the order they are looked for.
constexpr std::array<std::string_view, 5> kSerialFields = {"serial", "serialref", "indassetref",
                                                           "cpiserial", "serviceref"};

// A decimal text raised by `step`, as wide as it was when it had leading zeros.
std::optional<std::string> addDecimal(std::string_view text, std::uint64_t step) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      value > UINT64_MAX - step) {
    return std::nullopt;
  }
  std::string out = std::to_string(value + step);
  if (text.size() > 1 && text[0] == '0' && out.size() < text.size()) {
    out.insert(0, text.size() - out.size(), '0');
  }
  return out;
}

bool isAiForm(Form form) {
  return form == Form::ElementString || form == Form::DigitalLink || form == Form::AiJson;
}

// DoesNotFit for an AI form of a scheme that is no GS1 key (GID, USDOD, ADI).
std::optional<Refusal> noAiForms(const AnyEpc& epc, Form form) {
  if (epc.plus() || epc.numbered().scheme->level(Level::AiJson).present) return std::nullopt;
  return refusal(RefusalKind::DoesNotFit, {}, std::string(kFormNames[std::size_t(form)]));
}

std::optional<Refusal> appendAiForm(const AiList& ais, Form form, std::string_view stem,
                                    std::string& out) {
  return form == Form::ElementString ? appendElementString(ais, out)
         : form == Form::DigitalLink ? appendDigitalLink(ais, stem, out)
                                     : appendAiJson(ais, out);
}

}  // namespace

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

std::optional<unsigned> maxFilter(std::string_view name) {
  if (!plusSchemeNamed(name).empty()) return 7;  // TDS 2.x section 14.5.1: 3 bits
  const Scheme* s = schemeNamed(name);
  return s ? filterMaximum(*s) : std::nullopt;
}

unsigned maxFilterOfAnyScheme() {
  static const unsigned most = [] {
    unsigned m = 0;
    for (const Scheme* s : schemes()) m = std::max(m, maxFilter(s->name).value_or(0));
    return m;
  }();
  return most;
}

std::string_view AnyEpc::schemeName() const {
  if (plus()) return plusEpc().scheme;
  return numbered().scheme ? numbered().scheme->name : std::string_view{};
}

unsigned AnyEpc::filter() const {
  if (plus()) return plusEpc().filter;
  const std::string_view f = numbered().field("filter");
  unsigned value = 0;
  std::from_chars(f.data(), f.data() + f.size(), value);
  return value;
}

namespace {

// A '+' EPC's company prefix length, which its pure identity URI needs: the options', or the
// table's for its key.
void learnCompanyPrefixLength(AnyEpc& epc, const AnyOptions& o) {
  if (!epc.plus() || epc.plusEpc().epcAis == 0) return;
  const AiElement& key = epc.plusEpc().ais.front();
  epc.companyPrefixLength = o.companyPrefixLength >= 0
                                ? o.companyPrefixLength
                                : lookUpCompanyPrefixLength(o.gcp, key.ai, key.value);
}

// The scheme so named in any letter case, as its definition spells it.
Result<std::string_view> wantedScheme(std::string_view name) {
  const Scheme* numbered = schemeNamed(name);
  const std::string_view plus = plusSchemeNamed(name);
  if (!numbered && plus.empty()) return refusal(RefusalKind::UnknownScheme, {}, std::string(name));
  return numbered ? numbered->name : plus;
}

// The EPC as the scheme wanted (empty: its own) with the filter the options ask for.
Result<AnyEpc> convertTo(AnyEpc epc, std::string_view wanted, const AnyOptions& o) {
  const bool otherScheme = !wanted.empty() && wanted != epc.schemeName();
  const bool otherFilter = o.filter && *o.filter != epc.filter();
  if (!otherScheme && !otherFilter) return epc;
  return convert(epc, wanted.empty() ? epc.schemeName() : wanted, o);
}

Result<AnyEpc> parseAny(std::optional<Form> form, std::string_view text, const AnyOptions& o) {
  if (!form) return refusal(RefusalKind::UnknownForm);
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

Result<AnyEpc> convertAny(const AnyEpc& from, const AnyOptions& o) {
  std::string_view wanted = {};
  if (!o.scheme.empty()) {
    auto named = wantedScheme(o.scheme);
    if (!named) return named.refusal();
    wanted = *named;
  }
  auto epc = convertTo(from, wanted, o);
  if (epc && epc->companyPrefixLength < 0) {
    AnyOptions known = o;
    if (known.companyPrefixLength < 0) known.companyPrefixLength = from.companyPrefixLength;
    learnCompanyPrefixLength(*epc, known);
  }
  return epc;
}

Result<AnyEpc> readAny(std::string_view text, const AnyOptions& o) {
  AnyEpc epc;
  if (auto r = readAny(text, o, epc)) return *r;
  return epc;
}

std::optional<Refusal> readAny(std::string_view text, const AnyOptions& o, AnyEpc& out) {
  // The commonest input, the hex or bits of a numbered scheme to be read as it is, is read
  // into the storage of `out`. Hex that cannot be bits (its first digit is neither 0 nor 1) is
  // tried before the form is looked for; what that refuses goes the long way.
  const bool plain = o.scheme.empty() && !o.filter;
  if (plain && text.size() >= 2 && text[0] != '0' && text[0] != '1') {
    const auto header = headerOf(text, false);
    if (header && plusSchemeForHeader(*header).empty() && !readNumbered(text, false, out)) {
      return std::nullopt;
    }
  }
  const auto form = detectForm(text);
  if ((form == Form::Hex || form == Form::Bits) && plain) {
    const bool bits = form == Form::Bits;
    const auto header = headerOf(text, bits);
    if (!header || plusSchemeForHeader(*header).empty()) return readNumbered(text, bits, out);
  }
  auto epc = parseAny(form, text, o);
  if (!epc) return epc.refusal();
  out = std::move(*epc);
  learnCompanyPrefixLength(out, o);
  return std::nullopt;
}

std::optional<Refusal> convertText(std::string_view text, const AnyOptions& o, Form form,
                                   std::string_view stem, AnyEpc& scratch, std::string& out) {
  auto refused = readAny(text, o, scratch);
  if (!refused) return appendForm(scratch, form, stem, out);
  if (refused->kind != RefusalKind::MissingCompanyPrefixLength || !o.scheme.empty() ||
      !isAiForm(form)) {
    return refused;
  }
  const auto from = detectForm(text);
  if (!from || !isAiForm(*from)) return refused;
  auto epc = parseAs(*from, text, o, {}, true);
  if (!epc) return epc.refusal();
  scratch = std::move(*epc);
  return appendForm(scratch, form, stem, out);
}

Result<std::string> writeForm(const AnyEpc& epc, Form form, std::string_view stem) {
  std::string out;
  if (auto r = appendForm(epc, form, stem, out)) return *r;
  return out;
}

// The stem of an EPC's Digital Links: a '++' EPC's own host (TDS 2.3 section 14.5.16), else the
// one given.
static std::string_view stemOf(const AnyEpc& epc, std::string_view stem, std::string& own) {
  if (!epc.plus() || epc.plusEpc().host.empty()) return stem;
  own = "https://";
  own += epc.plusEpc().host;
  return own;
}

// A form that is no AI form, written from the EPC's bits or its values.
static std::optional<Refusal> appendOwnForm(const AnyEpc& epc, Form form, std::string_view stem,
                                            std::string& out) {
  switch (form) {
    case Form::Hex: appendHex(epc.bits, out); return std::nullopt;
    case Form::Bits: out += toBitText(epc.bits); return std::nullopt;
    case Form::RawUri: out += rawUri(epc.bits); return std::nullopt;
    case Form::DigitalLinkHex:
    case Form::DigitalLinkBase64:
      appendDigitalLinkBinary(
          epc.bits, form == Form::DigitalLinkHex ? EpcBinary::Hex : EpcBinary::Base64, stem, out);
      return std::nullopt;
    case Form::TagUri:
    case Form::PureUri:
    case Form::Bare:
      if (epc.plus() && form == Form::Bare) {
        out += plusBareIdentifier(epc.plusEpc());
        return std::nullopt;
      }
      if (epc.plus() && form == Form::PureUri) return appendPlusPureUri(epc, out);
      if (epc.plus()) {
        return refusal(RefusalKind::DoesNotFit, {}, std::string(kFormNames[std::size_t(form)]));
      }
      return appendText(epc.numbered(),
                        form == Form::TagUri    ? Level::TagUri
                        : form == Form::PureUri ? Level::PureUri
                                                : Level::Bare,
                        out);
    case Form::ElementString:
    case Form::DigitalLink:
    case Form::AiJson: break;  // appendForms writes them from the AI list
  }
  return refusal(RefusalKind::UnknownForm);
}

std::optional<Refusal> appendForm(const AnyEpc& epc, Form form, std::string_view stem,
                                  std::string& out) {
  return appendForms(epc, std::span(&form, 1), stem, std::span(&out, 1));
}

std::optional<Refusal> appendForms(const AnyEpc& epc, std::span<const Form> forms,
                                   std::string_view given, std::span<std::string> out) {
  std::string own;
  const std::string_view stem = stemOf(epc, given, own);
  std::optional<Refusal> first;
  // The list's storage is the thread's, used again by every form written from it.
  thread_local AiList ais;
  std::optional<std::optional<Refusal>> listed;  // the AI list, once worked out
  const std::size_t n = std::min(forms.size(), out.size());
  // The Digital Link written with the element string before it, the list checked once for both.
  const std::size_t link =
      std::size_t(std::find(forms.begin(), forms.begin() + n, Form::DigitalLink) - forms.begin());
  bool linked = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == link && linked) continue;
    std::optional<Refusal> r;
    if (!isAiForm(forms[i])) {
      r = appendOwnForm(epc, forms[i], stem, out[i]);
    } else if (auto none = noAiForms(epc, forms[i])) {
      r = std::move(none);
    } else {
      if (!listed) listed = aiListOf(epc, ais);
      if (*listed) {
        r = **listed;
      } else if (forms[i] == Form::ElementString && link > i && link < n) {
        linked = true;
        r = appendGs1Forms(ais, stem, out[i], out[link]);
      } else {
        r = appendAiForm(ais, forms[i], stem, out[i]);
      }
    }
    if (r && !first) first = std::move(r);
  }
  return first;
}

Result<AiList> aiListOf(const AnyEpc& epc) {
  AiList out;
  if (auto r = aiListOf(epc, out)) return *r;
  return out;
}

std::optional<Refusal> aiListOf(const AnyEpc& epc, AiList& out) {
  if (!epc.plus()) return aiList(epc.numbered(), out);
  out = epc.plusEpc().ais;
  return std::nullopt;
}

// The number a '+' EPC's batch counts up, in the value of its AI: from `start` (after the
// company prefix too, where `afterCompanyPrefix`), up to a check digit where the key ends in one,
// which is written anew.
struct PlusSerial {
  std::string_view ai;
  std::size_t start;
  bool afterCompanyPrefix, checkDigit;
};
constexpr PlusSerial kPlusSerials[] = {
    {"8011", 0, false, false},  // CPI+'s serial
    {"255", 13, false, false},  // SGCN+'s serial, after the 13-digit GCN
    {"00", 1, true, true},      // SSCC+'s serial reference, after the extension digit
    {"8018", 0, true, true},    // GSRN+'s service reference
};

Result<AnyEpc> addToPlusSerial(const AnyEpc& from, std::uint64_t step) {
  PlusEpc epc = from.plusEpc();
  for (std::size_t i = 0; i < epc.epcAis; ++i) {
    AiElement& e = epc.ais[i];
    const auto* serial = std::find_if(std::begin(kPlusSerials), std::end(kPlusSerials),
                                      [&](const PlusSerial& p) { return p.ai == e.ai; });
    if (serial == std::end(kPlusSerials)) continue;
    if (serial->afterCompanyPrefix && from.companyPrefixLength < 0) {
      return refusal(RefusalKind::MissingCompanyPrefixLength);
    }
    const std::size_t at =
        serial->start + (serial->afterCompanyPrefix ? std::size_t(from.companyPrefixLength) : 0);
    const std::size_t end = e.value.size() - (serial->checkDigit ? 1 : 0);
    if (at >= end) continue;
    const std::string_view digits = std::string_view(e.value).substr(at, end - at);
    auto raised = addDecimal(digits, step);
    if (!raised || (serial->checkDigit && raised->size() != digits.size())) {
      return refusal(RefusalKind::OutOfRange, std::string(e.ai));
    }
    e.value = e.value.substr(0, at) + *raised;
    if (serial->checkDigit) e.value += char('0' + checkDigit(e.value));
    auto next = plusFromAis(epc.scheme, epc.filter, epc.ais, epc.host);
    if (next) next->companyPrefixLength = from.companyPrefixLength;
    return next;
  }
  return refusal(RefusalKind::DoesNotFit, "serial", std::string(from.schemeName()));
}

Result<AnyEpc> addToSerial(const AnyEpc& from, std::uint64_t step) {
  if (from.plus()) return addToPlusSerial(from, step);
  const Scheme& s = *from.numbered().scheme;
  for (std::string_view name : kSerialFields) {
    const auto slot = std::find(s.slots.begin(), s.slots.begin() + s.valueFields, name);
    if (slot == s.slots.begin() + s.valueFields) continue;
    // The field's binary token: its own, or that of the Numeric String that keeps its leading
    // zeros (GDTI-113's and SGCN-96's serial, "prependedserial").
    const auto& grammar = s.level(Level::Binary).options.front().grammar;
    const auto token = std::find_if(grammar.begin(), grammar.end(), [&](const Token& t) {
      const std::string_view field = s.slots[t.slot];
      return t.kind == TokenKind::Field &&
             (field == name || (field.starts_with("prepended") && field.substr(9) == name));
    });
    if (token == grammar.end() ||
        (token->encoding != Encoding::Integer && token->encoding != Encoding::NumericString)) {
      break;
    }
    auto raised = addDecimal(from.numbered().field(name), step);
    if (!raised) return refusal(RefusalKind::OutOfRange, std::string(name));
    Epc epc = from.numbered();
    epc.setField(name, *raised);
    return fromNumbered(epc);
  }
  return refusal(RefusalKind::DoesNotFit, "serial", std::string(s.name));
}

FieldList Fields(const AnyEpc& epc) {
  FieldList out;
  if (epc.plus()) {
    const PlusEpc& plus = epc.plusEpc();
    for (std::size_t i = 0; i < plus.epcAis && out.size < out.items.size(); ++i) {
      out.items[out.size++] = {plusFieldName(plus, i), plus.ais[i].value};
    }
    if (!plus.host.empty() && out.size < out.items.size()) {
      out.items[out.size++] = {"hostname", plus.host};
    }
    return out;
  }
  const Epc& numbered = epc.numbered();
  const Scheme& s = *numbered.scheme;
  for (std::size_t i = 0; i < s.valueFields; ++i) {
    if (s.slots[i] != "filter") out.items[out.size++] = {s.slots[i], numbered.fields[i]};
  }
  return out;
}

}  // namespace orvanel::tds
