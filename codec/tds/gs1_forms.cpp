/*
 * Checks lists of GS1 Application Identifiers (AIs) with their values and converts them to and
 * from three text forms: element strings, Digital Links and JSON. AiPlace turns an AI into an
 * array index, through which the rule and key tables built at compile time are reached. Each
 * writer first passes its list through CheckAiList and then visits it in canonical order, primary
 * key and qualifiers first. Each parser unescapes its values and hands them to Add, which refuses
 * unknown or repeated AIs, runs CheckAiValue and translates an error offset in the value back to
 * the original text. Parsed lists keep the order of the text.
 */
#include "codec/tds/gs1_forms.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "codec/epc96.h"
#include "codec/tds/ai_rules.h"
#include "codec/tds/percent.h"
#include "codec/tds/sgtin96.h"
#include "codec/text.h"

namespace orvanel::tds {

namespace {

// Every AI of two, three or four digits has a place in one array: its digits
// as a number after the places of the shorter AIs.
constexpr std::size_t kAiPlaces = 100 + 1000 + 10000;
// One past the last place, so it must be tested for before indexing kRuleAt.
constexpr std::size_t kNoAi = kAiPlaces;

// Two digits take places 0 to 99, three 100 to 1099 and four 1100 to 11099: "01" is 1, "414" is
// 514 and "8008" is 9108. The length is part of the place, so "01" and "001" stay apart.
constexpr std::size_t AiPlace(std::string_view ai) noexcept {
  // Unsigned, so that a character below '0' wraps to a large number and fails the same > 9 test as
  // one above '9'.
  auto digit = [&](std::size_t i) { return static_cast<unsigned>(ai[i]) - '0'; };
  switch (ai.size()) {
    case 2:
      if (digit(0) > 9 || digit(1) > 9) return kNoAi;
      return digit(0) * 10 + digit(1);
    case 3:
      if (digit(0) > 9 || digit(1) > 9 || digit(2) > 9) return kNoAi;
      return 100 + digit(0) * 100 + digit(1) * 10 + digit(2);
    case 4:
      if (digit(0) > 9 || digit(1) > 9 || digit(2) > 9 || digit(3) > 9) return kNoAi;
      return 1100 + digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
    default: return kNoAi;
  }
}

// Table F's row of each place, or kNoRule.
constexpr std::uint16_t kNoRule = 0xFFFF;
// Row numbers are stored in 16 bits and must stay below the value that marks an empty place.
static_assert(tdt::kAiRules.size() < kNoRule);
constexpr auto kRuleAt = [] {
  std::array<std::uint16_t, kAiPlaces> rows{};
  rows.fill(kNoRule);
  for (std::size_t i = 0; i < tdt::kAiRules.size(); ++i) {
    // Runs at compile time, so a table row whose AI is not two to four digits would index past the
    // array and stop the build.
    rows[AiPlace(tdt::kAiRules[i].ai)] = static_cast<std::uint16_t>(i);
  }
  return rows;
}();

// The Digital Link primary key of each row of Table F, or -1.
constexpr auto kKeyOfRule = [] {
  std::array<std::int8_t, tdt::kAiRules.size()> keys{};
  keys.fill(-1);
  for (std::size_t k = 0; k < tdt::kDigitalLinkKeys.size(); ++k) {
    // Goes through kRuleAt, so each Digital Link key needs a row in kAiRules; without one the
    // index would be out of range and the build would fail.
    keys[kRuleAt[AiPlace(tdt::kDigitalLinkKeys[k].ai)]] = static_cast<std::int8_t>(k);
  }
  return keys;
}();

// AIs have two to four digits; their texts are compared often enough that a call to memcmp
// for each would cost more than the comparison.
constexpr bool SameAi(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Gives kNoRule both for a text that is no AI at all and for a well-formed AI without a rule, so
// callers have one value to test.
std::size_t RuleRow(std::string_view ai) noexcept {
  const std::size_t place = AiPlace(ai);
  return place == kNoAi ? kNoRule : kRuleAt[place];
}

}  // namespace

// The pointer leads into the constant table and stays valid; null means that the AI is unknown.
// The cost is one array access, whatever the number of rules.
const tdt::AiRule* FindAiRule(std::string_view ai) noexcept {
  const std::size_t row = RuleRow(ai);
  return row == kNoRule ? nullptr : &tdt::kAiRules[row];
}

namespace {

using tdt::Method;

Refusal Refuse(RefusalKind kind, std::string_view field, std::size_t position,
               std::size_t length = 1) {
  return Refusal{kind, std::string(field), position, length};
}

// A value of `length` characters where min to max are allowed.
Refusal Lengths(std::string_view ai, std::size_t length, std::size_t min, std::size_t max) {
  Refusal r = Refuse(RefusalKind::WrongLength, ai, 0, length);
  r.minimum = min;
  r.maximum = max;
  return r;
}

std::optional<std::size_t> FirstNonDigit(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return i;
  }
  return std::nullopt;
}

// Both characters must exist and be digits already; nothing is checked here.
unsigned TwoDigits(std::string_view s, std::size_t at) {
  return static_cast<unsigned>((s[at] - '0') * 10 + (s[at + 1] - '0'));
}

// Takes pairs of digits in the order of kDateFields. The callers have made sure that s is all
// digits, of even length and at least six long, as the day is read at index 4. offset is where s
// starts within the whole value, so that positions refer to the value.
std::optional<Refusal> CheckDateDigits(std::string_view ai, std::string_view s,
                                       std::size_t offset) {
  for (std::size_t f = 0; f * 2 < s.size(); ++f) {
    const unsigned v = TwoDigits(s, f * 2);
    if (v < kDateFields[f].min || v > kDateFields[f].max) {
      Refusal r = Refuse(RefusalKind::OutOfRange, ai, offset + f * 2, 2);
      r.minimum = kDateFields[f].min;
      r.maximum = kDateFields[f].max;
      return r;
    }
  }
  // A day the month has (00 stands for its last); YY as 20YY serves leap years (see daysInMonth).
  const unsigned day = TwoDigits(s, 4), last = daysInMonth(2000 + TwoDigits(s, 0), TwoDigits(s, 2));
  // The loop above knows the general range of a day but not the month. "230230" passes it and is
  // refused here with 28 as the maximum, whereas "240229" is accepted.
  if (day > last) {
    Refusal r = Refuse(RefusalKind::OutOfRange, ai, offset + 4, 2);
    r.maximum = last;
    return r;
  }
  return std::nullopt;
}

// The smallest and largest number of characters allowed, both inclusive.
struct Span {
  std::size_t min, max;
};

// optional: the component may be left out (a key's serial).
Span Chars(const tdt::Component& c, bool optional = false) {
  // An optional component keeps its maximum and may also be empty.
  if (optional) return {0, Chars(c).max};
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
    // A variable component needs at least one character unless it is optional.
    case Method::DelimitedNumeric:
    case Method::VariableAlphanumeric:
    case Method::VariableNumeric: return {1, c.max_chars};
  }
  return {0, 0};
}

// Checks in three stages: the length, then the characters, then the meaning of dates and flags.
// Methods whose text is not purely digits return from the first switch; the rest share the digit
// test before the second. offset is added to each position, so the refusal speaks of the whole
// value.
std::optional<Refusal> CheckComponent(std::string_view ai, const tdt::Component& c, bool set39,
                                      bool optional, std::string_view part, std::size_t offset) {
  const Span span = Chars(c, optional);
  if (part.size() < span.min || part.size() > span.max)
    return Lengths(ai, part.size(), span.min, span.max);
  auto bad = [&](std::size_t i) { return Refuse(RefusalKind::BadCharacter, ai, offset + i); };
  switch (c.method) {
    case Method::DelimitedNumeric:
    case Method::VariableAlphanumeric:
      for (std::size_t i = 0; i < part.size(); ++i) {
        if (!InSet(set39 ? tdt::kSet39 : tdt::kSet82, part[i])) return bad(i);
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
        // Index 1 must be the slash and the others digits, as in "1/3".
        if (i == 1 ? part[i] != '/' : !IsDigit(part[i])) return bad(i);
      }
      return std::nullopt;
    default: break;
  }
  if (auto i = FirstNonDigit(part)) return bad(*i);
  switch (c.method) {
    case Method::SingleBit:
      if (part[0] > '1') return bad(0);
      return std::nullopt;
    case Method::DateYYMMDD:
    case Method::PrioritisedDate:
    case Method::DateTime: return CheckDateDigits(ai, part, offset);
    case Method::DateOrRange:
      // The span of 6 to 12 is wider than the rule, which is one date or two; 8 or 10 digits are
      // refused here.
      if (part.size() != 6 && part.size() != 12) return Lengths(ai, part.size(), 6, 12);
      if (auto r = CheckDateDigits(ai, part.substr(0, 6), offset)) return r;
      // The second date starts six characters on, and the offset moves with it so that its errors
      // point at the right half.
      return part.size() == 12 ? CheckDateDigits(ai, part.substr(6), offset + 6) : std::nullopt;
    case Method::VariablePrecisionDateTime:
      // The precision grows by whole pairs, so 6, 8, 10 and 12 digits pass; an odd length would
      // make TwoDigits read past the end.
      if (part.size() % 2 != 0) return Lengths(ai, part.size(), 6, 12);
      return CheckDateDigits(ai, part, offset);
    default: return std::nullopt;
  }
}

// Null for an unknown AI and also for a known one that cannot lead a Digital Link path.
const tdt::DigitalLinkKey* FindPrimaryKey(std::string_view ai) {
  const std::size_t row = RuleRow(ai);
  const int key = row == kNoRule ? -1 : kKeyOfRule[row];
  return key < 0 ? nullptr : &tdt::kDigitalLinkKeys[static_cast<std::size_t>(key)];
}

// The index of the qualifier in the key's path order, or -1.
int QualifierIndex(const tdt::DigitalLinkKey& key, std::string_view ai) {
  for (int i = 0; i < key.qualifier_count; ++i) {
    if (SameAi(key.qualifiers[static_cast<std::size_t>(i)], ai)) return i;
  }
  return -1;
}

// RFC 3986's unreserved characters, which a Digital Link writes as themselves.
constexpr auto kUnreserved = [] {
  std::array<bool, 256> table{};
  for (unsigned c = 0; c < 256; ++c) {
    table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_' || c == '~';
  }
  return table;
}();

bool Unreserved(char c) { return kUnreserved[static_cast<unsigned char>(c)]; }

// Adds one element read from a text: the AI known and new, the value valid.
// ai_at and value_at are the offsets in the text; value_offset maps an offset
// in the (unescaped) value back to the text.
template <class Map>
std::optional<Refusal> Add(AiList& list, std::string_view ai, std::size_t ai_at, std::string value,
                           Map value_offset) {
  if (FindAiRule(ai) == nullptr) {
    Refusal r = Refuse(RefusalKind::UnknownAi, ai, ai_at, ai.size());
    r.detail = std::string(ai);
    return r;
  }
  // Repeating an AI is refused even when both values are equal, since the writers and
  // CanonicalOrder count on distinct AIs.
  for (const auto& e : list) {
    if (e.ai == ai) {
      Refusal r = Refuse(RefusalKind::Malformed, ai, ai_at, ai.size());
      r.detail = std::string(ai);
      return r;
    }
  }
  if (auto r = CheckAiValue(ai, value)) {
    // CheckAiValue counts in the unescaped value; each caller supplies the mapping that fits its
    // own escapes.
    r->position = value_offset(r->position);
    return r;
  }
  list.push_back({std::string(ai), std::move(value)});
  return std::nullopt;
}

Refusal Malformed(std::size_t position) { return Refuse(RefusalKind::Malformed, {}, position); }

// An empty text is not a number here, so a query parameter without a name is not taken for an AI.
bool AllDigits(std::string_view s) { return !s.empty() && !FirstNonDigit(s); }

// Reads a percent-encoded value; nullopt at a '%' without two hex digits,
// whose offset goes to bad_at.
std::optional<std::string> PercentDecoded(std::string_view s, std::size_t& bad_at) {
  std::string out;
  out.reserve(s.size());
  const std::size_t bad = PercentDecode(s, [&](char c) {
    out += c;
    return true;
  });
  if (bad == kPercentOk) return out;
  bad_at = bad;
  return std::nullopt;
}

// The text offset of each value offset in a percent-encoded text.
std::size_t EncodedOffset(std::string_view encoded, std::size_t decoded_offset) {
  // Walks the encoded text one value byte at a time, three characters for each escape. In "A%2FB"
  // the value offset 2, the B, becomes 1 + 3 = 4.
  std::size_t i = 0;
  for (std::size_t k = 0; k < decoded_offset && i < encoded.size(); ++k) {
    i += encoded[i] == '%' ? 3 : 1;
  }
  return i;
}

}  // namespace

