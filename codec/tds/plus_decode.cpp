// A '+' EPC read from its bits (TDS 2.x section 14.5): its header, data toggle, filter and
// DSGTIN+'s date, the scheme's AIs each by its Table F method, then, when the data toggle is 1,
// the further AIs, each by its digits (Table K) and its value; zeros pad the rest.
#include <algorithm>
#include <array>
#include <optional>

#include "codec/epc96.h"
#include "codec/tds/chars.h"
#include "codec/tds/gs1_forms.h"
#include "codec/tds/plus_internal.h"
#include "codec/tds/plus_reader.h"

namespace orvanel::tds {

namespace plus {
namespace {

// Reads the value of one AI, component by component, into out.
class ValueDecoder {
 public:
  ValueDecoder(Reader& in, std::string_view ai, std::string& out, bool& canonical)
      : in_(in), ai_(ai), out_(out), canonical_(canonical) {}

  // A key's serial may be left out (AiRule::optional_second).
  void allowEmpty(bool allow) { min_chars_ = allow ? 0 : 1; }

  std::optional<Refusal> decode(const Component& c) {
    switch (c.method) {
      case Method::FixedBitNumeric: return number(c.fixed_bits, c.fixed_chars);
      case Method::FixedLengthNumeric: return nibbles(c.fixed_chars);
      case Method::DelimitedNumeric: return delimited(c);
      case Method::VariableAlphanumeric: return alphanumeric(c, c.max_chars);
      case Method::SingleBit:
        if (auto r = need(1)) return r;
        out_ += static_cast<char>('0' + static_cast<int>(in_.read(1)));
        return std::nullopt;
      case Method::DateYYMMDD: return dateFields(3);
      case Method::DateTime: return dateFields(5);
      case Method::DateOrRange: {
        if (auto r = need(1)) return r;
        const bool range = in_.read(1) != 0;
        if (auto r = dateFields(3)) return r;
        return range ? dateFields(3) : std::nullopt;
      }
      case Method::VariablePrecisionDateTime: {
        // 00 YYMMDDhh, 01 YYMMDDhhmm, 10 YYMMDDhhmmss, 11 YYMMDD (14.5.11)
        static constexpr std::array<std::size_t, 4> kFields{4, 5, 6, 3};
        if (auto r = need(2)) return r;
        return dateFields(kFields[static_cast<std::size_t>(in_.read(2))]);
      }
      case Method::CountryCode:  // two upper-case letters in URI-safe base 64
        for (int i = 0; i < 2; ++i) {
          if (auto r = need(6)) return r;
          const auto index = static_cast<std::size_t>(in_.read(6));
          if (index >= 26) return refuse(RefusalKind::BadCharacter, ai_, in_.pos() - 6, 6);
          out_ += kAlphabets[3][index];
        }
        return std::nullopt;
      case Method::VariableNumeric: {
        const std::size_t at = in_.pos();
        if (auto r = need(c.length_bits)) return r;
        const auto n = static_cast<std::size_t>(in_.read(c.length_bits));
        if (n < min_chars_ || n > c.max_chars) {
          return refuse(RefusalKind::WrongLength, ai_, at, n, min_chars_, c.max_chars);
        }
        return number(tdt::kBits[kInteger][n], n);
      }
      case Method::OptionalMinus:
        if (auto r = need(1)) return r;
        if (in_.read(1) != 0) out_ += '-';
        return std::nullopt;
      case Method::None:
      case Method::PrioritisedDate:
      case Method::SequenceIndicator: break;
    }
    return notEncodable(ai_, in_.pos());
  }

 private:
  std::optional<Refusal> need(std::size_t n) const {
    if (in_.has(n)) return std::nullopt;
    // The bits this needs against all there are (a maximum of 0: no upper bound).
    return refuse(RefusalKind::WrongLength, ai_, in_.pos(), in_.size(), in_.pos() + n, 0);
  }

  // A number of `digits` digits (leading zeros kept) in `bits` bits.
  std::optional<Refusal> number(std::size_t bits, std::size_t digits) {
    const std::size_t at = in_.pos();
    if (auto r = need(bits)) return r;
    const bool fits = bits <= 64 ? appendDigits(SmallNumber{in_.read(bits)}, digits)
                                 : appendDigits(in_.readBig(bits), digits);
    if (fits) return std::nullopt;
    // A 4-bit digit above 9, or a number of more digits than its field has (14.5.6).
    Refusal r = refuse(RefusalKind::OutOfRange, ai_, at, digits, 0, 0);
    r.detail = bits == 4 && digits == 1 ? "nibble" : "digits";
    return r;
  }

