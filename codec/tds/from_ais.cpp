// Making the codec's record of an EPC: from a numbered scheme's fields, with its bits, and from a
// list of Application Identifiers, as the EPC of a numbered or '+' scheme of their GS1 key, the
// company prefix length given or looked up in GS1's table.
#include <algorithm>
#include <string>

#include "codec/tds/record_internal.h"

namespace orvanel::tds::record {

namespace {

// A '+' EPC with its bits as written from its elements in the order the GS1
// forms write them (canonicalOrder), so that every form of it gives the same bits.
Result<Record> fromPlus(Result<PlusEpc> epc) {
  if (!epc) return epc.refusal();
  AiList ordered = canonicalOrder(epc->ais);
  const bool reordered = ordered != epc->ais;
  auto bits = encodePlus(epc->scheme, epc->filter, ordered, epc->host);
  if (!bits) return bits.refusal();
  Record out;
  out.bits = *bits;
  // Read back as written: the encoder's order of the elements.
  if (!epc->canonical || reordered) {
    epc = decodePlus(out.bits);
    if (!epc) return epc.refusal();
  }
  out.values = std::move(*epc);
  return out;
}

// Where a key's GS1 Company Prefix starts, for the table: after the GTIN's
// indicator, the SSCC's extension digit or the GRAI's filler zero.
std::string_view gcpDigits(std::string_view ai, std::string_view value) {
  const bool skipFirst = ai == "00" || ai == "01" || ai == "02" || ai == "8006" || ai == "8003";
  return skipFirst && !value.empty() ? value.substr(1) : value;
}

}  // namespace

// A numbered EPC's bits: `read`, the bits it was read from, when it was (fixed-length schemes),
// else its encoding.
std::optional<Refusal> keepBits(Record& out, const BitString* read) {
  if (read && read->size) {
    out.bits = *read;
    return std::nullopt;
  }
  auto bits = encode(out.numbered());
  if (!bits) return bits.refusal();
  out.bits = *bits;
  return std::nullopt;
}

Result<Record> fromNumbered(Result<NumberedEpc> epc, const BitString* read) {
  if (!epc) return epc.refusal();
  Record out;
  out.values = std::move(*epc);
  if (auto r = keepBits(out, read)) return *r;
  return out;
}

// A '++' scheme's hostname is `host`.
Result<Record> plusFromAis(std::string_view scheme, unsigned filter, const AiList& ais,
                           std::string_view host) {
  auto bits = encodePlus(scheme, std::uint8_t(filter), canonicalOrder(ais), host);
  if (!bits) return bits.refusal();
  return fromPlus(decodePlus(*bits));
}

int lookUpCompanyPrefixLength(const GcpTable* gcp, std::string_view ai, std::string_view value) {
  if (!gcp) return -1;
  auto length = gcp->lookup(gcpDigits(ai, value));
  return length ? int(*length) : -1;
}

// A key's missing company prefix length, told apart when the table lists its prefix with none
// (detail "none listed").
Refusal missingLength(const GcpTable* gcp, std::string_view ai, std::string_view value) {
  Refusal r = refuse(RefusalKind::MissingCompanyPrefixLength);
  if (gcp && gcp->listsNoCompanyPrefix(gcpDigits(ai, value))) r.detail = "none listed";
  return r;
}

// Whether the scheme's AIs start with `ai` (its key), or with `anywhere`, hold it.
bool isKeyOf(const Scheme& s, std::string_view ai, bool anywhere) {
  for (std::string_view keys = s.aiKeys; !keys.empty();) {
    const std::size_t comma = keys.find(',');
    if (keys.substr(0, comma) == ai) return true;
    if (!anywhere || comma == std::string_view::npos) return false;
    keys.remove_prefix(comma + 1);
  }
  return false;
}

// A list of AIs as the EPC of `scheme`, or of the first scheme of its key
// that takes it: numbered schemes first, then '+', and never past a missing
// company prefix length.
// `lengthless`: a caller that wants the AIs alone back takes a '+' scheme, which needs no company
// prefix length, where the length is not known.
Result<Record> fromAis(const AiList& ais, std::string_view scheme, unsigned filter, int gcpLength,
                       const GcpTable* gcp, std::string_view host, bool lengthless) {
  if (ais.empty()) return refuse(RefusalKind::UnknownForm);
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
  return first ? *first : refuseNaming(RefusalKind::UnknownAi, {}, key.ai);
}

// A '+' EPC's company prefix length, which its pure identity URI needs: the options', or the
// table's for its key.
void learnCompanyPrefixLength(Record& epc, const ReadOptions& o) {
  if (!epc.plus() || epc.plusEpc().epcAis == 0) return;
  const AiElement& key = epc.plusEpc().ais.front();
  epc.companyPrefixLength = o.companyPrefixLength >= 0
                                ? o.companyPrefixLength
                                : lookUpCompanyPrefixLength(gcpOf(o), key.ai, key.value);
}

// The scheme so named in any letter case, as its definition spells it.
Result<std::string_view> wantedScheme(std::string_view name) {
  const Scheme* numbered = schemeNamed(name);
  const std::string_view plus = plusSchemeNamed(name);
  if (!numbered && plus.empty())
    return refuseNaming(RefusalKind::UnknownScheme, {}, std::string(name));
  return numbered ? numbered->name : plus;
}

}  // namespace orvanel::tds::record