// Applies the rule of one AI: characters and total length first, then each component, then the
// demands on the value as a whole. Positions in the refusal are offsets in value. The later steps
// index into value directly and rely on the lengths checked earlier.
std::optional<Refusal> CheckAiValue(std::string_view ai, std::string_view value) {
  const tdt::AiRule* rule = FindAiRule(ai);
  if (rule == nullptr) {
    Refusal r = Refuse(RefusalKind::UnknownAi, ai, 0, 0);
    r.detail = std::string(ai);
    return r;
  }
  // Every character an AI allows is ASCII, so a value's length is counted in
  // bytes once any other character is refused for what it is.
  const auto nonAscii = std::find_if(value.begin(), value.end(),
                                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  // This comes before the length test because one accented letter takes two bytes in UTF-8 and
  // would otherwise be reported as a wrong length.
  if (nonAscii != value.end()) {
    return Refuse(RefusalKind::BadCharacter, ai, std::size_t(nonAscii - value.begin()));
  }
  const Span first = Chars(rule->first);
  const Span second = Chars(rule->second, rule->optional_second);
  if (value.size() < first.min + second.min || value.size() > first.max + second.max) {
    return Lengths(ai, value.size(), first.min + second.min, first.max + second.max);
  }
  // Cutting at first.max presumes that a first component followed by a second has a fixed length;
  // with a shorter one, the cut would fall in the wrong place or beyond the end.
  const std::size_t split = rule->second.method == Method::None ? value.size() : first.max;
  if (auto r = CheckComponent(ai, rule->first, rule->set39, false, value.substr(0, split), 0)) {
    return r;
  }
  if (rule->second.method != Method::None) {
    if (auto r = CheckComponent(ai, rule->second, rule->set39, rule->optional_second,
                                value.substr(split), split)) {
      return r;
    }
  }
  if (rule->zero_first && value[0] != '0') return Refuse(RefusalKind::BadCharacter, ai, 0);
  if (rule->gcp_first) {  // a GS1 Company Prefix has 4 digits or more
    if (value.size() < kMinCompanyPrefix) {
      return Lengths(ai, value.size(), kMinCompanyPrefix, first.max);
    }
    // The component's character set may allow letters, but the value begins with a company prefix,
    // so its first four characters must be digits whatever the set says.
    if (auto i = FirstNonDigit(value.substr(0, kMinCompanyPrefix))) {
      return Refuse(RefusalKind::BadCharacter, ai, *i);
    }
  }
  // check_digit_key is the length of the key including its check digit. With 14, the thirteen
  // digits 0950600013435 give 2 by GS1's modulo-10 sum, so value[13] must be '2'. Characters after
  // the key, such as a serial, take no part. The expected digit travels in maximum.
  if (rule->check_digit_key != 0) {
    const std::size_t n = rule->check_digit_key;
    const char right = static_cast<char>('0' + checkDigit(value.substr(0, n - 1)));
    if (value[n - 1] != right) {
      Refusal r = Refuse(RefusalKind::BadCheckDigit, ai, n - 1);
      r.maximum = static_cast<std::uint64_t>(right - '0');
      return r;
    }
  }
  return std::nullopt;
}

// Unlike CheckAiValue, it reports the index of the offending element as the position, not an
// offset in its value. Of two equal AIs the later one is named. An empty list passes.
std::optional<Refusal> CheckAiList(const AiList& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (auto r = CheckAiValue(list[i].ai, list[i].value)) {
      r->position = i;
      return r;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (SameAi(list[j].ai, list[i].ai)) {
        Refusal r = Refuse(RefusalKind::Malformed, list[i].ai, i);
        r.detail = list[i].ai;
        return r;
      }
    }
  }
  return std::nullopt;
}