  // Appends the number's last `digits` digits; false, appending nothing,
  // when it has more.
  template <class N>
  bool appendDigits(N v, std::size_t digits) {
    const std::size_t end = out_.size() + digits;
    out_.resize(end);
    for (std::size_t i = 0; i < digits; ++i) {
      out_[end - 1 - i] = static_cast<char>('0' + v.divideBy10());
    }
    if (v.isZero()) return true;
    out_.resize(end - digits);
    return false;
  }

  std::optional<Refusal> nibbles(std::size_t digits) {
    for (std::size_t i = 0; i < digits; ++i) {
      if (auto r = number(4, 1)) return r;
    }
    return std::nullopt;
  }

  // 14.5.5: digits in 4 bits each, then 1111, or 1110 and the rest as 14.5.6.
  std::optional<Refusal> delimited(const Component& c) {
    for (std::size_t count = 0;; ++count) {
      const std::size_t at = in_.pos();
      if (auto r = need(4)) return r;
      const auto nibble = static_cast<unsigned>(in_.read(4));
      if (nibble == 15 && count > 0) return std::nullopt;
      if (nibble == 14 && count < c.max_chars) {
        const std::size_t rest = out_.size();
        if (auto r = alphanumeric(c, c.max_chars - count)) return r;
        canonical_ = canonical_ && !isDigit(out_[rest]);
        return std::nullopt;
      }
      if (nibble > 9 || count == c.max_chars) {
        return refuse(RefusalKind::Malformed, ai_, at, 4);
      }
      out_ += static_cast<char>('0' + static_cast<int>(nibble));
    }
  }

  // 14.5.6: the encoding indicator, the length, the characters.
  std::optional<Refusal> alphanumeric(const Component& c, std::size_t max_chars) {
    const std::size_t at = in_.pos();
    if (auto r = need(c.indicator_bits + c.length_bits)) return r;
    const auto e = static_cast<std::size_t>(in_.read(c.indicator_bits));
    if (e >= kEncodings) {
      return refuse(RefusalKind::OutOfRange, ai_, at, c.indicator_bits, 0, kEncodings - 1);
    }
    const auto n = static_cast<std::size_t>(in_.read(c.length_bits));
    if (n < min_chars_ || n > max_chars) {
      return refuse(RefusalKind::WrongLength, ai_, at + c.indicator_bits, n, min_chars_, max_chars);
    }
    const std::size_t start = out_.size();
    if (e == kInteger) {
      if (auto r = number(tdt::kBits[e][n], n)) return r;
    } else if (e == kUrnCode40) {
      if (auto r = urnCode40(n)) return r;
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        if (auto r = need(kCharBits[e])) return r;
        const auto code = static_cast<std::size_t>(in_.read(kCharBits[e]));
        const char ch = kAlphabets[e].empty() ? static_cast<char>(code) : kAlphabets[e][code];
        if (!inSet(tdt::kEncodingChars[e], ch)) {
          return refuse(RefusalKind::BadCharacter, ai_, in_.pos() - kCharBits[e], kCharBits[e]);
        }
        out_ += ch;
      }
    }
    canonical_ = canonical_ && chooseEncoding(std::string_view(out_).substr(start)) == e;
    return std::nullopt;
  }

  std::optional<Refusal> urnCode40(std::size_t n) {
    const std::string_view alphabet = kAlphabets[kUrnCode40];
    for (std::size_t i = 0; i < n; i += 3) {
      const std::size_t at = in_.pos();
      if (auto r = need(16)) return r;
      const auto word = static_cast<std::size_t>(in_.read(16));
      if (word < 1 || word > 64000) return refuse(RefusalKind::OutOfRange, ai_, at, 16, 1, 64000);
      const std::array<std::size_t, 3> index{(word - 1) / 1600, (word - 1) / 40 % 40,
                                             (word - 1) % 40};
      for (std::size_t k = 0; k < 3; ++k) {
        // Characters up to the length, then only the ' ' that fills the word.
        if ((i + k < n) == (index[k] == 0)) {
          return refuse(RefusalKind::BadCharacter, ai_, at, 16);
        }
        if (i + k < n) out_ += alphabet[index[k]];
      }
    }
    return std::nullopt;
  }

