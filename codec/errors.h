// The codec's exceptions. Each carries its final message as UTF-16 text (and as
// UTF-8 through what()), so the window shows it and the command line prints it
// without rewording. The message texts are stated once, in errors.cpp.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace orvanel {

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

// Input that converts but cannot form a valid SGTIN-96 (a partition without a
// row in the table, a number wider than its field, a serial past nine digits).
class InvalidInputError : public CodecError {
 public:
  using CodecError::CodecError;
};

// The numeric fields a refusal can name.
enum class NumberField { CompanyPrefix, ItemReference, Serial };

InvalidInputError partitionOutOfRange(std::int64_t partition);
InvalidInputError fieldOutOfRange(NumberField field, std::int64_t value, std::int64_t maximum);
InvalidInputError batchPastLastSerial(std::int64_t firstSerial, std::int64_t quantity);
InvalidInputError epcWidthInvalid(std::size_t bits);

}  // namespace orvanel
