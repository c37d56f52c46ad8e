// The Digital Link hostname of a '++' EPC (TDS 2.3 section 14.5.16), "id.example.com": in URN Code
// 40 (three characters of its upper-case alphabet in 16 bits), in 7-bit ASCII, or in 7-bit ASCII
// with the substitutions of Tables A and B (hostname_tables.h); written in the encoding of fewest
// bits, read in any.
#include <array>
#include <limits>
#include <string>

#include "codec/epc96.h"
#include "codec/tds/bits.h"
#include "codec/tds/hostname_tables.h"
#include "codec/tds/plus_internal.h"
#include "codec/tds/plus_reader.h"

namespace orvanel::tds {

namespace plus {
namespace {

constexpr std::size_t kLengthBits = 6, kMostUnits = (1U << kLengthBits) - 1;
constexpr std::size_t kCharBits7 = 7, kWordBits = 16;
constexpr std::string_view kCode40 = kAlphabets[kUrnCode40];  // ' ' first, for no character

// The escape codes of Tables B1, B2 and B3 and the tables.
constexpr std::array<std::span<const std::string_view>, 3> kTablesB = {
    hostname::kTableB1, hostname::kTableB2, hostname::kTableB3};

// A character a hostname (with its port) may hold, as 7-bit ASCII writes it.
constexpr bool hostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '-' || c == '.' ||
         c == ':';
}

Refusal badCharacter(std::size_t position) {
  return refuse(RefusalKind::BadCharacter, "hostname", position, 1);
}

// The host of a Digital Link that is a hostname (RFC 1123 section 2.1, RFC 952): labels of
// letters, digits and '-', neither first nor last, of 1 to 63 characters, between single dots,
// and perhaps a port of 1 to 65535 after a ':', as the field's alphabet allows. Malformed (detail
// "RFC 1123") at the first character that breaks it.
std::optional<Refusal> checkHostname(std::string_view host) {
  constexpr std::size_t kMostLabel = 63;
  const auto broken = [](std::size_t at) {
    Refusal r = refuse(RefusalKind::Malformed, "hostname", at, 1);
    r.detail = "RFC 1123";
    return r;
  };
  const std::size_t colon = std::min(host.find(':'), host.size());
  std::size_t label = 0;  // where the label being read starts
  for (std::size_t i = 0; i <= colon; ++i) {
    if (i == colon || host[i] == '.') {
      if (i == label) return broken(i == colon && i > 0 ? i - 1 : i);  // an empty label
      if (host[i - 1] == '-' || i - label > kMostLabel) return broken(i - 1);
      label = i + 1;
    } else if (host[i] == '-' && i == label) {
      return broken(i);
    } else if (!hostCharacter(host[i])) {  // within a label, neither '.' nor ':' comes here
      return broken(i);
    }
  }
  if (colon == host.size()) return std::nullopt;
  const std::string_view port = host.substr(colon + 1);
  unsigned value = 0;
  for (std::size_t i = 0; i < port.size(); ++i) {
    if (!isDigit(port[i]) || (i == 0 && port[i] == '0') || i == 5) return broken(colon + 1 + i);
    value = value * 10 + digitValue(port[i]);
  }
  if (port.empty() || value > 65535) return broken(colon + 1);
  return std::nullopt;
}

// The characters a piece of Table A or B starts with: elsewhere a character stands for itself.
constexpr auto kStartsAPiece = [] {
  std::array<bool, 256> starts{};
  for (const auto& piece : hostname::kTableA)
    starts[static_cast<unsigned char>(piece.text[0])] = true;
  for (const auto table : kTablesB) {
    for (std::string_view text : table) starts[static_cast<unsigned char>(text[0])] = true;
  }
  return starts;
}();

constexpr bool isLower(char c) { return c >= 'a' && c <= 'z'; }

// Tables B1 and B2 by their domains' two letters: the escape code times 128 plus the index, or
// -1 for a pair neither has.
constexpr auto kCountryDomains = [] {
  std::array<std::int16_t, 26 * 26> entries{};
  entries.fill(-1);
  for (std::size_t b = 0; b < 2; ++b) {
    for (std::size_t k = 0; k < kTablesB[b].size(); ++k) {
      const std::string_view text = kTablesB[b][k];
      entries[unsigned(text[1] - 'a') * 26 + unsigned(text[2] - 'a')] = std::int16_t(b * 128 + k);
    }
  }
  return entries;
}();
static_assert(
    [] {
      for (std::size_t b = 0; b < 2; ++b) {
        for (std::string_view text : kTablesB[b]) {
          if (text.size() != 3 || text[0] != '.' || !isLower(text[1]) || !isLower(text[2])) {
            return false;
          }
        }
      }
      return true;
    }(),
    "Tables B1 and B2 hold '.' and two letters alone");

// One step of the 7-bit encoding: its codes and the host's characters it stands for.
struct Step {
  std::array<std::uint8_t, 2> codes{};
  std::size_t units = 0, characters = 0;
};

// The 7-bit steps of fewest units from each place of the host to its end, the first of Tables
// B3, A, B1, B2 and a character alone on a tie (the order of GS1's demonstration page).
std::vector<Step> fewestSteps(std::string_view host) {
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> units(host.size() + 1, kNone);
  std::vector<Step> best(host.size() + 1);
  units[host.size()] = 0;
  for (std::size_t i = host.size(); i-- > 0;) {
    auto consider = [&](Step s) {
      const std::size_t after = units[i + s.characters];
      if (after != kNone && after + s.units < units[i]) {
        units[i] = after + s.units;
        best[i] = s;
      }
    };
    const std::string_view rest = host.substr(i);
    auto tableB = [&](std::size_t b) {
      for (std::size_t k = 0; k < kTablesB[b].size(); ++k) {
        if (rest.starts_with(kTablesB[b][k])) {
          consider({{std::uint8_t(b), std::uint8_t(k)}, 2, kTablesB[b][k].size()});
        }
      }
    };
    if (kStartsAPiece[static_cast<unsigned char>(host[i])]) {
      tableB(2);
      for (const auto& piece : hostname::kTableA) {
        if (rest.starts_with(piece.text)) consider({{piece.code, 0}, 1, piece.text.size()});
      }
      // B1 and B2 are country domains, '.' and two letters: found by the letters.
      if (rest.size() >= 3 && isLower(rest[1]) && isLower(rest[2])) {
        const std::int16_t entry =
            kCountryDomains[unsigned(rest[1] - 'a') * 26 + unsigned(rest[2] - 'a')];
        if (rest[0] == '.' && entry >= 0) {
          consider({{std::uint8_t(entry >> 7), std::uint8_t(entry & 127)}, 2, 3});
        }
      }
    }
    if (hostCharacter(host[i])) consider({{std::uint8_t(host[i]), 0}, 1, 1});
  }
  std::vector<Step> steps;
  if (units[0] == kNone) return steps;
  for (std::size_t i = 0; i < host.size(); i += best[i].characters) steps.push_back(best[i]);
  return steps;
}

void put(BitString& bits, std::uint64_t v, std::size_t n) { BitWriter{bits}.put(v, n); }

}  // namespace
}  // namespace plus

