// The codec's one reader of JSON (RFC 8259) over bytes in memory, for the tables GS1 publishes
// as JSON: strings as their raw bytes between the quotes, numbers and literals as their text,
// objects and arrays walked member by member, anything else skipped to a bounded depth. A
// refusal is Malformed at the byte where the text leaves JSON's grammar.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "codec/tds/chars.h"
#include "codec/tds/refuse.h"

namespace orvanel::tds {

class JsonReader {
 public:
  // A raw value of the source and where it starts.
  struct Field {
    std::string_view text;
    std::size_t position = 0;
    bool present = false;
  };

  // Nesting skipped in unknown members before the input counts as hostile.
  static constexpr int kMaxDepth = 32;

  explicit JsonReader(std::string_view s) : s_(s) {}

  static Refusal malformed(std::size_t position, std::string_view field = {}) {
    return refuse(RefusalKind::Malformed, field, position);
  }

  // Past a UTF-8 byte-order mark and white space, where a file's text starts.
  void skipStart() {
    if (s_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    skipSpace();
  }
  // The refusal of a file that starts as none of the forms read (UnknownForm), its detail
  // "empty" for nothing but white space, "UTF-16" for what a file saved as UTF-16 starts with
  // (a byte-order mark or a NUL byte).
  Refusal unknownForm() const {
    const bool utf16 = s_.starts_with("\xFF\xFE") || s_.starts_with("\xFE\xFF") ||
                       s_.substr(0, 2).find('\0') != std::string_view::npos;
    return Refusal{.kind = RefusalKind::UnknownForm,
                   .position = pos_,
                   .detail = pos_ == s_.size() ? "empty"
                             : utf16           ? "UTF-16"
                                               : ""};
  }

  bool at(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  bool take(std::string_view lit) {
    if (!s_.substr(pos_).starts_with(lit)) return false;
    pos_ += lit.size();
    return true;
  }
  void skipSpace() { skipWhiteSpace(s_, pos_); }
  std::size_t position() const { return pos_; }
  bool atEnd() const { return pos_ == s_.size(); }

  // A string's raw bytes between its quotes, escapes left as they are.
  std::optional<Refusal> string(Field& field) {
    if (!take("\"")) return malformed(pos_);
    const std::size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] != '"') {
      if (static_cast<unsigned char>(s_[pos_]) < 0x20) return malformed(pos_);
      pos_ += s_[pos_] == '\\' ? 2 : 1;
    }
    if (pos_ >= s_.size()) return malformed(start);
    field = {s_.substr(start, pos_ - start), start, true};
    ++pos_;
    return std::nullopt;
  }

  // A number's text, or true, false or null.
  std::optional<Refusal> scalar(Field& field) {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && (isDigit(s_[pos_]) || std::string_view("+-.eE").find(s_[pos_]) !=
                                                         std::string_view::npos)) {
      ++pos_;
    }
    if (pos_ == start && !take("true") && !take("false") && !take("null")) return malformed(start);
    field = {s_.substr(start, pos_ - start), start, true};
    return std::nullopt;
  }

  // Calls member(key) for each member of an object; member leaves the reader after the value.
  template <class Member>
  std::optional<Refusal> object(Member&& member) {
    skipSpace();
    if (!take("{")) return malformed(pos_);
    skipSpace();
    if (take("}")) return std::nullopt;
    for (;;) {
      skipSpace();
      Field key;
      if (auto r = string(key)) return r;
      skipSpace();
      if (!take(":")) return malformed(pos_);
      skipSpace();
      if (auto r = member(key.text)) return r;
      skipSpace();
      if (take("}")) return std::nullopt;
      if (!take(",")) return malformed(pos_);
    }
  }

  // Calls element() for each element of an array, the reader at its first character.
  template <class Element>
  std::optional<Refusal> array(Element&& element) {
    if (!take("[")) return malformed(pos_);
    skipSpace();
    if (take("]")) return std::nullopt;
    for (;;) {
      skipSpace();
      if (auto r = element()) return r;
      skipSpace();
      if (take("]")) return std::nullopt;
      if (!take(",")) return malformed(pos_);
    }
  }

  // Any value, read past and dropped.
  std::optional<Refusal> skip(int depth) {
    if (depth > kMaxDepth) return malformed(pos_);
    skipSpace();
    Field ignored;
    if (at('"')) return string(ignored);
    if (at('{')) return object([&](std::string_view) { return skip(depth + 1); });
    if (at('[')) return array([&] { return skip(depth + 1); });
    return scalar(ignored);
  }

  // A string or, where `number` allows it, a number too; a second value for the same field is
  // refused.
  std::optional<Refusal> value(Field& field, bool number) {
    if (field.present) return malformed(pos_);
    if (number && !at('"')) return scalar(field);
    return string(field);
  }

 protected:
  std::string_view s_;
  std::size_t pos_ = 0;
};

// A JSON string's raw bytes (as JsonReader::string gives them) as the UTF-8 text they stand
// for: the escapes resolved (\uXXXX with its surrogate pairs), and every byte or escape that
// makes no character (invalid UTF-8, a lone surrogate) written U+FFFD.
std::string jsonText(std::string_view raw);

}  // namespace orvanel::tds