namespace {

// A list's primary key, the first of its elements that is one, as CanonicalOrder takes it:
// its place and its Digital Link key; list.size() and nullptr when it has none.
struct Primary {
  std::size_t at;
  const tdt::DigitalLinkKey* key;
};

Primary FindPrimary(const AiList& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (const tdt::DigitalLinkKey* key = FindPrimaryKey(list[i].ai)) return {i, key};
  }
  return {list.size(), nullptr};
}

}  // namespace

// Moves the primary key to the front and then its qualifiers in path order; the other elements
// keep their relative order. If the qualifiers of 01 run 10, 21, the list 17, 10, 01, 21 becomes
// 01, 17, 10, 21 and ends as 01, 10, 21, 17. A list without a primary key comes back as it was.
AiList CanonicalOrder(AiList list) {
  const Primary p = FindPrimary(list);
  if (!p.key) return list;
  const auto primary = list.begin() + std::ptrdiff_t(p.at);
  // Rotating, unlike swapping, shifts the elements in between by one place and so keeps their
  // order.
  std::rotate(list.begin(), primary, primary + 1);
  auto next = list.begin() + 1;
  // next marks the end of the part already ordered. Searching from there leaves placed elements
  // alone, and it advances only when a qualifier was found.
  for (int q = 0; q < p.key->qualifier_count; ++q) {
    auto found = std::find_if(next, list.end(), [&](const AiElement& e) {
      return SameAi(e.ai, p.key->qualifiers[static_cast<std::size_t>(q)]);
    });
    if (found != list.end()) {
      std::rotate(next, found, found + 1);
      ++next;
    }
  }
  return list;
}

