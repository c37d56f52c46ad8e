// The twelve '+' schemes of TDS 2.x (SGTIN+, DSGTIN+, ITIP+, SSCC+, SGLN+,
// GRAI+, GIAI+, GDTI+, GSRN+, GSRNP+, SGCN+, CPI+) and their twelve '++' twins of TDS 2.3
// (SGTIN++ ...), decoded from bits and encoded back. Their bits (TDS 2.x section 14.5) are an 8-bit
// header, a data toggle, a 3-bit filter, for DSGTIN+ a 4-bit date type and a 16-bit YYMMDD date,
// then the scheme's AIs one after the other, each encoded by the method Table F of GS1's TDT
// artefacts gives it. When the data toggle is 1, further AIs follow the EPC, each as its digits in
// 4 bits apiece (Table K gives how many) and its value encoded by the same methods. Zeros pad the
// rest.
//
// Variable-length alphanumeric values (14.5.6) carry a 3-bit encoding
// indicator (Table E); the encoder takes the encoding with the fewest bits
// (Table B), the lower indicator on a tie. The decoder reads any of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/tds/ai.h"
#include "codec/tds/refusal.h"

namespace orvanel::tds {

struct BitString;  // bits.h

struct PlusEpc {
  std::string_view scheme;  // "SGTIN+", ... (static storage)
  bool dataToggle = false;
  std::uint8_t filter = 0;
  // The scheme's AIs in their order (DSGTIN+: 01, 21, then its date's AI),
  // then the AIs after the EPC as the bits carry them.
  AiList ais;
  std::size_t epcAis = 0;  // how many of ais belong to the EPC
  // Whether these bits, less the zeros after them, are what encodePlus writes
  // for ais: false where an encoder chose a longer encoding than needed.
  bool canonical = true;
  // How many bits the EPC and its further AIs take, before the zeros after them.
  std::size_t bitLength = 0;
  // A '++' scheme's Digital Link hostname (TDS 2.3 section 14.5.16), "id.example.com"; empty for
  // a '+' scheme.
  std::string host;
  friend bool operator==(const PlusEpc&, const PlusEpc&) = default;
};

// The EPC its bits hold; the bits after the EPC (and its further AIs) must be 0. From hex
// digits (either case) or a text of '0' and '1' besides: NotHex or NotBits where the text is
// neither, WrongLength past kMaxEpcBits, longer than any EPC bank (EPC Gen2's 31 words).
Result<PlusEpc> decodePlus(const BitString& bits);
Result<PlusEpc> decodePlusHex(std::string_view hex);
Result<PlusEpc> decodePlusBits(std::string_view bits);
// The bits of hex digits, as decodePlusHex reads them.
std::optional<Refusal> plusBitsFromHex(std::string_view hex, BitString& bits);

// Why a key's value is no EPC's, where it is none: a GRAI, GDTI or GCN without the serial after
// its key (detail "serial"; minimum: the key's characters), a GIAI, CPI or GINC no longer than a
// company prefix (detail "company prefix"); DoesNotFit, its field the AI.
std::optional<Refusal> incompleteForEpc(const AiElement& key);

// The bits, padded with zeros to whole 16-bit words; WrongLength when they would be longer than
// kMaxEpcBits. The scheme's AIs may stand anywhere in the list; the others become the AIs
// after the EPC, in their order (but for an AI whose bits are all
// zeros, an SSCC of zeros, which never goes last, where it would read as
// padding), and set the data toggle. DSGTIN+ takes the
// first of its date AIs in the order 11, 13, 15, 16, 17, 7006, 7007 that has a
// 6-digit value. GRAI+, GDTI+ and SGCN+ need their key's serial.
// A '++' scheme needs its hostname (DoesNotFit, field "hostname", without one), which the
// encoding of fewest bits of 14.5.16 carries.
Result<BitString> encodePlus(std::string_view scheme, std::uint8_t filter, const AiList& ais,
                             std::string_view host = {});

// TDT's BARE_IDENTIFIER level: the EPC's own AIs labelled as the artefacts
// label them, "gtin=80614141123458;serial=6789" (DSGTIN+'s date last,
// "...;expDate=251231"; a '++' scheme's hostname after all, ";hostname=id.example.com");
// AIs after the EPC are not part of it. The parser
// gives the AIs a bare identifier of the scheme names, for encodePlus to check
// (UnknownForm when the text is not one of the scheme's, Malformed at the
// place it stops being one), and a '++' scheme's hostname into `host`.
std::string plusBareIdentifier(const PlusEpc& epc);
bool plusSchemeDated(std::string_view scheme);  // DSGTIN+
// Whether the text starts as some '+' scheme's bare identifier ("gcn=", ...).
bool startsAsPlusBareIdentifier(std::string_view text);
Result<AiList> parsePlusBareIdentifier(std::string_view scheme, std::string_view text,
                                       std::string* host = nullptr);
bool plusSchemeHosted(std::string_view scheme);  // a '++' scheme

// The '+' schemes' names in the artefacts' order; the name as the artefacts
// spell it of the scheme so named in any letter case, or of that header;
// empty for none.
std::vector<std::string_view> plusSchemeNames();
std::string_view plusSchemeNamed(std::string_view name);
std::string_view plusSchemeForHeader(unsigned header);
// The artefacts' name of the EPC's element i (i < epc_ais): "gtin",
// "serial", DSGTIN+'s "expDate", ...
std::string_view plusFieldName(const PlusEpc& epc, std::size_t i);

}  // namespace orvanel::tds
