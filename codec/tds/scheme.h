// The shape of the EPC scheme tables that scripts/gen_tdt.py writes from GS1's Tag Data
// Translation (TDT) 2.2 artefacts: per scheme its binary header and length, and per level (binary,
// tag URI, pure identity URI, bare identifier, GS1 AI JSON) the options of its grammar, one per
// partition table row (TDS 1.13 section 14.3.3), as tokens, and the rules that derive one field
// from others. The encoding methods a binary field names are those of TDS 1.13 sections 14.3
// and 14.4.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace orvanel::tds {

enum class Level : std::uint8_t { Binary, TagUri, PureUri, Bare, AiJson };
inline constexpr std::size_t kLevels = 5;

// How a field's text becomes bits (TDS 1.13 section 14.3).
enum class Encoding : std::uint8_t {
  Text,           // a text level's field: no bits
  Integer,        // "Integer", "Partition Table", "Fixed Width Integer": a b-bit binary integer
  NumericString,  // "Numeric String": the digits with a "1" before them, as an integer
  String7,        // "String": 7-bit characters, then zero bits up to the field's length
  String6,        // "6-bit CAGE/DoDAAC" (fixed count) and "6-Bit Variable String" (to 000000)
  String8,        // USDOD-96: 8-bit characters padded on the left with spaces
};

enum class TokenKind : std::uint8_t { Literal, Field, AiStart };

struct Token {
  TokenKind kind = TokenKind::Literal;
  std::string_view literal = {};  // the literal text or bits; the AI of an AiStart
  std::uint64_t literalBits = 0;  // a binary literal of at most 64 bits as an integer
  std::uint8_t slot = 0;          // the field, by the scheme's slot number
  Encoding encoding = Encoding::Text;
  std::uint16_t bits = 0;     // binary fields; 0 for a variable 6-bit string
  std::int8_t length = -1;    // exact digits (integers) or characters, -1 when free
  std::uint8_t minChars = 0;  // text length bounds, an escape triplet counting as one
  std::uint8_t maxChars = 255;
  bool hasRange = false;  // a decimal field: minimum..maximum apply
  std::uint64_t minimum = 0;
  std::uint64_t maximum = 0;
  std::uint8_t charset = 0;  // index into tdt::kCharsets
  char padChar = '\0';
  std::string_view absentValue = {};  // an AI left out of the list when this is its value
};

// A regular-expression character class of the artefacts as masks of ASCII codes. Escaped
// characters are those a URI writes as %XX (TDS 1.13 Table A-1).
struct Charset {
  std::string_view expression;
  std::uint64_t low, high;                // characters written as themselves
  std::uint64_t escapedLow, escapedHigh;  // characters written as %XX
  bool hashFirst;                         // "#" first, then the class (ADI-var serials)

  constexpr bool plain(unsigned char c) const {
    return c < 64 ? (low >> c) & 1 : c < 128 ? (high >> (c - 64)) & 1 : false;
  }
  constexpr bool escaped(unsigned char c) const {
    return c < 64 ? (escapedLow >> c) & 1 : c < 128 ? (escapedHigh >> (c - 64)) & 1 : false;
  }
  constexpr bool allows(unsigned char c) const { return plain(c) || escaped(c); }
};

enum class ArgKind : std::uint8_t { Slot, Number, CompanyPrefixLength, Literal };
struct Arg {
  ArgKind kind = ArgKind::Slot;
  std::uint8_t slot = 0;
  std::uint16_t number = 0;
  std::string_view literal = {};
};

// A TDT rule: EXTRACT rules run after a level is parsed, FORMAT rules before it is written.
enum class Op : std::uint8_t { Substr, Concat, Checksum, UrnEncode, UrnDecode };
struct Rule {
  bool extract = false;
  Op op = Op::Substr;
  std::uint8_t dest = 0;
  std::uint8_t charset = 0;
  std::uint8_t argc = 0;
  std::array<Arg, 4> args = {};
};

struct Option {
  unsigned key;  // the company prefix length of a partition row; 0 where options have no key
  std::span<const Token> grammar;  // how the level is written
  std::span<const Token> parse;    // how it is read (the binary level reads its grammar)
};

struct LevelTable {
  bool present = false;
  std::string_view prefix = {};  // "urn:epc:tag:sgtin-96:", "gtin=", ...
  std::span<const Option> options = {};
  std::span<const Rule> rules = {};
};

inline constexpr std::size_t kMaxSlots = 24;
inline constexpr std::size_t kMaxValueFields = 6;

struct Scheme {
  std::string_view name;        // "SGTIN-96"
  std::string_view tagUriName;  // "sgtin-96"
  unsigned header;              // the first 8 bits
  unsigned bits;                // 0 for the variable-length schemes
  bool companyPrefixOptions;    // one option per GS1 Company Prefix length
  bool deprecated;              // read, but never chosen for a value that names no scheme
  unsigned valueFields;         // slots 0 .. valueFields-1 make an EPC value
  std::span<const std::string_view> slots;
  std::string_view aiKeys;  // the AIs of the GS1 AI JSON level, comma-separated
  std::array<LevelTable, kLevels> levels;

  const LevelTable& level(Level l) const { return levels[static_cast<std::size_t>(l)]; }
};

}  // namespace orvanel::tds
