// The SGTIN-96 decoder: 24 hex digits (either case) are expanded to 96 bits
// and split by the same layout the encoder joins. Outputs are kept between
// decodes, as the decode tab's fields keep them.
#pragma once

#include <string>
#include <string_view>

namespace orvanel::window {

struct DecoderOutputs {
  std::u16string workingBits;  // filled pair by pair, empty after a decode
  std::u16string bitsDisplay;  // the 96 bits, the one line of the bits memo
  std::u16string header;       // hex
  std::u16string filter;       // three bits as they stand
  std::u16string partition;    // one digit
  std::u16string company;      // decimal
  std::u16string item;         // decimal
  std::u16string serial;       // decimal
  std::u16string urn;          // company.item.serial
};

// Returns false, changing nothing, when the text is not 24 characters.
// A non-hex character throws ConversionError ("$" and the first bad character,
// pairs left to right, each pair right to left) before any visible output
// changes. Partition 7 fills header, filter and partition, empties company,
// item, serial and URN body, and throws InvalidInputError.
bool Decode(std::u16string_view epc, DecoderOutputs& out);

}  // namespace orvanel::window