Result<BitString> plus::hostnameBits(std::string_view host) {
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (!hostCharacter(host[i])) return badCharacter(i);
  }
  if (host.empty()) return refuse(RefusalKind::DoesNotFit, "hostname", 0);
  if (auto r = checkHostname(host)) return *r;
  const bool code40 = host.size() <= kMostUnits &&
                      host.find_first_not_of(kCode40.substr(1)) == std::string_view::npos;
  const std::vector<Step> steps = fewestSteps(host);
  std::size_t units = 0;
  for (const Step& s : steps) units += s.units;
  const std::size_t code40Bits = (host.size() + 2) / 3 * kWordBits;
  const bool sevenBit = units <= kMostUnits && (!code40 || units * kCharBits7 < code40Bits);
  if (!code40 && !sevenBit) {
    return refuse(RefusalKind::WrongLength, "hostname", 0, std::max(units, host.size()), 1,
                  kMostUnits);
  }
  BitString bits;
  put(bits, sevenBit ? 1 : 0, 1);
  if (sevenBit) {
    put(bits, units, kLengthBits);
    for (const Step& s : steps) {
      for (std::size_t u = 0; u < s.units; ++u) put(bits, s.codes[u], kCharBits7);
    }
    return bits;
  }
  put(bits, host.size(), kLengthBits);
  for (std::size_t i = 0; i < host.size(); i += 3) {
    unsigned word = 0;
    for (std::size_t k = i; k < i + 3; ++k) {
      word = word * 40 + (k < host.size() ? unsigned(kCode40.find(host[k])) : 0);
    }
    put(bits, word + 1, kWordBits);
  }
  return bits;
}

