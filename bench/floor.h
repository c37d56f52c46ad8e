// The least work each codec operation needs for the same result, written as
// plainly as possible: a hex table, shifts and one decimal formatter (the
// codec's AppendIntText, as plain as it gets). These are the yardsticks the
// codec's timings are set against; they take only inputs of plain digits and
// assume rather than check everything else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanel::floor {

// What the encoder hands out for one EPC.
struct Encoded {
  std::u16string epc;  // 24 upper-case hex digits
  std::u16string urn;  // company.item.serial
};

// Header (hex), filter (bits) and partition (one digit) texts, a 12-digit
// UPC-A text and a 9-digit serial text.
struct EncodeInputs {
  std::u16string_view header, filter, partition, upc, serial;
};

void encode(const EncodeInputs& in, Encoded& out);

// `quantity` EPCs for consecutive serials, appended to `list`; `out.urn` ends
// with the last one's URN body.
void encodeBatch(const EncodeInputs& in, int quantity, std::vector<std::u16string>& list,
                 Encoded& out);

// Everything the decode tab shows for one EPC of partition 0 to 6.
struct Decoded {
  std::u16string bits;  // 96 characters '0' and '1'
  std::u16string header, filter, partition, company, item, serial, urn;
};

void decode(std::u16string_view epc, Decoded& out);

}  // namespace orvanel::floor
