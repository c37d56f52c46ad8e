// The codec's one refusal builder: a Refusal (<orvanel/refusal.hpp>, which says what each kind
// sets) from its members in their order, those left out 0 or empty; or, for a refusal that names
// what it is about (a header, scheme, AI or the text refused: Refusal::detail), from its kind,
// field, that name and its range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/tds/refusal.h"

namespace orvanel::tds {

// Out of line (refuse.cpp): refusals are the rare path, and a call keeps their making out of the
// hot loops that may end in one (hex digits, fields, AIs).
[[gnu::cold]] Refusal refuse(RefusalKind kind, std::string_view field = {},
                             std::size_t position = 0, std::size_t length = 0,
                             std::uint64_t minimum = 0, std::uint64_t maximum = 0);
[[gnu::cold]] Refusal refuseNaming(RefusalKind kind, std::string_view field,
                                   std::string_view detail, std::uint64_t minimum = 0,
                                   std::uint64_t maximum = 0);

}  // namespace orvanel::tds
