// What the pieces of gs1_forms.h share, for their .cpp files alone: where
// Table F's row of an AI is, the Digital Link primary key that orders a list
// (its key qualifiers after it in their path order), and the steps each
// reader and writer of the three forms takes alike. Kept inline: the writers
// are hot in `epc decode`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "codec/tds/ai.h"
#include "codec/tds/ai_rules.h"
#include "codec/tds/chars.h"
#include "codec/tds/gs1_forms.h"
#include "codec/tds/refuse.h"

namespace orvanel::tds::gs1_forms_internal {

// ---- Table F's rows ----

// Every AI of two, three or four digits has a place in one array: its digits
// as a number after the places of the shorter AIs.
inline constexpr std::size_t kAiPlaces = 100 + 1000 + 10000;
inline constexpr std::size_t kNoAi = kAiPlaces;

constexpr std::size_t aiPlace(std::string_view ai) noexcept {
  auto digit = [&](std::size_t i) { return digitValue(ai[i]); };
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
inline constexpr std::uint16_t kNoRule = 0xFFFF;
static_assert(tdt::kAiRules.size() < kNoRule);
constexpr std::array<std::uint16_t, kAiPlaces> ruleRows() {
  std::array<std::uint16_t, kAiPlaces> rows{};
  rows.fill(kNoRule);
  for (std::size_t i = 0; i < tdt::kAiRules.size(); ++i) {
    rows[aiPlace(tdt::kAiRules[i].ai)] = static_cast<std::uint16_t>(i);
  }
  return rows;
}
inline constexpr auto kRuleAt = ruleRows();

// The Digital Link primary key of each row of Table F, or -1.
constexpr std::array<std::int8_t, tdt::kAiRules.size()> KeysOfRules() {
  std::array<std::int8_t, tdt::kAiRules.size()> keys{};
  keys.fill(-1);
  for (std::size_t k = 0; k < tdt::kDigitalLinkKeys.size(); ++k) {
    keys[kRuleAt[aiPlace(tdt::kDigitalLinkKeys[k].ai)]] = static_cast<std::int8_t>(k);
  }
  return keys;
}
inline constexpr auto kKeyOfRule = KeysOfRules();

// AIs have two to four digits; their texts are compared often enough that a call to memcmp
// for each would cost more than the comparison.
constexpr bool sameAi(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

inline std::size_t ruleRow(std::string_view ai) noexcept {
  const std::size_t place = aiPlace(ai);
  return place == kNoAi ? kNoRule : kRuleAt[place];
}

// ---- The order of a list: its Digital Link primary key first ----

inline const tdt::DigitalLinkKey* findPrimaryKey(std::string_view ai) {
  const std::size_t row = ruleRow(ai);
  const int key = row == kNoRule ? -1 : kKeyOfRule[row];
  return key < 0 ? nullptr : &tdt::kDigitalLinkKeys[static_cast<std::size_t>(key)];
}

// The index of the qualifier in the key's path order, or -1.
inline int qualifierIndex(const tdt::DigitalLinkKey& key, std::string_view ai) {
  for (int i = 0; i < key.qualifier_count; ++i) {
    if (sameAi(key.qualifiers[static_cast<std::size_t>(i)], ai)) return i;
  }
  return -1;
}

// A list's primary key, the first of its elements that is one, as canonicalOrder takes it:
// its place and its Digital Link key; list.size() and nullptr when it has none.
struct Primary {
  std::size_t at;
  const tdt::DigitalLinkKey* key;
};

inline Primary findPrimary(const AiList& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (const tdt::DigitalLinkKey* key = findPrimaryKey(list[i].ai)) return {i, key};
  }
  return {list.size(), nullptr};
}

// Visits the elements of a list of distinct AIs in canonicalOrder's order,
// without reordering a copy: visit(element, inPath), inPath for the primary key
// and its key qualifiers.
template <class Visit>
void visitInCanonicalOrder(const AiList& list, const Primary& primary, Visit visit) {
  if (!primary.key) {
    for (const auto& e : list) visit(e, false);
    return;
  }
  const tdt::DigitalLinkKey& key = *primary.key;
  visit(list[primary.at], true);
  for (int q = 0; q < key.qualifier_count; ++q) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i != primary.at && sameAi(list[i].ai, key.qualifiers[std::size_t(q)])) {
        visit(list[i], true);
      }
    }
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != primary.at && qualifierIndex(key, list[i].ai) < 0) visit(list[i], false);
  }
}

// ---- Refusals ----

// The text follows its form no further than the character at `position`.
inline Refusal Malformed(std::size_t position) {
  return refuse(RefusalKind::Malformed, {}, position, 1);
}

// A refusal about the AI itself (unknown, or listed twice), which its detail names.
inline Refusal namingAi(RefusalKind kind, std::string_view ai, std::size_t position,
                        std::size_t length) {
  Refusal r = refuse(kind, ai, position, length);
  r.detail = std::string(ai);
  return r;
}

// An AI that stands twice in one list: each stands once (GS1 General Specifications 4.14).
inline Refusal repeatedAi(std::string_view ai, std::size_t position, std::size_t length) {
  return namingAi(RefusalKind::DuplicateEntry, ai, position, length);
}

// ---- Readers ----

// Adds one element read from a text: the AI known and new, the value valid.
// ai_at and value_at are the offsets in the text; value_offset maps an offset
// in the (unescaped) value back to the text.
template <class Map>
std::optional<Refusal> addAi(AiList& list, std::string_view ai, std::size_t ai_at,
                             std::string value, Map value_offset) {
  if (ruleRow(ai) == kNoRule) return namingAi(RefusalKind::UnknownAi, ai, ai_at, ai.size());
  for (const auto& e : list) {
    if (sameAi(e.ai, ai)) return repeatedAi(ai, ai_at, ai.size());
  }
  if (auto r = checkAiValue(ai, value)) {
    r->position = value_offset(r->position);
    return r;
  }
  list.push_back({std::string(ai), std::move(value)});
  return std::nullopt;
}

// ---- Writers ----

// One writer of the three forms' text, for both ways of calling it.
template <class Append>
Result<std::string> written(Append append) {
  std::string out;
  if (auto r = append(out)) return *r;
  return out;
}

// The writers of a list checkAiList has passed (element_string.cpp, digital_link.cpp).
void appendCheckedElementString(const AiList& list, const Primary& primary, std::string& out);
std::optional<Refusal> appendCheckedDigitalLink(const AiList& list, const Primary& primary,
                                                std::string_view stem, std::string& out);

}  // namespace orvanel::tds::gs1_forms_internal
