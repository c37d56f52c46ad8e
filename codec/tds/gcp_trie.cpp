// GS1's GCP length table as a digit trie: its entries checked and built into the trie, the
// longest listed prefix of a key looked up, and the entries listed back; the table's date rule.
#include <algorithm>
#include <bit>
#include <utility>

#include "codec/tds/chars.h"
#include "codec/tds/gcp.h"
#include "codec/tds/gcp_internal.h"
#include "codec/tds/refuse.h"

namespace orvanel::tds {

using gcp_internal::kNone;
using gcp_internal::malformed;
using gcp_internal::validDate;

namespace {

std::optional<Refusal> checkEntry(const GcpEntry& e) {
  if (e.prefix.empty() || e.prefix.size() > kGcpMaxPrefix) {
    return refuse(RefusalKind::WrongLength, "prefix", e.position, e.prefix.size(), 1,
                  kGcpMaxPrefix);
  }
  if (auto i = firstNonDigit(e.prefix)) {
    return refuse(RefusalKind::BadCharacter, "prefix", e.position + *i);
  }
  const std::uint64_t least = std::max<std::uint64_t>(kGcpMinLength, e.prefix.size());
  if (e.length != 0 && (e.length < least || e.length > kGcpMaxLength)) {
    return refuse(RefusalKind::OutOfRange, "gcpLength", e.position, 0, least, kGcpMaxLength);
  }
  return std::nullopt;
}

}  // namespace

GcpTable::GcpTable() : nodes_{pack(1, 0, kNone)} {}

Result<GcpTable> GcpTable::build(std::string date, std::vector<GcpEntry> entries) {
  if (!validDate(date)) return malformed(0, "date");
  for (const auto& e : entries) {
    if (auto r = checkEntry(e)) return *r;
  }
  std::sort(entries.begin(), entries.end(), [](const GcpEntry& a, const GcpEntry& b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : a.position < b.position;
  });
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].prefix == entries[i - 1].prefix) {
      Refusal r = refuseNaming(RefusalKind::DuplicateEntry, {}, entries[i].prefix);
      r.position = entries[i].position;
      return r;
    }
  }

  // Breadth-first: the node of a prefix covers the sorted entries that start
  // with it, itself first; its children split the rest by the next digit.
  struct Span {
    std::uint32_t begin, end;
    std::uint32_t owner;  // nearest entry above with a GCP length, or kNoOwner
  };
  constexpr std::uint32_t kNoOwner = 0xFFFFFFFF;
  GcpTable table;
  table.date_ = std::move(date);
  table.entries_ = entries.size();
  table.nodes_.clear();
  std::vector<Span> queue{{0, std::uint32_t(entries.size()), kNoOwner}};
  std::size_t depth = 0, levelEnd = 1;
  for (std::size_t node = 0; node < queue.size(); ++node) {
    if (node == levelEnd) {
      ++depth;
      levelEnd = queue.size();
    }
    auto [b, end, owner] = queue[node];
    std::uint8_t value = kNone;
    if (b < end && entries[b].prefix.size() == depth) {
      const GcpEntry& e = entries[b];
      if (owner != kNoOwner && depth > entries[owner].length) {
        Refusal r = refuseNaming(RefusalKind::ConflictingEntry, entries[owner].prefix, e.prefix);
        r.position = e.position;
        return r;
      }
      value = e.length;
      owner = e.length != 0 ? b : kNoOwner;
      ++b;
    }
    std::uint16_t mask = 0;
    const auto first = std::uint32_t(queue.size());
    while (b < end) {
      const char digit = entries[b].prefix[depth];
      std::uint32_t e = b;
      while (e < end && entries[e].prefix[depth] == digit) ++e;
      queue.push_back({b, e, owner});
      mask = std::uint16_t(mask | (1u << (digit - '0')));
      b = e;
    }
    table.nodes_.push_back(pack(first, mask, value));
  }
  return table;
}

std::optional<unsigned> GcpTable::lookup(std::string_view digits) const noexcept {
  const std::uint8_t best = longest(digits);
  if (best == kNone || best == 0) return std::nullopt;
  return best;
}

bool GcpTable::listsNoCompanyPrefix(std::string_view digits) const noexcept {
  return longest(digits) == 0;
}

std::uint8_t GcpTable::longest(std::string_view digits) const noexcept {
  std::uint32_t node = 0;
  std::uint8_t best = kNone;
  const std::size_t n = std::min(digits.size(), kGcpMaxPrefix);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned d = digitValue(digits[i]);
    const std::uint64_t here = nodes_[node];
    const unsigned mask = maskOf(here);
    if (d > 9 || !((mask >> d) & 1u)) break;
    node = firstOf(here) + unsigned(std::popcount(mask & ((1u << d) - 1)));
    const std::uint8_t value = valueOf(nodes_[node]);
    if (value != kNone) best = value;
  }
  return best;
}

std::vector<GcpEntry> GcpTable::entries() const {
  std::vector<std::string> prefixes(nodes_.size());
  std::vector<GcpEntry> out;
  for (std::size_t node = 0; node < nodes_.size(); ++node) {
    const std::uint64_t here = nodes_[node];
    if (valueOf(here) != kNone) out.push_back({prefixes[node], valueOf(here), 0});
    std::uint32_t child = firstOf(here);
    for (char d = '0'; d <= '9'; ++d) {
      if ((maskOf(here) >> (d - '0')) & 1u) prefixes[child++] = prefixes[node] + d;
    }
  }
  std::sort(out.begin(), out.end(),
            [](const GcpEntry& a, const GcpEntry& b) { return a.prefix < b.prefix; });
  return out;
}

}  // namespace orvanel::tds
