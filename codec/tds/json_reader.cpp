#include "codec/tds/json_reader.h"

#include <rapidjson/error/error.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <vector>

#include "codec/epc96.h"
#include "codec/tds/chars.h"

namespace orvanel::tds {

std::size_t JsonScalar::offsetOf(std::size_t k) const {
  if (kind != Kind::String) return position + std::min(k, raw.size());
  std::size_t i = 0, bytes = 0;  // where in `raw`, and how many bytes of `text` it has written
  while (i < raw.size()) {
    std::size_t rawLength = 1, written = 1;
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'u' && i + 6 <= raw.size()) {
      unsigned unit = 0;
      for (std::size_t h = 2; h < 6; ++h) unit = unit << 4 | unsigned(epc96::hexValue(raw[i + h]));
      // A pair of surrogates (12 characters) writes 4 bytes; others, the bytes of their UTF-8.
      rawLength = unit >= 0xD800 && unit < 0xDC00 ? 12 : 6;
      written = rawLength == 12 ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    } else if (raw[i] == '\\') {
      rawLength = 2;
    }
    if (bytes + written > k) break;
    bytes += written;
    i += rawLength;
  }
  return position + std::min(i, raw.size());
}

namespace {

// RapidJSON's events turned into the shape's: a frame for each object and array the shape goes
// into, a depth for those skipped whole.
class Walk {
 public:
  // `in` reads `text` from `base` on.
  Walk(std::string_view text, std::size_t base, rapidjson::MemoryStream& in, JsonShape& shape)
      : text_(text), base_(base), in_(in), shape_(shape) {}

  std::optional<Refusal> refusal;

  bool Null() { return literal(4); }
  bool Bool(bool b) { return literal(b ? 4 : 5); }
  bool Int(int) { return false; }  // numbers come as their text (kParseNumbersAsStringsFlag)
  bool Uint(unsigned) { return false; }
  bool Int64(std::int64_t) { return false; }
  bool Uint64(std::uint64_t) { return false; }
  bool Double(double) { return false; }
  bool RawNumber(const char*, rapidjson::SizeType length, bool) {
    const std::size_t end = here();
    const std::string_view raw = text_.substr(end - length, length);
    return scalar({JsonScalar::Kind::Number, raw, end - length, raw});
  }
  bool String(const char* s, rapidjson::SizeType length, bool) {
    return scalar(stringAt(s, length));
  }
  bool Key(const char* s, rapidjson::SizeType length, bool) {
    if (skipping_ > 0) return true;
    const JsonScalar key = stringAt(s, length);
    pending_ = shape_.member(frames_.back().kind, key);
    const bool taken = pending_.object >= 0 || pending_.array >= 0 || pending_.scalar >= 0;
    if (!taken) return true;
    const auto mine = taken_.begin() + std::ptrdiff_t(frames_.back().firstTaken);
    if (std::find(mine, taken_.end(), key.text) != taken_.end()) {
      Refusal r = refuse(RefusalKind::DuplicateEntry, key.text, key.position, key.raw.size());
      r.detail = "member";
      return fail(std::move(r));
    }
    taken_.emplace_back(key.text);
    return true;
  }
  bool StartObject() { return open(false); }
  bool EndObject(rapidjson::SizeType members) { return close(members); }
  bool StartArray() { return open(true); }
  bool EndArray(rapidjson::SizeType elements) { return close(elements); }

  void begin() { pending_ = shape_.root(); }

 private:
  struct Frame {
    int kind;
    bool array;
    std::size_t firstTaken;  // where its members taken so far start in taken_
  };

  static constexpr std::size_t kMaxDepth = 32;

  bool fail(Refusal r) {
    refusal = std::move(r);
    return false;
  }
  bool failed(std::optional<Refusal> r) { return r ? fail(std::move(*r)) : true; }

  // What the value about to be read is: the member's that came before it, or its array's
  // element, or the root.
  JsonNode next() {
    if (!frames_.empty() && frames_.back().array) return shape_.element(frames_.back().kind);
    return pending_;
  }

