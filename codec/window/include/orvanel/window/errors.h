// The codec's exceptions. A conversion error carries its one exact English
// message; a refusal carries what it is about as data (its kind, the field,
// the offending value or text, the allowed range), so that each front end
// renders it in its own language. what() gives the English rendering.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace orvanel::window {

class CodecError : public std::exception {
 public:
  explicit CodecError(std::u16string message);
  const std::u16string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::u16string message_;
  std::string utf8_;
};

// A text that is not an integer: "'<text>' is not a valid integer value".
class ConversionError : public CodecError {
 public:
  explicit ConversionError(std::u16string_view offendingText);
  const std::u16string& offendingText() const noexcept { return offendingText_; }

 private:
  std::u16string offendingText_;
};

// Why an input that converts cannot form a valid SGTIN-96.
enum class InputRefusal {
  PartitionOutOfRange,       // value: the partition; allowed minimum..maximum
  FieldOutOfRange,           // field, value; allowed minimum..maximum
  BatchPastLastSerial,       // value: the first serial; quantity; maximum: the last serial
  BatchSerialNotNineDigits,  // text: the serial text; value: its number; allowed minimum..maximum
  EpcWidthInvalid,           // value: the bits joined; minimum = maximum = 96
};

// The numeric fields a refusal of a number out of range names.
enum class NumberField { CompanyPrefix, ItemReference, Serial };

struct RefusalDetails {
  InputRefusal kind;
  NumberField field = NumberField::Serial;  // FieldOutOfRange only
  std::int64_t value = 0;
  std::int64_t minimum = 0;
  std::int64_t maximum = 0;
  std::int64_t quantity = 0;
  std::u16string text = {};
};

class InvalidInputError : public CodecError {
 public:
  explicit InvalidInputError(RefusalDetails details);
  const RefusalDetails& details() const noexcept { return details_; }

 private:
  RefusalDetails details_;
};

InvalidInputError partitionOutOfRange(std::int64_t partition);
InvalidInputError fieldOutOfRange(NumberField field, std::int64_t value, std::int64_t maximum);
InvalidInputError batchPastLastSerial(std::int64_t firstSerial, std::int64_t quantity);
InvalidInputError batchSerialNotNineDigits(std::u16string_view serialText, std::int64_t serial);
InvalidInputError epcWidthInvalid(std::size_t bits);

}  // namespace orvanel::window
