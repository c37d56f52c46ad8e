#include "tests/reference/reference_codec.h"

#include <algorithm>

#include "codec/sgtin96_layout.h"

#include <orvanel/window/convert.h>
#include <orvanel/window/errors.h>
#include <orvanel/window/sgtin96.h>

using namespace orvanel::window;

namespace orvanel::reference {

using namespace window;

namespace {

// The bits of one field cut out of a 96-bit string.
constexpr std::u16string_view cut(std::u16string_view bits, sgtin96::FieldSpan span) {
  return bits.substr(span.offset, span.width);
}

constexpr std::size_t kUpcLength = 12;
constexpr std::size_t kCompanyDigits = 6;
constexpr std::size_t kItemOffset = 6;
constexpr std::size_t kItemDigits = 5;

// A number as a field of the layout, refused when it is negative or wider
// than the field: IntToBitStr would otherwise pad a negative to zeros or
// grow the EPC past 96 bits.
void setFieldBits(NumberField field, std::int32_t value, std::size_t width, std::u16string& out) {
  const std::int64_t maximum = sgtin96::maxValue(width);
  if (value < 0 || value > maximum) throw fieldOutOfRange(field, value, maximum);
  IntToBitStrInto(value, static_cast<int>(width), out);
}

}  // namespace

void PrepareFields(EncoderState& state) {
  const EncoderInputs& in = state.inputs;
  // A partition without a row in the table is refused before any field moves.
  if (const auto p = TryTextToInt(in.partition); p && !sgtin96::partitionRow(*p)) {
    throw partitionOutOfRange(*p);
  }

  const std::u16string_view upc = in.upc;
  state.itemReference.assign(upc.size() > kItemOffset ? upc.substr(kItemOffset, kItemDigits)
                                                      : std::u16string_view());
  HexStrToBitStrInto(in.header, state.bits.header);
  state.bits.filter = in.filter;
  IntToBitStrInto(TextToInt(in.partition), static_cast<int>(sgtin96::kPartition.width),
                  state.bits.partition);

  const auto row = *sgtin96::partitionRow(TextToInt(in.partition));
  setFieldBits(NumberField::CompanyPrefix, TextToInt(upc.substr(0, kCompanyDigits)),
               row.companyBits, state.bits.company);
  setFieldBits(NumberField::ItemReference, TextToInt(state.itemReference), row.itemBits,
               state.bits.item);
  setFieldBits(NumberField::Serial, TextToInt(in.serial), sgtin96::kSerial.width,
               state.bits.serial);
}

bool GenerateOne(EncoderState& state, const EpcSink& sink) {
  if (state.inputs.upc.size() != kUpcLength || state.inputs.serial.size() != kSerialMaxLength) {
    return false;
  }
  reference::PrepareFields(state);

  const EncodeBitFields& b = state.bits;
  const std::u16string_view fields[] = {b.header,  b.filter, b.partition,
                                        b.company, b.item,   b.serial};
  std::size_t width = 0;
  for (const auto field : fields) width += field.size();
  // Only a header or filter text of the wrong width can get here.
  if (width != sgtin96::kEpcBits) throw epcWidthInvalid(width);

  char16_t joined[sgtin96::kEpcBits];
  char16_t* end = joined;
  for (const auto field : fields) end = std::copy(field.begin(), field.end(), end);
  const std::u16string epc = BitStrToHexStr({joined, sgtin96::kEpcBits});

  window::formUrnBody(BitStrToInt(b.company), BitStrToInt(b.item), BitStrToInt(b.serial),
                      state.urn);
  sink(epc, state.urn);
  return true;
}

void GenerateBatch(EncoderState& state, const EpcSink& sink) {
  EncoderInputs& in = state.inputs;
  const std::int32_t quantity = TextToInt(in.quantity);
  if (quantity <= 0 || in.upc.size() != kUpcLength || in.serial.size() != kSerialMaxLength) {
    return;
  }
  std::int32_t serial = TextToInt(in.serial);
  // Nine-digit serials end at 999999999; the field would cut 1000000000 to
  // 100000000 and repeat serials, so such a batch is refused whole.
  if (std::int64_t{serial} + quantity - 1 > kLastSerial) {
    throw batchPastLastSerial(serial, quantity);
  }
  // Each next serial is written as plain decimal text, which the length check
  // of the next run would silently skip unless it has nine digits.
  if (quantity > 1 && std::int64_t{serial} + 1 < kFirstNineDigitSerial) {
    throw batchSerialNotNineDigits(in.serial, serial);
  }
  for (std::int32_t run = 0; run < quantity; ++run) {
    reference::GenerateOne(state, sink);
    const std::int64_t next = std::int64_t{serial} + 1;
    if (next > kLastSerial) {
      in.serial.clear();  // no nine-digit serial follows
      break;
    }
    in.serial = IntToText(next).substr(0, kSerialMaxLength);
    serial = TextToInt(in.serial);
  }
}

namespace {

constexpr std::size_t kPairLength = 2;

std::int64_t fieldValue(std::u16string_view bits, sgtin96::FieldSpan span) {
  return BitStrToInt(cut(bits, span));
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

  BitStrToHexStrInto(cut(bits, sgtin96::kHeader), out.header);
  out.filter.assign(cut(bits, sgtin96::kFilter));
  BitStrToHexStrInto(cut(bits, sgtin96::kPartition), out.partition);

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
  window::formUrnBody(company, item, serial, out.urn);
  return true;
}

}  // namespace orvanel::reference
