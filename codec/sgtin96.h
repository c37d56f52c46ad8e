// The GS1 SGTIN-96 layout: a 96-bit string of header (8), filter (3),
// partition (3), company prefix and item reference (44 bits shared as the
// partition table says) and serial (38). Encoder and decoder both cut and join
// the bits by this one description.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel::sgtin96 {

constexpr std::size_t kEpcBits = 96;
constexpr std::size_t kEpcHexDigits = kEpcBits / 4;

struct FieldSpan {
  std::size_t offset;  // from the most significant bit, 0-based
  std::size_t width;
};

constexpr FieldSpan kHeader{0, 8};
constexpr FieldSpan kFilter{8, 3};
constexpr FieldSpan kPartition{11, 3};
constexpr std::size_t kCompanyOffset = 14;
constexpr std::size_t kCompanyAndItemBits = 44;
constexpr FieldSpan kSerial{58, 38};

// Company-prefix and item-reference widths for partition values 0 to 6.
// There is no row for 7.
struct PartitionRow {
  std::size_t companyBits;
  std::size_t itemBits;
  constexpr FieldSpan company() const { return {kCompanyOffset, companyBits}; }
  constexpr FieldSpan item() const { return {kCompanyOffset + companyBits, itemBits}; }
};

constexpr std::array<PartitionRow, 7> kPartitionTable = {
    {{40, 4}, {37, 7}, {34, 10}, {30, 14}, {27, 17}, {24, 20}, {20, 24}}};

// The table's row for a partition value, or nullopt outside 0 to 6.
std::optional<PartitionRow> partitionRow(std::int64_t partition);

// Largest value a field of this many bits holds.
constexpr std::int64_t maxValue(std::size_t bits) {
  return static_cast<std::int64_t>((std::uint64_t{1} << bits) - 1);
}

// The bits of one field cut out of a 96-bit string.
constexpr std::u16string_view cut(std::u16string_view bits, FieldSpan span) {
  return bits.substr(span.offset, span.width);
}

// "company.item.serial" as plain integers, written into `out`: no padding to
// GS1 digit counts. The label "URN:EPC:ID:SGTIN:" is never part of it.
void formUrnBody(std::int64_t company, std::int64_t item, std::int64_t serial, std::u16string& out);

// The window's fixed header and filter, and its default partition.
constexpr std::u16string_view kDefaultHeaderHex = u"30";
constexpr std::u16string_view kDefaultFilterBits = u"001";
constexpr int kDefaultPartition = 5;

}  // namespace orvanel::sgtin96
