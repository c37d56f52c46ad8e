// GS1's GCP length table (codec/tds/gcp.h): any bytes are refused at a
// position inside them or give a table whose compact form reads back to the
// same entries, writes back to the same bytes, and answers every lookup as a
// plain longest-prefix scan of the entries does. The bytes read as a compact
// form are refused or written back unchanged. Half the inputs are the bytes
// themselves; the other half are a generator's: a table in XML or JSON whose
// entries the bytes choose, so that a run from no seed at all reaches tables
// that import, and a table it made is taken unless two of its entries clash.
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

// A table in GS1's XML (even first byte) or JSON, one entry for each three bytes after the
// first: a prefix of 1 to 12 digits, its digits, and a length of 0 or 4 to 12, but past 12
// (13) where the byte says so. Whether it may be refused: where it holds a length past 12, and
// where its entries clash, which only the table can tell.
struct Made {
  std::string text;
  bool outOfRange = false;
};

Made made(std::string_view bytes) {
  const bool xml = bytes.empty() || (static_cast<unsigned char>(bytes[0]) & 1) == 0;
  Made out;
  std::string& t = out.text;
  t = xml ? "<GCPPrefixFormatList date=\"2026-11-30\">"
          : R"({"GCPPrefixFormatList":{"date":"2026-11-30","entry":[)";
  for (std::size_t i = 1, n = 0; i + 3 <= bytes.size(); i += 3, ++n) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
    std::string prefix;
    const std::size_t digits = 1 + b(0) % 12;
    for (std::size_t d = 0; d < digits; ++d)
      prefix += char('0' + (b(1) >> (d % 8) ^ b(0) >> d % 3) % 10);
    const unsigned choice = b(2) % 11;
    const unsigned length = choice == 10 ? 13 : choice == 0 ? 0 : 3 + choice;
    out.outOfRange = out.outOfRange || length == 13 || (length != 0 && length < digits);
    const std::string value = std::to_string(length);
    if (xml) {
      t += "<entry prefix=\"" + prefix + "\" gcpLength=\"" + value + "\"/>";
    } else {
      t +=
          std::string(n ? "," : "") + R"({"prefix":")" + prefix + R"(","gcpLength":)" + value + "}";
    }
  }
  t += xml ? "</GCPPrefixFormatList>" : "]}}";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] >= 0x80) {
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Made table = made(bytes);
    auto parsed = parseGcpPrefixList(table.text);
    if (parsed) {
      checkTable(*parsed, table.text);
    } else {
      // A table of entries that fit is refused only for entries that clash, or for none.
      const RefusalKind kind = parsed.refusal().kind;
      require(kind == RefusalKind::DuplicateEntry || kind == RefusalKind::ConflictingEntry ||
              (kind == RefusalKind::WrongLength && parsed.refusal().field == "entry") ||
              (table.outOfRange && kind == RefusalKind::OutOfRange));
    }
    return 0;
  }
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
