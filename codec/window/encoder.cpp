#include <orvanel/window/encoder.h>

#include <iterator>
#include <optional>

#include <orvanel/window/convert.h>
#include <orvanel/window/errors.h>
#include <orvanel/window/sgtin96.h>

#include "codec/epc96.h"
#include "codec/sgtin96_layout.h"

namespace orvanel::window {
namespace {

constexpr std::size_t kUpcLength = 12;
constexpr std::size_t kCompanyDigits = 6;
constexpr std::size_t kItemOffset = 6;
constexpr std::size_t kItemDigits = 5;
constexpr std::size_t kPlainDigitsMax = 9;  // every such text fits 32 bits
constexpr std::size_t kUrnMaxLength = 3 * 20 + 2;

// TryTextToInt, reading the texts the window nearly always holds (one to nine
// decimal digits) without walking the general grammar.
std::optional<std::int32_t> tryReadInt(std::u16string_view text) noexcept {
  if (text.empty() || text.size() > kPlainDigitsMax) return TryTextToInt(text);
  std::uint32_t value = 0;
  bool plain = true;
  for (const char16_t c : text) {
    const std::uint32_t digit = static_cast<std::uint32_t>(c) - u'0';
    plain &= digit <= 9;
    value = value * 10 + digit;
  }
  return plain ? std::optional(static_cast<std::int32_t>(value)) : TryTextToInt(text);
}

std::int32_t readInt(std::u16string_view text) {
  if (const auto value = tryReadInt(text)) return *value;
  throw ConversionError(text);
}

// Replaces a short text without the aliasing care of assign().
void setText(std::u16string_view text, std::u16string& out) {
  out.resize(text.size());
  std::char_traits<char16_t>::copy(out.data(), text.data(), text.size());
}

void setBits(std::uint64_t value, std::size_t width, std::u16string& out) {
  out.resize(width);
  epc96::writeBinary(value, width, out.data());
}

// HexStrToBitStr of the header text, reading up to 16 digits as one number;
// the general routine names the rightmost bad character.
void setHeaderBits(std::u16string_view hex, std::u16string& out) {
  constexpr std::size_t kDigitsInANumber = 16;
  std::uint64_t value = 0;
  for (const char16_t c : hex) {
    const unsigned digit = epc96::hexValue(c);
    if (digit > 0xF || hex.size() > kDigitsInANumber) return HexStrToBitStrInto(hex, out);
    value = value << 4 | digit;
  }
  setBits(value, 4 * hex.size(), out);
}

// A number as a field of the layout, refused when it is negative or wider
// than the field, before the field's bits change.
std::uint64_t setField(NumberField field, std::int32_t value, std::size_t width,
                       std::u16string& out) {
  const std::int64_t maximum = sgtin96::maxValue(width);
  if (value < 0 || value > maximum) throw fieldOutOfRange(field, value, maximum);
  setBits(static_cast<std::uint64_t>(value), width, out);
  return static_cast<std::uint64_t>(value);
}

// Every input as the numbers the EPC is joined from. Fills the retained
// fields in the order of the text-by-text encoder (tests/reference), so that
// an error leaves exactly the fields written before it.
epc96::Fields prepare(EncoderState& state) {
  const EncoderInputs& in = state.inputs;
  const auto partition = tryReadInt(in.partition);
  // A partition without a row in the table is refused before any field moves.
  if (partition && (*partition < 0 || *partition >= std::ssize(sgtin96::kPartitionTable))) {
    throw partitionOutOfRange(*partition);
  }

  const std::u16string_view upc = in.upc;
  setText(upc.size() > kItemOffset ? upc.substr(kItemOffset, kItemDigits) : std::u16string_view(),
          state.itemReference);
  setHeaderBits(in.header, state.bits.header);
  setText(in.filter, state.bits.filter);
  if (!partition) throw ConversionError(in.partition);
  const auto row = sgtin96::kPartitionTable[static_cast<std::size_t>(*partition)];
  setBits(static_cast<std::uint64_t>(*partition), sgtin96::kPartition.width, state.bits.partition);

  epc96::Fields fields{};
  fields.partition = static_cast<unsigned>(*partition);
  fields.company = setField(NumberField::CompanyPrefix, readInt(upc.substr(0, kCompanyDigits)),
                            row.companyBits, state.bits.company);
  fields.item = setField(NumberField::ItemReference, readInt(state.itemReference), row.itemBits,
                         state.bits.item);
  fields.serial =
      setField(NumberField::Serial, readInt(in.serial), sgtin96::kSerial.width, state.bits.serial);
  return fields;
}

// Header and filter as the EPC takes them: their bit texts joined, where any
// character other than '1' counts as 0. A header or filter text of another
// width makes the EPC other than 96 bits, refused here.
void joinHeaderAndFilter(const EncodeBitFields& b, epc96::Fields& fields) {
  const std::size_t width = b.header.size() + b.filter.size() + b.partition.size() +
                            b.company.size() + b.item.size() + b.serial.size();
  if (width != sgtin96::kEpcBits) throw epcWidthInvalid(width);
  unsigned bits = 0;
  for (const char16_t c : b.header) bits = bits << 1 | (c == u'1');
  for (const char16_t c : b.filter) bits = bits << 1 | (c == u'1');
  fields.header = bits >> sgtin96::kFilter.width;
  fields.filter = bits & sgtin96::maxValue(sgtin96::kFilter.width);
}

void setEpc(epc96::Bits bits, std::u16string& out) {
  out.resize(sgtin96::kEpcHexDigits);
  epc96::writeHex(bits, out.data());
}

void setUrn(const epc96::Fields& f, std::u16string& out) {
  char16_t text[kUrnMaxLength];
  char16_t* end = epc96::writeDecimal(f.company, text);
  *end++ = u'.';
  end = epc96::writeDecimal(f.item, end);
  *end++ = u'.';
  end = epc96::writeDecimal(f.serial, end);
  setText({text, static_cast<std::size_t>(end - text)}, out);
}

// Generate one after its length checks; returns the fields it joined.
epc96::Fields generate(EncoderState& state, const EpcSink& sink) {
  epc96::Fields fields = prepare(state);
  joinHeaderAndFilter(state.bits, fields);
  epc96::Bits bits{};
  epc96::join(fields, bits);  // every field was checked against its width
  setEpc(bits, state.epc);
  setUrn(fields, state.urn);
  sink(state.epc, state.urn);
  return fields;
}

bool lengthsFit(const EncoderInputs& in) {
  return in.upc.size() == kUpcLength && in.serial.size() == kSerialMaxLength;
}

void setSerialText(std::int64_t serial, std::u16string& out) {
  char16_t text[20];
  const char16_t* end = epc96::writeDecimal(static_cast<std::uint64_t>(serial), text);
  setText({text, static_cast<std::size_t>(end - text)}, out);
}

}  // namespace

EpcSink appendTo(std::vector<std::u16string>& list) {
  return [&list](const std::u16string& epc, const std::u16string&) { list.push_back(epc); };
}

void PrepareFields(EncoderState& state) { prepare(state); }

bool GenerateOne(EncoderState& state, const EpcSink& sink) {
  if (!lengthsFit(state.inputs)) return false;
  generate(state, sink);
  return true;
}

std::int32_t CheckBatch(const EncoderState& state) {
  const EncoderInputs& in = state.inputs;
  const std::int32_t quantity = readInt(in.quantity);
  if (quantity <= 0 || !lengthsFit(in)) return 0;
  const std::int64_t first = readInt(in.serial);
  // Nine-digit serials end at 999999999; the field would cut 1000000000 to
  // 100000000 and repeat serials, so such a batch is refused whole.
  if (first + quantity - 1 > kLastSerial) throw batchPastLastSerial(first, quantity);
  // Each next serial is written as plain decimal text, which the length check
  // of the next run would silently skip unless it has nine digits.
  if (quantity > 1 && first + 1 < kFirstNineDigitSerial) {
    throw batchSerialNotNineDigits(in.serial, first);
  }
  return quantity;
}

void GenerateBatch(EncoderState& state, const EpcSink& sink) {
  EncoderInputs& in = state.inputs;
  const std::int32_t quantity = CheckBatch(state);
  if (quantity == 0) return;

  // The first run converts and checks every input. The later ones differ
  // only in the serial, a nine-digit number that always fits, so they write
  // the serial's bits, the EPC and the URN body and leave the other fields
  // with the same texts the first run gave them.
  epc96::Fields fields = generate(state, sink);
  for (std::int32_t run = 1; run < quantity; ++run) {
    ++fields.serial;
    setSerialText(static_cast<std::int64_t>(fields.serial), in.serial);
    setBits(fields.serial, sgtin96::kSerial.width, state.bits.serial);
    epc96::Bits bits{};
    epc96::join(fields, bits);
    setEpc(bits, state.epc);
    setUrn(fields, state.urn);
    sink(state.epc, state.urn);
  }
  const auto next = static_cast<std::int64_t>(fields.serial) + 1;
  if (next > kLastSerial) {
    in.serial.clear();  // no nine-digit serial follows
  } else {
    setSerialText(next, in.serial);
  }
}

}  // namespace orvanel::window