  std::optional<Refusal> dateFields(std::size_t count) {
    for (std::size_t f = 0; f < count; ++f) {
      const std::size_t at = in_.pos();
      if (auto r = need(kDateFields[f].bits)) return r;
      const auto v = static_cast<unsigned>(in_.read(kDateFields[f].bits));
      if (v < kDateFields[f].min || v > kDateFields[f].max) {
        return refuse(RefusalKind::OutOfRange, ai_, at, kDateFields[f].bits, kDateFields[f].min,
                      kDateFields[f].max);
      }
      out_ += static_cast<char>('0' + v / 10);
      out_ += static_cast<char>('0' + v % 10);
    }
    return std::nullopt;
  }

  Reader& in_;
  std::string_view ai_;
  std::string& out_;
  bool& canonical_;
  std::size_t min_chars_ = 1;  // of a variable-length component
};

// Decodes the value of a known AI and checks it as the GS1 forms do. A key's
// serial may be left out after the EPC, not in it: an EPC identifies one
// object, so only a GRAI, GDTI or GCN with its serial has one (TDS section 7).
std::optional<Refusal> decodeAi(Reader& in, std::string_view ai, PlusEpc& epc, bool in_epc) {
  const std::size_t at = in.pos();
  const tdt::AiRule* rule = findAiRule(ai);
  std::string value;
  ValueDecoder decoder(in, rule->ai, value, epc.canonical);
  if (auto r = decoder.decode(rule->first)) return r;
  if (rule->second.method != Method::None) {
    decoder.allowEmpty(rule->optional_second && !in_epc);
    if (auto r = decoder.decode(rule->second)) return r;
  }
  if (auto r = checkAiValue(rule->ai, value)) {
    r->position = at;
    r->length = in.pos() - at;
    return r;
  }
  if (in_epc && !completeForEpc(*rule, value)) {
    return refuse(RefusalKind::DoesNotFit, rule->ai, at, in.pos() - at);
  }
  for (const auto& e : epc.ais) {
    if (e.ai == rule->ai) return refuse(RefusalKind::Malformed, rule->ai, at);
  }
  epc.ais.push_back({std::string(rule->ai), std::move(value)});
  return std::nullopt;
}

// An AI after the EPC: its digits in 4 bits each, as many as Table K says.
std::optional<Refusal> decodeFurtherAi(Reader& in, PlusEpc& epc) {
  const std::size_t at = in.pos();
  std::array<char, 4> digits{};
  std::size_t length = 2;
  for (std::size_t i = 0; i < length; ++i) {
    if (!in.has(4)) {  // fewer than 4 bits, not all zero: neither padding nor an AI
      return at + 4 > in.size()
                 ? refuse(RefusalKind::NonZeroPadding, {}, in.nextOne(), 1)
                 : refuse(RefusalKind::WrongLength, {}, at, in.size(), at + length * 4, 0);
    }
    const auto d = static_cast<unsigned>(in.read(4));
    if (d > 9) return refuse(RefusalKind::UnknownAi, {}, at, in.pos() - at);
    digits[i] = static_cast<char>('0' + d);
    if (i == 1) {
      length = tdt::kAiLength[digitValue(digits[0]) * 10 + digitValue(digits[1])];
      if (length == 0) break;
    }
  }
  const std::string_view ai(digits.data(), std::max<std::size_t>(length, 2));
  if (length == 0 || findAiRule(ai) == nullptr) {
    Refusal r = refuse(RefusalKind::UnknownAi, ai, at, in.pos() - at);
    r.detail = std::string(ai);
    return r;
  }
  return decodeAi(in, ai, epc, false);
}

Result<PlusEpc> decodeEpc(Reader in) {
  if (!in.has(12)) return refuse(RefusalKind::WrongLength, {}, 0, in.size(), 12, 0);
  const auto header = static_cast<std::uint8_t>(in.read(8));
  const auto* scheme = std::find_if(tdt::kPlusSchemes.begin(), tdt::kPlusSchemes.end(),
                                    [&](const auto& s) { return s.header == header; });
  if (scheme == tdt::kPlusSchemes.end()) {
    Refusal r = refuse(RefusalKind::UnknownHeader, {}, 0, 8);
    r.detail = {epc96::hexDigit<char>(header >> 4), epc96::hexDigit<char>(header & 15)};
    return r;
  }
  PlusEpc epc;
  epc.scheme = scheme->name;
  epc.dataToggle = in.read(1) != 0;
  epc.filter = static_cast<std::uint8_t>(in.read(3));
  std::string date;
  std::size_t date_type = 0;
  if (scheme->dated) {  // 14.5.3: a 4-bit date type, then the date as 14.5.8
    if (!in.has(4)) return refuse(RefusalKind::WrongLength, "dateType", 12, in.size(), 16, 0);
    date_type = static_cast<std::size_t>(in.read(4));
    if (date_type >= tdt::kDateTypes.size()) {
      return refuse(RefusalKind::OutOfRange, "dateType", 12, 4, 0, tdt::kDateTypes.size() - 1);
    }
    const tdt::AiRule* rule = findAiRule(tdt::kDateTypes[date_type]);
    const std::size_t at = in.pos();
    if (auto r = ValueDecoder(in, rule->ai, date, epc.canonical).decode(kYymmdd)) return *r;
    if (auto r = checkAiValue(rule->ai, date)) {  // a day the month has, as the AI's own check
      r->position = at;
      r->length = in.pos() - at;
      return *r;
    }
  }
  for (std::size_t i = 0; i < scheme->ai_count; ++i) {
    if (auto r = decodeAi(in, scheme->ais[i], epc, true)) return *r;
    const AbsentAi* absent = findAbsent(scheme->name, scheme->ais[i]);
    if (absent && epc.ais.back().value == absent->value) epc.ais.pop_back();
  }
  if (scheme->dated) epc.ais.push_back({std::string(tdt::kDateTypes[date_type]), date});
  epc.epcAis = epc.ais.size();
  if (scheme->hosted) {
    if (auto r = readHostname(in, epc.host, epc.canonical)) return *r;
  }
  if (!epc.dataToggle) {
    if (!in.restZero()) return refuse(RefusalKind::NonZeroPadding, {}, in.nextOne(), 1);
    epc.bitLength = in.pos();
    return epc;
  }
  if (in.restZero()) return refuse(RefusalKind::Malformed, "dataToggle", 8, 1);
  while (!in.restZero()) {
    if (auto r = decodeFurtherAi(in, epc)) return *r;
  }
  epc.bitLength = in.pos();
  // The encoder puts the lowest date type with a YYMMDD value in the EPC, so
  // bits that carry a lower one after the EPC are not the ones it writes.
  if (scheme->dated) {
    for (std::size_t i = epc.epcAis; i < epc.ais.size(); ++i) {
      const auto& [ai, value] = epc.ais[i];
      const auto t = std::find(tdt::kDateTypes.begin(), tdt::kDateTypes.end(), ai);
      if (t != tdt::kDateTypes.end() &&
          static_cast<std::size_t>(t - tdt::kDateTypes.begin()) < date_type && value.size() == 6) {
        epc.canonical = false;
      }
    }
  }
  return epc;
}

}  // namespace
}  // namespace plus

Result<PlusEpc> decodePlus(const BitString& bits) { return plus::decodeEpc(plus::Reader(bits)); }

Result<PlusEpc> decodePlusHex(std::string_view hex) {
  BitString bits;
  if (auto r = plusBitsFromHex(hex, bits)) return *r;
  return decodePlus(bits);
}

Result<PlusEpc> decodePlusBits(std::string_view text) {
  BitString bits;
  if (auto r = bitsFromBitText(text, bits)) return *r;
  return decodePlus(bits);
}

std::optional<Refusal> plusBitsFromHex(std::string_view hex, BitString& bits) {
  for (std::size_t i = 0; i < hex.size(); ++i) {
    if (epc96::hexValue(hex[i]) > 0xF) return refuse(RefusalKind::NotHex, {}, i, 1);
  }
  if (hex.size() > kMaxEpcBits / 4) {
    Refusal r = refuse(RefusalKind::WrongLength, {}, 0, hex.size() * 4, 12, kMaxEpcBits);
    r.detail = "EPC bank";
    return r;
  }
  return bitsFromHex(hex, bits);
}

}  // namespace orvanel::tds
