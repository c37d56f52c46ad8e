#include "codec/tds/plus.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "codec/epc96.h"
#include "codec/tds/ai_rules.h"
#include "codec/tds/gs1_forms.h"
#include "codec/text.h"

namespace orvanel::tds {

namespace {

using tdt::Component;
using tdt::Method;

// An unsigned number of up to 512 bits, for the integer encodings of up to
// 90 digits (Table B: 299 bits); limbs least significant first.
class BigNumber {
 public:
  static constexpr std::size_t kLimbs = 16;
  void mulAdd(std::uint32_t factor, std::uint32_t add) {
    std::uint64_t carry = add;
    for (std::size_t i = 0; i < used_; ++i) {
      carry += std::uint64_t{limbs_[i]} * factor;
      limbs_[i] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0 && used_ < kLimbs) limbs_[used_++] = static_cast<std::uint32_t>(carry);
  }
  // Divides by 10 and gives the remainder.
  unsigned divideBy10() {
    std::uint64_t rest = 0;
    for (std::size_t i = used_; i-- > 0;) {
      const std::uint64_t v = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(v / 10);
      rest = v % 10;
    }
    while (used_ > 0 && limbs_[used_ - 1] == 0) --used_;
    return static_cast<unsigned>(rest);
  }
  bool isZero() const { return used_ == 0; }
  unsigned bit(std::size_t i) const { return (limbs_[i / 32] >> (i % 32)) & 1; }
  // Whether the number needs more than `bits` bits.
  bool exceeds(std::size_t bits) const {
    for (std::size_t i = bits; i < used_ * 32; ++i) {
      if (bit(i) != 0) return true;
    }
    return false;
  }

 private:
  std::array<std::uint32_t, kLimbs> limbs_{};
  std::size_t used_ = 0;  // limbs up to the highest that is not 0
};

constexpr std::size_t kEncodings = tdt::kEncodingChars.size();
static_assert(kEncodings == 6, "Table E has six encoding indicators");

// The alphabets of the encodings that map each character to a fixed number
// of bits (TDS 2.x 14.5.6.2-14.5.6.5); 7-bit ASCII is the character's code,
// URN Code 40 packs three characters of its alphabet, ' ' for none, in 16 bits.
constexpr std::array<std::string_view, kEncodings> kAlphabets{
    "",
    "0123456789ABCDEF",
    "0123456789abcdef",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_",
    "",
    " ABCDEFGHIJKLMNOPQRSTUVWXYZ-.:0123456789"};
constexpr std::array<unsigned, kEncodings> kCharBits{0, 4, 4, 6, 7, 0};
constexpr auto kInteger = static_cast<std::size_t>(tdt::Encoding::Integer);
constexpr auto kUrnCode40 = static_cast<std::size_t>(tdt::Encoding::UrnCode40);

// The same for numbers of up to 64 bits, most of them.
struct SmallNumber {
  std::uint64_t value;
  unsigned divideBy10() {
    const auto rest = static_cast<unsigned>(value % 10);
    value /= 10;
    return rest;
  }
  bool isZero() const { return value == 0; }
};

static_assert(tdt::kBits[0][tdt::kMaxTableBLength] <= BigNumber::kLimbs * 32,
              "BigNumber holds the longest integer of Table B");

// The fewest-bit encoding of a 14.5.6 value, the lower indicator on a tie;
// kEncodings when none takes every character.
std::size_t chooseEncoding(std::string_view s) {
  std::size_t best = kEncodings;
  for (std::size_t e = 0; e < kEncodings; ++e) {
    if (std::all_of(s.begin(), s.end(), [&](char c) { return inSet(tdt::kEncodingChars[e], c); }) &&
        (best == kEncodings || tdt::kBits[e][s.size()] < tdt::kBits[best][s.size()])) {
      best = e;
    }
  }
  return best;
}

Refusal refuse(RefusalKind kind, std::string_view field, std::size_t position,
               std::size_t length = 0, std::uint64_t minimum = 0, std::uint64_t maximum = 0) {
  return Refusal{kind, std::string(field), position, length, minimum, maximum};
}

// ---- Decoding ----

class Reader {
 public:
  Reader(std::string_view text, bool hex) : text_(text), hex_(hex) {
    size_ = hex ? text.size() * 4 : text.size();
    end_ = size_;
    while (end_ > 0 && bit(end_ - 1) == 0) --end_;
  }
  std::size_t pos() const { return pos_; }
  std::size_t size() const { return size_; }
  bool has(std::size_t n) const { return n <= size_ - pos_; }
  bool restZero() const { return pos_ >= end_; }
  std::size_t nextOne() const {  // the first 1 bit from here; the rest is not all zero
    std::size_t i = pos_;
    while (i < size_ && bit(i) == 0) ++i;
    return i;
  }
  std::uint64_t Read(std::size_t n) {  // n <= 64
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = (v << 1) | bit(pos_++);
    return v;
  }
  BigNumber readBig(std::size_t n) {
    BigNumber v;
    for (std::size_t i = 0; i < n; ++i) v.mulAdd(2, bit(pos_++));
    return v;
  }