namespace {

// Visits the elements of a list of distinct AIs in CanonicalOrder's order,
// without reordering a copy: visit(element, inPath), inPath for the primary key
// and its key qualifiers.
template <class Visit>
void VisitInCanonicalOrder(const AiList& list, const Primary& primary, Visit visit) {
  // Without a primary key there is no path, so the elements go out in list order, each marked as
  // outside it.
  if (!primary.key) {
    for (const auto& e : list) visit(e, false);
    return;
  }
  const tdt::DigitalLinkKey& key = *primary.key;
  visit(list[primary.at], true);
  // The outer loop runs over the qualifiers, not the list, because the key's path order decides.
  // Lists are short, so scanning again for each qualifier is cheaper than sorting a copy.
  for (int q = 0; q < key.qualifier_count; ++q) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i != primary.at && SameAi(list[i].ai, key.qualifiers[std::size_t(q)])) {
        visit(list[i], true);
      }
    }
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Qualifiers were visited above and are left out here, so that each element is visited once.
    if (i != primary.at && QualifierIndex(key, list[i].ai) < 0) visit(list[i], false);
  }
}

}  // namespace

// ---- Element string ----

namespace {

// The writers of a list CheckAiList has passed.
void AppendCheckedElementString(const AiList& list, const Primary& primary, std::string& out);
std::optional<Refusal> AppendCheckedDigitalLink(const AiList& list, const Primary& primary,
                                                std::string_view stem, std::string& out);

// One writer of the three forms' text, for both ways of calling it.
template <class Append>
Result<std::string> Written(Append append) {
  std::string out;
  if (auto r = append(out)) return *r;
  return out;
}

}  // namespace

