// The window's SGTIN-96 on UTF-16 texts: the unpadded "company.item.serial" body it shows, and
// its fixed header, filter and default partition.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvanel::window {

// "company.item.serial" as plain integers, written into `out`: no padding to
// GS1 digit counts. The label "URN:EPC:ID:SGTIN:" is never part of it.
void formUrnBody(std::int64_t company, std::int64_t item, std::int64_t serial, std::u16string& out);

// The window's fixed header and filter, and its default partition.
constexpr std::u16string_view kDefaultHeaderHex = u"30";
constexpr std::u16string_view kDefaultFilterBits = u"001";
constexpr int kDefaultPartition = 5;

}  // namespace orvanel::window
