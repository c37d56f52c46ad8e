// A '+' EPC written as bits (TDS 2.x section 14.5): its header, data toggle, filter and DSGTIN+'s
// date, the scheme's AIs each by its Table F method, a variable value in its fewest-bit encoding
// (Table B), then the AIs after the EPC by their digits and values.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "codec/epc96.h"
#include "codec/tds/bits.h"
#include "codec/tds/chars.h"
#include "codec/tds/gs1_forms.h"
#include "codec/tds/plus_internal.h"
#include "codec/tds/plus_numbers.h"

namespace orvanel::tds {

namespace plus {
namespace {

// Writes through the codec's one BitWriter (bits.h), counting the bits it was given past the
// store's end, so that an EPC longer than any bank holds is refused with its length.
class Writer {
 public:
  explicit Writer(BitString& out) : out_(out) {}
  void put(std::uint64_t v, std::size_t bits) {  // bits <= 64
    wanted_ += bits;
    if (wanted_ != out_.size + bits || !BitWriter{out_}.put(v, bits)) full_ = true;
  }
  // A decimal number in `bits` bits; false when it needs more.
  bool putNumber(std::string_view digits, std::size_t bits) {
    BigNumber v;
    for (char c : digits) v.mulAdd(10, digitValue(c));
    if (v.exceeds(bits)) return false;
    for (std::size_t i = bits; i > 0;) {  // 57 bits at a time, most significant first
      const std::size_t n = std::min<std::size_t>(i, 57);
      std::uint64_t chunk = 0;
      for (std::size_t k = i; k-- > i - n;) chunk = chunk << 1 | v.bit(k);
      put(chunk, n);
      i -= n;
    }
    return true;
  }
  void putBits(const BitString& bits) {
    wanted_ += bits.size;
    if (wanted_ != out_.size + bits.size || !BitWriter{out_}.append(bits)) full_ = true;
  }
  // The bits it was given, whether or not they fitted.
  std::size_t wanted() const { return wanted_; }
  bool full() const { return full_; }

  // The value is valid for its AI (checkAiValue).
  std::optional<Refusal> encode(std::string_view ai, const Component& c, std::string_view part) {
    switch (c.method) {
      case Method::FixedBitNumeric:
        if (!putNumber(part, c.fixed_bits)) return refuse(RefusalKind::DoesNotFit, ai, 0);
        return std::nullopt;
      case Method::FixedLengthNumeric:
        for (char d : part) put(digitValue(d), 4);
        return std::nullopt;
      case Method::DelimitedNumeric: {
        std::size_t k = 0;
        for (; k < part.size() && isDigit(part[k]); ++k) put(digitValue(part[k]), 4);
        put(k == part.size() ? 15 : 14, 4);
        return k == part.size() ? std::nullopt : alphanumeric(ai, c, part.substr(k));
      }
      case Method::VariableAlphanumeric: return alphanumeric(ai, c, part);
      case Method::SingleBit: put(part[0] == '1', 1); return std::nullopt;
      case Method::DateYYMMDD:
      case Method::DateTime: dateFields(part); return std::nullopt;
      case Method::DateOrRange:
        put(part.size() == 12, 1);
        dateFields(part.substr(0, 6));
        if (part.size() == 12) dateFields(part.substr(6));
        return std::nullopt;
      case Method::VariablePrecisionDateTime: {
        static constexpr std::array<unsigned, 7> kPrefix{0, 0, 0, 3, 0, 1, 2};  // by pairs
        put(kPrefix[part.size() / 2], 2);
        dateFields(part);
        return std::nullopt;
      }
      case Method::CountryCode:
        for (char ch : part) put(static_cast<unsigned>(ch - 'A'), 6);
        return std::nullopt;
      case Method::VariableNumeric:
        put(part.size(), c.length_bits);
        putNumber(part, tdt::kBits[kInteger][part.size()]);  // Table B holds any n digits
        return std::nullopt;
      case Method::OptionalMinus: put(part == "-", 1); return std::nullopt;
      case Method::None:
      case Method::PrioritisedDate:
      case Method::SequenceIndicator: break;
    }
    return notEncodable(ai, 0);
  }

 private:
  void dateFields(std::string_view digits) {
    for (std::size_t f = 0; f * 2 < digits.size(); ++f) {
      put(digitValue(digits[f * 2]) * 10 + digitValue(digits[f * 2 + 1]), kDateFields[f].bits);
    }
  }

  std::optional<Refusal> alphanumeric(std::string_view ai, const Component& c, std::string_view s) {
    const std::size_t e = chooseEncoding(s);
    if (e == kEncodings || s.size() >= (std::size_t{1} << c.length_bits)) {
      return refuse(RefusalKind::DoesNotFit, ai, 0);
    }
    put(e, c.indicator_bits);
    put(s.size(), c.length_bits);
    if (e == kInteger) {
      putNumber(s, tdt::kBits[e][s.size()]);
    } else if (e == kUrnCode40) {
      const std::string_view alphabet = kAlphabets[e];
      for (std::size_t i = 0; i < s.size(); i += 3) {
        unsigned word = 0;
        for (std::size_t k = i; k < i + 3; ++k) {
          word = word * 40 + (k < s.size() ? static_cast<unsigned>(alphabet.find(s[k])) : 0);
        }
        put(word + 1, 16);
      }
    } else {
      for (char ch : s) {
        put(kAlphabets[e].empty() ? static_cast<unsigned char>(ch) : kAlphabets[e].find(ch),
            kCharBits[e]);
      }
    }
    return std::nullopt;
  }