 private:
  unsigned bit(std::size_t i) const {
    if (!hex_) return text_[i] == '1' ? 1 : 0;
    const char c = text_[i / 4];
    const unsigned nibble =
        isDigit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
    return (nibble >> (3 - i % 4)) & 1;
  }
  std::string_view text_;
  bool hex_;
  std::size_t size_ = 0, end_ = 0, pos_ = 0;
};

// Reads the value of one AI, component by component, into out.
class ValueDecoder {
 public:
  ValueDecoder(Reader& in, std::string_view ai, std::string& out, bool& canonical)
      : in_(in), ai_(ai), out_(out), canonical_(canonical) {}

  // A key's serial may be left out (AiRule::optional_second).
  void allowEmpty(bool allow) { min_chars_ = allow ? 0 : 1; }

  std::optional<Refusal> Decode(const Component& c) {
    switch (c.method) {
      case Method::FixedBitNumeric: return Number(c.fixed_bits, c.fixed_chars);
      case Method::FixedLengthNumeric: return nibbles(c.fixed_chars);
      case Method::DelimitedNumeric: return delimited(c);
      case Method::VariableAlphanumeric: return alphanumeric(c, c.max_chars);
      case Method::SingleBit:
        if (auto r = need(1)) return r;
        out_ += static_cast<char>('0' + static_cast<int>(in_.Read(1)));
        return std::nullopt;
      case Method::DateYYMMDD: return dateFields(3);
      case Method::DateTime: return dateFields(5);
      case Method::DateOrRange: {
        if (auto r = need(1)) return r;
        const bool range = in_.Read(1) != 0;
        if (auto r = dateFields(3)) return r;
        return range ? dateFields(3) : std::nullopt;
      }
      case Method::VariablePrecisionDateTime: {
        // 00 YYMMDDhh, 01 YYMMDDhhmm, 10 YYMMDDhhmmss, 11 YYMMDD (14.5.11)
        static constexpr std::array<std::size_t, 4> kFields{4, 5, 6, 3};
        if (auto r = need(2)) return r;
        return dateFields(kFields[static_cast<std::size_t>(in_.Read(2))]);
      }
      case Method::CountryCode:  // two upper-case letters in URI-safe base 64
        for (int i = 0; i < 2; ++i) {
          if (auto r = need(6)) return r;
          const auto index = static_cast<std::size_t>(in_.Read(6));
          if (index >= 26) return refuse(RefusalKind::BadCharacter, ai_, in_.pos() - 6, 6);
          out_ += kAlphabets[3][index];
        }
        return std::nullopt;
      case Method::VariableNumeric: {
        const std::size_t at = in_.pos();
        if (auto r = need(c.length_bits)) return r;
        const auto n = static_cast<std::size_t>(in_.Read(c.length_bits));
        if (n < min_chars_ || n > c.max_chars) {
          return refuse(RefusalKind::WrongLength, ai_, at, n, min_chars_, c.max_chars);
        }
        return Number(tdt::kBits[kInteger][n], n);
      }
      case Method::OptionalMinus:
        if (auto r = need(1)) return r;
        if (in_.Read(1) != 0) out_ += '-';
        return std::nullopt;
      case Method::None:
      case Method::PrioritisedDate:
      case Method::SequenceIndicator: break;
    }
    return NotEncodable(ai_, in_.pos());
  }

  static Refusal NotEncodable(std::string_view ai, std::size_t position) {
    Refusal r = refuse(RefusalKind::NotEncodable, ai, position);
    r.detail = "14.5.15";
    return r;
  }

