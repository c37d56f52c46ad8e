/// \file
/// Why a text or a run of bits is not an EPC (or not one of the scheme asked for), as data: one
/// refusal type for every call of the library. Each front end renders it in its own language;
/// describe() gives the English the command lines print.
#pragma once

#include <orvanel/export.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace orvanel {

/// What a Refusal is about; each kind's line says which of the refusal's members it sets.
/// Stable: front ends and scripts key their texts on these, so new kinds go at
/// the end.
enum class RefusalKind : std::uint8_t {
  UnknownHeader,               ///< detail: the header in hex; no scheme has it
  WrongLength,                 ///< minimum..maximum: the lengths allowed (bits or characters)
  NotHex,                      ///< position: the first character that is not a hex digit
  NotBits,                     ///< position: the first character that is not 0 or 1
  OutOfRange,                  ///< field; minimum..maximum: the values allowed
  BadCharacter,                ///< field; position: the character outside the field's set
  NoPartitionRow,              ///< field "partition"; the partition value has no table row
  BadCheckDigit,               ///< field; maximum: the right check digit
  UnknownForm,                 ///< the text is none of the forms the codec reads
  Malformed,                   ///< the text follows its form's grammar no further than position
  UnknownScheme,               ///< detail: the scheme name asked for
  MissingCompanyPrefixLength,  ///< the form does not carry it and the call gave none
  DoesNotFit,                  ///< field: the value does not fit the chosen scheme
  UnknownAi,                   ///< detail: the Application Identifier
  NonZeroPadding,              ///< position: a bit after the scheme's bits that is not 0
  NotEncodable,                ///< field: the AI; detail: the TDS section the codec lacks
  /// detail: what is listed twice: a GCP length table prefix, or an AI (field: the AI too)
  DuplicateEntry,
  /// detail: a prefix inside another's company prefix; field: that one
  ConflictingEntry,
};

/// Why a text or a run of bits is not an EPC: its kind, and what the kind names of it.
struct Refusal {
  RefusalKind kind;           ///< what it is about, and so which members below it sets
  std::string field = {};     ///< the TDT field name or AI, empty when about the whole input
  std::size_t position = 0;   ///< 0-based offset of the offending part in the input (bits or bytes)
  std::size_t length = 0;     ///< its length (characters or bits), 0 when unknown
  std::uint64_t minimum = 0;  ///< the allowed range, where the kind has one
  std::uint64_t maximum = 0;  ///< its end, inclusive; for BadCheckDigit, the right check digit
  std::string detail = {};    ///< a header, scheme or AI the kind names
};

/// A value or the reason there is none.
template <class T>
class Result {
 public:
  /// The value; implicit, so that a call returns its value or its refusal as they are.
  Result(T value) : state_(std::move(value)) {}  // NOLINT: implicit by design
  /// The reason there is no value.
  Result(Refusal refusal) : state_(std::move(refusal)) {}  // NOLINT
  /// Whether it holds a value.
  explicit operator bool() const noexcept { return state_.index() == 0; }
  /// The value, when it holds one; else std::bad_variant_access is thrown.
  ///@{
  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }
  ///@}
  /// The refusal, when it holds no value; else std::bad_variant_access is thrown.
  const Refusal& refusal() const { return std::get<1>(state_); }

 private:
  std::variant<T, Refusal> state_;
};

/// The refusal in English, as the command lines print it after the offending input: "character 3
/// is not a hex digit", "the GS1 Company Prefix length is not known: ...".
ORVANEL_API std::string describe(const Refusal& refusal);

}  // namespace orvanel