  BitString& out_;
  std::size_t wanted_ = 0;
  bool full_ = false;
};

// Longer than any EPC bank holds; a '++' EPC's says that its hostname takes part of the bank.
Refusal tooLong(std::size_t bits, bool hosted) {
  Refusal r = refuse(RefusalKind::WrongLength, hosted ? "hostname" : "", 0, bits, 12, kMaxEpcBits);
  r.detail = "EPC bank";
  return r;
}

std::optional<Refusal> encodeValue(Writer& w, std::string_view ai, std::string_view value) {
  const tdt::AiRule* rule = findAiRule(ai);
  const bool split = rule->second.method != Method::None;
  const std::size_t first = split ? rule->first.fixed_chars : value.size();
  if (auto r = w.encode(rule->ai, rule->first, value.substr(0, first))) return r;
  return split ? w.encode(rule->ai, rule->second, value.substr(first)) : std::nullopt;
}

}  // namespace
}  // namespace plus

std::optional<Refusal> incompleteForEpc(const AiElement& key) {
  const tdt::AiRule* rule = findAiRule(key.ai);
  if (rule == nullptr || plus::completeForEpc(*rule, key.value)) return std::nullopt;
  Refusal r = refuse(RefusalKind::DoesNotFit, key.ai, 0, key.value.size());
  r.detail = rule->optional_second ? "serial" : "company prefix";
  r.minimum = rule->optional_second ? rule->first.fixed_chars : kMinCompanyPrefix + 1;
  return r;
}

Result<BitString> encodePlus(std::string_view scheme_name, std::uint8_t filter, const AiList& ais,
                             std::string_view host) {
  using namespace plus;
  const tdt::PlusScheme* scheme = findScheme(scheme_name);
  if (scheme == nullptr) return unknownScheme(scheme_name);
  if (filter > 7) return refuse(RefusalKind::OutOfRange, "filter", 0, 0, 0, 7);
  if (auto r = checkAiList(ais)) return *r;
  BitString bits;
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
  w.put(scheme->header, 8);
  w.put(0, 1);  // the data toggle, set below
  w.put(filter, 3);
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
    if (!date) {
      // TDS 2.x section 14.5.4: one of the date types, as six digits (7007 may be a range).
      Refusal r = refuse(RefusalKind::DoesNotFit, "dateType", 0);
      for (std::string_view type : tdt::kDateTypes)
        r.detail += (r.detail.empty() ? "" : ", ") + std::string(type);
      return r;
    }
    taken[taken_count++] = *date;
    w.put(type, 4);
    (void)w.encode(ais[*date].ai, kYymmdd, ais[*date].value);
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
    if (auto r = incompleteForEpc(ais[*i])) {
      r->position = *i;
      return *r;
    }
    taken[taken_count++] = *i;
    if (auto r = encodeValue(w, ais[*i].ai, ais[*i].value)) return *r;
  }
  if (scheme->hosted) {
    auto hostname = hostnameBits(host);
    if (!hostname) return hostname.refusal();
    w.putBits(*hostname);
  }
  // The AIs after the EPC in their order, each as its digits then its value.
  std::vector<std::pair<std::size_t, BitString>> further;
  std::size_t wanted = w.wanted();
  for (std::size_t i = 0; i < ais.size(); ++i) {
    if (used(i)) continue;
    BitString chunk;
    Writer cw(chunk);
    for (char d : ais[i].ai) cw.put(digitValue(d), 4);
    if (auto r = encodeValue(cw, ais[i].ai, ais[i].value)) {
      r->position = i;
      return *r;
    }
    wanted += cw.wanted();
    if (cw.full() || wanted > kMaxEpcBits) return tooLong(wanted, scheme->hosted);
    further.emplace_back(i, chunk);
  }
  if (w.full() || wanted > kMaxEpcBits) return tooLong(wanted, scheme->hosted);
  // An AI whose bits are all zeros (an SSCC of zeros) would read as padding
  // at the end: another AI goes last, or the list has no EPC.
  const auto hasOne = [](const auto& f) { return endOfOnes(f.second) != 0; };
  if (!further.empty() && !hasOne(further.back())) {
    const auto other = std::find_if(further.begin(), further.end(), hasOne);
    if (other == further.end()) return refuse(RefusalKind::DoesNotFit, "00", further.back().first);
    std::rotate(other, other + 1, further.end());
  }
  for (const auto& f : further) BitWriter{bits}.append(f.second);
  if (!further.empty()) orBitsAt(bits, 8, 1, 1);  // the data toggle
  bits.size = (bits.size + 15) / 16 * 16;         // kMaxEpcBits is whole 16-bit words
  return bits;
}

}  // namespace orvanel::tds
