// What the files of the numbered EPC schemes' codec (epc.h) share, and no other file uses. Each
// file does one job:
//   bits.h, bits.cpp    bits read and written n at a time; hex and bit text to bits and back
//   slots.h, slots.cpp  the slots one EPC is worked in, and which slot has which name
//   rules.cpp           TDT's EXTRACT and FORMAT rules, run over the slots
//   fields.cpp          each field's codec: read from bits, written to bits, checked as text
//   options.cpp         which option (partition row) a binary or a text takes
//   decode.cpp          the binary level read: from bits, hex and bit text
//   encode.cpp          the binary level written
//   levels.cpp          the tag URI, pure identity URI and bare identifier, written and read
//   raw_uri.cpp         the raw URI, written and read
//   ai_list.cpp         the GS1 AI list of an EPC, and an EPC made from one
//   epc.cpp             the schemes found by name and header, and a NumberedEpc's fields by name
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "codec/epc96.h"
#include "codec/tds/bits.h"
#include "codec/tds/chars.h"
#include "codec/tds/epc.h"
#include "codec/tds/refusal.h"
#include "codec/tds/refuse.h"
#include "codec/tds/scheme.h"
#include "codec/tds/slots.h"
#include "codec/tds/tdt_schemes.h"

namespace orvanel::tds::numbered {

using tdt::kCharsets;

// The scheme of each 8-bit header, nullptr for none.
inline constexpr auto kSchemeByHeader = [] {
  std::array<const Scheme*, 256> table{};
  for (const Scheme* s : tdt::kSchemes) table[s->header] = s;
  return table;
}();

// ---- refusals ----

// Built by the codec's one builder (refuse.h).
using tds::refuse;

// A refusal about the field in `slot`, named as the scheme names it.
inline Refusal fieldRefusal(const Scheme& s, RefusalKind kind, std::size_t slot,
                            std::size_t position, std::uint64_t minimum = 0,
                            std::uint64_t maximum = 0) {
  Refusal r = refuse(kind, s.slots[slot], position);
  r.minimum = minimum;
  r.maximum = maximum;
  return r;
}

// ---- characters ----

inline int hexValue(char c) { return epc96::hexValueOrNegative(c); }
inline char hexDigit(unsigned value) { return epc96::hexDigit<char>(value); }

// Decimal digits to a number; nullopt when not all digits or past 2^64 - 1. (fields.cpp)
std::optional<std::uint64_t> parseDecimal(std::string_view text);

// ---- a binary option's literals ----

// A literal's '0' and '1' characters, up to 64 of them, as an integer.
inline std::uint64_t literalValue(std::string_view literal) {
  std::uint64_t v = 0;
  for (char c : literal) v = (v << 1) | std::uint64_t(c == '1');
  return v;
}

// Whether a binary literal stands at `pos`: compared 64 bits at a time.
[[gnu::always_inline]] inline bool literalAt(const BitString& bits, std::size_t pos,
                                             const Token& t) {
  const std::string_view literal = t.literal;
  if (literal.size() <= 64) return bitsAt(bits, pos, literal.size()) == t.literalBits;
  for (std::size_t i = 0; i < literal.size(); i += 64) {
    const std::string_view part = literal.substr(i, 64);
    if (bitsAt(bits, pos + i, part.size()) != literalValue(part)) return false;
  }
  return true;
}

// ---- rules.cpp ----

// The level's EXTRACT rules (after it is read) or FORMAT rules (before it is written), in order;
// a rule that needs the company prefix length refuses without one (-1).
std::optional<Refusal> runRules(const Scheme& s, const LevelTable& level, bool extract,
                                Slots& slots, int companyPrefixLength);

// ---- fields.cpp ----

// A text level's field checked against its token: characters, length and range; `at` is where
// the field starts in the whole text, for the refusal's position.
std::optional<Refusal> checkText(const Scheme& s, const Token& t, std::string_view text,
                                 std::size_t at);

// Reads `bits` by one binary option into slots; nullopt when it fits. `reached` tells how far the
// option matched, `end` where its bits end.
std::optional<Refusal> readBinaryOption(const Scheme& s, const Option& option,
                                        const BitString& bits, Slots& slots, std::size_t& reached,
                                        std::size_t& end);

// Writes the slots by one binary option.
Result<BitString> writeBinaryOption(const Scheme& s, const Option& option, Slots& slots);

// ---- options.cpp ----

// The option of the level whose key is the company prefix length, or a refusal naming the lengths
// there are.
std::optional<Refusal> optionByCompanyPrefix(const LevelTable& level, int companyPrefixLength,
                                             int& index);

// The one binary option of the scheme that can read `bits`, when one can: the others refuse at
// a literal. nullptr when none can, or when the one found is not known without reading.
const Option* candidateOption(const Scheme& s, const BitString& bits);

// The option of every level that writes the EPC in these slots: by its company prefix length, or
// the first binary option that encodes it; and its bits.
Result<BitString> encodeOption(const Scheme& s, Slots& slots, int& index);

// The option that writes the EPC: its memo, or the one encoding finds.
std::optional<Refusal> findOption(const NumberedEpc& epc, Slots& slots, int& index);

// ---- levels.cpp ----

// After a text has been read into slots: the EPC, once its binary form is known to exist and the
// text is what the EPC writes (`written` is given the form's writer; nullptr checks no text).
Result<NumberedEpc> finishText(const Scheme& s, Slots& slots, std::string_view filter,
                               std::string_view text,
                               Result<std::string> (*written)(const NumberedEpc&));

// ---- raw_uri.cpp ----

constexpr std::string_view kRawPrefix = "urn:epc:raw:";

// The EPC of a raw URI's bits.
Result<NumberedEpc> parseRaw(std::string_view text);

}  // namespace orvanel::tds::numbered
