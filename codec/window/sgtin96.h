// The window's SGTIN-96 on UTF-16 texts: fields cut out of a bit string by
// the layout (codec/sgtin96_layout.h), the unpadded "company.item.serial"
// body it shows, and its fixed header, filter and default partition.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codec/sgtin96_layout.h"

namespace orvanel::sgtin96 {

// The bits of one field cut out of a 96-bit string.
constexpr std::u16string_view cut(std::u16string_view bits, FieldSpan span) {
  return bits.substr(span.offset, span.width);
}

// "company.item.serial" as plain integers, written into `out`: no padding to
// GS1 digit counts. The label "URN:EPC:ID:SGTIN:" is never part of it.
void formUrnBody(std::int64_t company, std::int64_t item, std::int64_t serial, std::u16string& out);

// The window's fixed header and filter, and its default partition.
constexpr std::u16string_view kDefaultHeaderHex = u"30";
constexpr std::u16string_view kDefaultFilterBits = u"001";
constexpr int kDefaultPartition = 5;

}  // namespace orvanel::sgtin96
