// What the pieces of gcp.h share, for their .cpp files alone: the trie's
// mark of a node that lists no length, the table's date rule and the
// refusal of a text or file that breaks its form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codec/tds/ai_rules.h"
#include "codec/tds/chars.h"
#include "codec/tds/refuse.h"

namespace orvanel::tds::gcp_internal {

// A trie node's value when no entry ends there.
inline constexpr std::uint8_t kNone = 0xFF;

inline constexpr std::size_t kMaxDate = 64;

inline Refusal malformed(std::size_t position, std::string_view field = {}) {
  return refuse(RefusalKind::Malformed, field, position);
}

// A GS1 date-time as the table carries it: a day of the calendar as YYYY-MM-DD, then printable
// ASCII; empty only in a table built without one.
inline bool validDate(std::string_view date) {
  if (date.empty()) return true;
  if (date.size() < 10 || date.size() > kMaxDate) return false;
  for (std::size_t i = 0; i < date.size(); ++i) {
    const char c = date[i];
    const bool dash = i == 4 || i == 7;
    if (i < 10 && (dash ? c != '-' : !isDigit(c))) return false;
    if (c < 0x20 || c > 0x7E) return false;
  }
  auto number = [&](std::size_t at, std::size_t n) {
    unsigned v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + digitValue(date[i]);
    return v;
  };
  const unsigned year = number(0, 4), month = number(5, 2), day = number(8, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

}  // namespace orvanel::tds::gcp_internal
