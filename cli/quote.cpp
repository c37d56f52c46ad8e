#include "quote.h"

#include "common.h"

namespace orvanel::cli {
namespace {

bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Continuation bytes a UTF-8 lead byte announces; 0 for a byte that cannot
// begin a sequence of more than one byte.
unsigned continuationsAfter(unsigned char lead) noexcept {
  return lead >= 0xC2 && lead <= 0xDF   ? 1
         : lead >= 0xE0 && lead <= 0xEF ? 2
         : lead >= 0xF0 && lead <= 0xF4 ? 3
                                        : 0;
}
}  // namespace

void CharacterCounter::add(std::string_view piece) noexcept {
  for (const char c : piece) {
    const auto byte = static_cast<unsigned char>(c);
    if (missing_ > 0 && continuesCharacter(c)) {
      ++held_;
      if (--missing_ == 0) {
        ++counted_;
        held_ = 0;
      }
      continue;
    }
    // A sequence cut short: each of its bytes is a character of its own.
    counted_ += held_;
    held_ = 0;
    missing_ = continuationsAfter(byte);
    if (missing_ > 0) {
      held_ = 1;
    } else {
      ++counted_;
    }
  }
}

std::size_t characterCount(std::string_view text) noexcept {
  CharacterCounter counter;
  counter.add(text);
  return counter.total();
}

std::string quoteInput(std::string_view text, std::size_t characters) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
  // a literal + std::string&& here.
  std::string quoted = "'";
  if (characters <= kShownCharacters) return quoted.append(text).append("'");
  // The shortest start that counts kShownCharacters characters whole.
  std::size_t end = 0;
  for (std::size_t shown = 0; end < text.size() && shown < kShownCharacters; ++shown) {
    const unsigned missing = continuationsAfter(static_cast<unsigned char>(text[end]));
    std::size_t length = 1;
    while (length <= missing && end + length < text.size() &&
           continuesCharacter(text[end + length]))
      ++length;
    end += length == missing + 1 ? length : 1;
  }
  return quoted.append(text.substr(0, end))
      .append("...' (")
      .append(std::to_string(characters))
      .append(" characters)");
}

std::string quoteInput(std::string_view text) { return quoteInput(text, characterCount(text)); }

void reportInput(Reporter& reporter, std::size_t line, std::string_view input,
                 std::optional<std::size_t> characters, std::string_view reason) {
  const std::string quoted = characters ? quoteInput(input, *characters) : quoteInput(input);
  reporter.report((line ? "line " + std::to_string(line) + ": " : std::string()) + "input " +
                  quoted + ": " + std::string(reason));
}

}  // namespace orvanel::cli
