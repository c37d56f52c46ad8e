// The GCP length table's stored form: the trie written as serialise() lays it out (gcp.h),
// and read back only when it is one serialise() could have written.
#include <algorithm>
#include <bit>

#include "codec/tds/gcp.h"
#include "codec/tds/gcp_internal.h"
#include "codec/tds/refuse.h"
#include "codec/tds/stored_form.h"

namespace orvanel::tds {

using gcp_internal::kNone;
using gcp_internal::malformed;
using gcp_internal::validDate;
using stored::fnv1a;
using stored::get;
using stored::put;

namespace {

constexpr std::string_view kMagic = "OGCP";
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeader = 24;
constexpr std::size_t kNodeBytes = 2 + 1 + 4;
constexpr unsigned kDigitBits = 0x3FF;

}  // namespace

std::string GcpTable::serialise() const {
  std::string out;
  out.reserve(kHeader + date_.size() + nodes_.size() * kNodeBytes);
  out.append(kMagic);
  put(out, kVersion, 2);
  put(out, date_.size(), 2);
  put(out, entries_, 4);
  put(out, nodes_.size(), 4);
  put(out, 0, 8);
  out += date_;
  for (const auto node : nodes_) put(out, maskOf(node), 2);
  for (const auto node : nodes_) put(out, valueOf(node), 1);
  for (const auto node : nodes_) put(out, firstOf(node), 4);
  const std::uint64_t sum = fnv1a(std::string_view(out).substr(kHeader));
  for (int i = 0; i < 8; ++i) out[16 + std::size_t(i)] = static_cast<char>((sum >> (8 * i)) & 0xFF);
  return out;
}

Result<GcpTable> GcpTable::deserialise(std::string_view bytes) {
  auto wrongLength = [&](std::uint64_t expected) {
    return refuse(RefusalKind::WrongLength, {}, 0, bytes.size(), expected, expected);
  };
  if (bytes.size() < kHeader) return wrongLength(kHeader);
  if (!bytes.starts_with(kMagic)) {
    return refuseNaming(RefusalKind::UnknownHeader, {}, bytes.substr(0, 4));
  }
  const auto version = get(bytes, 4, 2);
  if (version != kVersion) {
    return refuse(RefusalKind::OutOfRange, "version", 4, 0, kVersion, kVersion);
  }
  const std::uint64_t dateSize = get(bytes, 6, 2);
  const std::uint64_t entries = get(bytes, 8, 4);
  const std::uint64_t nodes = get(bytes, 12, 4);
  const std::uint64_t expected = kHeader + dateSize + nodes * kNodeBytes;
  if (bytes.size() != expected) return wrongLength(expected);
  const std::uint64_t sum = fnv1a(bytes.substr(kHeader));
  if (get(bytes, 16, 8) != sum) {
    return refuse(RefusalKind::BadCheckDigit, "checksum", 16, 0, 0, sum);
  }
  const std::string_view date = bytes.substr(kHeader, dateSize);
  if (!validDate(date)) return malformed(kHeader, "date");
  if (nodes == 0) return malformed(12, "nodes");

  GcpTable table;
  table.date_ = std::string(date);
  table.entries_ = entries;
  const std::size_t n = nodes;
  const std::size_t masksAt = kHeader + dateSize, valuesAt = masksAt + 2 * n,
                    firstsAt = valuesAt + n;
  table.nodes_.resize(n);
  // The walk serialise() wrote: each node's children follow those of the
  // nodes before it, levels in order, at most 12 deep.
  std::size_t next = 1, depth = 0, levelEnd = 1, valued = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == levelEnd) {
      ++depth;
      levelEnd = next;
    }
    const auto mask = static_cast<std::uint16_t>(get(bytes, masksAt + 2 * i, 2));
    const auto value = static_cast<std::uint8_t>(get(bytes, valuesAt + i, 1));
    const auto first = static_cast<std::uint32_t>(get(bytes, firstsAt + 4 * i, 4));
    const bool goodValue =
        value == kNone
            ? (i == 0 || mask != 0)
            : i != 0 && (value == 0 || (value >= std::max<std::size_t>(kGcpMinLength, depth) &&
                                        value <= kGcpMaxLength));
    if ((mask & ~kDigitBits) || first != next || depth > kGcpMaxPrefix || !goodValue) {
      return malformed(masksAt + 2 * i, "node");
    }
    next += std::size_t(std::popcount(unsigned(mask)));
    if (next > n) return malformed(masksAt + 2 * i, "node");
    valued += value != kNone;
    table.nodes_[i] = pack(first, mask, value);
  }
  if (next != n || valued != entries) return malformed(8, "entries");
  return table;
}

}  // namespace orvanel::tds
