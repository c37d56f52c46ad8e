// The GS1 SGTIN-96 layout (TDS 1.13 section 14.5.1): a 96-bit string of
// header (8), filter (3), partition (3), company prefix and item reference (44
// bits shared as the partition table says) and serial (38). The partition
// table is SGTIN-96's binary options in GS1's Tag Data Translation artefacts,
// read from the generated tables at compile time: the one partition table of
// the window, the command lines and the TDS codec.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <orvanel/sgtin96.hpp>

#include "codec/tds/tdt_schemes.h"

namespace orvanel::sgtin96 {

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

// Company prefix and item reference of one partition value: their bits, and
// their decimal digits L and K (together 13, the GTIN-14 less its check digit).
struct PartitionRow {
  std::size_t companyBits;
  std::size_t itemBits;
  unsigned companyDigits;
  unsigned itemDigits;
  constexpr FieldSpan company() const { return {kCompanyOffset, companyBits}; }
  constexpr FieldSpan item() const { return {kCompanyOffset + companyBits, itemBits}; }
};

namespace detail {
// TDT writes each option's grammar as: header, filter, partition (a literal),
// company prefix, item reference, serial.
constexpr std::array<PartitionRow, 7> partitionTable() {
  std::array<PartitionRow, 7> rows{};
  const auto& options = tds::tdt::kSGTIN_96.levels[0].options;
  if (options.size() != rows.size()) throw "SGTIN-96 has not 7 partition rows";
  for (const auto& option : options) {
    const auto& g = option.grammar;
    if (g.size() != 6 || g[2].literalBits >= rows.size()) throw "unexpected SGTIN-96 option";
    rows[g[2].literalBits] = {g[3].bits, g[4].bits, unsigned(g[3].length), unsigned(g[4].length)};
  }
  return rows;
}
}  // namespace detail

// Rows for partition values 0 to 6; there is no row for 7.
inline constexpr std::array<PartitionRow, 7> kPartitionTable = detail::partitionTable();
static_assert(kPartitionTable[0].companyBits == 40 && kPartitionTable[0].itemBits == 4 &&
              kPartitionTable[6].companyBits == 20 && kPartitionTable[6].itemBits == 24 &&
              kPartitionTable[5].companyDigits == 7 && kPartitionTable[5].itemDigits == 6);

// The table's row for a partition value, or nullopt outside 0 to 6.
constexpr std::optional<PartitionRow> partitionRow(std::int64_t partition) {
  if (partition < 0 || partition >= static_cast<std::int64_t>(kPartitionTable.size())) {
    return std::nullopt;
  }
  return kPartitionTable[static_cast<std::size_t>(partition)];
}

// Largest value a field of this many bits holds.
constexpr std::int64_t maxValue(std::size_t bits) {
  return static_cast<std::int64_t>((std::uint64_t{1} << bits) - 1);
}

}  // namespace orvanel::sgtin96