  // A value of a type the node does not take: skipped, or refused where it starts.
  bool other(const JsonNode& node, std::size_t at) {
    if (node.skipOthers) return true;
    return fail(refuse(RefusalKind::Malformed, {}, at));
  }

  bool scalar(const JsonScalar& value) {
    if (skipping_ > 0) return true;
    const JsonNode node = next();
    if (node.scalar < 0) return other(node, value.position);
    return failed(shape_.take(node.scalar, value));
  }

  bool literal(std::size_t length) {
    const std::size_t end = here();
    const std::string_view raw = text_.substr(end - length, length);
    return scalar({JsonScalar::Kind::Literal, raw, end - length, raw});
  }

  // The string just read: it ends at its closing quote, before the stream's place, and starts
  // after the first quote before that which no backslash escapes.
  JsonScalar stringAt(const char* s, rapidjson::SizeType length) {
    const std::size_t close = here() - 1;
    std::size_t open = close;
    for (;;) {
      open = text_.rfind('"', open - 1);
      std::size_t backslashes = 0;
      while (open > backslashes && text_[open - 1 - backslashes] == '\\') ++backslashes;
      if (backslashes % 2 == 0) break;
    }
    return {JsonScalar::Kind::String, text_.substr(open + 1, close - open - 1), open + 1,
            std::string_view(s, length)};
  }

  bool open(bool array) {
    // The iterative reader tells of '{' and '[' before it takes them.
    std::size_t at = here();
    if (at >= text_.size() || (text_[at] != '{' && text_[at] != '[')) --at;
    // No table nests deep: input that does is refused before its depth costs memory.
    if (frames_.size() + skipping_ >= kMaxDepth)
      return fail(refuse(RefusalKind::Malformed, {}, at));
    if (skipping_ > 0) {
      ++skipping_;
      return true;
    }
    const JsonNode node = next();
    const int kind = array ? node.array : node.object;
    if (kind < 0) {
      if (!node.skipOthers) return fail(refuse(RefusalKind::Malformed, {}, at));
      skipping_ = 1;
      return true;
    }
    frames_.push_back({kind, array, taken_.size()});
    return failed(shape_.opened(kind, array, at));
  }

  bool close(std::size_t count) {
    if (skipping_ > 0) {
      --skipping_;
      return true;
    }
    const Frame frame = frames_.back();
    frames_.pop_back();
    taken_.resize(frame.firstTaken);
    return failed(shape_.closed(frame.kind, frame.array, count));
  }

  // Where the reader is in the text.
  std::size_t here() const { return base_ + in_.Tell(); }

  std::string_view text_;
  std::size_t base_;
  rapidjson::MemoryStream& in_;
  JsonShape& shape_;
  std::vector<Frame> frames_;
  std::vector<std::string> taken_;  // the members each open object has taken, each once
  JsonNode pending_;
  std::size_t skipping_ = 0;  // the depth of containers being skipped
};

}  // namespace

std::optional<Refusal> walkJson(std::string_view text, std::size_t from, JsonShape& shape) {
  const std::string_view rest = text.substr(from);
  rapidjson::MemoryStream in(rest.data(), rest.size());
  Walk walk(text, from, in, shape);
  walk.begin();
  rapidjson::Reader reader;
  constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag |
                              rapidjson::kParseNumbersAsStringsFlag |
                              rapidjson::kParseIterativeFlag;
  reader.Parse<kFlags>(in, walk);
  if (walk.refusal) return std::move(walk.refusal);
  if (reader.HasParseError()) {
    return refuse(RefusalKind::Malformed, {}, from + reader.GetErrorOffset());
  }
  return std::nullopt;
}

std::size_t textStart(std::string_view text) {
  std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  skipWhiteSpace(text, at);
  return at;
}

Refusal unknownForm(std::string_view text, std::size_t at, std::string_view what) {
  const bool utf16 = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
                     text.substr(0, 2).find('\0') != std::string_view::npos;
  Refusal r = refuse(RefusalKind::UnknownForm, what, at);
  r.detail = at == text.size() ? "empty" : utf16 ? "UTF-16" : "";
  return r;
}

}  // namespace orvanel::tds
