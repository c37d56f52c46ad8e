// The checks of an AI's value against its row of Table F (its length, character set, dates,
// check digit, filler 0 and company prefix) and of a list of AIs, and the look-up of that row.
#include <algorithm>
#include <cstdint>

// sgtin96.h brings the scheme tables (tdt_schemes.h), which must come before ai_rules.h's
// tdt_plus.h: there, tdt::Encoding would hide the tds::Encoding they name.
#include "codec/tds/chars.h"

#include "codec/tds/gs1_forms.h"
#include "codec/tds/gs1_forms_internal.h"

namespace orvanel::tds {

using namespace gs1_forms_internal;

const tdt::AiRule* findAiRule(std::string_view ai) noexcept {
  const std::size_t row = ruleRow(ai);
  return row == kNoRule ? nullptr : &tdt::kAiRules[row];
}

namespace {

using tdt::Method;

// A value of `length` characters where min to max are allowed.
Refusal lengths(std::string_view ai, std::size_t length, std::size_t min, std::size_t max) {
  return refuse(RefusalKind::WrongLength, ai, 0, length, min, max);
}

Refusal BadCharacter(std::string_view ai, std::size_t position) {
  return refuse(RefusalKind::BadCharacter, ai, position, 1);
}

unsigned twoDigits(std::string_view s, std::size_t at) {
  return digitValue(s[at]) * 10 + digitValue(s[at + 1]);
}

std::optional<Refusal> checkDateDigits(std::string_view ai, std::string_view s,
                                       std::size_t offset) {
  for (std::size_t f = 0; f * 2 < s.size(); ++f) {
    const unsigned v = twoDigits(s, f * 2);
    if (v < kDateFields[f].min || v > kDateFields[f].max) {
      return refuse(RefusalKind::OutOfRange, ai, offset + f * 2, 2, kDateFields[f].min,
                    kDateFields[f].max);
    }
  }
  // A day the month has (00 stands for its last); YY as 20YY serves leap years (see daysInMonth).
  const unsigned day = twoDigits(s, 4), last = daysInMonth(2000 + twoDigits(s, 0), twoDigits(s, 2));
  if (day > last) return refuse(RefusalKind::OutOfRange, ai, offset + 4, 2, 0, last);
  return std::nullopt;
}

struct Span {
  std::size_t min, max;
};

// optional: the component may be left out (a key's serial).
Span chars(const tdt::Component& c, bool optional = false) {
  if (optional) return {0, chars(c).max};
  switch (c.method) {
    case Method::None: return {0, 0};
    case Method::FixedBitNumeric:
    case Method::FixedLengthNumeric:
    case Method::SequenceIndicator: return {c.fixed_chars, c.fixed_chars};
    case Method::SingleBit: return {1, 1};
    case Method::CountryCode: return {2, 2};
    case Method::DateYYMMDD:
    case Method::PrioritisedDate: return {6, 6};
    case Method::DateTime: return {10, 10};
    case Method::DateOrRange:
    case Method::VariablePrecisionDateTime: return {6, 12};
    case Method::OptionalMinus: return {0, 1};
    case Method::DelimitedNumeric:
    case Method::VariableAlphanumeric:
    case Method::VariableNumeric: return {1, c.max_chars};
  }
  return {0, 0};
}

std::optional<Refusal> checkComponent(std::string_view ai, const tdt::Component& c, bool set39,
                                      bool optional, std::string_view part, std::size_t offset) {
  const Span span = chars(c, optional);
  if (part.size() < span.min || part.size() > span.max)
    return lengths(ai, part.size(), span.min, span.max);
  auto bad = [&](std::size_t i) { return BadCharacter(ai, offset + i); };
  switch (c.method) {
    case Method::DelimitedNumeric:
    case Method::VariableAlphanumeric:
      for (std::size_t i = 0; i < part.size(); ++i) {
        if (!inSet(set39 ? tdt::kSet39 : tdt::kSet82, part[i])) return bad(i);
      }
      return std::nullopt;
    case Method::CountryCode:
      for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] < 'A' || part[i] > 'Z') return bad(i);
      }
      return std::nullopt;
    case Method::OptionalMinus:
      if (!part.empty() && part[0] != '-') return bad(0);
      return std::nullopt;
    case Method::SequenceIndicator:  // N1 '/' N1
      for (std::size_t i = 0; i < part.size(); ++i) {
        if (i == 1 ? part[i] != '/' : !isDigit(part[i])) return bad(i);
      }
      return std::nullopt;
    default: break;
  }
  if (auto i = firstNonDigit(part)) return bad(*i);
  switch (c.method) {
    case Method::SingleBit:
      if (part[0] > '1') return bad(0);
      return std::nullopt;
    case Method::DateYYMMDD:
    case Method::PrioritisedDate:
    case Method::DateTime: return checkDateDigits(ai, part, offset);
    case Method::DateOrRange:
      if (part.size() != 6 && part.size() != 12) return lengths(ai, part.size(), 6, 12);
      if (auto r = checkDateDigits(ai, part.substr(0, 6), offset)) return r;
      return part.size() == 12 ? checkDateDigits(ai, part.substr(6), offset + 6) : std::nullopt;
    case Method::VariablePrecisionDateTime:
      if (part.size() % 2 != 0) return lengths(ai, part.size(), 6, 12);
      return checkDateDigits(ai, part, offset);
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<Refusal> checkAiValue(std::string_view ai, std::string_view value) {
  const tdt::AiRule* rule = findAiRule(ai);
  if (rule == nullptr) return namingAi(RefusalKind::UnknownAi, ai, 0, 0);
  // Every character an AI allows is ASCII, so a value's length is counted in
  // bytes once any other character is refused for what it is.
  const auto nonAscii = std::find_if(value.begin(), value.end(),
                                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (nonAscii != value.end()) return BadCharacter(ai, std::size_t(nonAscii - value.begin()));
  const Span first = chars(rule->first);
  const Span second = chars(rule->second, rule->optional_second);
  if (value.size() < first.min + second.min || value.size() > first.max + second.max) {
    return lengths(ai, value.size(), first.min + second.min, first.max + second.max);
  }
  const std::size_t split = rule->second.method == Method::None ? value.size() : first.max;
  if (auto r = checkComponent(ai, rule->first, rule->set39, false, value.substr(0, split), 0)) {
    return r;
  }
  if (rule->second.method != Method::None) {
    if (auto r = checkComponent(ai, rule->second, rule->set39, rule->optional_second,
                                value.substr(split), split)) {
      return r;
    }
  }
  if (rule->zero_first && value[0] != '0') return BadCharacter(ai, 0);
  if (rule->gcp_first) {  // a GS1 Company Prefix has 4 digits or more
    if (value.size() < kMinCompanyPrefix) {
      return lengths(ai, value.size(), kMinCompanyPrefix, first.max);
    }
    if (auto i = firstNonDigit(value.substr(0, kMinCompanyPrefix))) return BadCharacter(ai, *i);
  }
  if (rule->check_digit_key != 0) {
    const std::size_t n = rule->check_digit_key;
    const char right = static_cast<char>('0' + checkDigit(value.substr(0, n - 1)));
    if (value[n - 1] != right) {
      return refuse(RefusalKind::BadCheckDigit, ai, n - 1, 1, 0,
                    static_cast<std::uint64_t>(right - '0'));
    }
  }
  return std::nullopt;
}

std::optional<Refusal> checkAiList(const AiList& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (auto r = checkAiValue(list[i].ai, list[i].value)) {
      r->position = i;
      return r;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (sameAi(list[j].ai, list[i].ai)) return repeatedAi(list[i].ai, i, 1);
    }
  }
  return std::nullopt;
}

}  // namespace orvanel::tds
