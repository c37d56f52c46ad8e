// The EPC binary carried in a Digital Link (GS1 "Digital Link URI: Compression Technical Standard
// for EPC binary strings" 1.0.0): after the host and any path of the stem, a last path segment
// "eh" and the bits in hex, or "ex" and the bits in base64url (RFC 4648 section 5), as
// https://id.gs1.org/eh30164596f40c0e5cbe991a83. Read liberally (hex of either case, trailing
// zero digits left out, base64 padding), written exactly: lower-case hex of whole 16-bit words,
// base64url without padding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "codec/tds/refusal.h"

namespace orvanel::tds {

enum class EpcBinary { None, Hex, Base64 };

// The kind of EPC binary a link carries: its last path segment (before any query or fragment) is
// "eh" or "ex" and more, and not the value of an AI (a segment of digits before it); None for a
// link that carries none.
EpcBinary epcBinaryOf(std::string_view link);

// The EPC binary of such a link as upper-case hex, with the zeros it may have left out: up to the
// length of the numbered scheme its header names, else to a whole 16-bit word. Refused as any
// Digital Link is for its characters and host (digitalLinkPath), with NotHex or BadCharacter
// (position: in the link), or UnknownForm for a link that carries none.
Result<std::string> epcHexOfDigitalLink(std::string_view link);

struct BitString;  // bits.h

// The link of an EPC's bits (whole 16-bit words, as Form::Hex writes them) on the stem.
void appendDigitalLinkBinary(const BitString& bits, EpcBinary kind, std::string_view stem,
                             std::string& out);

}  // namespace orvanel::tds
