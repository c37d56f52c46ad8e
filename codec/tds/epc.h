// The EPC schemes of the GS1 Tag Data Standard (TDS 1.13) that end in a number or "-var"
// (SGTIN-96 ... USDOD-96, CPI-var, ADI-var), read and written in every form TDS and GS1 Tag Data
// Translation give them: the binary encoding (section 14), the pure identity URI and tag URI
// (sections 6 and 12), the raw URI (section 12.4), the bare identifier and the GS1 Application
// Identifiers of TDT 2.2. Every rule comes from the tables scripts/gen_tdt.py writes from GS1's
// TDT artefacts; where those and the standard differ, the generator follows the standard.
//
// Every call returns a value or a Refusal; no input, however wrong, reads past its end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codec/tds/ai.h"
#include "codec/tds/bits.h"
#include "codec/tds/refusal.h"
#include "codec/tds/scheme.h"

namespace orvanel::tds {

// The schemes, in header order; nullptr for a name or header no scheme has.
std::span<const Scheme* const> schemes() noexcept;
const Scheme* schemeNamed(std::string_view name) noexcept;  // "SGTIN-96", any letter case
const Scheme* schemeForHeader(unsigned header) noexcept;

// The characters a token's field may hold.
const Charset& charsetOf(const Token& t) noexcept;

// The largest filter value the scheme's binary form holds (its filter field's range); nothing
// for a scheme without a filter (GID-96).
std::optional<unsigned> filterMaximum(const Scheme& s) noexcept;

// An EPC as text fields named as TDT names them ("filter", "gs1companyprefix", "itemref",
// "serial", "cage", ...), in the scheme's order; a field the EPC lacks is empty. Numeric fields
// keep their digits as the URI writes them ("0614141"); string fields hold characters, not
// URI escapes.
struct NumberedEpc {
  const Scheme* scheme = nullptr;
  std::array<std::string, kMaxValueFields> fields = {};
  // The binary option (partition row) that writes these fields, when the codec made or checked
  // them; -1 otherwise. The writers then skip checking the fields against the binary form again.
  // setField clears it; whoever writes `fields` directly sets it to -1.
  int option = -1;

  std::string_view field(std::string_view name) const noexcept;
  bool setField(std::string_view name, std::string_view text);  // false: no such field
  friend bool operator==(const NumberedEpc& a, const NumberedEpc& b) {
    return a.scheme == b.scheme && a.fields == b.fields;
  }
};

// BitString, and its hex (toHex, appendHex) and bit text (toBitText): bits.h.

// Hex of the scheme's bits then zeros up to whole 16-bit words, or of exactly ceil(bits/4) digits.
// `read`, when given, receives the EPC's bits for a scheme of fixed length.
Result<NumberedEpc> decodeHex(std::string_view hex, BitString* read = nullptr);
Result<NumberedEpc> decodeBitText(std::string_view bits, BitString* read = nullptr);  // '0' and '1'
// The same into `out`, whose fields' storage is used again, for a caller that reads many.
std::optional<Refusal> decodeHex(std::string_view hex, NumberedEpc& out, BitString* read = nullptr);
std::optional<Refusal> decodeBitText(std::string_view bits, NumberedEpc& out,
                                     BitString* read = nullptr);

Result<NumberedEpc> decode(const BitString& bits);

// The EPC's binary encoding: exactly the scheme's bits (the variable schemes: as many as needed).
Result<BitString> encode(const NumberedEpc& epc);

// The text forms; each refuses, naming the rule, an EPC whose fields its binary form cannot hold.
// The bare identifier is TDT's BARE_IDENTIFIER level, and ADI-var's text element identifier
// ("ADI CAG 35962/PNO PQ7VZ4/SEQ M37GXB92"); the AIs are those of TDT's GS1_AI_JSON level.
Result<std::string> pureIdentityUri(
    const NumberedEpc& epc);                         // urn:epc:id:sgtin:0614141.812345.6789
Result<std::string> tagUri(const NumberedEpc& epc);  // urn:epc:tag:sgtin-96:3.0614141.812345.6789
Result<std::string> bareIdentifier(const NumberedEpc& epc);  // gtin=80614141123458;serial=6789
Result<AiList> aiList(const NumberedEpc& epc);               // (01) 80614141123458 (21) 6789
// The same, for a caller that writes many EPCs: the pure identity URI, tag URI or bare
// identifier appended to `out` (as it was on a refusal), and the AIs into `out`, whose
// elements' storage is used again.
std::optional<Refusal> appendText(const NumberedEpc& epc, Level level, std::string& out);
std::optional<Refusal> aiList(const NumberedEpc& epc, AiList& out);
std::string rawUri(const BitString& bits);  // urn:epc:raw:96.x3074257BF7194E4000001A85
// The bits of any raw URI (TDS 1.13 section 12.4): hex or decimal payload, control fields
// skipped; an AFI payload (an ISO UII, not an EPC) is refused (DoesNotFit, field "AFI").
Result<BitString> rawUriBits(std::string_view text);

// What a form lacks, given by the caller.
struct ParseOptions {
  std::string_view scheme = {};  // pure identity, bare identifier, AIs: the scheme to make
  std::string_view filter = "0";
  int companyPrefixLength = -1;  // bare identifier, AIs
};

// A tag URI, pure identity URI or raw URI, told apart by its prefix. A pure identity URI makes
// options.scheme, or else the first scheme of its kind the value fits (SGTIN-96 before SGTIN-198),
// never a deprecated one (GDTI-113).
Result<NumberedEpc> parseUri(std::string_view text, const ParseOptions& options = {});
Result<NumberedEpc> parseBareIdentifier(std::string_view text, const ParseOptions& options);
Result<NumberedEpc> fromAiList(const AiList& ais, const ParseOptions& options);

}  // namespace orvanel::tds