Result<std::string> WriteElementString(const AiList& list) {
  return Written([&](std::string& out) { return AppendElementString(list, out); });
}

std::optional<Refusal> AppendElementString(const AiList& list, std::string& out) {
  // Checked before out is touched, so a refused list leaves the caller's text unchanged.
  if (auto r = CheckAiList(list)) return r;
  AppendCheckedElementString(list, FindPrimary(list), out);
  return std::nullopt;
}

namespace {

void AppendCheckedElementString(const AiList& list, const Primary& primary, std::string& out) {
  // Written in place into room for the most it can take, each '(' escaped, then cut to size.
  const std::size_t from = out.size();
  std::size_t most = from;
  // Two parentheses, the AI, and each value character counted twice in case it is an escaped '('.
  // For AI 10 with the value A(B, this reserves 10 characters; 8 are written and the final resize
  // drops the other 2.
  for (const auto& e : list) most += 2 + e.ai.size() + 2 * e.value.size();
  out.resize(most);
  // Taken after the resize, which may have moved the buffer. Text already in out before from is
  // kept.
  char* at = out.data() + from;
  VisitInCanonicalOrder(list, primary, [&](const AiElement& e, bool) {
    *at++ = '(';
    at = copyShort(e.ai, at);
    *at++ = ')';
    std::string_view rest = e.value;
    // Copies the stretch up to each '(' in one go and writes the escaped parenthesis after it, so
    // a value without one costs a single copy.
    for (std::size_t open; (open = rest.find('(')) != std::string_view::npos;) {
      at = copyShort(rest.substr(0, open), at);
      *at++ = '\\';
      *at++ = '(';
      rest.remove_prefix(open + 1);
    }
    at = copyShort(rest, at);
  });
  out.resize(std::size_t(at - out.data()));
}

}  // namespace

// Splits the text into "(AI)value" pieces; a value runs to the next unescaped '(' or to the end.
// The list keeps the order of the text, and an empty text counts as an unknown form rather than an
// empty list.
Result<AiList> ParseElementString(std::string_view text) {
  AiList list;
  if (text.empty()) return Refusal{RefusalKind::UnknownForm};
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '(') return Malformed(i);
    const std::size_t ai_at = i + 1;
    const std::size_t close = text.find(')', ai_at);
    // The subtractions cannot wrap, since find started at ai_at. An AI of the wrong length or with
    // other characters is refused at its first character.
    if (close == std::string_view::npos || close - ai_at < 2 || close - ai_at > 4 ||
        !AllDigits(text.substr(ai_at, close - ai_at))) {
      return Malformed(ai_at);
    }
    const std::size_t value_at = close + 1;
    // "\\(" is an escaped '('; a backslash before anything else is itself.
    auto escape = [&](std::size_t at) {
      return text[at] == '\\' && at + 1 < text.size() && text[at + 1] == '(';
    };
    std::string value;
    std::size_t j = value_at;
    for (; j < text.size() && text[j] != '('; ++j) {
      // Steps over the backslash, so that the '(' behind it is added to the value and the loop
      // condition never sees it as the start of an AI.
      if (escape(j)) ++j;
      value += text[j];
    }
    // Walks the raw text again to turn a value offset into a text offset. In "(10)A\(B" the value
    // starts at 4, so the B at value offset 2 maps to 4 + 1 + 2 = 7.
    auto offset = [&](std::size_t k) {
      std::size_t at = value_at;
      for (std::size_t n = 0; n < k; ++n) at += escape(at) ? 2 : 1;
      return at;
    };
    if (auto r = Add(list, text.substr(ai_at, close - ai_at), ai_at, std::move(value), offset)) {
      return *r;
    }
    i = j;
  }
  return list;
}

// ---- GS1 Digital Link ----

Result<std::string> WriteDigitalLink(const AiList& list, std::string_view stem) {
  return Written([&](std::string& out) { return AppendDigitalLink(list, stem, out); });
}

std::optional<Refusal> AppendDigitalLink(const AiList& list, std::string_view stem,
                                         std::string& out) {
  if (auto r = CheckAiList(list)) return r;
  return AppendCheckedDigitalLink(list, FindPrimary(list), stem, out);
}

