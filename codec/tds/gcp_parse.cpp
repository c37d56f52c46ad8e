// GS1's GCPPrefixFormatList read from XML or JSON: only what the table holds, its entries
// handed to GcpTable::Build.
#include <algorithm>
#include <optional>
#include <utility>

#include "codec/tds/chars.h"
#include "codec/tds/gcp.h"
#include "codec/tds/gcp_internal.h"
#include "codec/tds/json_reader.h"
#include "codec/tds/refuse.h"

namespace orvanel::tds {
namespace {

using gcp_internal::malformed;
using gcp_internal::validDate;

// A value of the table as it stands in the text: its text and where it starts.
struct Field {
  std::string text;
  std::size_t position = 0;
  bool present = false;
};

// The gcpLength text as a number; anything above the range saturates so that
// the range check names it.
Result<std::uint8_t> lengthValue(const Field& f) {
  if (f.text.empty()) {
    return refuse(RefusalKind::WrongLength, "gcpLength", f.position, 0, 1, 2);
  }
  unsigned value = 0;
  for (std::size_t i = 0; i < f.text.size(); ++i) {
    if (!isDigit(f.text[i])) {
      return refuse(RefusalKind::BadCharacter, "gcpLength", f.position + i);
    }
    value = std::min(255u, value * 10 + digitValue(f.text[i]));
  }
  return static_cast<std::uint8_t>(value);
}

// The table's XML, and its JSON walked as JsonShape says: the members it knows, each once.
class Parser : public JsonShape {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  Result<GcpTable> run() {
    pos_ = textStart(s_);
    std::optional<Refusal> r;
    if (at('<')) {
      r = xml();
    } else if (at('{')) {
      r = json();
    } else {
      return unknownForm(s_, pos_, "GCP table");
    }
    if (r) return *r;
    if (!date_.present) return malformed(dateAt_, "date");
    if (date_.text.empty() || !validDate(date_.text)) return malformed(date_.position, "date");
    // A table of no prefixes is no table to look up: refused, so that it replaces none.
    if (entries_.empty()) {
      return refuse(RefusalKind::WrongLength, "entry", 0, 0, 1);
    }
    return GcpTable::build(std::string(date_.text), std::move(entries_));
  }

 private:
  bool skipPast(std::string_view end) {
    const auto found = s_.find(end, pos_);
    if (found == std::string_view::npos) return false;
    pos_ = found + end.size();
    return true;
  }

  std::optional<Refusal> addEntry(const Field& prefix, const Field& length, std::size_t start) {
    if (!prefix.present) return malformed(start, "prefix");
    if (!length.present) return malformed(start, "gcpLength");
    auto value = lengthValue(length);
    if (!value) return value.refusal();
    entries_.push_back({prefix.text, *value, prefix.position});
    return std::nullopt;
  }

  // ---- The cursor of the XML reader.

  bool at(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  bool take(std::string_view lit) {
    if (!s_.substr(pos_).starts_with(lit)) return false;
    pos_ += lit.size();
    return true;
  }
  void skipSpace() { skipWhiteSpace(s_, pos_); }
  static Field fieldOf(std::string_view text, std::size_t position) {
    return {std::string(text), position, true};
  }

  // ---- XML: only what the table holds; no DTD, entities or CDATA.

  // White space, comments and processing instructions.
  std::optional<Refusal> xmlMisc() {
    for (;;) {
      skipSpace();
      const std::size_t start = pos_;
      if (take("<?")) {
        if (!skipPast("?>")) return malformed(start);
      } else if (take("<!--")) {
        if (!skipPast("-->")) return malformed(start);
      } else {
        return std::nullopt;
      }
    }
  }

  bool xmlName(std::string_view& name) {
    const std::size_t start = pos_;
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == ':' ||
                      c == '_' || c == '-' || c == '.';
      if (!ok) break;
      ++pos_;
    }
    name = s_.substr(start, pos_ - start);
    return !name.empty();
  }

  // An element's start after its name: its attributes up to '>' or '/>'.
  // `date`, `prefix` and `gcpLength` land in the fields given, others are
  // skipped.
  std::optional<Refusal> xmlAttributes(Field* date, Field* prefix, Field* length, bool& empty) {
    for (;;) {
      const std::size_t before = pos_;
      skipSpace();
      if (take("/>")) {
        empty = true;
        return std::nullopt;
      }
      if (take(">")) {
        empty = false;
        return std::nullopt;
      }
      std::string_view name;
      if (pos_ == before || !xmlName(name)) return malformed(pos_);
      skipSpace();
      if (!take("=")) return malformed(pos_);
      skipSpace();
      if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) return malformed(pos_);
      const char quote = s_[pos_++];
      const std::size_t valueAt = pos_;
      const auto end = s_.find(quote, pos_);
      if (end == std::string_view::npos) return malformed(valueAt);
      const Field value = fieldOf(s_.substr(valueAt, end - valueAt), valueAt);
      if (value.text.find('<') != std::string::npos) return malformed(valueAt);
      pos_ = end + 1;
      Field* target = name == "date"        ? date
                      : name == "prefix"    ? prefix
                      : name == "gcpLength" ? length
                                            : nullptr;
      if (target) {
        if (target->present) return malformed(before);
        *target = value;
      }
    }
  }

