// Walks the generated TDT tables: a level is read by matching its tokens (literals, and fields
// checked by encoding, digits, range and character set), then its EXTRACT rules; it is written by
// its FORMAT rules, then its tokens. Every text form is read back by writing it again: only the
// canonical text of an EPC is accepted (no leading zeros, upper-case escapes, the right check
// digit).
#include "codec/tds/epc.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <optional>

#include "codec/epc96.h"
#include "codec/tds/percent.h"
#include "codec/tds/sgtin96.h"
#include "codec/text.h"
#include "orvanel/tdt_schemes.h"

namespace orvanel::tds {
namespace {

using tdt::kCharsets;

// ---- working storage: the slots of one scheme, text in a fixed arena ----

// The bytes every field of one EPC takes together, its text levels' included: far more than the
// longest scheme writes (ADI-var's tag URI, under 200), so that only a text too long for its
// level fills it, and is refused (WrongLength) when it does.
constexpr std::size_t kSlotArenaBytes = 4096;

class Slots {
 public:
  // The scheme's slots, all empty; no slot past them is ever read or written.
  explicit Slots(const Scheme& s) {
    std::fill_n(view_.begin(), std::min(s.slots.size(), view_.size()), std::string_view{});
  }
  std::string_view operator[](std::size_t i) const { return view_[i]; }
  // Room for n characters at the returned pointer (nullptr when the arena is full), then
  // take() the ones written there into a slot.
  char* room(std::size_t n) { return n <= arena_.size() - used_ ? arena_.data() + used_ : nullptr; }
  void take(std::size_t slot, const char* end) {
    const std::size_t n = std::size_t(end - (arena_.data() + used_));
    view_[slot] = std::string_view(arena_.data() + used_, n);
    used_ += n;
  }
  // false when the arena is full
  bool set(std::size_t slot, std::string_view text) {
    const std::size_t from = used_;
    if (!append(text)) return false;
    finish(slot, from);
    return true;
  }
  void refer(std::size_t slot, std::string_view text) { view_[slot] = text; }
  // Start a text to be appended a character at a time, then finished into a slot.
  std::size_t mark() const { return used_; }
  bool append(std::string_view text) {
    if (text.size() > arena_.size() - used_) return false;
    std::copy(text.begin(), text.end(), arena_.begin() + used_);
    used_ += text.size();
    return true;
  }
  bool push(char c) {
    if (used_ == arena_.size()) return false;
    arena_[used_++] = c;
    return true;
  }
  void finish(std::size_t slot, std::size_t from) {
    view_[slot] = std::string_view(arena_.data() + from, used_ - from);
  }