// Checks the list and finds its primary key once for both texts. A list without a primary key has
// its element string appended before the link is refused, so on failure elementString may have
// grown while digitalLink has not.
std::optional<Refusal> AppendGs1Forms(const AiList& list, std::string_view stem,
                                      std::string& elementString, std::string& digitalLink) {
  if (auto r = CheckAiList(list)) return r;
  const Primary primary = FindPrimary(list);
  AppendCheckedElementString(list, primary, elementString);
  return AppendCheckedDigitalLink(list, primary, stem, digitalLink);
}

namespace {

std::optional<Refusal> AppendCheckedDigitalLink(const AiList& list, const Primary& primary,
                                                std::string_view stem, std::string& out) {
  // A link's path has to begin with a primary key, so a valid list may still have no Digital Link
  // form. This is decided before out is touched.
  if (!primary.key) return Refuse(RefusalKind::DoesNotFit, "primary key", 0, 0);
  while (!stem.empty() && stem.back() == '/') stem.remove_suffix(1);
  // Written in place into room for the most it can take (each character %XX), then cut to size.
  const std::size_t from = out.size();
  std::size_t most = from + stem.size();
  // Two separators, the AI, and three characters for each value byte, the most that
  // percent-encoding can need. Since at writes without a bounds check, this total must remain an
  // upper limit if the format changes.
  for (const auto& e : list) most += 2 + e.ai.size() + 3 * e.value.size();
  out.resize(most);
  char* at = copyShort(stem, out.data() + from);
  // Path elements are visited before the others, so the first element outside the path opens the
  // query with '?' and the later ones follow with '&'.
  char separator = '?';
  VisitInCanonicalOrder(list, primary, [&](const AiElement& e, bool inPath) {
    *at++ = inPath ? '/' : separator;
    at = copyShort(e.ai, at);
    *at++ = inPath ? '/' : '=';
    const std::string_view value = e.value;
    const auto plain = std::size_t(std::find_if_not(value.begin(), value.end(), Unreserved) -
                                   value.begin());  // most values are digits alone
    // Copies the leading run that needs no escape in one step and sends only the rest through the
    // encoder: "A/B" copies A and then encodes "/B" as %2FB.
    at = copyShort(value.substr(0, plain), at);
    PercentEncode(value.substr(plain), Unreserved, [&](char c) {
      *at++ = c;
      return true;
    });
    if (!inPath) separator = '&';
  });
  out.resize(std::size_t(at - out.data()));
  return std::nullopt;
}

// Where what follows "https://" or "http://" (either in any case) starts; 0 for neither.
std::size_t AfterHttpScheme(std::string_view text) {
  for (std::string_view scheme : {"https://", "http://"}) {
    // substr stops at the end of the text, so a text shorter than the scheme is compared as it is
    // and does not match.
    if (equalIgnoringCase(text.substr(0, scheme.size()), scheme)) return scheme.size();
  }
  return 0;
}

}  // namespace

// Walks the stem once: scheme, host, an optional port, then a path. '?' and '#' are refused in the
// path because AppendDigitalLink continues the path right after the stem, and a query or fragment
// there would swallow the AIs.
std::optional<Refusal> CheckDigitalLinkStem(std::string_view stem) {
  if (stem.size() > kMaxDigitalLinkStem) {
    Refusal r = Refuse(RefusalKind::WrongLength, {}, 0, stem.size());
    r.minimum = 1;
    r.maximum = kMaxDigitalLinkStem;
    return r;
  }
  std::size_t at = AfterHttpScheme(stem);
  if (at == 0) return Refusal{RefusalKind::UnknownForm};
  // The host takes unreserved characters alone, so user information with '@' and bracketed
  // addresses are refused.
  const std::size_t host = at;
  while (at < stem.size() && Unreserved(stem[at])) ++at;
  if (at == host) return Malformed(at);
  if (at < stem.size() && stem[at] == ':') {
    const std::size_t port = ++at;
    unsigned value = 0;
    // At most five digits are read, which keeps value from overflowing. A sixth is left standing
    // and refused below as something other than '/'. A colon without digits leaves value at 0 and
    // is refused as well.
    while (at < stem.size() && at - port < 5 && IsDigit(stem[at])) {
      value = value * 10 + unsigned(stem[at++] - '0');
    }
    if (value == 0 || value > 65535) return Malformed(port);
  }
  if (at < stem.size() && stem[at] != '/') return Malformed(at);
  while (at < stem.size()) {
    if (stem[at] != '%') {
      if (stem[at] != '/' && !Unreserved(stem[at])) return Malformed(at);
      ++at;
    } else if (at + 2 < stem.size() && epc96::hexValueOrNegative(stem[at + 1]) >= 0 &&
               epc96::hexValueOrNegative(stem[at + 2]) >= 0) {
      at += 3;
    } else {
      return Malformed(at);
    }
  }
  return std::nullopt;
}

