// The serialised TID URI (TDS section 16.3), read into the Tid it stands for.
#pragma once

#include <orvanel/tid.hpp>

#include <string_view>

namespace orvanel::tid {

inline constexpr std::string_view kStidPrefix = "urn:epc:stid:";

// Whether the text starts as an STID URI (the prefix in any letter case, as URNs compare it).
bool isStidUri(std::string_view text) noexcept;

// urn:epc:stid:xMMM.xTTT.xSSS...: three hex digits of bits 08h-13h, whose XTID bit must be set
// (16.3.2 step 2), three of the TMN and 12 to 36 of the serial, a multiple of 4 (16.3.1). The
// hex is read in either case, as the bank's is; the Tid holds the XTID header that announces
// the serial, and nothing else after it.
Result<Tid> readStidUri(std::string_view uri);

}  // namespace orvanel::tid
