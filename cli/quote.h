// An offending input as the command lines' messages show it, cut to a length a terminal line
// holds, and the count of its characters that the cut is measured in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel::cli {

class Reporter;

// An offending input as messages show it: in single quotes, cut after
// kShownCharacters characters with its length in characters; `characters` is
// the length of the whole text when only its start is at hand. A character
// is a well-formed UTF-8 sequence, or any byte that is not part of one (a
// stray continuation byte counts, so that broken input is cut too).
constexpr std::size_t kShownCharacters = 64;
std::size_t characterCount(std::string_view text) noexcept;
// The same count over a text that comes in pieces: a sequence split between
// two pieces counts once.
class CharacterCounter {
 public:
  void add(std::string_view piece) noexcept;
  std::size_t total() const noexcept { return counted_ + held_; }

 private:
  std::size_t counted_ = 0;
  unsigned held_ = 0;     // bytes of a sequence begun but not yet complete
  unsigned missing_ = 0;  // its continuation bytes still to come
};
std::string quoteInput(std::string_view text);
std::string quoteInput(std::string_view start, std::size_t characters);

// "line N: input '...': reason" (no line part for an input given as an argument, line 0), the
// input quoted as above.
void reportInput(Reporter& reporter, std::size_t line, std::string_view input,
                 std::optional<std::size_t> characters, std::string_view reason);

}  // namespace orvanel::cli
