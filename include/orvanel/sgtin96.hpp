/// \file
/// SGTIN-96, the commonest EPC, on its own: its fields as the integers its 96 bits hold (TDS 1.13
/// section 14.5.1), read from hex and written in its text forms without asking for memory, for
/// programs that turn streams of reads into text. The GS1 rules beyond the bit layout: which
/// fields are an SGTIN-96 at all (check()), and the inputs an EPC is made from (a GTIN with its
/// company prefix length, a pure identity or tag URI, a filter, a serial). Texts are ASCII bytes;
/// a refusal is the library's one Refusal (`<orvanel/refusal.hpp>`).
///
/// The writers write from `out` on and return the end; kLongestForm bytes hold any of them.
#pragma once

#include <orvanel/export.h>
#include <orvanel/refusal.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

/// SGTIN-96's fields, rules and forms.
namespace orvanel::sgtin96 {

/// The fields of an SGTIN-96's bits, as integers.
struct Fields {
  /// The 8-bit header, 3-bit filter and 3-bit partition.
  ///@{
  unsigned header, filter, partition;
  ///@}
  /// The company prefix, item reference (indicator digit first) and 38-bit serial.
  ///@{
  std::uint64_t company, item, serial;
  ///@}
  /// The same fields.
  friend constexpr bool operator==(const Fields&, const Fields&) = default;
};

inline constexpr std::size_t kEpcBits = 96;                 ///< its length in bits
inline constexpr std::size_t kEpcHexDigits = kEpcBits / 4;  ///< its length in hex digits
inline constexpr unsigned kEpcHeader = 0x30;                ///< its header (TDS section 14.2)
inline constexpr unsigned kLastFilter = 7;                  ///< the largest filter value
inline constexpr unsigned kLastPartition = 6;               ///< the last row of its partition table
inline constexpr std::uint64_t kLastSerial = (std::uint64_t{1} << 38) - 1;  ///< 274877906943
inline constexpr unsigned kFewestCompanyDigits = 6;  ///< a company prefix of partition 6
inline constexpr unsigned kMostCompanyDigits = 12;   ///< a company prefix of partition 0
inline constexpr std::size_t kGtinDigits = 14;       ///< a GTIN-14
inline constexpr std::size_t kLongestForm = 64;      ///< room for any form but the Digital Link
/// The fields of its TDT definition, in the order of its pure identity URI.
inline constexpr std::array<std::string_view, 3> kFieldNames = {"gs1companyprefix", "itemref",
                                                                "serial"};

/// The partition whose company prefix has this many digits (6 to 12).
constexpr unsigned partitionForCompanyDigits(unsigned digits) noexcept {
  return kMostCompanyDigits - digits;
}

/// 24 hex digits of either case split into the fields of the SGTIN-96 layout, whatever the header
/// (check() tells whether they are an SGTIN-96); partition 7 leaves company, item and serial 0.
/// \return false, setting nothing, for a text that is not 24 hex digits
ORVANEL_API bool readHex(std::string_view hex, Fields& out) noexcept;
/// The fields as 24 upper-case hex digits, from `out` on; false, writing nothing, when a field
/// does not fit its bits or the partition has no row.
ORVANEL_API bool writeHex(const Fields& fields, char* out) noexcept;

/// Why TDS does not allow these fields as an SGTIN-96 EPC, or nothing when it does:
/// UnknownHeader (detail: the header in hex) for a header other than 30; NoPartitionRow (maximum:
/// the partition); OutOfRange (field "gs1companyprefix" or "itemref", detail: the value in
/// decimal, maximum: 10^L - 1 or 10^K - 1).
ORVANEL_API std::optional<Refusal> check(const Fields& fields) noexcept;

/// The forms of fields that check() accepts. Company prefix and item reference are zero-padded
/// to their partition's L and K digits; the serial is plain decimal.
///@{
ORVANEL_API char* writeCompanyPrefix(const Fields& fields, char* out) noexcept;
ORVANEL_API char* writeItemReference(const Fields& fields, char* out) noexcept;
ORVANEL_API char* writePureIdentityUri(const Fields& fields, char* out) noexcept;
ORVANEL_API char* writeTagUri(const Fields& fields, char* out) noexcept;
ORVANEL_API char* writeGtin14(const Fields& fields, char* out) noexcept;
ORVANEL_API char* writeSerial(const Fields& fields, char* out) noexcept;
///@}

/// Where writeGs1Forms() ended each form.
struct Gs1FormsEnd {
  char* elementString;  ///< the end of "(01)GTIN(21)serial"
  char* digitalLink;    ///< the end of "STEM/01/GTIN/21/serial"
};
/// Its GS1 Application Identifiers 01 and 21 in two forms at once, the GTIN worked out once for
/// both: the element string from `out` on, then the Digital Link (GS1 Digital Link 1.1 section
/// 4.4; a serial of digits needs no escape), which takes kLongestForm bytes and the stem.
ORVANEL_API Gs1FormsEnd writeGs1Forms(const Fields& fields, std::string_view stem,
                                      char* out) noexcept;

/// The GS1 inputs, parsed; a refusal's detail is the text refused.
///@{
/// A filter value, 0 to 7, in decimal: OutOfRange, field "filter".
ORVANEL_API Result<unsigned> parseFilter(std::string_view text);
/// A company prefix length, 6 to 12: OutOfRange, field "companyPrefixLength".
ORVANEL_API Result<unsigned> parseCompanyDigits(std::string_view text);
/// A serial as TDS writes it for SGTIN-96, decimal without leading zeros, 0 to 274877906943:
/// BadCharacter or OutOfRange, field "serial".
ORVANEL_API Result<std::uint64_t> parseSerial(std::string_view text);
/// A GTIN-8, -12, -13 or -14 (padded on the left to 14 digits) with a right check digit, split
/// into company prefix and item reference (indicator digit first) by the company prefix length;
/// header 30, `filter`, `serial`. Field "gtin": BadCharacter, WrongLength (length: its digits) or
/// BadCheckDigit (maximum: the right digit).
ORVANEL_API Result<Fields> fromGtin(std::string_view gtin, unsigned companyDigits, unsigned filter,
                                    std::uint64_t serial);
/// urn:epc:id:sgtin:C.I.S (its filter from `filter`) or urn:epc:tag:sgtin-96:F.C.I.S, C and I 13
/// digits together, C 6 to 12. `hasFilter` tells which form it was, so that a caller can refuse a
/// second filter. UnknownForm for neither; Malformed with the position of the first wrong
/// character; the serial's refusals.
ORVANEL_API Result<Fields> fromUri(std::string_view uri, unsigned filter,
                                   bool* hasFilter = nullptr);
///@}

}  // namespace orvanel::sgtin96