// Finds where the AIs begin in the path, since a stem may have path segments of its own, and then
// reads them in pairs, followed by the query. Positions in refusals are offsets in the original
// text, also for values with percent escapes.
Result<AiList> ParseDigitalLink(std::string_view text) {
  // RFC 3986 section 2: a URI is made of ASCII graphic characters alone, and a '%' starts two
  // hex digits wherever it stands (in a parameter that is skipped too).
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c <= ' ' || c >= 0x7F) return Malformed(i);
    if (c == '%' && (i + 2 >= text.size() || epc96::hexValueOrNegative(text[i + 1]) < 0 ||
                     epc96::hexValueOrNegative(text[i + 2]) < 0)) {
      return Malformed(i);
    }
  }
  const std::size_t at = AfterHttpScheme(text);
  if (at == 0) return Refusal{RefusalKind::UnknownForm};
  const std::size_t path_at = text.find('/', at);
  // The fragment is cut off first, so a '?' after the '#' is not taken for the start of a query.
  const std::size_t end = std::min(text.find('#'), text.size());
  const std::size_t query_at = std::min(text.find('?'), end);
  // The path must start after a host that is not empty and before any query; a '/' found only
  // inside the query does not count.
  if (path_at == std::string_view::npos || path_at == at || path_at > query_at) {
    return Malformed(std::min(path_at, query_at));
  }
  for (std::size_t h = at; h < path_at; ++h) {
    if (!Unreserved(text[h]) && text[h] != ':') return Malformed(h);
  }
  // The path's segments, each as its offset and text.
  struct Segment {
    std::size_t at;
    std::string_view text;
  };
  std::vector<Segment> segments;
  // s stands on a '/' at each turn and the segment reaches to the next one, so two slashes in a
  // row give an empty segment instead of being merged.
  for (std::size_t s = path_at; s < query_at;) {
    const std::size_t next = std::min(text.find('/', s + 1), query_at);
    segments.push_back({s + 1, text.substr(s + 1, next - s - 1)});
    s = next;
  }
  if (!segments.empty() && segments.back().text.empty()) segments.pop_back();  // a trailing '/'
  // The first primary key whose following segments are its qualifiers in order.
  std::size_t first = segments.size();
  for (std::size_t k = 0; k < segments.size() && first == segments.size(); ++k) {
    const tdt::DigitalLinkKey* key = FindPrimaryKey(segments[k].text);
    // From the key onwards the segments must pair up as AI and value, so an odd number left over
    // rules this start out.
    if (key == nullptr || (segments.size() - k) % 2 != 0) continue;
    int last = -1;
    bool fits = true;
    for (std::size_t q = k + 2; q < segments.size() && fits; q += 2) {
      const int index = QualifierIndex(*key, segments[q].text);
      // The indexes must rise strictly, which refuses qualifiers out of order or repeated. An AI
      // that is no qualifier of this key gives -1 and never exceeds last. A segment of the stem
      // that merely looks like a key usually fails here, and the search goes on.
      fits = index > last;
      last = index;
    }
    if (fits) first = k;
  }
  if (first == segments.size()) return Malformed(path_at);
  AiList list;
  auto add = [&](std::string_view ai, std::size_t ai_at, std::string_view encoded,
                 std::size_t value_at) -> std::optional<Refusal> {
    std::size_t bad = 0;
    auto value = PercentDecoded(encoded, bad);
    // The decoder's offset counts from the start of the encoded value, so the place of the value
    // in the text is added.
    if (!value) return Malformed(value_at + bad);
    return Add(list, ai, ai_at, std::move(*value),
               [&](std::size_t k) { return value_at + EncodedOffset(encoded, k); });
  };
  for (std::size_t k = first; k < segments.size(); k += 2) {
    if (auto r = add(segments[k].text, segments[k].at, segments[k + 1].text, segments[k + 1].at)) {
      return *r;
    }
  }
  // Without a '?', query_at equals end and the loop does not run.
  for (std::size_t p = query_at + 1; p < end;) {
    const std::size_t next = std::min(text.find('&', p), end);
    const std::string_view param = text.substr(p, next - p);
    const std::size_t equals = param.find('=');
    // When there is no '=', substr takes the whole parameter as the name.
    const std::string_view name = param.substr(0, equals);
    // A name of digits alone is treated as an AI and refused if unknown; other parameters are
    // skipped, as a link may carry some that are not GS1's.
    if (AllDigits(name)) {
      if (equals == std::string_view::npos) return Malformed(p);
      if (auto r = add(name, p, param.substr(equals + 1), p + equals + 1)) return *r;
    }
    p = next + 1;
  }
  return list;
}

// ---- GS1 AI JSON ----

Result<std::string> WriteAiJson(const AiList& list) {
  return Written([&](std::string& out) { return AppendAiJson(list, out); });
}

// Values are written as strings, which keeps leading zeros. An empty list gives "{}", which
// ParseAiJson does not accept back.
std::optional<Refusal> AppendAiJson(const AiList& list, std::string& out) {
  if (auto r = CheckAiList(list)) return r;
  out += '{';
  bool first = true;
  VisitInCanonicalOrder(list, FindPrimary(list), [&](const AiElement& e, bool) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += e.ai;
    out += "\":\"";
    for (char c : e.value) {
      // The quote and the backslash are the two printable characters that JSON requires to be
      // escaped; a value A"B is written as A\"B.
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  });
  out += '}';
  return std::nullopt;
}

