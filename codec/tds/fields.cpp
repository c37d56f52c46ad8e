// Each field's codec, by the encoding its token names (TDS 1.13 section 14.4): read from bits,
// written to bits, and a text level's field checked as text; and one binary option's tokens,
// literals and fields, read from bits and written to bits in turn.
#include <algorithm>
#include <bit>
#include <charconv>

#include "codec/tds/epc_internal.h"

namespace orvanel::tds::numbered {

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

namespace {

std::size_t writeDecimal(std::uint64_t v, int width, char* out) {
  return std::size_t(epc96::writePaddedDecimal(v, width > 0 ? std::size_t(width) : 0, out) - out);
}

// TDS 1.13 Table G-1: a 6-bit code is the low six bits of an ASCII code from 0x20 to 0x5F.
char sixBitChar(unsigned code) { return static_cast<char>(code < 32 ? code + 64 : code); }
int sixBitCode(unsigned char c) { return c >= 0x20 && c <= 0x5F ? c & 0x3F : -1; }

// A binary literal of more than 64 bits, 64 at a time; false when the store is full.
bool putLiteral(BitWriter& out, std::string_view literal) {
  for (std::size_t i = 0; i < literal.size(); i += 64) {
    const std::string_view part = literal.substr(i, 64);
    if (!out.put(literalValue(part), part.size())) return false;
  }
  return true;
}

// ---- a binary field ----

// The field of token `t` read from `in` into its slot as text: an integer's decimal digits (as
// many as the token's length), a string's characters.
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

// The text of token `t`'s field written to `out` by the field's encoding.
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

}  // namespace

// ---- a text field ----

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

// ---- a binary option ----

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

Result<BitString> writeBinaryOption(const Scheme& s, const Option& option, Slots& slots) {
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

}  // namespace orvanel::tds::numbered
