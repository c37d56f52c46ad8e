#include <orvanel/window/errors.h>

#include <orvanel/window/convert.h>
#include <orvanel/window/encoder.h>
#include <orvanel/window/sgtin96.h>

#include "codec/sgtin96_layout.h"
#include "codec/text.h"

namespace orvanel::window {
namespace {

constexpr std::u16string_view kConversionPrefix = u"'";
constexpr std::u16string_view kConversionSuffix = u"' is not a valid integer value";

std::u16string fieldName(NumberField field) {
  switch (field) {
    case NumberField::CompanyPrefix: return u"company prefix";
    case NumberField::ItemReference: return u"item reference";
    case NumberField::Serial: return u"serial";
  }
  return {};
}

std::u16string range(const RefusalDetails& d) {
  return IntToText(d.minimum) + u" to " + IntToText(d.maximum);
}

// The English rendering, which what() returns.
std::u16string describe(const RefusalDetails& d) {
  switch (d.kind) {
    case InputRefusal::PartitionOutOfRange:
      return u"partition " + IntToText(d.value) + u" is invalid: SGTIN-96 partitions are " +
             range(d);
    case InputRefusal::FieldOutOfRange:
      return fieldName(d.field) + u" " + IntToText(d.value) + u" is out of range: it must be " +
             range(d);
    case InputRefusal::BatchPastLastSerial:
      return u"a batch of " + IntToText(d.quantity) + u" from serial " + IntToText(d.value) +
             u" would pass " + IntToText(d.maximum);
    case InputRefusal::BatchSerialNotNineDigits:
      return u"serial '" + d.text +
             u"' cannot start a batch: consecutive serials must stay nine digits (" + range(d) +
             u")";
    case InputRefusal::EpcWidthInvalid:
      return u"the EPC has " + IntToText(d.value) + u" bits; SGTIN-96 has " + IntToText(d.maximum) +
             u": check the header and filter";
  }
  return {};
}

}  // namespace

CodecError::CodecError(std::u16string message)
    : message_(std::move(message)), utf8_(toUtf8(message_)) {}

ConversionError::ConversionError(std::u16string_view offendingText)
    : CodecError(std::u16string(kConversionPrefix) + std::u16string(offendingText) +
                 std::u16string(kConversionSuffix)),
      offendingText_(offendingText) {}

InvalidInputError::InvalidInputError(RefusalDetails details)
    : CodecError(describe(details)), details_(std::move(details)) {}

InvalidInputError partitionOutOfRange(std::int64_t partition) {
  return InvalidInputError(
      {.kind = InputRefusal::PartitionOutOfRange,
       .value = partition,
       .maximum = static_cast<std::int64_t>(sgtin96::kPartitionTable.size()) - 1});
}

InvalidInputError fieldOutOfRange(NumberField field, std::int64_t value, std::int64_t maximum) {
  return InvalidInputError(
      {.kind = InputRefusal::FieldOutOfRange, .field = field, .value = value, .maximum = maximum});
}

InvalidInputError batchPastLastSerial(std::int64_t firstSerial, std::int64_t quantity) {
  return InvalidInputError({.kind = InputRefusal::BatchPastLastSerial,
                            .value = firstSerial,
                            .minimum = kFirstNineDigitSerial,
                            .maximum = kLastSerial,
                            .quantity = quantity});
}

InvalidInputError batchSerialNotNineDigits(std::u16string_view serialText, std::int64_t serial) {
  return InvalidInputError({.kind = InputRefusal::BatchSerialNotNineDigits,
                            .value = serial,
                            .minimum = kFirstNineDigitSerial,
                            .maximum = kLastSerial,
                            .text = std::u16string(serialText)});
}

InvalidInputError epcWidthInvalid(std::size_t bits) {
  const auto epcBits = static_cast<std::int64_t>(sgtin96::kEpcBits);
  return InvalidInputError({.kind = InputRefusal::EpcWidthInvalid,
                            .value = static_cast<std::int64_t>(bits),
                            .minimum = epcBits,
                            .maximum = epcBits});
}

}  // namespace orvanel::window
