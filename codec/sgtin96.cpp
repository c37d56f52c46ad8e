#include "codec/sgtin96.h"

#include "codec/convert.h"

namespace orvanel::sgtin96 {

std::optional<PartitionRow> partitionRow(std::int64_t partition) {
  if (partition < 0 || partition >= static_cast<std::int64_t>(kPartitionTable.size())) {
    return std::nullopt;
  }
  return kPartitionTable[static_cast<std::size_t>(partition)];
}

void formUrnBody(std::int64_t company, std::int64_t item, std::int64_t serial,
                 std::u16string& out) {
  out.clear();
  AppendIntText(company, out);
  out += u'.';
  AppendIntText(item, out);
  out += u'.';
  AppendIntText(serial, out);
}

}  // namespace orvanel::sgtin96
