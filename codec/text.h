// UTF-16 text as the codec handles it, and the two bridges to UTF-8 used by
// exception messages and the command line. Lengths are UTF-16 code units.
#pragma once

#include <string>
#include <string_view>

namespace orvanel {

// Lone surrogates become U+FFFD so that any UTF-16 text yields valid UTF-8.
std::string toUtf8(std::u16string_view text);

// Malformed byte sequences become U+FFFD, one per offending byte.
std::u16string fromUtf8(std::string_view bytes);

}  // namespace orvanel