 private:
  std::array<std::string_view, kMaxSlots> view_;  // the scheme's slots cleared by the constructor
  std::array<char, kSlotArenaBytes> arena_;       // not cleared: only the bytes written are read
  std::size_t used_ = 0;
};

Refusal refuse(RefusalKind kind, std::string_view field = {}, std::size_t position = 0) {
  return Refusal{.kind = kind, .field = std::string(field), .position = position};
}

Refusal fieldRefusal(const Scheme& s, RefusalKind kind, std::size_t slot, std::size_t position,
                     std::uint64_t minimum = 0, std::uint64_t maximum = 0) {
  Refusal r = refuse(kind, s.slots[slot], position);
  r.minimum = minimum;
  r.maximum = maximum;
  return r;
}

std::size_t slotNamed(const Scheme& s, std::string_view name) {
  for (std::size_t i = 0; i < s.slots.size(); ++i) {
    if (s.slots[i] == name) return i;
  }
  return kMaxSlots;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits to a number; nullopt when not all digits or past 2^64 - 1.
std::optional<std::uint64_t> parseDecimal(std::string_view text) {
  std::uint64_t v = 0;
  if (text.size() <= 19) {  // no 19-digit number passes 2^64 - 1
    // A field of no digits (a partition row with L + K = 12) is 0.
    for (char c : text) {
      if (!isDigit(c)) return std::nullopt;
      v = v * 10 + std::uint64_t(c - '0');
    }
    return v;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::size_t writeDecimal(std::uint64_t v, int width, char* out) {
  return std::size_t(epc96::writePaddedDecimal(v, width > 0 ? std::size_t(width) : 0, out) - out);
}

int hexValue(char c) { return epc96::hexValueOrNegative(c); }
char hexDigit(unsigned value) { return epc96::hexDigit<char>(value); }

// TDS 1.13 Table G-1: a 6-bit code is the low six bits of an ASCII code from 0x20 to 0x5F.
char sixBitChar(unsigned code) { return static_cast<char>(code < 32 ? code + 64 : code); }
int sixBitCode(unsigned char c) { return c >= 0x20 && c <= 0x5F ? c & 0x3F : -1; }

// ---- bits ----

// The n bits from `pos` as an integer, n <= 57: one 64-bit window over the bytes. Bytes past
// the end of the store read as zero.
[[gnu::always_inline]] inline std::uint64_t window(const BitString& bits, std::size_t pos,
                                                   std::size_t n) {
  if (n == 0) return 0;
  const std::size_t first = pos >> 3;
  std::uint64_t w = 0;
  if (first + 8 <= bits.bytes.size()) {
    std::memcpy(&w, bits.bytes.data() + first, 8);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  } else {
    for (std::size_t i = 0; i < 8; ++i) {
      w = (w << 8) | (first + i < bits.bytes.size() ? bits.bytes[first + i] : 0u);
    }
  }
  return (w << (pos & 7)) >> (64 - n);
}

// The n bits from `pos` as an integer; of more than 64 bits, the last 64.
[[gnu::always_inline]] inline std::uint64_t bitsAt(const BitString& bits, std::size_t pos,
                                                   std::size_t n) {
  if (n > 64) {
    pos += n - 64;
    n = 64;
  }
  if (n <= 57) return window(bits, pos, n);
  return window(bits, pos, n - 32) << 32 | window(bits, pos + n - 32, 32);
}

struct BitReader {
  const BitString& bits;
  std::size_t pos = 0;
  bool has(std::size_t n) const { return n <= bits.size && pos <= bits.size - n; }
  [[gnu::always_inline]] std::uint64_t take(std::size_t n) {
    const std::uint64_t v = bitsAt(bits, pos, n);
    pos += n;
    return v;
  }
  [[gnu::always_inline]] std::uint64_t peek(std::size_t n) const { return bitsAt(bits, pos, n); }
};

struct BitWriter {
  BitString& bits;
  // The low n bits of v (zeros above the 64th), a byte at a time.
  bool put(std::uint64_t v, std::size_t n) {
    if (n > BitString::kMaxBits - bits.size) return false;
    if (n > 64) {
      bits.size += n - 64;  // the store starts zero: leading zero bits need no writing
      n = 64;
    }
    if (n > 57) {  // two writes of at most 57 bits each
      putShort(v >> 32, n - 32);
      n = 32;
    }
    putShort(v, n);
    return true;
  }
  // n <= 57 bits, ORed into one 64-bit window over the bytes (the store starts zero).
  void putShort(std::uint64_t v, std::size_t n) {
    if (n == 0) return;
    const std::size_t first = bits.size >> 3, shift = 64 - n - (bits.size & 7);
    const std::uint64_t w = (v & (~std::uint64_t{0} >> (64 - n))) << shift;
    bits.size += n;
    if (first + 8 <= bits.bytes.size()) {
      std::uint64_t old;
      std::memcpy(&old, bits.bytes.data() + first, 8);
      std::uint64_t big = w;
      if constexpr (std::endian::native == std::endian::little) big = __builtin_bswap64(w);
      old |= big;
      std::memcpy(bits.bytes.data() + first, &old, 8);
      return;
    }
    for (std::size_t i = 0; first + i < bits.bytes.size() && i < 8; ++i) {
      bits.bytes[first + i] |= std::uint8_t(w >> (56 - 8 * i));
    }
  }
};

// A literal's '0' and '1' characters, up to 64 of them, as an integer.
std::uint64_t literalValue(std::string_view literal) {
  std::uint64_t v = 0;
  for (char c : literal) v = (v << 1) | std::uint64_t(c == '1');
  return v;
}

// A binary literal of more than 64 bits, 64 at a time; false when the store is full.
bool putLiteral(BitWriter& out, std::string_view literal) {
  for (std::size_t i = 0; i < literal.size(); i += 64) {
    const std::string_view part = literal.substr(i, 64);
    if (!out.put(literalValue(part), part.size())) return false;
  }
  return true;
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

// ---- the options of a level ----

int optionIndexByKey(const LevelTable& level, unsigned key) {
  for (std::size_t i = 0; i < level.options.size(); ++i) {
    if (level.options[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

// ---- rules ----

std::optional<Refusal> runRules(const Scheme& s, const LevelTable& level, bool extract,
                                Slots& slots, int companyPrefixLength) {
  for (const Rule& rule : level.rules) {
    if (rule.extract != extract) continue;
    auto number = [&](const Arg& a) -> long {
      return a.kind == ArgKind::CompanyPrefixLength ? companyPrefixLength : long{a.number};
    };
    auto text = [&](const Arg& a) {
      return a.kind == ArgKind::Literal ? a.literal : slots[a.slot];
    };
    for (std::size_t i = 0; i < rule.argc; ++i) {
      if (rule.args[i].kind == ArgKind::CompanyPrefixLength && companyPrefixLength < 0) {
        return refuse(RefusalKind::MissingCompanyPrefixLength);
      }
    }
    const std::size_t from = slots.mark();
    bool ok = true;
    std::string_view src = text(rule.args[0]);
    const Charset& set = kCharsets[rule.charset];
    switch (rule.op) {
      case Op::Substr: {
        const long start = number(rule.args[1]);
        const long count = rule.argc > 2 ? number(rule.args[2]) : long(src.size()) - start;
        if (start < 0 || count < 0 || std::size_t(start) + std::size_t(count) > src.size()) {
          return fieldRefusal(s, RefusalKind::WrongLength, rule.args[0].slot, 0, std::size_t(start),
                              src.size());
        }
        slots.refer(rule.dest, src.substr(std::size_t(start), std::size_t(count)));
        continue;
      }
      case Op::Concat:
        for (std::size_t i = 0; i < rule.argc; ++i) ok = ok && slots.append(text(rule.args[i]));
        break;
      case Op::Checksum:
        if (!std::all_of(src.begin(), src.end(), isDigit)) {
          return fieldRefusal(s, RefusalKind::BadCharacter, rule.args[0].slot, 0);
        }
        ok = slots.push(char('0' + checkDigit(src)));
        break;
      case Op::UrnEncode:
        // TDS 1.13 Table A-1: what the URI may not hold as itself, it writes as %XX.
        ok = PercentEncode(
            src, [&](unsigned char c) { return set.plain(c); },
            [&](char c) { return slots.push(c); });
        break;
      case Op::UrnDecode: {
        const std::size_t bad = PercentDecode(src, [&](char c) { return slots.push(c); });
        if (bad == kPercentFull) ok = false;
        if (bad < src.size())
          return fieldRefusal(s, RefusalKind::Malformed, rule.args[0].slot, bad);
        break;
      }
    }
    if (!ok) {  // more than the slots' arena holds
      Refusal r = fieldRefusal(s, RefusalKind::WrongLength, rule.dest, 0, 0, kSlotArenaBytes);
      r.length = src.size();
      return r;
    }
    slots.finish(rule.dest, from);
  }
  return std::nullopt;
}

// ---- a field's text checked against its token ----

std::optional<Refusal> checkText(const Scheme& s, const Token& t, std::string_view text,
                                 std::size_t at) {
  const Charset& set = kCharsets[t.charset];
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++count) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (i == 0 && set.hashFirst) {
      if (c != '#') return fieldRefusal(s, RefusalKind::BadCharacter, t.slot, at + i);
      continue;
    }
    if (c == '%' && (set.escapedLow | set.escapedHigh)) {
      // An escape triplet counts as one character (TDS 1.13 section 14.3.2); any character of
      // Table A-1 may come escaped, in either case (section 5), though only some must.
      const int hi = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
      const int lo = hi >= 0 ? hexValue(text[i + 2]) : -1;
      if (lo < 0 || !set.allows(static_cast<unsigned char>(hi * 16 + lo))) {
        return fieldRefusal(s, RefusalKind::BadCharacter, t.slot, at + i);
      }
      i += 2;
      continue;
    }
    if (!set.plain(c)) return fieldRefusal(s, RefusalKind::BadCharacter, t.slot, at + i);
  }
  if ((t.length >= 0 && count != std::size_t(t.length)) || count < t.minChars ||
      count > t.maxChars) {
    Refusal r = fieldRefusal(s, RefusalKind::WrongLength, t.slot, at,
                             t.length >= 0 ? std::size_t(t.length) : t.minChars,
                             t.length >= 0 ? std::size_t(t.length) : t.maxChars);
    r.length = count;
    return r;
  }
  if (t.hasRange && set.plain('0') && !set.plain('A')) {
    const auto v = parseDecimal(text);
    if (!v || *v < t.minimum || *v > t.maximum) {
      return fieldRefusal(s, RefusalKind::OutOfRange, t.slot, at, t.minimum, t.maximum);
    }
  }
  return std::nullopt;
}

// ---- binary ----

std::optional<Refusal> readField(const Scheme& s, const Token& t, BitReader& in, Slots& slots) {
  const std::size_t at = in.pos;
  const std::size_t from = slots.mark();
  const Charset& set = kCharsets[t.charset];
  auto tooShort = [&] { return fieldRefusal(s, RefusalKind::WrongLength, t.slot, at); };
  switch (t.encoding) {
    case Encoding::Text: break;
    case Encoding::Integer:
    case Encoding::NumericString: {
      if (!in.has(t.bits)) return tooShort();
      const std::uint64_t v = in.take(t.bits);
      if (v < t.minimum || v > t.maximum) {
        return fieldRefusal(s, RefusalKind::OutOfRange, t.slot, at, t.minimum, t.maximum);
      }
      char* digits = slots.room(24);
      if (!digits) return tooShort();
      const std::size_t n = t.length == 0 ? 0 : writeDecimal(v, t.length, digits);
      // TDS 1.13 section 14.4.6: a Numeric String's integer starts with the digit 1.
      if (t.encoding == Encoding::NumericString && (n == 0 || digits[0] != '1')) {
        return fieldRefusal(s, RefusalKind::OutOfRange, t.slot, at, t.minimum, t.maximum);
      }
      slots.take(t.slot, digits + n);
      return std::nullopt;
    }
    case Encoding::String7: {
      // TDS 1.13 section 14.4.2: characters up to the first zero one, then zero bits only.
      if (!in.has(t.bits)) return tooShort();
      const std::size_t end = in.pos + t.bits;
      bool ended = false;
      while (in.pos + 7 <= end && !ended) {
        // Up to eight characters from one window of bits.
        const std::size_t n = std::min<std::size_t>((end - in.pos) / 7, 8);
        const std::uint64_t w = in.peek(7 * n);
        const std::size_t from = in.pos;
        for (std::size_t k = 0; k < n && !ended; ++k) {
          const auto c = static_cast<unsigned char>((w >> (7 * (n - 1 - k))) & 0x7F);
          in.pos = from + 7 * (k + 1);
          if (c == 0) {
            ended = true;
          } else if (!set.plain(c) && !set.escaped(c)) {
            return fieldRefusal(s, RefusalKind::BadCharacter, t.slot, from + 7 * k);
          } else {
            slots.push(char(c));
          }
        }
      }
      while (in.pos < end) {
        const std::size_t n = std::min<std::size_t>(end - in.pos, 57);
        if (const std::uint64_t v = in.take(n)) {
          // Where the first bit set is: as many bits back as v is wide.
          const std::size_t first = in.pos - std::size_t(std::bit_width(v));
          return fieldRefusal(s, RefusalKind::NonZeroPadding, t.slot, first);
        }
      }
      break;
    }
    case Encoding::String6: {
      // Fixed: t.bits / 6 characters. Variable (TDS 1.13 section 14.4.8): up to a 000000 code.
      const std::size_t fixed = t.bits / 6;
      for (std::size_t n = 0; fixed ? n < fixed : true; ++n) {
        if (!in.has(6)) return tooShort();
        if (!fixed && in.peek(6) == 0) break;
        const std::size_t here = in.pos;
        const char c = sixBitChar(unsigned(in.take(6)));
        const bool allowed = n == 0 && set.hashFirst ? c == '#' : set.plain(c) || set.escaped(c);
        if (!allowed) return fieldRefusal(s, RefusalKind::BadCharacter, t.slot, here);
        if (!slots.push(c)) return tooShort();
      }
      break;
    }
    case Encoding::String8: {
      if (!in.has(t.bits)) return tooShort();
      bool padding = true;
      for (std::size_t n = 0; n < t.bits / 8u; ++n) {
        const std::size_t here = in.pos;
        const char c = char(in.take(8));
        if (padding && c == t.padChar) continue;
        padding = false;
        if (!set.plain(static_cast<unsigned char>(c))) {
          return fieldRefusal(s, RefusalKind::BadCharacter, t.slot, here);
        }
        slots.push(c);
      }
      break;
    }
  }
  slots.finish(t.slot, from);
  const std::size_t count = slots[t.slot].size();
  if (count < t.minChars || count > t.maxChars) {
    Refusal r = fieldRefusal(s, RefusalKind::WrongLength, t.slot, at, t.minChars, t.maxChars);
    r.length = count;
    return r;
  }
  return std::nullopt;
}

std::optional<Refusal> writeField(const Scheme& s, const Token& t, std::string_view text,
                                  BitWriter& out) {
  auto full = [&] { return fieldRefusal(s, RefusalKind::DoesNotFit, t.slot, 0); };
  switch (t.encoding) {
    case Encoding::Text: return std::nullopt;
    case Encoding::Integer:
    case Encoding::NumericString: {
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isDigit(text[i])) return fieldRefusal(s, RefusalKind::BadCharacter, t.slot, i);
      }
      const bool canonical = t.length >= 0 ? text.size() == std::size_t(t.length)
                                           : !text.empty() && (text.size() == 1 || text[0] != '0');
      if (!canonical && t.encoding == Encoding::Integer) {
        Refusal r = fieldRefusal(s, RefusalKind::WrongLength, t.slot, 0,
                                 t.length < 0 ? 1 : t.length, t.length < 0 ? 20 : t.length);
        r.length = text.size();
        if (t.length < 0 && !text.empty()) r.kind = RefusalKind::Malformed;  // a leading zero
        return r;
      }
      const auto v = parseDecimal(text);
      if (!v || *v < t.minimum || *v > t.maximum || (t.bits < 64 && (*v >> t.bits) != 0)) {
        return fieldRefusal(s, RefusalKind::OutOfRange, t.slot, 0, t.minimum, t.maximum);
      }
      return out.put(*v, t.bits) ? std::nullopt : std::optional(full());
    }
    case Encoding::String7:
    case Encoding::String6:
    case Encoding::String8: {
      const Charset& set = kCharsets[t.charset];
      const unsigned width = t.encoding == Encoding::String7   ? 7
                             : t.encoding == Encoding::String6 ? 6
                                                               : 8;
      if (text.size() < t.minChars || text.size() > t.maxChars ||
          (t.bits && text.size() * width > t.bits)) {
        Refusal r =
            fieldRefusal(s, RefusalKind::WrongLength, t.slot, 0, t.minChars,
                         t.bits ? std::min<std::size_t>(t.maxChars, t.bits / width) : t.maxChars);
        r.length = text.size();
        return r;
      }
      std::size_t written = 0;
      if (t.encoding == Encoding::String8) {
        for (; written + text.size() < t.bits / 8u; ++written) {
          if (!out.put(static_cast<unsigned char>(t.padChar), 8)) return full();
        }
        written *= 8;
      }
      for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool allowed = i == 0 && set.hashFirst ? c == '#' : set.plain(c) || set.escaped(c);
        const int code = width == 6 ? sixBitCode(c) : c;
        if (!allowed || code <= 0) return fieldRefusal(s, RefusalKind::BadCharacter, t.slot, i);
        if (!out.put(unsigned(code), width)) return full();
        written += width;
      }
      if (t.bits && !out.put(0, t.bits - written)) return full();
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Reads one binary option; nullopt when it fits. `reached` tells how far the option matched.
std::optional<Refusal> readBinaryOption(const Scheme& s, const Option& option,
                                        const BitString& bits, Slots& slots, std::size_t& reached,
                                        std::size_t& end) {
  BitReader in{bits};
  for (const Token& t : option.grammar) {
    reached = in.pos;
    if (t.kind == TokenKind::Literal) {
      const std::size_t n = t.literal.size();
      if (!in.has(n)) return refuse(RefusalKind::WrongLength, {}, in.pos);
      if (!literalAt(bits, in.pos, t)) {
        return refuse(RefusalKind::NoPartitionRow, "partition", in.pos);
      }
      in.pos += n;
    } else if (auto r = readField(s, t, in, slots)) {
      reached = in.pos + 1;  // a field refusal outranks a literal that did not match
      return r;
    }
  }
  end = in.pos;
  return std::nullopt;
}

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

OptionSelector selectorOf(const Scheme& s) {
  OptionSelector sel;
  const auto options = s.level(Level::Binary).options;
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
        std::size_t at = 0;
        const Token* found = nullptr;
        for (const Token& t : options[o].grammar) {
          if (at == pos && t.kind == TokenKind::Literal &&
              t.literal.size() == first.literal.size()) {
            found = &t;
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
        const std::uint64_t value = found ? found->literalBits : 0;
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

// The one binary option of the scheme that can read `bits`, when one can: the others refuse at
// a literal. nullptr when none can, or when the one found is not known without reading.
const Option* candidateOption(const Scheme& s, const BitString& bits) {
  static const auto kSelectors = [] {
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

void toEpc(const Scheme& s, const Slots& slots, int option, Epc& epc) {
  epc.scheme = &s;
  for (std::size_t i = 0; i < epc.fields.size(); ++i) {
    epc.fields[i].clear();  // then appended to: its storage is used again
    if (i < s.valueFields) epc.fields[i].append(slots[i]);
  }
  epc.option = option;
}

Epc toEpc(const Scheme& s, const Slots& slots, int option = -1) {
  Epc epc;
  toEpc(s, slots, option, epc);
  return epc;
}

// The option that writes the EPC: its memo, or the one encoding finds.
std::optional<Refusal> findOption(const Epc& epc, Slots& slots, int& index);

void fromEpc(const Epc& epc, Slots& slots) {
  for (std::size_t i = 0; i < epc.scheme->valueFields; ++i) slots.refer(i, epc.fields[i]);
}

// The option of every level that writes this EPC: by its company prefix length, or the first
// binary option that encodes it.
Result<BitString> encodeOption(const Scheme& s, Slots& slots, int& index);

int companyPrefixLength(const Scheme& s, const Slots& slots) {
  // Each scheme's slot of the GS1 Company Prefix, found by name once.
  static const auto kCompanyPrefixSlot = [] {
    std::array<std::size_t, 256> slot{};
    for (const Scheme* scheme : tdt::kSchemes) {
      slot[scheme->header] = slotNamed(*scheme, "gs1companyprefix");
    }
    return slot;
  }();
  const std::size_t gcp = kCompanyPrefixSlot[s.header];
  return gcp < s.valueFields ? int(slots[gcp].size()) : -1;
}

Result<BitString> encodeWith(const Scheme& s, const Option& option, Slots& slots) {
  BitString bits;
  BitWriter out{bits};
  for (const Token& t : option.grammar) {
    if (t.kind == TokenKind::Literal) {
      const std::size_t n = t.literal.size();
      if (n <= 64 ? !out.put(t.literalBits, n) : !putLiteral(out, t.literal)) {
        return refuse(RefusalKind::DoesNotFit);
      }
    } else if (auto r = writeField(s, t, slots[t.slot], out)) {
      // A refusal about a field a FORMAT rule made names the field it was made from.
      for (const Rule& rule : s.level(Level::Binary).rules) {
        if (!rule.extract && rule.dest == t.slot && rule.argc > 1) {
          r->field = std::string(s.slots[rule.args[rule.argc - 1].slot]);
        }
      }
      return *r;
    }
  }
  return bits;
}

Result<BitString> encodeOption(const Scheme& s, Slots& slots, int& index) {
  const LevelTable& binary = s.level(Level::Binary);
  if (auto r = runRules(s, binary, false, slots, companyPrefixLength(s, slots))) return *r;
  if (s.companyPrefixOptions) {
    const int gcp = companyPrefixLength(s, slots);
    index = optionIndexByKey(binary, unsigned(gcp));
    if (index < 0) {
      Refusal r = refuse(RefusalKind::WrongLength, "gs1companyprefix");
      r.minimum = binary.options.back().key;
      r.maximum = binary.options.front().key;
      r.length = std::size_t(gcp);
      return r;
    }
    return encodeWith(s, binary.options[std::size_t(index)], slots);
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
    auto bits = encodeWith(s, binary.options[i], slots);
    if (bits) {
      index = int(i);
      return bits;
    }
    if (!first) first = bits.refusal();
  }
  if (first) return *first;
  return refuse(RefusalKind::DoesNotFit);
}

std::optional<Refusal> findOption(const Epc& epc, Slots& slots, int& index) {
  if (epc.option >= 0) {
    index = epc.option;
    return std::nullopt;
  }
  auto bits = encodeOption(*epc.scheme, slots, index);
  if (!bits) return bits.refusal();
  return std::nullopt;
}

// ---- text levels ----

std::optional<Refusal> appendLevel(const Epc& epc, Level which, std::string& out) {
  if (!epc.scheme) return refuse(RefusalKind::UnknownScheme);
  const Scheme& s = *epc.scheme;
  const LevelTable& level = s.level(which);
  if (!level.present) return refuse(RefusalKind::UnknownForm, {}, 0);
  // An EPC whose option is known, of a level that derives no field from others but by URI
  // escapes (TDS 1.13 Table A-1), is written from its own fields, escaped as they are written.
  static const auto kOnlyEscapes = [] {
    std::array<std::array<bool, kLevels>, 256> all{};
    for (const Scheme* scheme : tdt::kSchemes) {
      for (std::size_t l = 0; l < kLevels; ++l) {
        const auto& rules = scheme->level(Level(l)).rules;
        all[scheme->header][l] = std::all_of(rules.begin(), rules.end(), [&](const Rule& r) {
          return r.extract ||
                 (r.op == Op::UrnEncode && r.dest >= scheme->valueFields &&
                  r.args[0].kind == ArgKind::Slot && r.args[0].slot < scheme->valueFields);
        });
      }
    }
    return all;
  }();
  if (epc.option >= 0 && kOnlyEscapes[s.header][std::size_t(which)]) {
    const auto& grammar = level.options[std::size_t(epc.option)].grammar;
    // The escaped field and its character set behind a token no field stands for.
    auto escaped = [&](const Token& t) -> std::pair<std::string_view, const Charset*> {
      for (const Rule& r : level.rules) {
        if (!r.extract && r.dest == t.slot)
          return {epc.fields[r.args[0].slot], &kCharsets[r.charset]};
      }
      return {};
    };
    // Room for the most it can take (each escaped character %XX), cut to size once written.
    std::size_t size = out.size();
    for (const Token& t : grammar) {
      if (t.kind == TokenKind::Literal) {
        size += t.literal.size();
      } else if (t.slot < s.valueFields) {
        size += epc.fields[t.slot].size();
      } else if (const auto e = escaped(t); e.second) {
        size += 3 * e.first.size();
      }
    }
    const std::size_t from = out.size();
    out.resize(size);
    char* at = out.data() + from;
    for (const Token& t : grammar) {
      if (t.kind == TokenKind::Literal) {
        at = copyShort(t.literal, at);
      } else if (t.slot < s.valueFields) {
        at = copyShort(epc.fields[t.slot], at);
      } else if (const auto e = escaped(t); e.second) {
        const Charset& set = *e.second;
        PercentEncode(
            e.first, [&](unsigned char c) { return set.plain(c); },
            [&](char c) {
              *at++ = c;
              return true;
            });
      }
    }
    out.resize(std::size_t(at - out.data()));
    return std::nullopt;
  }
  Slots slots(s);
  fromEpc(epc, slots);
  int index = 0;
  if (auto r = findOption(epc, slots, index)) return *r;  // each form holds what the binary can
  const int gcp = companyPrefixLength(s, slots);
  if (auto r = runRules(s, level, false, slots, gcp)) return *r;
  auto text = [&](const Token& t) {
    return t.kind == TokenKind::Literal ? t.literal : slots[t.slot];
  };
  const auto& grammar = level.options[std::size_t(index)].grammar;
  std::size_t size = out.size();
  for (const Token& t : grammar) size += text(t).size();
  out.reserve(size);
  for (const Token& t : grammar) out += text(t);  // the grammar starts with the prefix
  return std::nullopt;
}

Result<std::string> writeLevel(const Epc& epc, Level which) {
  std::string out;
  if (auto r = appendLevel(epc, which, out)) return *r;
  return out;
}

// Reads `text` (after the level's prefix) by one option's parse tokens into slots.
std::optional<Refusal> readText(const Scheme& s, const Option& option, std::string_view text,
                                std::size_t offset, Slots& slots, std::size_t& reached) {
  std::size_t pos = 0;
  const auto& tokens = option.parse;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    reached = pos;
    if (t.kind == TokenKind::Literal) {
      if (text.substr(pos, t.literal.size()) != t.literal) {
        return refuse(RefusalKind::Malformed, {}, offset + pos);
      }
      pos += t.literal.size();
      continue;
    }
    std::size_t end = text.size();
    if (t.length >= 0 && k + 1 < tokens.size()) {
      end = std::min(text.size(), pos + std::size_t(t.length));
    } else if (k + 1 < tokens.size() && tokens[k + 1].kind == TokenKind::Literal) {
      end = text.find(tokens[k + 1].literal, pos);
      if (end == std::string_view::npos)
        return refuse(RefusalKind::Malformed, {}, offset + text.size());
    }
    const std::string_view field = text.substr(pos, end - pos);
    if (auto r = checkText(s, t, field, offset + pos)) return r;
    slots.refer(t.slot, field);
    pos = end;
  }
  if (pos != text.size()) return refuse(RefusalKind::Malformed, {}, offset + pos);
  return std::nullopt;
}

// Where `text` differs from what the EPC writes, `written`, or npos: an escape triplet of either
// case reads as the character it escapes, which the writer writes plain or as its own upper-case
// triplet (TDS 1.13 section 5 and Table A-1).
std::size_t firstDifference(std::string_view written, std::string_view text) {
  auto next = [](std::string_view s, std::size_t& i) {
    if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      const int c = hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]);
      i += 3;
      return c;
    }
    return int(static_cast<unsigned char>(s[i++]));
  };
  std::size_t w = 0, t = 0;
  while (w < written.size() && t < text.size()) {
    const std::size_t at = t;
    if (next(written, w) != next(text, t)) return at;
  }
  return w == written.size() && t == text.size() ? std::string_view::npos : t;
}

// After a text has been read into slots: the EPC, once its binary form is known to exist and the
// text is what the EPC writes (`written` is given the form's writer).
Result<Epc> finishText(const Scheme& s, Slots& slots, std::string_view filter,
                       std::string_view text, Result<std::string> (*written)(const Epc&)) {
  const std::size_t f = slotNamed(s, "filter");
  if (f < s.valueFields && slots[f].empty()) {
    // The caller's filter, for a form that carries none.
    const auto most = filterMaximum(s).value_or(0);
    const auto value = parseDecimal(filter);
    if (!value || *value > most) return fieldRefusal(s, RefusalKind::OutOfRange, f, 0, 0, most);
    slots.refer(f, filter);
  }
  Epc epc = toEpc(s, slots);
  Slots check(s);
  fromEpc(epc, check);
  int index = 0;
  if (auto bits = encodeOption(s, check, index); !bits) return bits.refusal();
  epc.option = index;
  if (!written) return epc;
  auto again = written(epc);
  if (!again) return again.refusal();
  if (const std::size_t at = firstDifference(*again, text); at != std::string_view::npos) {
    return refuse(RefusalKind::Malformed, {}, at);
  }
  return epc;
}

Result<Epc> parseLevel(const Scheme& s, Level which, std::string_view text, const ParseOptions& o,
                       Result<std::string> (*written)(const Epc&)) {
  const LevelTable& level = s.level(which);
  std::optional<Refusal> best;
  std::size_t furthest = 0;
  for (const Option& option : level.options) {
    Slots slots(s);
    std::size_t reached = 0;
    auto r = readText(s, option, text, 0, slots, reached);
    int gcp = o.companyPrefixLength;
    if (!r && s.companyPrefixOptions && gcp < 0 && which != Level::Bare) gcp = int(option.key);
    if (!r && s.companyPrefixOptions && gcp >= 0 && unsigned(gcp) != option.key) continue;
    if (!r) r = runRules(s, level, true, slots, gcp);
    if (!r) {
      auto epc = finishText(s, slots, o.filter, text, written);
      if (epc) return epc;
      r = epc.refusal();
      reached = text.size() + 1;
    }
    if (!best || reached >= furthest) {
      best = r;
      furthest = reached;
    }
  }
  if (!best) return refuse(RefusalKind::MissingCompanyPrefixLength);
  return *best;
}

constexpr std::string_view kRawPrefix = "urn:epc:raw:";

Result<Epc> parseRaw(std::string_view text) {
  auto bits = rawUriBits(text);
  if (!bits) return bits.refusal();
  return decode(*bits);
}

}  // namespace

// ---- the schemes ----

const Charset& charsetOf(const Token& t) noexcept { return kCharsets[t.charset]; }

std::optional<unsigned> filterMaximum(const Scheme& s) noexcept {
  for (const Token& t : s.level(Level::Binary).options.front().grammar) {
    if (t.kind == TokenKind::Field && s.slots[t.slot] == "filter") {
      return unsigned(t.hasRange ? t.maximum : (std::uint64_t{1} << t.bits) - 1);
    }
  }
  return std::nullopt;
}

std::span<const Scheme* const> schemes() noexcept { return tdt::kSchemes; }

const Scheme* schemeNamed(std::string_view name) noexcept {
  for (const Scheme* s : tdt::kSchemes) {
    if (equalIgnoringCase(s->name, name)) return s;
  }
  return nullptr;
}

const Scheme* schemeForHeader(unsigned header) noexcept {
  static constexpr auto kByHeader = [] {
    std::array<const Scheme*, 256> table{};
    for (const Scheme* s : tdt::kSchemes) table[s->header] = s;
    return table;
  }();
  return header < 256 ? kByHeader[header] : nullptr;
}

std::string_view Epc::field(std::string_view name) const noexcept {
  if (!scheme) return {};
  for (std::size_t i = 0; i < scheme->valueFields; ++i) {
    if (scheme->slots[i] == name) return fields[i];
  }
  return {};
}

bool Epc::setField(std::string_view name, std::string_view text) {
  if (!scheme) return false;
  for (std::size_t i = 0; i < scheme->valueFields; ++i) {
    if (scheme->slots[i] == name) {
      fields[i] = std::string(text);
      option = -1;
      return true;
    }
  }
  return false;
}

// ---- binary ----

std::string toHex(const BitString& bits) {
  std::string out;
  appendHex(bits, out);
  return out;
}

void appendHex(const BitString& bits, std::string& out) {
  const std::size_t bytes = (bits.size + 15) / 16 * 2, from = out.size();
  out.resize(from + 2 * bytes);
  epc96::writeHex(bits.bytes.data(), bytes, out.data() + from);
}

std::string toBitText(const BitString& bits) {
  std::string out(bits.size, '0');
  for (std::size_t i = 0; i < bits.size; ++i) out[i] = bits.bit(i) ? '1' : '0';
  return out;
}

namespace {

std::optional<Refusal> decodeInto(const BitString& bits, Epc& out) {
  if (bits.size < 8) {
    Refusal r = refuse(RefusalKind::WrongLength);
    r.minimum = 8;
    r.maximum = BitString::kMaxBits;
    r.length = bits.size;
    return r;
  }
  const unsigned header = bits.bytes[0];
  const Scheme* s = schemeForHeader(header);
  if (!s) {
    Refusal r = refuse(RefusalKind::UnknownHeader);
    r.detail = {hexDigit(header >> 4), hexDigit(header & 15)};
    r.length = 8;
    return r;
  }
  // The option that can be read, when one can, is read alone, with no refusal made for the
  // others.
  if (const Option* candidate = candidateOption(*s, bits)) {
    const Option& option = *candidate;
    Slots slots(*s);
    std::size_t reached = 0, end = 0;
    auto r = readBinaryOption(*s, option, bits, slots, reached, end);
    if (!r) r = runRules(*s, s->level(Level::Binary), true, slots, int(option.key));
    if (!r) {
      for (std::size_t i = end; i < bits.size; ++i) {
        if (bits.bit(i)) return refuse(RefusalKind::NonZeroPadding, {}, i);
      }
      toEpc(*s, slots, int(&option - s->level(Level::Binary).options.data()), out);
      return std::nullopt;
    }
    // Else the refusal of the option that reached furthest, as below.
  }
  std::optional<Refusal> best;
  std::size_t furthest = 0;
  for (const Option& option : s->level(Level::Binary).options) {
    Slots slots(*s);
    std::size_t reached = 0, end = 0;
    auto r = readBinaryOption(*s, option, bits, slots, reached, end);
    if (!r) r = runRules(*s, s->level(Level::Binary), true, slots, int(option.key));
    if (!r) {
      for (std::size_t i = end; i < bits.size; ++i) {
        if (bits.bit(i)) return refuse(RefusalKind::NonZeroPadding, {}, i);
      }
      toEpc(*s, slots, int(&option - s->level(Level::Binary).options.data()), out);
      return std::nullopt;
    }
    if (!best || reached > furthest) {
      best = r;
      furthest = reached;
    }
  }
  if (best->kind == RefusalKind::NoPartitionRow) {
    // Every option's partition bits differ: say which value has no row.
    BitReader in{bits, best->position};
    best->length = 3;
    best->maximum = in.has(3) ? in.take(3) : 0;
  }
  return best;
}

}  // namespace

Result<Epc> decode(const BitString& bits) {
  Epc epc;
  if (auto r = decodeInto(bits, epc)) return *r;
  return epc;
}

namespace {

std::optional<Refusal> decodeKeeping(const BitString& bits, Epc& out, BitString* read) {
  if (auto r = decodeInto(bits, out)) return r;
  if (read && out.scheme->bits) {
    *read = bits;
    read->size = out.scheme->bits;
  }
  return std::nullopt;
}

std::optional<Refusal> bitTextBits(std::string_view text, BitString& bits) {
  if (text.size() > BitString::kMaxBits) {
    Refusal r = refuse(RefusalKind::WrongLength);
    r.maximum = BitString::kMaxBits;
    r.length = text.size();
    return r;
  }
  BitWriter out{bits};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '0' && text[i] != '1') return refuse(RefusalKind::NotBits, {}, i);
    out.put(text[i] == '1', 1);
  }
  return std::nullopt;
}

std::optional<Refusal> hexBits(std::string_view hex, BitString& bits) {
  if (hex.size() > BitString::kMaxBits / 4 || hex.size() < 2) {
    Refusal r = refuse(RefusalKind::WrongLength);
    r.minimum = 2;
    r.maximum = BitString::kMaxBits / 4;
    r.length = hex.size();
    return r;
  }
  // Every digit read before any is looked at again: a text that is not all hex is rare.
  unsigned bad = 0;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const unsigned hi = epc96::hexValue(hex[i]), lo = epc96::hexValue(hex[i + 1]);
    bad |= hi | lo;
    bits.bytes[i / 2] = std::uint8_t(hi << 4 | (lo & 0xF));
  }
  if (hex.size() % 2) {
    const unsigned hi = epc96::hexValue(hex.back());
    bad |= hi;
    bits.bytes[hex.size() / 2] = std::uint8_t(hi << 4);
  }
  if (bad > 0xF) {
    const auto at =
        std::find_if(hex.begin(), hex.end(), [](char c) { return epc96::hexValue(c) > 0xF; });
    return refuse(RefusalKind::NotHex, {}, std::size_t(at - hex.begin()));
  }
  bits.size = hex.size() * 4;
  const Scheme* s = schemeForHeader(bits.bytes[0]);
  if (s && s->bits) {
    // The scheme's bits, then zero digits up to at most the next whole 16-bit word (tags store
    // words; several libraries print whole bytes). decodeInto checks that they are zero.
    const std::size_t exact = (s->bits + 3) / 4, words = (s->bits + 15) / 16 * 4;
    if (hex.size() < exact || hex.size() > words) {
      Refusal r = refuse(RefusalKind::WrongLength);
      r.minimum = exact;
      r.maximum = words;
      r.length = hex.size();
      return r;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> decodeBitText(std::string_view text, Epc& out, BitString* read) {
  BitString bits;
  if (auto r = bitTextBits(text, bits)) return r;
  return decodeKeeping(bits, out, read);
}

std::optional<Refusal> decodeHex(std::string_view hex, Epc& out, BitString* read) {
  BitString bits;
  if (auto r = hexBits(hex, bits)) return r;
  return decodeKeeping(bits, out, read);
}

Result<Epc> decodeBitText(std::string_view text, BitString* read) {
  Epc epc;
  if (auto r = decodeBitText(text, epc, read)) return *r;
  return epc;
}

Result<Epc> decodeHex(std::string_view hex, BitString* read) {
  Epc epc;
  if (auto r = decodeHex(hex, epc, read)) return *r;
  return epc;
}

Result<BitString> encode(const Epc& epc) {
  if (!epc.scheme) return refuse(RefusalKind::UnknownScheme);
  Slots slots(*epc.scheme);
  fromEpc(epc, slots);
  int index = 0;
  return encodeOption(*epc.scheme, slots, index);
}

Result<BitString> rawUriBits(std::string_view text) {
  // TDS 1.13 section 12.4: "urn:epc:raw:", control fields "[name=value]..."
  // and ":" if any, then Length "." and the payload: "x" and hex, or decimal,
  // or "x" AFI ".x" hex for the ISO UII an EPC bank holds when its toggle bit is 1.
  if (!text.starts_with(kRawPrefix)) return refuse(RefusalKind::UnknownForm);
  std::size_t at = kRawPrefix.size();
  if (at < text.size() && text[at] == '[') {
    while (at < text.size() && text[at] == '[') {
      const std::size_t close = text.find(']', at);
      const std::size_t eq = text.find('=', at);
      if (close == std::string_view::npos || eq > close)
        return refuse(RefusalKind::Malformed, {}, at);
      const std::string_view name = text.substr(at + 1, eq - at - 1);
      const std::string_view value = text.substr(eq + 1, close - eq - 1);
      const bool binary = value == "0" || value == "1";
      const bool hex = value.size() > 1 && value[0] == 'x' &&
                       std::all_of(value.begin() + 1, value.end(), [](char c) {
                         return hexValue(c) >= 0 && !(c >= 'a' && c <= 'f');
                       });
      if ((name != "att" && name != "umi" && name != "xpc") || !(binary || hex)) {
        return refuse(RefusalKind::Malformed, {}, at);
      }
      at = close + 1;
    }
    if (at >= text.size() || text[at] != ':') return refuse(RefusalKind::Malformed, {}, at);
    ++at;
  }
  const std::size_t dot = text.find('.', at);
  const std::string_view lengthText = text.substr(at, dot - at);
  const auto length = dot == std::string_view::npos || lengthText.empty() || lengthText[0] == '0'
                          ? std::nullopt
                          : parseDecimal(lengthText);
  if (!length) return refuse(RefusalKind::Malformed, {}, at);
  if (*length > BitString::kMaxBits) {
    Refusal r = refuse(RefusalKind::WrongLength, {}, at);
    r.length = std::size_t(*length);
    r.maximum = BitString::kMaxBits;
    return r;
  }
  std::size_t payload = dot + 1;
  BitString bits;
  if (payload < text.size() && text[payload] == 'x') {
    ++payload;
    const std::size_t afi = text.find(".x", payload);
    if (afi != std::string_view::npos) {
      Refusal r = refuse(RefusalKind::DoesNotFit, "AFI", payload);
      r.length = afi - payload;
      r.detail = std::string(text.substr(payload, afi - payload));
      return r;
    }
    const std::string_view hex = text.substr(payload);
    if (hex.size() != (*length + 3) / 4) {
      Refusal r = refuse(RefusalKind::WrongLength, {}, payload);
      r.length = hex.size();
      r.minimum = r.maximum = (*length + 3) / 4;
      return r;
    }
    for (std::size_t i = 0; i < hex.size(); ++i) {
      const int v = hexValue(hex[i]);
      if (v < 0 || (hex[i] >= 'a' && hex[i] <= 'f')) {
        return refuse(RefusalKind::NotHex, {}, payload + i);
      }
      bits.bytes[i / 2] |= std::uint8_t(i % 2 ? v : v << 4);
    }
    for (std::size_t i = *length; i < hex.size() * 4; ++i) {
      if (bits.bit(i)) return refuse(RefusalKind::NonZeroPadding, {}, i);
    }
  } else {
    // The payload as a decimal number of at most Length bits, the bytes
    // holding it right-aligned to Length.
    const std::string_view digits = text.substr(payload);
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) {
      return refuse(RefusalKind::Malformed, {}, payload);
    }
    std::array<std::uint8_t, BitString::kMaxBits / 8> value{};  // big-endian
    for (std::size_t i = 0; i < digits.size(); ++i) {
      if (!isDigit(digits[i])) return refuse(RefusalKind::Malformed, {}, payload + i);
      unsigned carry = unsigned(digits[i] - '0');
      for (std::size_t b = value.size(); b-- > 0;) {
        const unsigned v = value[b] * 10u + carry;
        value[b] = std::uint8_t(v & 0xFF);
        carry = v >> 8;
      }
      if (carry) return refuse(RefusalKind::OutOfRange, "payload", payload);
    }
    // Bit k of the number (from the right) is bit Length - 1 - k of the EPC.
    const std::size_t total = value.size() * 8;
    for (std::size_t k = 0; k < total; ++k) {
      const bool set = (value[value.size() - 1 - k / 8] >> (k % 8)) & 1;
      if (!set) continue;
      if (k >= *length) return refuse(RefusalKind::OutOfRange, "payload", payload);
      const std::size_t i = std::size_t(*length) - 1 - k;
      bits.bytes[i / 8] |= std::uint8_t(0x80 >> (i % 8));
    }
  }
  bits.size = std::size_t(*length);
  return bits;
}

std::string rawUri(const BitString& bits) {
  std::string out(kRawPrefix);
  out += std::to_string(bits.size);
  out += ".x";
  for (std::size_t i = 0; i < (bits.size + 3) / 4; ++i) {
    const std::uint8_t byte = bits.bytes[i / 2];
    out += hexDigit(i % 2 ? byte & 15 : byte >> 4);
  }
  return out;
}

// ---- text forms ----

Result<std::string> pureIdentityUri(const Epc& epc) { return writeLevel(epc, Level::PureUri); }
Result<std::string> tagUri(const Epc& epc) { return writeLevel(epc, Level::TagUri); }
Result<std::string> bareIdentifier(const Epc& epc) { return writeLevel(epc, Level::Bare); }

Result<AiList> aiList(const Epc& epc) {
  AiList out;
  if (auto r = aiList(epc, out)) return *r;
  return out;
}

std::optional<Refusal> appendText(const Epc& epc, Level level, std::string& out) {
  if (level != Level::PureUri && level != Level::TagUri && level != Level::Bare) {
    return refuse(RefusalKind::UnknownForm);
  }
  return appendLevel(epc, level, out);
}

std::optional<Refusal> aiList(const Epc& epc, AiList& out) {
  if (!epc.scheme) return refuse(RefusalKind::UnknownScheme);
  const Scheme& s = *epc.scheme;
  const LevelTable& level = s.level(Level::AiJson);
  if (!level.present) return refuse(RefusalKind::UnknownForm);
  Slots slots(s);
  fromEpc(epc, slots);
  int index = 0;
  if (auto r = findOption(epc, slots, index)) return *r;
  if (auto r = runRules(s, level, false, slots, companyPrefixLength(s, slots))) return *r;
  std::size_t n = 0;  // elements of `out` written; those past n are storage to use again
  std::string_view absent;
  auto dropAbsent = [&] {
    if (n > 0 && !absent.empty() && out[n - 1].value == absent) --n;
  };
  for (const Token& t : level.options[std::size_t(index)].grammar) {
    if (t.kind == TokenKind::AiStart) {
      dropAbsent();
      if (n == out.size()) out.emplace_back();
      out[n].ai.assign(t.literal);
      out[n++].value.clear();
      absent = t.absentValue;
    } else if (n > 0) {
      out[n - 1].value += t.kind == TokenKind::Literal ? t.literal : slots[t.slot];
    }
  }
  dropAbsent();
  out.resize(n);
  return std::nullopt;
}

Result<Epc> parseUri(std::string_view text, const ParseOptions& options) {
  if (text.starts_with(kRawPrefix)) return parseRaw(text);
  const bool tag = text.starts_with("urn:epc:tag:");
  if (!tag && !text.starts_with("urn:epc:id:")) return refuse(RefusalKind::UnknownForm);
  const Level which = tag ? Level::TagUri : Level::PureUri;
  std::optional<Refusal> first;
  for (const Scheme* s : tdt::kSchemes) {
    if (!text.starts_with(s->level(which).prefix)) continue;
    if (!tag && !options.scheme.empty() && !equalIgnoringCase(options.scheme, s->name)) continue;
    if (!tag && options.scheme.empty() && s->deprecated) continue;
    auto epc = parseLevel(*s, which, text, options, tag ? &tagUri : &pureIdentityUri);
    if (epc || tag) return epc;
    if (!first) first = epc.refusal();
  }
  if (first) return *first;
  Refusal r = refuse(RefusalKind::UnknownScheme);
  r.detail = std::string(text.substr(0, text.find(':', tag ? 12 : 11)));
  return r;
}

Result<Epc> parseBareIdentifier(std::string_view text, const ParseOptions& options) {
  std::optional<Refusal> first;
  for (const Scheme* s : tdt::kSchemes) {
    const LevelTable& level = s->level(Level::Bare);
    if (!level.present || !text.starts_with(level.prefix)) continue;
    if (!options.scheme.empty() && !equalIgnoringCase(options.scheme, s->name)) continue;
    if (s->companyPrefixOptions && options.companyPrefixLength < 0) {
      return refuse(RefusalKind::MissingCompanyPrefixLength);
    }
    auto epc = parseLevel(*s, Level::Bare, text, options, &bareIdentifier);
    if (epc) return epc;
    if (!first) first = epc.refusal();
  }
  if (first) return *first;
  return refuse(RefusalKind::UnknownForm);
}

Result<Epc> fromAiList(const AiList& ais, const ParseOptions& options) {
  const Scheme* s = schemeNamed(options.scheme);
  if (!s) {
    Refusal r = refuse(RefusalKind::UnknownScheme);
    r.detail = std::string(options.scheme);
    return r;
  }
  const LevelTable& level = s->level(Level::AiJson);
  if (!level.present) return refuse(RefusalKind::UnknownForm);
  if (options.companyPrefixLength < 0) return refuse(RefusalKind::MissingCompanyPrefixLength);
  const int index = optionIndexByKey(level, unsigned(options.companyPrefixLength));
  if (index < 0) {
    Refusal r = refuse(RefusalKind::WrongLength, "gs1companyprefix");
    r.minimum = level.options.back().key;
    r.maximum = level.options.front().key;
    r.length = std::size_t(options.companyPrefixLength);
    return r;
  }
  const auto& tokens = level.options[std::size_t(index)].parse;
  // Each AI the scheme takes, and no other.
  for (const AiElement& e : ais) {
    const bool known = std::any_of(tokens.begin(), tokens.end(), [&](const Token& t) {
      return t.kind == TokenKind::AiStart && t.literal == e.ai;
    });
    if (!known) {
      Refusal r = refuse(RefusalKind::UnknownAi);
      r.detail = e.ai;
      return r;
    }
  }
  Slots slots(*s);
  for (std::size_t k = 0; k < tokens.size();) {
    const auto element = std::find_if(
        ais.begin(), ais.end(), [&](const AiElement& e) { return e.ai == tokens[k].literal; });
    if (element == ais.end() && tokens[k].absentValue.empty()) {
      Refusal r = refuse(RefusalKind::UnknownAi);
      r.detail = std::string(tokens[k].literal);
      r.field = "missing";
      return r;
    }
    const std::string_view ai = tokens[k].literal;
    const std::string_view value =
        element != ais.end() ? std::string_view(element->value) : tokens[k].absentValue;
    std::size_t pos = 0;
    for (++k; k < tokens.size() && tokens[k].kind != TokenKind::AiStart; ++k) {
      const Token& t = tokens[k];
      if (t.kind == TokenKind::Literal) {
        if (value.substr(pos, t.literal.size()) != t.literal) {
          Refusal r = refuse(RefusalKind::Malformed, {}, pos);
          r.detail = std::string(ai);
          return r;
        }
        pos += t.literal.size();
        continue;
      }
      const bool last = k + 1 == tokens.size() || tokens[k + 1].kind == TokenKind::AiStart;
      const std::size_t n = last || t.length < 0
                                ? value.size() - pos
                                : std::min(value.size() - pos, std::size_t(t.length));
      if (auto r = checkText(*s, t, value.substr(pos, n), pos)) {
        r->detail = std::string(ai);
        return *r;
      }
      slots.refer(t.slot, value.substr(pos, n));
      pos += n;
    }
  }
  if (auto r = runRules(*s, level, true, slots, options.companyPrefixLength)) return *r;
  auto epc = finishText(*s, slots, options.filter, {}, nullptr);
  if (!epc) return epc;
  // The check digits and every value as the EPC writes them again.
  auto again = aiList(*epc);
  if (!again) return again.refusal();
  for (const AiElement& e : *again) {
    const auto given =
        std::find_if(ais.begin(), ais.end(), [&](const AiElement& g) { return g.ai == e.ai; });
    if (given != ais.end() && given->value != e.value) {
      const auto diff =
          std::mismatch(e.value.begin(), e.value.end(), given->value.begin(), given->value.end());
      Refusal r =
          refuse(RefusalKind::BadCheckDigit, {}, std::size_t(diff.second - given->value.begin()));
      r.detail = e.ai;
      if (diff.first != e.value.end()) r.maximum = std::uint64_t(*diff.first - '0');
      return r;
    }
  }
  return epc;
}

}  // namespace orvanel::tds
