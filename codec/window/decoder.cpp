#include <orvanel/window/decoder.h>

#include <orvanel/window/convert.h>
#include <orvanel/window/errors.h>
#include <orvanel/window/sgtin96.h>

#include "codec/epc96.h"
#include "codec/sgtin96_layout.h"

namespace orvanel::window {
namespace {

constexpr std::size_t kPairLength = 2;

// A text that is not 24 hex digits: the EPC is expanded pair by pair from the
// left, and a pair with a bad character (its two checked right to left) ends
// the decode with the bits of the pairs before it in the working field.
[[noreturn]] void refuseBadCharacter(std::u16string_view epc, std::u16string& workingBits) {
  std::size_t goodLength = 0;
  while (goodLength < epc.size() && IsHexDigit(epc[goodLength]) &&
         IsHexDigit(epc[goodLength + 1])) {
    goodLength += kPairLength;
  }
  if (goodLength > 0) HexStrToBitStrInto(epc.substr(0, goodLength), workingBits);
  HexStrToBitStr(epc.substr(goodLength, kPairLength));  // throws
  throw ConversionError(epc);  // not reached: the pair holds a bad character
}

void setDecimal(std::uint64_t value, std::u16string& out) {
  char16_t text[20];
  out.assign(text, epc96::writeDecimal(value, text));
}

}  // namespace

bool Decode(std::u16string_view epc, DecoderOutputs& out) {
  if (epc.size() != sgtin96::kEpcHexDigits) return false;
  epc96::Bits bits{};
  if (!epc96::parseHex(epc, bits)) refuseBadCharacter(epc, out.workingBits);

  out.bitsDisplay.resize(sgtin96::kEpcBits);
  epc96::writeBitText(bits, out.bitsDisplay.data());
  out.workingBits.clear();

  epc96::Fields fields{};
  const bool hasRow = epc96::split(bits, fields);
  out.header.assign({epc96::hexDigit<char16_t>(fields.header >> 4),
                     epc96::hexDigit<char16_t>(fields.header & 0xF)});
  out.filter.assign(out.bitsDisplay, sgtin96::kFilter.offset, sgtin96::kFilter.width);
  setDecimal(fields.partition, out.partition);
  if (!hasRow) {
    // Partition 7 has no row: show no company, item or serial rather than
    // leaving the previous EPC's numbers beside this one's header.
    out.company.clear();
    out.item.clear();
    out.serial.clear();
    out.urn.clear();
    throw partitionOutOfRange(fields.partition);
  }
  setDecimal(fields.company, out.company);
  setDecimal(fields.item, out.item);
  setDecimal(fields.serial, out.serial);
  // The URN body joins the three texts just written.
  out.urn.assign(out.company);
  out.urn += u'.';
  out.urn += out.item;
  out.urn += u'.';
  out.urn += out.serial;
  return true;
}

}  // namespace orvanel::window
