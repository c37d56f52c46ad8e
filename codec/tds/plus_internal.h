// What the files of the '+' schemes' codec (plus.h, TDS 2.x section 14.5) share, and no other
// file uses: the encodings of 14.5.6 and the choice among them, and the schemes' lookups.
// Each file does one job:
//   plus_numbers.h   the numbers of the integer encodings, of up to 512 bits and of up to 64
//   plus_reader.h    the bit reader, knowing where the padding starts
//   plus_decode.cpp  a '+' EPC read: its AIs by Table F's methods, then the data toggle's AIs
//   plus_encode.cpp  a '+' EPC written, each value in its shortest encoding
//   plus_bare.cpp    TDT's BARE_IDENTIFIER level, written and parsed
//   plus_hostname.cpp the '++' schemes' hostname, in its three encodings
//   plus_schemes.cpp the schemes by name and header, and their fields' names
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "codec/tds/ai_rules.h"
#include "codec/tds/chars.h"
#include "codec/tds/plus.h"
#include "codec/tds/refuse.h"

namespace orvanel::tds::plus {

using tdt::Component;
using tdt::Method;

inline constexpr std::size_t kEncodings = tdt::kEncodingChars.size();
static_assert(kEncodings == 6, "Table E has six encoding indicators");

// The alphabets of the encodings that map each character to a fixed number
// of bits (TDS 2.x 14.5.6.2-14.5.6.5); 7-bit ASCII is the character's code,
// URN Code 40 packs three characters of its alphabet, ' ' for none, in 16 bits.
inline constexpr std::array<std::string_view, kEncodings> kAlphabets{
    "",
    "0123456789ABCDEF",
    "0123456789abcdef",
    kBase64Url,
    "",
    " ABCDEFGHIJKLMNOPQRSTUVWXYZ-.:0123456789"};
inline constexpr std::array<unsigned, kEncodings> kCharBits{0, 4, 4, 6, 7, 0};
inline constexpr auto kInteger = static_cast<std::size_t>(tdt::Encoding::Integer);
inline constexpr auto kUrnCode40 = static_cast<std::size_t>(tdt::Encoding::UrnCode40);

// The fewest-bit encoding of a 14.5.6 value, the lower indicator on a tie;
// kEncodings when none takes every character.
inline std::size_t chooseEncoding(std::string_view s) {
  std::size_t best = kEncodings;
  for (std::size_t e = 0; e < kEncodings; ++e) {
    if (std::all_of(s.begin(), s.end(), [&](char c) { return inSet(tdt::kEncodingChars[e], c); }) &&
        (best == kEncodings || tdt::kBits[e][s.size()] < tdt::kBits[best][s.size()])) {
      best = e;
    }
  }
  return best;
}

// A method the bits of an AI cannot be read or written by.
inline Refusal notEncodable(std::string_view ai, std::size_t position) {
  Refusal r = refuse(RefusalKind::NotEncodable, ai, position);
  r.detail = "14.5.15";
  return r;
}

// The date after DSGTIN+'s date type (TDS 2.x 14.5.3), as 14.5.8 encodes a YYMMDD.
inline constexpr Component kYymmdd{Method::DateYYMMDD};

// An AI of an EPC that the GS1 forms may leave out, and the value its bits hold then: SGLN+'s
// extension (TDT 2.2's SGLN+ levels make AI 254 optional), which is "0" when there is none, as
// TDS 1.13 section 7.5 writes an SGLN without one. A read "0" is no AI 254, as there.
struct AbsentAi {
  std::string_view scheme, ai, value;
};
inline constexpr AbsentAi kAbsentAis[] = {{"SGLN+", "254", "0"}};

inline const AbsentAi* findAbsent(std::string_view scheme, std::string_view ai) {
  for (const auto& a : kAbsentAis) {
    if (a.scheme == scheme && a.ai == ai) return &a;
  }
  return nullptr;
}

// The hostname field of a '++' EPC (TDS 2.3 section 14.5.16, plus_hostname.cpp): a 1-bit
// encoding (0 URN Code 40, 1 7-bit), a 6-bit length (characters; 7-bit units, a Table B
// substitution counting two), then the characters. Written in the encoding of fewest bits, URN
// Code 40 on a tie: BadCharacter (field "hostname", position in it) for a character no hostname
// has, WrongLength past 63 characters or units.
Result<BitString> hostnameBits(std::string_view host);
// Reading one clears `canonical` where its bits are not those hostnameBits writes.
class Reader;
std::optional<Refusal> readHostname(Reader& in, std::string& host, bool& canonical);

// The scheme the artefacts name so, letter case as theirs; nullptr for none.
const tdt::PlusScheme* findScheme(std::string_view name);
// The refusal of a scheme name that is none of them.
Refusal unknownScheme(std::string_view name);

// Whether a key's value identifies one object, as an EPC's must: a GRAI, GDTI
// or GCN with its serial (TDS section 7), a GIAI or CPI with a reference after
// its company prefix (TDS URI grammar: GIAI and CPI references of 1 character
// or more).
inline bool completeForEpc(const tdt::AiRule& rule, std::string_view value) {
  if (rule.optional_second && value.size() == rule.first.fixed_chars) return false;
  return !rule.gcp_first || value.size() > kMinCompanyPrefix;
}

}  // namespace orvanel::tds::plus