  // <name>text</name> after the start tag's name, white space trimmed.
  std::optional<Refusal> xmlText(std::string_view name, Field& field) {
    if (field.present) return malformed(pos_);
    bool empty = false;
    if (auto r = xmlAttributes(nullptr, nullptr, nullptr, empty)) return r;
    std::size_t start = pos_;
    const auto end = empty ? pos_ : s_.find('<', pos_);
    if (end == std::string_view::npos) return malformed(start);
    std::size_t stop = end;
    while (start < stop && isSpace(s_[start])) ++start;
    while (stop > start && isSpace(s_[stop - 1])) --stop;
    field = fieldOf(s_.substr(start, stop - start), start);
    pos_ = end;
    if (!empty && !closeTag(name)) return malformed(pos_);
    return std::nullopt;
  }

  // Leaves pos_ where it was unless the whole closing tag is there.
  bool closeTag(std::string_view name) {
    const std::size_t start = pos_;
    if (take("</") && take(name)) {
      skipSpace();
      if (take(">")) return true;
    }
    pos_ = start;
    return false;
  }

  std::optional<Refusal> xmlEntry(std::size_t start) {
    Field prefix, length;
    bool empty = false;
    if (auto r = xmlAttributes(nullptr, &prefix, &length, empty)) return r;
    while (!empty) {
      if (auto r = xmlMisc()) return r;
      if (closeTag("entry")) break;
      const std::size_t childAt = pos_;
      std::string_view name;
      if (!take("<") || !xmlName(name)) return malformed(childAt);
      if (name == "prefix") {
        if (auto r = xmlText(name, prefix)) return r;
      } else if (name == "gcpLength") {
        if (auto r = xmlText(name, length)) return r;
      } else {
        return malformed(childAt);
      }
    }
    return addEntry(prefix, length, start);
  }

  std::optional<Refusal> xml() {
    if (auto r = xmlMisc()) return r;
    dateAt_ = pos_;
    std::string_view name;
    if (!take("<") || !xmlName(name) || name != "GCPPrefixFormatList") return malformed(dateAt_);
    bool empty = false;
    if (auto r = xmlAttributes(&date_, nullptr, nullptr, empty)) return r;
    while (!empty) {
      if (auto r = xmlMisc()) return r;
      if (closeTag("GCPPrefixFormatList")) break;
      const std::size_t start = pos_;
      if (!take("<") || !xmlName(name) || name != "entry") return malformed(start);
      if (auto r = xmlEntry(start)) return r;
    }
    if (auto r = xmlMisc()) return r;
    if (pos_ != s_.size()) return malformed(pos_);
    return std::nullopt;
  }

  // ---- JSON: {"GCPPrefixFormatList": {"date": ..., "entry": [{"prefix": ..., "gcpLength":
  // ...}, ...]}}, the entry alone where a converter wrote a list of one as its entry.

  enum Kind { kRoot, kList, kEntries, kEntry };
  enum Slot { kDate, kPrefix, kLength };

  JsonNode root() override { return {kRoot}; }
  JsonNode member(int object, const JsonScalar& key) override {
    if (object == kRoot) return key.text == "GCPPrefixFormatList" ? JsonNode{kList} : skipped();
    if (object == kList) {
      return key.text == "date"    ? JsonNode{-1, -1, kDate}
             : key.text == "entry" ? JsonNode{kEntry, kEntries}
                                   : skipped();
    }
    return key.text == "prefix"      ? JsonNode{-1, -1, kPrefix}
           : key.text == "gcpLength" ? JsonNode{-1, -1, kLength}
                                     : skipped();
  }
  JsonNode element(int) override { return {kEntry}; }
  std::optional<Refusal> take(int slot, const JsonScalar& value) override {
    // The date and the prefix are strings; the length a number or a string of one.
    if (value.kind != JsonScalar::Kind::String &&
        (slot != kLength || value.kind != JsonScalar::Kind::Number)) {
      return malformed(value.position);
    }
    Field& field = slot == kDate ? date_ : slot == kPrefix ? prefix_ : length_;
    field = fieldOf(value.text, value.position);
    return std::nullopt;
  }
  std::optional<Refusal> opened(int kind, bool, std::size_t position) override {
    if (kind == kList) listAt_ = position;
    if (kind == kEntry) {
      prefix_ = length_ = {};
      entryAt_ = position;
    }
    return std::nullopt;
  }
  std::optional<Refusal> closed(int kind, bool, std::size_t) override {
    return kind == kEntry ? addEntry(prefix_, length_, entryAt_) : std::nullopt;
  }
  static constexpr JsonNode skipped() { return JsonNode::skipped(); }

  std::optional<Refusal> json() {
    if (auto r = walkJson(s_, pos_, *this)) return r;
    if (!listAt_) return malformed(0, "GCPPrefixFormatList");
    dateAt_ = *listAt_;
    return std::nullopt;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::optional<std::size_t> listAt_;
  std::size_t entryAt_ = 0;
  Field prefix_, length_;
  std::size_t dateAt_ = 0;
  Field date_;
  std::vector<GcpEntry> entries_;
};

}  // namespace

Result<GcpTable> parseGcpPrefixList(std::string_view bytes) { return Parser(bytes).run(); }

}  // namespace orvanel::tds
