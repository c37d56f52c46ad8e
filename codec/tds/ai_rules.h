// The codec's view of GS1's Table F (generated into tdt_plus.h): the rule of
// one Application Identifier, and the character sets of TDS 2.x Table E.
#pragma once

#include <string_view>

#include "codec/tds/chars.h"
#include "codec/tds/tdt_plus.h"

namespace orvanel::tds {

// nullptr when Table F has no such AI.
const tdt::AiRule* findAiRule(std::string_view ai) noexcept;

constexpr bool inSet(const tdt::CharSet& set, char c) noexcept {
  const auto u = static_cast<unsigned char>(c);
  return u < 128 && ((set[u >> 6] >> (u & 63)) & 1) != 0;
}

// The two-digit fields of a YYMMDD[hh[mm[ss]]] value: least and greatest
// value and the bits TDS 2.x sections 14.5.8-14.5.11 give each. A day of 00
// stands for the month's last day (GS1 General Specifications 7.12).
struct DateField {
  unsigned min, max, bits;
};
inline constexpr DateField kDateFields[6] = {{0, 99, 7}, {1, 12, 4}, {0, 31, 5},
                                             {0, 23, 5}, {0, 59, 6}, {0, 59, 6}};

// The days of a month of the Gregorian calendar. A GS1 date's two-digit year YY lies within 50
// years of today (GS1 General Specifications 7.12), so from 1951 to 2100 it is a leap year when
// YY is a multiple of 4, as the full year 20YY or 19YY says (but for 2100, after 2050).
constexpr unsigned daysInMonth(unsigned year, unsigned month) noexcept {
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap ? 29 : month >= 1 && month <= 12 ? kDays[month - 1] : 0;
}

// The fewest digits of a GS1 Company Prefix, with which the keys of variable
// length (AiRule::gcp_first) start: the GIAI+ and CPI+ patterns of the TDT
// artefacts ask for 4, as GS1's syntax engine does of any key.
inline constexpr std::size_t kMinCompanyPrefix = 4;

}  // namespace orvanel::tds
