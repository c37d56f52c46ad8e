// GS1's GCP length table (codec/tds/gcp.h): any bytes are refused at a
// position inside them or give a table whose compact form reads back to the
// same entries, writes back to the same bytes, and answers every lookup as a
// plain longest-prefix scan of the entries does. The bytes read as a compact
// form are refused or written back unchanged.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/tds/gcp.h"

namespace {

using namespace orvanel::tds;

void require(bool condition) {
  if (!condition) std::abort();
}

std::optional<unsigned> scan(const std::vector<GcpEntry>& entries, std::string_view digits) {
  std::size_t best = 0;
  std::optional<unsigned> length;
  for (const auto& e : entries) {
    if (e.prefix.size() > best && digits.substr(0, 12).starts_with(e.prefix)) {
      best = e.prefix.size();
      length = e.length ? std::optional<unsigned>(e.length) : std::nullopt;
    }
  }
  return length;
}

void checkTable(const GcpTable& table, std::string_view text) {
  const std::string bytes = table.serialise();
  auto back = GcpTable::deserialise(bytes);
  require(bool(back));
  const auto entries = table.entries();
  require(entries.size() == table.size());
  require(back->entries() == entries && back->date() == table.date());
  require(back->serialise() == bytes);
  // Each prefix, its neighbours and its extensions by the input's digits.
  std::vector<std::string> keys = {"", std::string(text.substr(0, 20))};
  for (const auto& e : entries) {
    for (const std::string_view tail : {"", "0", "9", "0000000000000", "5555555555555"}) {
      keys.push_back(e.prefix + std::string(tail));
    }
    std::string next = e.prefix;
    next.back() = next.back() == '9' ? '0' : char(next.back() + 1);
    keys.push_back(next + "1234567890");
    keys.push_back(e.prefix.substr(0, e.prefix.size() - 1));
  }
  for (const auto& key : keys) {
    const auto expected = scan(entries, key);
    require(table.lookup(key) == expected && back->lookup(key) == expected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto table = parseGcpPrefixList(bytes)) {
    checkTable(*table, bytes);
  } else {
    require(table.refusal().position <= size);
  }
  if (auto compact = GcpTable::deserialise(bytes)) {
    require(compact->serialise() == bytes);
    require(compact->entries().size() == compact->size());
  }
  return 0;
}
