// The GS1 Tag Data Standard (TDS) rules for SGTIN-96 beyond the bit layout, on
// the 96 bits as integers (epc96.h) for speed: which EPCs are SGTIN-96 at all
// (header 30, a partition row, company prefix and item reference within their
// digit counts), the standard text forms (pure identity URI, tag URI, GTIN-14)
// and the GS1 inputs an EPC is encoded from (GTIN-8/12/13/14 with a company
// prefix length, URIs, filter, serial). Texts are ASCII bytes, as the command
// lines read and write them; refusals are the codec's one Refusal.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "codec/epc96.h"
#include "codec/tds/refusal.h"

namespace orvanel::tds {

constexpr unsigned kSgtin96Header = 0x30;
constexpr unsigned kLastFilter = 7;
constexpr std::uint64_t kLastSerial = (std::uint64_t{1} << sgtin96::kSerial.width) - 1;
constexpr unsigned kFewestCompanyDigits = 6;
constexpr unsigned kMostCompanyDigits = 12;
constexpr std::size_t kGtinDigits = 14;

// Decimal digits of company prefix (L) and item reference (K) by partition:
// the one partition table (codec/sgtin96_layout.h).
inline constexpr const auto& kPartitionDigits = sgtin96::kPartitionTable;

// The partition whose company prefix has this many digits (6 to 12).
constexpr unsigned partitionForCompanyDigits(unsigned digits) {
  return kMostCompanyDigits - digits;
}

// Why TDS does not allow these fields as an SGTIN-96 EPC, or nothing when it
// does. `fields` comes from epc96::split (partition 7 leaves the rest 0):
// - UnknownHeader, detail the header in hex: not 30;
// - NoPartitionRow, maximum the partition value;
// - OutOfRange, field "gs1companyprefix" or "itemref", detail the value in
//   decimal, maximum 10^L - 1 or 10^K - 1.
std::optional<Refusal> check(const epc96::Fields& fields) noexcept;

// The forms of an EPC that check() accepts, each written from `out` on; they
// return the end. Company prefix and item reference are zero-padded to L and
// K digits; the serial is plain decimal.
char* writeCompanyPrefix(const epc96::Fields& fields, char* out) noexcept;  // L digits
char* writeItemReference(const epc96::Fields& fields, char* out) noexcept;  // K digits
char* writePureIdentityUri(const epc96::Fields& fields, char* out) noexcept;
char* writeTagUri(const epc96::Fields& fields, char* out) noexcept;
char* writeGtin14(const epc96::Fields& fields, char* out) noexcept;
// Room enough for the longest of these forms.
constexpr std::size_t kLongestForm = 64;

// Its GS1 Application Identifiers 01 and 21 in two forms at once, the GTIN worked out once for
// both: the element string "(01)GTIN(21)serial" from `out` on, then the Digital Link
// "STEM/01/GTIN/21/serial" (GS1 Digital Link 1.1 section 4.4; a serial of digits needs no
// escape). Returns the end of each; the Digital Link takes kLongestForm bytes and the stem.
struct Gs1FormsEnd {
  char* elementString;
  char* digitalLink;
};
Gs1FormsEnd writeGs1Forms(const epc96::Fields& fields, std::string_view stem, char* out) noexcept;

// The fields of its TDT definition, in the order of its pure identity URI.
inline constexpr std::array<std::string_view, 3> kFieldNames = {"gs1companyprefix", "itemref",
                                                                "serial"};

// The GS1 check digit of a run of decimal digits (weights 3, 1, 3, ... from
// the right).
unsigned checkDigit(std::string_view digits) noexcept;

// The GS1 inputs, parsed; a refusal's detail is the text refused.
// A filter value, 0 to 7, in decimal: OutOfRange, field "filter".
Result<unsigned> parseFilter(std::string_view text);
// A company prefix length, 6 to 12: OutOfRange, field "companyPrefixLength".
Result<unsigned> parseCompanyDigits(std::string_view text);
// A serial as TDS writes it for SGTIN-96: decimal without leading zeros,
// 0 to 274877906943. BadCharacter or OutOfRange, field "serial".
Result<std::uint64_t> parseSerial(std::string_view text);
// A GTIN-8, -12, -13 or -14 (padded on the left to 14 digits) with a right
// check digit, split into company prefix and item reference (indicator digit
// first) by the company prefix length; header 30, `filter`, `serial`. Field
// "gtin": BadCharacter, WrongLength (length: its digits) or BadCheckDigit
// (maximum: the right digit).
Result<epc96::Fields> fromGtin(std::string_view gtin, unsigned companyDigits, unsigned filter,
                               std::uint64_t serial);
// urn:epc:id:sgtin:C.I.S (filter from `filter`) or
// urn:epc:tag:sgtin-96:F.C.I.S. C and I are 13 digits together, C 6 to 12.
// `hasFilter` tells which form it was, so that a caller can reject a second
// filter. UnknownForm for neither; Malformed with the position of the first
// wrong character; the serial's refusals.
Result<epc96::Fields> fromUri(std::string_view uri, unsigned filter, bool* hasFilter = nullptr);

}  // namespace orvanel::tds
