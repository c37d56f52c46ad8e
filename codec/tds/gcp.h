// GS1's table of GS1 Company Prefix (GCP) lengths, GCPPrefixFormatList, as
// GS1 publishes it in XML or JSON, read from bytes in memory, checked, and
// kept as a compact digit trie whose binary form is written and read here.
// A GTIN, GLN or SSCC does not say where its GCP ends; the table maps leading
// digits of the key (in its GTIN-13 alignment) to that length, the longest
// listed prefix deciding (GS1 RFID/Barcode Interoperability Guideline). A
// length of 0 marks a range holding no GCP (restricted circulation numbers,
// ISSN, ISBN, coupons). Each prefix is 1 to 12 digits; each other length is 4
// to 12 digits (GS1 General Specifications 1.4.4), never shorter than its
// prefix, and no prefix may lie inside a GCP that a shorter entry fixes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <orvanel/epc.hpp>

#include "codec/tds/refusal.h"

namespace orvanel::tds {

inline constexpr std::size_t kGcpMaxPrefix = 12;
inline constexpr unsigned kGcpMinLength = kShortestCompanyPrefix;
inline constexpr unsigned kGcpMaxLength = kLongestCompanyPrefix;

struct GcpEntry {
  std::string prefix;        // 1 to 12 digits
  std::uint8_t length = 0;   // 0: no GCP under this prefix
  std::size_t position = 0;  // where its prefix starts in the source, for refusals
  friend bool operator==(const GcpEntry& a, const GcpEntry& b) {
    return a.prefix == b.prefix && a.length == b.length;
  }
};

class GcpTable {
 public:
  GcpTable();

  // Checks the entries (any order) and the date (empty, or YYYY-MM-DD then
  // printable ASCII, at most 64 bytes) and builds the trie; a refusal's
  // position is the offending entry's.
  static Result<GcpTable> build(std::string date, std::vector<GcpEntry> entries);

  // The GCP length for the longest listed prefix of `digits`, or nothing when
  // none matches or the match lists 0. Pass the key's digits from where its
  // GCP may start, in GTIN-13 alignment:
  // - GTIN-14 (AI 01, 02): digits 2 to 14, without the indicator digit;
  // - GTIN-13: all 13; GTIN-12 (UPC-A): "0" then its 12 digits;
  // - SSCC (AI 00): digits 2 to 18, without the extension digit;
  // - GLN (414, 417), GRAI, GIAI, GSRN, GDTI, GCN and other keys that start
  //   with the GCP: the key as it is.
  // Only the first 12 digits matter; the walk stops at the first non-digit.
  // The length may exceed what was passed: callers check it fits their key.
  std::optional<unsigned> lookup(std::string_view digits) const noexcept;
  // Whether the longest listed prefix of `digits` lists 0: GS1 gives it no company prefix (a
  // restricted circulation number, or one not assigned).
  bool listsNoCompanyPrefix(std::string_view digits) const noexcept;

  const std::string& date() const noexcept { return date_; }
  std::size_t size() const noexcept { return entries_; }
  std::size_t nodes() const noexcept { return nodes_.size(); }
  // Every entry, in prefix order (positions 0).
  std::vector<GcpEntry> entries() const;

  // The compact form (all integers little-endian):
  //   0  "OGCP"         magic
  //   4  u16 version    1
  //   6  u16 D          date length in bytes
  //   8  u32 entries
  //  12  u32 N          trie nodes, the root first, in breadth-first order
  //  16  u64 checksum   FNV-1a 64 of every byte from offset 24 on
  //  24  D bytes        the table's date
  //      N x u16        child mask: bit d set when digit d follows
  //      N x u8         value: 0xFF none, else the listed length
  //      N x u32        index of the node's first child
  std::string serialise() const;
  // Refuses anything serialise() did not write: wrong magic (UnknownHeader),
  // version (OutOfRange), size (WrongLength), checksum (BadCheckDigit) or a
  // trie that is not one (Malformed).
  static Result<GcpTable> deserialise(std::string_view bytes);

 private:
  std::string date_;
  std::size_t entries_ = 0;
  // One word a node, so that each step of a lookup touches one cache line:
  // bits 0-31 the first child's index, 32-41 the child mask, 42-49 the value.
  static std::uint64_t pack(std::uint32_t first, unsigned mask, std::uint8_t value) noexcept {
    return first | std::uint64_t(mask) << 32 | std::uint64_t(value) << 42;
  }
  static std::uint32_t firstOf(std::uint64_t node) noexcept { return std::uint32_t(node); }
  static unsigned maskOf(std::uint64_t node) noexcept { return unsigned(node >> 32) & 0x3FF; }
  static std::uint8_t valueOf(std::uint64_t node) noexcept { return std::uint8_t(node >> 42); }
  std::uint8_t longest(std::string_view digits) const noexcept;  // the value listed, or none
  std::vector<std::uint64_t> nodes_;
};

// GS1's GCPPrefixFormatList in XML (attributes <entry prefix="0614141"
// gcpLength="7"/> or child elements <entry><prefix>..</prefix>
// <gcpLength>..</gcpLength></entry>) or JSON ({"GCPPrefixFormatList":
// {"date":"..","entry":[{"prefix":"0614141","gcpLength":7},..]}}, the length
// a number or a string), told apart by the first character after any
// byte-order mark and white space. The date must start YYYY-MM-DD.
Result<GcpTable> parseGcpPrefixList(std::string_view bytes);

}  // namespace orvanel::tds

// The library's table (<orvanel/epc.hpp>) is the codec's, and a caller's options name it.
struct orvanel::GcpTable::State {
  tds::GcpTable table;
};

namespace orvanel::tds {
inline const GcpTable* gcpOf(const ReadOptions& options) noexcept {
  return options.gcp ? &options.gcp->state().table : nullptr;
}
}  // namespace orvanel::tds