std::optional<Refusal> plus::readHostname(Reader& in, std::string& host, bool& canonical) {
  const std::size_t at = in.pos();
  auto written = [&]() -> std::optional<Refusal> {
    // A tag's hostname is held to the rule a written one is, where its field starts.
    if (auto r = checkHostname(host)) {
      r->position = at;
      r->length = 0;
      return r;
    }
    const auto bits = hostnameBits(host);
    if (!bits || !in.readAs(at, *bits)) canonical = false;
    return std::nullopt;
  };
  if (!in.has(1 + kLengthBits)) return refuse(RefusalKind::WrongLength, "hostname", at, 0, 7, 0);
  const bool sevenBit = in.read(1) != 0;
  const std::size_t length = in.read(kLengthBits);
  if (length == 0) return refuse(RefusalKind::Malformed, "hostname", at + 1, kLengthBits);
  host.clear();
  if (!sevenBit) {
    for (std::size_t i = 0; i < length; i += 3) {
      if (!in.has(kWordBits)) return refuse(RefusalKind::WrongLength, "hostname", in.pos(), 0);
      const std::size_t word_at = in.pos();
      const auto word = static_cast<unsigned>(in.read(kWordBits));
      if (word == 0 || word > 40 * 40 * 40) return badCharacter(word_at);
      const unsigned n = word - 1;
      const unsigned chars[3] = {n / 1600, n / 40 % 40, n % 40};
      for (std::size_t k = i; k < i + 3 && k < length; ++k) {
        if (chars[k - i] == 0) return badCharacter(word_at);  // a space within the hostname
        host += kCode40[chars[k - i]];
      }
    }
    return written();
  }
  for (std::size_t units = 0; units < length;) {
    if (!in.has(kCharBits7)) return refuse(RefusalKind::WrongLength, "hostname", in.pos(), 0);
    const std::size_t code_at = in.pos();
    const auto code = static_cast<std::uint8_t>(in.read(kCharBits7));
    if (code < kTablesB.size()) {
      const auto table = kTablesB[code];
      if (units + 2 > length || !in.has(kCharBits7)) return badCharacter(code_at);
      const auto index = static_cast<std::size_t>(in.read(kCharBits7));
      if (index >= table.size()) return badCharacter(code_at);
      host += table[index];
      units += 2;
      continue;
    }
    const auto* piece = std::find_if(hostname::kTableA.begin(), hostname::kTableA.end(),
                                     [&](const auto& p) { return p.code == code; });
    if (piece != hostname::kTableA.end()) {
      host += piece->text;
    } else if (code == hostname::kOtherWww) {
      host += "www.";
    } else if (hostCharacter(char(code))) {
      host += char(code);
    } else {
      return badCharacter(code_at);
    }
    ++units;
  }
  return written();
}

}  // namespace orvanel::tds