 private:
  std::optional<Refusal> need(std::size_t n) const {
    if (in_.has(n)) return std::nullopt;
    // The bits this needs against all there are (a maximum of 0: no upper bound).
    return refuse(RefusalKind::WrongLength, ai_, in_.pos(), in_.size(), in_.pos() + n, 0);
  }

  // A number of `digits` digits (leading zeros kept) in `bits` bits.
  std::optional<Refusal> Number(std::size_t bits, std::size_t digits) {
    const std::size_t at = in_.pos();
    if (auto r = need(bits)) return r;
    const bool fits = bits <= 64 ? Digits(SmallNumber{in_.Read(bits)}, digits)
                                 : Digits(in_.readBig(bits), digits);
    if (!fits) return refuse(RefusalKind::OutOfRange, ai_, at, bits, 0, UINT64_MAX);
    return std::nullopt;
  }

  // Appends the number's last `digits` digits; false, appending nothing,
  // when it has more.
  template <class N>
  bool Digits(N v, std::size_t digits) {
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
      if (auto r = Number(4, 1)) return r;
    }
    return std::nullopt;
  }

  // 14.5.5: digits in 4 bits each, then 1111, or 1110 and the rest as 14.5.6.
  std::optional<Refusal> delimited(const Component& c) {
    for (std::size_t count = 0;; ++count) {
      const std::size_t at = in_.pos();
      if (auto r = need(4)) return r;
      const auto nibble = static_cast<unsigned>(in_.Read(4));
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
    const auto e = static_cast<std::size_t>(in_.Read(c.indicator_bits));
    if (e >= kEncodings) {
      return refuse(RefusalKind::OutOfRange, ai_, at, c.indicator_bits, 0, kEncodings - 1);
    }
    const auto n = static_cast<std::size_t>(in_.Read(c.length_bits));
    if (n < min_chars_ || n > max_chars) {
      return refuse(RefusalKind::WrongLength, ai_, at + c.indicator_bits, n, min_chars_, max_chars);
    }
    const std::size_t start = out_.size();
    if (e == kInteger) {
      if (auto r = Number(tdt::kBits[e][n], n)) return r;
    } else if (e == kUrnCode40) {
      if (auto r = UrnCode40(n)) return r;
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        if (auto r = need(kCharBits[e])) return r;
        const auto code = static_cast<std::size_t>(in_.Read(kCharBits[e]));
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

  std::optional<Refusal> UrnCode40(std::size_t n) {
    const std::string_view alphabet = kAlphabets[kUrnCode40];
    for (std::size_t i = 0; i < n; i += 3) {
      const std::size_t at = in_.pos();
      if (auto r = need(16)) return r;
      const auto word = static_cast<std::size_t>(in_.Read(16));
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
      const auto v = static_cast<unsigned>(in_.Read(kDateFields[f].bits));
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

// An AI of an EPC that the GS1 forms may leave out, and the value its bits hold then: SGLN+'s
// extension (TDT 2.2's SGLN+ levels make AI 254 optional), which is "0" when there is none, as
// TDS 1.13 section 7.5 writes an SGLN without one. A read "0" is no AI 254, as there.
struct AbsentAi {
  std::string_view scheme, ai, value;
};
constexpr AbsentAi kAbsentAis[] = {{"SGLN+", "254", "0"}};

const AbsentAi* findAbsent(std::string_view scheme, std::string_view ai) {
  for (const auto& a : kAbsentAis) {
    if (a.scheme == scheme && a.ai == ai) return &a;
  }
  return nullptr;
}

const tdt::PlusScheme* findScheme(std::string_view name) {
  for (const auto& s : tdt::kPlusSchemes) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Whether a key's value identifies one object, as an EPC's must: a GRAI, GDTI
// or GCN with its serial (TDS section 7), a GIAI or CPI with a reference after
// its company prefix (TDS URI grammar: GIAI and CPI references of 1 character
// or more).
bool completeForEpc(const tdt::AiRule& rule, std::string_view value) {
  if (rule.optional_second && value.size() == rule.first.fixed_chars) return false;
  return !rule.gcp_first || value.size() > kMinCompanyPrefix;
}

// Decodes the value of a known AI and checks it as the GS1 forms do. A key's
// serial may be left out after the EPC, not in it: an EPC identifies one
// object, so only a GRAI, GDTI or GCN with its serial has one (TDS section 7).
std::optional<Refusal> decodeAi(Reader& in, std::string_view ai, PlusEpc& epc, bool in_epc) {
  const std::size_t at = in.pos();
  const tdt::AiRule* rule = findAiRule(ai);
  std::string value;
  ValueDecoder decoder(in, rule->ai, value, epc.canonical);
  if (auto r = decoder.Decode(rule->first)) return r;
  if (rule->second.method != Method::None) {
    decoder.allowEmpty(rule->optional_second && !in_epc);
    if (auto r = decoder.Decode(rule->second)) return r;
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
    const auto d = static_cast<unsigned>(in.Read(4));
    if (d > 9) return refuse(RefusalKind::UnknownAi, {}, at, in.pos() - at);
    digits[i] = static_cast<char>('0' + d);
    if (i == 1) {
      length = tdt::kAiLength[static_cast<std::size_t>((digits[0] - '0') * 10 + (digits[1] - '0'))];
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

Result<PlusEpc> Decode(Reader in) {
  if (!in.has(12)) return refuse(RefusalKind::WrongLength, {}, 0, in.size(), 12, 0);
  const auto header = static_cast<std::uint8_t>(in.Read(8));
  const auto* scheme = std::find_if(tdt::kPlusSchemes.begin(), tdt::kPlusSchemes.end(),
                                    [&](const auto& s) { return s.header == header; });
  if (scheme == tdt::kPlusSchemes.end()) {
    Refusal r = refuse(RefusalKind::UnknownHeader, {}, 0, 8);
    r.detail = {epc96::hexDigit<char>(header >> 4), epc96::hexDigit<char>(header & 15)};
    return r;
  }
  PlusEpc epc;
  epc.scheme = scheme->name;
  epc.dataToggle = in.Read(1) != 0;
  epc.filter = static_cast<std::uint8_t>(in.Read(3));
  std::string date;
  std::size_t date_type = 0;
  if (scheme->dated) {  // 14.5.3: a 4-bit date type, then the date as 14.5.8
    if (!in.has(4)) return refuse(RefusalKind::WrongLength, "dateType", 12, in.size(), 16, 0);
    date_type = static_cast<std::size_t>(in.Read(4));
    if (date_type >= tdt::kDateTypes.size()) {
      return refuse(RefusalKind::OutOfRange, "dateType", 12, 4, 0, tdt::kDateTypes.size() - 1);
    }
    const tdt::AiRule* rule = findAiRule(tdt::kDateTypes[date_type]);
    Component yymmdd;
    yymmdd.method = Method::DateYYMMDD;
    const std::size_t at = in.pos();
    if (auto r = ValueDecoder(in, rule->ai, date, epc.canonical).Decode(yymmdd)) return *r;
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

// ---- Encoding ----

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  void Put(std::uint64_t v, std::size_t bits) {  // bits <= 64
    for (std::size_t i = bits; i-- > 0;) out_ += static_cast<char>('0' + ((v >> i) & 1));
  }
  // A decimal number in `bits` bits; false when it needs more.
  bool putNumber(std::string_view digits, std::size_t bits) {
    BigNumber v;
    for (char c : digits) v.mulAdd(10, static_cast<std::uint32_t>(c - '0'));
    if (v.exceeds(bits)) return false;
    for (std::size_t i = bits; i-- > 0;) out_ += static_cast<char>('0' + v.bit(i));
    return true;
  }

  // The value is valid for its AI (checkAiValue).
  std::optional<Refusal> encode(std::string_view ai, const Component& c, std::string_view part) {
    switch (c.method) {
      case Method::FixedBitNumeric:
        if (!putNumber(part, c.fixed_bits)) return refuse(RefusalKind::DoesNotFit, ai, 0);
        return std::nullopt;
      case Method::FixedLengthNumeric:
        for (char d : part) Put(static_cast<unsigned>(d - '0'), 4);
        return std::nullopt;
      case Method::DelimitedNumeric: {
        std::size_t k = 0;
        for (; k < part.size() && isDigit(part[k]); ++k)
          Put(static_cast<unsigned>(part[k] - '0'), 4);
        Put(k == part.size() ? 15 : 14, 4);
        return k == part.size() ? std::nullopt : alphanumeric(ai, c, part.substr(k));
      }
      case Method::VariableAlphanumeric: return alphanumeric(ai, c, part);
      case Method::SingleBit: Put(part[0] == '1', 1); return std::nullopt;
      case Method::DateYYMMDD:
      case Method::DateTime: dateFields(part); return std::nullopt;
      case Method::DateOrRange:
        Put(part.size() == 12, 1);
        dateFields(part.substr(0, 6));
        if (part.size() == 12) dateFields(part.substr(6));
        return std::nullopt;
      case Method::VariablePrecisionDateTime: {
        static constexpr std::array<unsigned, 7> kPrefix{0, 0, 0, 3, 0, 1, 2};  // by pairs
        Put(kPrefix[part.size() / 2], 2);
        dateFields(part);
        return std::nullopt;
      }
      case Method::CountryCode:
        for (char ch : part) Put(static_cast<unsigned>(ch - 'A'), 6);
        return std::nullopt;
      case Method::VariableNumeric:
        Put(part.size(), c.length_bits);
        putNumber(part, tdt::kBits[kInteger][part.size()]);  // Table B holds any n digits
        return std::nullopt;
      case Method::OptionalMinus: Put(part == "-", 1); return std::nullopt;
      case Method::None:
      case Method::PrioritisedDate:
      case Method::SequenceIndicator: break;
    }
    return ValueDecoder::NotEncodable(ai, 0);
  }

 private:
  void dateFields(std::string_view digits) {
    for (std::size_t f = 0; f * 2 < digits.size(); ++f) {
      Put(static_cast<unsigned>((digits[f * 2] - '0') * 10 + (digits[f * 2 + 1] - '0')),
          kDateFields[f].bits);
    }
  }

  std::optional<Refusal> alphanumeric(std::string_view ai, const Component& c, std::string_view s) {
    const std::size_t e = chooseEncoding(s);
    if (e == kEncodings || s.size() >= (std::size_t{1} << c.length_bits)) {
      return refuse(RefusalKind::DoesNotFit, ai, 0);
    }
    Put(e, c.indicator_bits);
    Put(s.size(), c.length_bits);
    if (e == kInteger) {
      putNumber(s, tdt::kBits[e][s.size()]);
    } else if (e == kUrnCode40) {
      const std::string_view alphabet = kAlphabets[e];
      for (std::size_t i = 0; i < s.size(); i += 3) {
        unsigned word = 0;
        for (std::size_t k = i; k < i + 3; ++k) {
          word = word * 40 + (k < s.size() ? static_cast<unsigned>(alphabet.find(s[k])) : 0);
        }
        Put(word + 1, 16);
      }
    } else {
      for (char ch : s) {
        Put(kAlphabets[e].empty() ? static_cast<unsigned char>(ch) : kAlphabets[e].find(ch),
            kCharBits[e]);
      }
    }
    return std::nullopt;
  }

  std::string& out_;
};

std::optional<Refusal> encodeValue(Writer& w, std::string_view ai, std::string_view value) {
  const tdt::AiRule* rule = findAiRule(ai);
  const bool split = rule->second.method != Method::None;
  const std::size_t first = split ? rule->first.fixed_chars : value.size();
  if (auto r = w.encode(rule->ai, rule->first, value.substr(0, first))) return r;
  return split ? w.encode(rule->ai, rule->second, value.substr(first)) : std::nullopt;
}

}  // namespace

Result<PlusEpc> decodePlusHex(std::string_view hex) {
  for (std::size_t i = 0; i < hex.size(); ++i) {
    const char c = hex[i];
    if (!isDigit(c) && !((c | 0x20) >= 'a' && (c | 0x20) <= 'f')) {
      return refuse(RefusalKind::NotHex, {}, i, 1);
    }
  }
  return Decode(Reader(hex, true));
}

Result<PlusEpc> decodePlusBits(std::string_view bits) {
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] != '0' && bits[i] != '1') return refuse(RefusalKind::NotBits, {}, i, 1);
  }
  return Decode(Reader(bits, false));
}

Result<std::string> encodePlus(std::string_view scheme_name, std::uint8_t filter,
                               const AiList& ais) {
  const tdt::PlusScheme* scheme = findScheme(scheme_name);
  if (scheme == nullptr) {
    Refusal r = refuse(RefusalKind::UnknownScheme, {}, 0);
    r.detail = std::string(scheme_name);
    return r;
  }
  if (filter > 7) return refuse(RefusalKind::OutOfRange, "filter", 0, 0, 0, 7);
  if (auto r = checkAiList(ais)) return *r;
  std::string bits;
  bits.reserve(256);
  Writer w(bits);
  // The elements the EPC itself takes (its AIs and DSGTIN+'s date); the AIs
  // of a checked list are unique.
  std::array<std::size_t, 3> taken{};
  std::size_t taken_count = 0;
  auto used = [&](std::size_t i) {
    return std::find(taken.begin(), taken.begin() + taken_count, i) != taken.begin() + taken_count;
  };
  auto find = [&](std::string_view ai) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < ais.size(); ++i) {
      if (ais[i].ai == ai) return i;
    }
    return std::nullopt;
  };
  w.Put(scheme->header, 8);
  w.Put(0, 1);  // the data toggle, set below
  w.Put(filter, 3);
  if (scheme->dated) {
    // The date of the lowest date type present with a YYMMDD value, wherever
    // the list has it: the same AIs in another order give the same EPC, as
    // GS1's TDT 2.2 demonstration translator gives it.
    std::size_t type = 0;
    std::optional<std::size_t> date;
    for (std::size_t t = 0; t < tdt::kDateTypes.size() && !date; ++t) {
      const auto i = find(tdt::kDateTypes[t]);
      if (i && ais[*i].value.size() == 6) {
        date = i;
        type = t;
      }
    }
    if (!date) return refuse(RefusalKind::DoesNotFit, "dateType", 0);
    taken[taken_count++] = *date;
    w.Put(type, 4);
    Component yymmdd;
    yymmdd.method = Method::DateYYMMDD;
    (void)w.encode(ais[*date].ai, yymmdd, ais[*date].value);
  }
  for (std::size_t k = 0; k < scheme->ai_count; ++k) {
    const auto i = find(scheme->ais[k]);
    if (const AbsentAi* absent = findAbsent(scheme->name, scheme->ais[k]); !i && absent) {
      if (auto r = encodeValue(w, absent->ai, absent->value)) return *r;
      continue;
    }
    if (!i) {  // as the numbered schemes say it
      Refusal r = refuse(RefusalKind::UnknownAi, "missing", 0);
      r.detail = std::string(scheme->ais[k]);
      return r;
    }
    if (!completeForEpc(*findAiRule(ais[*i].ai), ais[*i].value)) {
      return refuse(RefusalKind::DoesNotFit, scheme->ais[k], *i);
    }
    taken[taken_count++] = *i;
    if (auto r = encodeValue(w, ais[*i].ai, ais[*i].value)) return *r;
  }
  // The AIs after the EPC in their order, each as its digits then its value.
  std::vector<std::pair<std::size_t, std::string>> further;
  for (std::size_t i = 0; i < ais.size(); ++i) {
    if (used(i)) continue;
    std::string chunk;
    Writer cw(chunk);
    for (char d : ais[i].ai) cw.Put(static_cast<unsigned>(d - '0'), 4);
    if (auto r = encodeValue(cw, ais[i].ai, ais[i].value)) {
      r->position = i;
      return *r;
    }
    further.emplace_back(i, std::move(chunk));
  }
  // An AI whose bits are all zeros (an SSCC of zeros) would read as padding
  // at the end: another AI goes last, or the list has no EPC.
  const auto hasOne = [](const auto& f) { return f.second.find('1') != std::string::npos; };
  if (!further.empty() && !hasOne(further.back())) {
    const auto other = std::find_if(further.begin(), further.end(), hasOne);
    if (other == further.end()) return refuse(RefusalKind::DoesNotFit, "00", further.back().first);
    std::rotate(other, other + 1, further.end());
  }
  for (const auto& f : further) bits += f.second;
  if (!further.empty()) bits[8] = '1';
  bits.resize((bits.size() + 15) / 16 * 16, '0');
  return bits;
}

std::vector<std::string_view> plusSchemeNames() {
  std::vector<std::string_view> names;
  for (const auto& s : tdt::kPlusSchemes) names.push_back(s.name);
  return names;
}

std::string_view plusSchemeNamed(std::string_view name) {
  for (const auto& s : tdt::kPlusSchemes) {
    if (equalIgnoringCase(s.name, name)) {
      return s.name;
    }
  }
  return {};
}

std::string_view plusSchemeForHeader(unsigned header) {
  // Asked of every hex line read, so a table by header.
  static constexpr auto kByHeader = [] {
    std::array<std::string_view, 256> names{};
    for (const auto& s : tdt::kPlusSchemes) names[s.header] = s.name;
    return names;
  }();
  return header < kByHeader.size() ? kByHeader[header] : std::string_view{};
}

std::string_view plusFieldName(const PlusEpc& epc, std::size_t i) {
  const tdt::PlusScheme* scheme = findScheme(epc.scheme);
  if (!scheme || i >= epc.epcAis) return {};
  if (i < scheme->ai_count) return scheme->field_names[i];
  const auto t = std::find(tdt::kDateTypes.begin(), tdt::kDateTypes.end(), epc.ais[i].ai);
  return t == tdt::kDateTypes.end() ? std::string_view{}
                                    : tdt::kDateTypeNames[std::size_t(t - tdt::kDateTypes.begin())];
}

std::string plusBareIdentifier(const PlusEpc& epc) {
  std::string out;
  for (std::size_t i = 0; i < epc.epcAis; ++i) {
    const tdt::PlusScheme* scheme = findScheme(epc.scheme);
    // A date's label is its field's name (the generator checks it).
    const std::string_view label =
        scheme && i < scheme->ai_count ? scheme->bare_labels[i] : plusFieldName(epc, i);
    out.append(i ? ";" : "").append(label).append("=").append(epc.ais[i].value);
  }
  return out;
}

bool startsAsPlusBareIdentifier(std::string_view text) {
  return std::any_of(tdt::kPlusSchemes.begin(), tdt::kPlusSchemes.end(), [&](const auto& s) {
    const std::string_view label = s.bare_labels[0];
    return text.size() > label.size() && text.starts_with(label) && text[label.size()] == '=';
  });
}

bool plusSchemeDated(std::string_view scheme) {
  const tdt::PlusScheme* s = findScheme(scheme);
  return s && s->dated;
}

Result<AiList> parsePlusBareIdentifier(std::string_view scheme_name, std::string_view text) {
  const tdt::PlusScheme* scheme = findScheme(scheme_name);
  if (scheme == nullptr) {
    Refusal r = refuse(RefusalKind::UnknownScheme, {}, 0);
    r.detail = std::string(scheme_name);
    return r;
  }
  const std::string first = std::string(scheme->bare_labels[0]) + "=";
  if (!text.starts_with(first)) return refuse(RefusalKind::UnknownForm, {}, 0);
  std::string_view rest = text.substr(first.size());
  AiList ais;
  AiElement date;
  if (scheme->dated) {
    // The date last: six digits, so the last ';' starts its label.
    const std::size_t at = rest.rfind(';');
    const std::size_t eq = at == std::string_view::npos ? at : rest.find('=', at);
    const auto type = eq == std::string_view::npos
                          ? tdt::kDateTypeNames.end()
                          : std::find(tdt::kDateTypeNames.begin(), tdt::kDateTypeNames.end(),
                                      rest.substr(at + 1, eq - at - 1));
    if (type == tdt::kDateTypeNames.end()) {
      return refuse(RefusalKind::Malformed, {},
                    first.size() + (at == rest.npos ? rest.size() : at));
    }
    date = {std::string(tdt::kDateTypes[std::size_t(type - tdt::kDateTypeNames.begin())]),
            std::string(rest.substr(eq + 1))};
    rest = rest.substr(0, at);
  }
  std::string_view second;
  bool hasSecond = false;
  if (scheme->ai_count == 2) {
    // The key before it holds no ';' (digits, or set 39 for a CPI).
    const std::string label = ";" + std::string(scheme->bare_labels[1]) + "=";
    const std::size_t at = rest.find(label);
    if (at != std::string_view::npos) {
      second = rest.substr(at + label.size());
      rest = rest.substr(0, at);
      hasSecond = true;
    }
  }
  ais.push_back({std::string(scheme->ais[0]), std::string(rest)});
  if (hasSecond) ais.push_back({std::string(scheme->ais[1]), std::string(second)});
  if (scheme->dated) ais.push_back(std::move(date));
  return ais;
}

std::string bitsToHex(std::string_view bits) {
  std::string hex;
  hex.reserve(bits.size() / 4);
  for (std::size_t i = 0; i + 4 <= bits.size(); i += 4) {
    const int v = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 +
                  (bits[i + 3] - '0');
    hex += epc96::hexDigit<char>(v);
  }
  return hex;
}

}  // namespace orvanel::tds