namespace {

// A JSON string from text[i] (its opening quote); i ends after the closing
// quote. offsets gets the text offset of each byte of the result.
std::optional<Refusal> ReadJsonString(std::string_view text, std::size_t& i, std::string& out,
                                      std::vector<std::size_t>& offsets) {
  if (i >= text.size() || text[i] != '"') return Malformed(i);
  for (++i; i < text.size() && text[i] != '"'; ++i) {
    const std::size_t at = i;
    const auto u = static_cast<unsigned char>(text[i]);
    if (u < 0x20) return Malformed(i);
    if (text[i] != '\\') {
      out += text[i];
    } else if (++i >= text.size()) {
      return Malformed(at);
    } else if (text[i] == 'u') {
      unsigned code = 0;
      for (int n = 0; n < 4; ++n) {
        // i moves on before each digit is read, so after four digits it stands on the last one and
        // the loop's own increment goes past it. An escape cut short is refused at its backslash.
        const int h = ++i < text.size() ? epc96::hexValueOrNegative(text[i]) : -1;
        if (h < 0) return Malformed(at);
        code = code * 16 + static_cast<unsigned>(h);
      }
      if (code >= 0xD800 && code < 0xE000) return Malformed(at);  // no AI value takes one
      const auto unit = static_cast<char16_t>(code);
      out += toUtf8({&unit, 1});
    } else {
      // The two strings run in parallel: the character at index k of kFrom stands for the one at k
      // of kTo.
      static constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
      const std::size_t k = kFrom.find(text[i]);
      if (k == std::string_view::npos) return Malformed(at);
      out += kTo[k];
    }
    // One escape may yield several bytes of UTF-8; resize gives each of them the offset at which
    // the escape began.
    offsets.resize(out.size(), at);
  }
  if (i >= text.size()) return Malformed(text.size());
  ++i;
  return std::nullopt;
}

void SkipSpace(std::string_view text, std::size_t& i) {
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) {
    ++i;
  }
}

}  // namespace

// Reads one flat object whose members are AIs with string values. Numbers, nested objects and an
// empty object are refused, and so is anything but white space after the closing brace.
Result<AiList> ParseAiJson(std::string_view text) {
  std::size_t i = 0;
  SkipSpace(text, i);
  if (i >= text.size() || text[i] != '{') return Refusal{RefusalKind::UnknownForm};
  ++i;
  AiList list;
  std::vector<std::size_t> offsets;
  SkipSpace(text, i);
  if (i < text.size() && text[i] == '}') return Malformed(i);  // no AI at all
  while (true) {
    SkipSpace(text, i);
    const std::size_t ai_at = i + 1;
    std::string ai;
    // The vector is shared by key and value, so it is cleared before each string to stay in step
    // with it.
    offsets.clear();
    if (auto r = ReadJsonString(text, i, ai, offsets)) return *r;
    if (ai.size() < 2 || ai.size() > 4 || !AllDigits(ai)) return Malformed(ai_at);
    SkipSpace(text, i);
    if (i >= text.size() || text[i] != ':') return Malformed(i);
    ++i;
    SkipSpace(text, i);
    std::string value;
    offsets.clear();
    const std::size_t value_at = i + 1;
    if (auto r = ReadJsonString(text, i, value, offsets)) return *r;
    // An empty value has no offsets, but its refusal for length has position 0; the fallback then
    // points just after the opening quote.
    auto offset = [&](std::size_t k) { return k < offsets.size() ? offsets[k] : value_at; };
    if (auto r = Add(list, ai, ai_at, std::move(value), offset)) return *r;
    SkipSpace(text, i);
    if (i < text.size() && text[i] == ',') {
      ++i;
      // Back at the top a string must follow, so a trailing comma before '}' is refused.
      continue;
    }
    if (i >= text.size() || text[i] != '}') return Malformed(i);
    ++i;
    break;
  }
  SkipSpace(text, i);
  if (i != text.size()) return Malformed(i);
  return list;
}

// Chooses by the first character: '(' at the very start for an element string, '{' after optional
// white space for JSON. Whatever else comes goes to ParseDigitalLink, whose refusal then answers
// for unrecognised text; an empty one is reported as an unknown form.
Result<AiList> ParseGs1Form(std::string_view text) {
  if (!text.empty() && text[0] == '(') return ParseElementString(text);
  if (!text.empty() && text.find_first_not_of(" \t\r\n") != std::string_view::npos &&
      text[text.find_first_not_of(" \t\r\n")] == '{') {
    return ParseAiJson(text);
  }
  return ParseDigitalLink(text);
}

}  // namespace orvanel::tds
