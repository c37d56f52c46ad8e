// What a window codec call throws, for tests: thrown<E>(call) is the error of
// type E that the call raised, or a test failure when it returned instead;
// expectRefusal checks a refusal's kind, field and value.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>

#include <orvanel/window/errors.h>

namespace orvanel::testing {

using window::InputRefusal;
using window::InvalidInputError;
using window::NumberField;

template <class Error, class Call>
std::optional<Error> thrown(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "accepted: nothing thrown";
  return std::nullopt;
}

// The window codec's refusals: kind, field (where the kind names one) and
// value; the error comes back for further checks.
template <class Call>
std::optional<InvalidInputError> expectRefusal(Call&& call, InputRefusal kind, NumberField field,
                                               std::int64_t value) {
  auto error = thrown<InvalidInputError>(std::forward<Call>(call));
  if (!error) return error;
  EXPECT_EQ(error->details().kind, kind);
  if (kind == InputRefusal::FieldOutOfRange) {
    EXPECT_EQ(error->details().field, field);
  }
  EXPECT_EQ(error->details().value, value);
  return error;
}

}  // namespace orvanel::testing
