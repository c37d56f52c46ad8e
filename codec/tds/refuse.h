// The codec's one refusal builder: a Refusal (<orvanel/refusal.hpp>, which says
// what each kind sets) from its members in their order, those left out 0 or empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/tds/refusal.h"

namespace orvanel::tds {

inline Refusal refuse(RefusalKind kind, std::string_view field = {}, std::size_t position = 0,
                      std::size_t length = 0, std::uint64_t minimum = 0,
                      std::uint64_t maximum = 0) {
  return Refusal{kind, std::string(field), position, length, minimum, maximum};
}

}  // namespace orvanel::tds
