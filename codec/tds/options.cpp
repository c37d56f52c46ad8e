// Which option of a level (one per partition table row, TDS 1.13 section 14.3.3, or ADI-var's
// two binary layouts) a binary or a text takes. Bits name their option by the partition value
// they hold (candidateOption, for decode.cpp); an EPC's fields name theirs by the length of their
// company prefix, or else by which of them are there and encode (encodeOption, for encode.cpp,
// and through findOption for every text level, as each writes what the binary can).
#include "codec/tds/epc_internal.h"

namespace orvanel::tds::numbered {

std::optional<Refusal> optionByCompanyPrefix(const LevelTable& level, int companyPrefixLength,
                                             int& index) {
  index = -1;
  for (std::size_t i = 0; i < level.options.size(); ++i) {
    if (level.options[i].key == unsigned(companyPrefixLength)) {
      index = static_cast<int>(i);
      return std::nullopt;
    }
  }
  Refusal r = refuse(RefusalKind::WrongLength, "gs1companyprefix");
  r.minimum = level.options.back().key;
  r.maximum = level.options.front().key;
  r.length = std::size_t(companyPrefixLength);
  r.detail = "partition table";
  return r;
}

// ---- from bits ----

namespace {

// False when a literal of the option (a partition value, mostly) is not in `bits`, so that
// readBinaryOption would refuse it too; true when they all are, or when a field of variable
// length hides where the next one starts. Reads no field, writes nothing.
bool literalsMatch(const Option& option, const BitString& bits) {
  BitReader in{bits};
  for (const Token& t : option.grammar) {
    std::size_t n = t.encoding == Encoding::Text ? 0 : t.bits;
    if (t.kind == TokenKind::Literal) {
      n = t.literal.size();
      if (in.has(n) && !literalAt(bits, in.pos, t)) return false;
    } else if (t.encoding == Encoding::String6) {
      if (t.bits == 0) return true;  // a variable 6-bit string ends at its 000000 code
      n = t.bits / 6 * 6;
    } else if (t.encoding == Encoding::String8) {
      n = t.bits / 8 * 8;
    }
    if (!in.has(n)) return true;
    in.pos += n;
  }
  return true;
}

// Where a scheme's binary options differ: a literal (the partition value) at the same place in
// each, after fields of fixed width, with a different value in each, so that the bits there
// name the one option that can be read.
struct OptionSelector {
  bool usable = false;
  std::size_t position = 0, width = 0;
  std::array<std::int8_t, 16> option{};  // by the literal's value; -1 for none
};

constexpr OptionSelector selectorOf(const Scheme& s) {
  OptionSelector sel;
  const auto options = s.levels[std::size_t(Level::Binary)].options;
  if (options.size() < 2 || options.size() > sel.option.size()) return sel;
  // The literals at fixed places in the first option, tried in turn.
  std::size_t pos = 0;
  for (const Token& first : options[0].grammar) {
    const bool literal = first.kind == TokenKind::Literal;
    if (literal && first.literal.size() <= 4) {
      sel.option.fill(-1);
      bool distinct = true;
      for (std::size_t o = 0; o < options.size() && distinct; ++o) {
        // The option's token at the same place.
        // (A flag and the value, not a pointer to the token: a sanitizer's check of a pointer
        // is no constant expression.)
        std::size_t at = 0;
        bool found = false;
        std::uint64_t value = 0;
        for (const Token& t : options[o].grammar) {
          if (at == pos && t.kind == TokenKind::Literal &&
              t.literal.size() == first.literal.size()) {
            found = true;
            value = t.literalBits;
            break;
          }
          if (t.kind == TokenKind::Literal) {
            at += t.literal.size();
          } else if (t.encoding == Encoding::Integer || t.encoding == Encoding::NumericString) {
            at += t.bits;
          } else {
            break;  // a field whose width may vary
          }
          if (at > pos) break;
        }
        distinct = found && sel.option[value] < 0;
        if (distinct) sel.option[value] = static_cast<std::int8_t>(o);
      }
      if (distinct) {
        sel.usable = true;
        sel.position = pos;
        sel.width = first.literal.size();
        return sel;
      }
    }
    if (literal) {
      pos += first.literal.size();
    } else if (first.encoding == Encoding::Integer || first.encoding == Encoding::NumericString) {
      pos += first.bits;
    } else {
      return sel;
    }
  }
  return sel;
}

}  // namespace

const Option* candidateOption(const Scheme& s, const BitString& bits) {
  static constexpr auto kSelectors = [] {  // made when the program is compiled
    std::array<OptionSelector, 256> all{};
    for (const Scheme* scheme : tdt::kSchemes) all[scheme->header] = selectorOf(*scheme);
    return all;
  }();
  const auto options = s.level(Level::Binary).options;
  if (options.size() == 1) return &options[0];
  const OptionSelector& sel = kSelectors[s.header];
  if (sel.usable) {
    if (sel.position + sel.width > bits.size) return nullptr;
    const int o = sel.option[bitsAt(bits, sel.position, sel.width)];
    return o < 0 ? nullptr : &options[std::size_t(o)];
  }
  for (const Option& option : options) {
    if (literalsMatch(option, bits)) return &option;
  }
  return nullptr;
}

// ---- from fields ----

Result<BitString> encodeOption(const Scheme& s, Slots& slots, int& index) {
  const LevelTable& binary = s.level(Level::Binary);
  if (auto r = runRules(s, binary, false, slots, companyPrefixLength(s, slots))) return *r;
  if (s.companyPrefixOptions) {
    if (auto r = optionByCompanyPrefix(binary, companyPrefixLength(s, slots), index)) return *r;
    return writeBinaryOption(s, binary.options[std::size_t(index)], slots);
  }
  // Options without a key (ADI-var): the first whose fields are all there and that encodes.
  std::optional<Refusal> first;
  for (std::size_t i = 0; i < binary.options.size(); ++i) {
    bool uses[kMaxSlots] = {};
    bool complete = true;
    for (const Token& t : binary.options[i].grammar) {
      if (t.kind != TokenKind::Field) continue;
      uses[t.slot] = true;
      complete = complete && !slots[t.slot].empty();
    }
    for (std::size_t f = 0; f < s.valueFields; ++f)
      complete = complete && (uses[f] || slots[f].empty());
    if (!complete) continue;
    auto bits = writeBinaryOption(s, binary.options[i], slots);
    if (bits) {
      index = int(i);
      return bits;
    }
    if (!first) first = bits.refusal();
  }
  if (first) return *first;
  return refuse(RefusalKind::DoesNotFit);
}

std::optional<Refusal> findOption(const NumberedEpc& epc, Slots& slots, int& index) {
  if (epc.option >= 0) {
    index = epc.option;
    return std::nullopt;
  }
  auto bits = encodeOption(*epc.scheme, slots, index);
  if (!bits) return bits.refusal();
  return std::nullopt;
}

}  // namespace orvanel::tds::numbered
