// The codec's one reader of JSON, for the tables GS1 publishes as JSON and for AI JSON. RapidJSON's
// SAX reader (Debian's rapidjson-dev) holds the text to RFC 8259: its grammar, its escapes
// (section 7), UTF-8 (section 8.1), one value and nothing after it, without recursion; and no
// nesting deeper than 32 objects and arrays, which no table needs. On it, a walk that a reader
// describes as data (JsonShape): what each member and element is to it, a value it takes, an object
// or array it goes into, or one it skips whole. One rule for every reader: a member it takes may
// stand once in its object (a second is DuplicateEntry there, field the member's name); members it
// does not know are skipped. A refusal of the text is Malformed at the byte where it leaves JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "codec/tds/refuse.h"

namespace orvanel::tds {

// A key or a value that is no object or array, as it stands in the text.
struct JsonScalar {
  enum class Kind : std::uint8_t { String, Number, Literal };  // true, false, null: Literal
  Kind kind = Kind::String;
  std::string_view raw;   // a string's bytes between its quotes (escapes as written), else its text
  std::size_t position;   // where `raw` starts in the text
  std::string_view text;  // a string's value, its escapes resolved (valid UTF-8); else `raw`

  // Where byte k of `text` stands in the text: the escape it came from, for a string.
  std::size_t offsetOf(std::size_t k) const;
};

// What a value is to a reader: a kind of its own for an object and for an array it goes into,
// a slot of its own for a scalar it takes, -1 for a type it does not take. A value of a type it
// does not take is skipped where `skipOthers`, else refused (Malformed where it starts).
struct JsonNode {
  int object = -1, array = -1, scalar = -1;
  bool skipOthers = false;
  static constexpr JsonNode skipped() { return {-1, -1, -1, true}; }
};

// A reader's side of the walk.
class JsonShape {
 public:
  virtual ~JsonShape() = default;
  virtual JsonNode root() = 0;
  // What the member `key` of an object of kind `object` is, its key checked by the walk to
  // stand once where the member is taken.
  virtual JsonNode member(int object, const JsonScalar& key) = 0;
  // What each element of an array of kind `array` is.
  virtual JsonNode element(int array) = 0;
  // A scalar taken into `slot`.
  virtual std::optional<Refusal> take(int slot, const JsonScalar& value) = 0;
  // An object or array of its kind opened at `position`, and closed; kind: as member() or
  // element() named it.
  virtual std::optional<Refusal> opened(int kind, bool array, std::size_t position) = 0;
  virtual std::optional<Refusal> closed(int kind, bool array, std::size_t count) = 0;
};

// The text from `from` on (past a byte-order mark, the caller's to skip) walked by `shape`: the
// shape's refusal, a duplicate member's, or Malformed where the text leaves JSON.
std::optional<Refusal> walkJson(std::string_view text, std::size_t from, JsonShape& shape);

// Where a file's text starts, past a UTF-8 byte-order mark and white space, and the refusal of
// one that starts as none of its forms (UnknownForm, field `what`): detail "empty" for nothing
// but white space, "UTF-16" for what a file saved as UTF-16 starts with (a byte-order mark or
// a NUL byte).
std::size_t textStart(std::string_view text);
Refusal unknownForm(std::string_view text, std::size_t at, std::string_view what);

}  // namespace orvanel::tds
