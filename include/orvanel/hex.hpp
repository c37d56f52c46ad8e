/// \file
/// The hex digits the library writes, upper case as TDS writes an EPC's hex: for programs that
/// write texts of their own beside the library's (escapes, TID fields) in the same alphabet.
#pragma once

#include <string_view>

namespace orvanel {

/// "0123456789ABCDEF": the digit of value `v` (0 to 15) is `kHexDigits[v]`.
inline constexpr std::string_view kHexDigits = "0123456789ABCDEF";

}  // namespace orvanel
