#include "codec/decoder.h"

#include "codec/convert.h"
#include "codec/errors.h"
#include "codec/sgtin96.h"

namespace orvanel {
namespace {

constexpr std::size_t kPairLength = 2;

std::int64_t fieldValue(std::u16string_view bits, sgtin96::FieldSpan span) {
  return BitStrToInt(sgtin96::cut(bits, span));
}

void setDecimal(std::int64_t value, std::u16string& out) {
  out.clear();
  AppendIntText(value, out);
}

}  // namespace

bool Decode(std::u16string_view epc, DecoderOutputs& out) {
  if (epc.size() != sgtin96::kEpcHexDigits) return false;

  // The EPC is expanded pair by pair from the left; a pair with a bad
  // character (its two checked right to left) ends the decode with the bits
  // of the pairs before it in the working field.
  std::size_t goodLength = 0;
  while (goodLength < epc.size() && IsHexDigit(epc[goodLength]) &&
         IsHexDigit(epc[goodLength + 1])) {
    goodLength += kPairLength;
  }
  if (goodLength > 0) HexStrToBitStrInto(epc.substr(0, goodLength), out.workingBits);
  if (goodLength < epc.size()) HexStrToBitStr(epc.substr(goodLength, kPairLength));  // throws

  out.bitsDisplay = out.workingBits;
  out.workingBits.clear();
  const std::u16string_view bits = out.bitsDisplay;

  BitStrToHexStrInto(sgtin96::cut(bits, sgtin96::kHeader), out.header);
  out.filter.assign(sgtin96::cut(bits, sgtin96::kFilter));
  BitStrToHexStrInto(sgtin96::cut(bits, sgtin96::kPartition), out.partition);

  const std::int64_t partition = fieldValue(bits, sgtin96::kPartition);
  const auto row = sgtin96::partitionRow(partition);
  if (!row) {
    // Partition 7 has no row: show no company, item or serial rather than
    // leaving the previous EPC's numbers beside this one's header.
    out.company.clear();
    out.item.clear();
    out.serial.clear();
    out.urn.clear();
    throw partitionOutOfRange(partition);
  }
  const std::int64_t company = fieldValue(bits, row->company());
  const std::int64_t item = fieldValue(bits, row->item());
  const std::int64_t serial = fieldValue(bits, sgtin96::kSerial);
  setDecimal(company, out.company);
  setDecimal(item, out.item);
  setDecimal(serial, out.serial);
  sgtin96::formUrnBody(company, item, serial, out.urn);
  return true;
}

}  // namespace orvanel
