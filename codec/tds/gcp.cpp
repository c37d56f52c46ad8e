/*
 * Turns a prefix list in XML or JSON, or a binary image, into a checked digit trie and answers
 * longest-prefix queries on it. Parser picks the form from the first significant character,
 * collects raw fields with their byte positions, and hands the entries to GcpTable::Build, which
 * validates, sorts and lays them out breadth-first. The lookups, entries() and serialise() depend
 * on that layout: the children of a node sit side by side in digit order. Deserialise checks the
 * layout again while reading, because longest() indexes nodes_ with no bounds check of its own.
 * Failures come back as a Refusal whose position is, where one applies, a byte offset in the
 * input.
 */
#include "codec/tds/gcp.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "codec/tds/ai_rules.h"

namespace orvanel::tds {
namespace {

// Marks a trie node that no entry ends at. It cannot collide with a listed value, since those are
// 0 or 4 to 12, and it fills the eight value bits that pack() provides.
constexpr std::uint8_t kNone = 0xFF;
constexpr std::string_view kMagic = "OGCP";
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeader = 24;
constexpr std::size_t kMaxDate = 64;
// Two bytes of child mask, one of value and four of first-child index, so a table of n nodes takes
// 7n bytes after the header and the date.
constexpr std::size_t kNodeBytes = 2 + 1 + 4;
constexpr unsigned kDigitBits = 0x3FF;
// JSON nesting skipped in unknown members before the input counts as hostile.
constexpr int kMaxDepth = 32;

Refusal malformed(std::size_t position, std::string field = {}) {
  return Refusal{.kind = RefusalKind::Malformed, .field = std::move(field), .position = position};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A GS1 date-time as the table carries it: a day of the calendar as YYYY-MM-DD, then printable
// ASCII; empty only in a table built without one.
bool validDate(std::string_view date) {
  // Empty passes here because a table may be built without a date; Parser::run refuses an empty
  // date itself.
  if (date.empty()) return true;
  if (date.size() < 10 || date.size() > kMaxDate) return false;
  for (std::size_t i = 0; i < date.size(); ++i) {
    const char c = date[i];
    const bool dash = i == 4 || i == 7;
    // The first ten characters must be proven digits and dashes before number() does arithmetic on
    // them below.
    if (i < 10 && (dash ? c != '-' : !isDigit(c))) return false;
    if (c < 0x20 || c > 0x7E) return false;
  }
  auto number = [&](std::size_t at, std::size_t n) {
    unsigned v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + unsigned(date[i] - '0');
    return v;
  };
  const unsigned year = number(0, 4), month = number(5, 2), day = number(8, 2);
  // The day is held against the real month, so 2023-02-30 is refused although each of its fields
  // looks plausible alone.
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

// A raw field of the source and where it starts.
struct Field {
  std::string_view text;
  std::size_t position = 0;
  bool present = false;
};

// The gcpLength text as a number; anything above the range saturates so that
// the range check names it.
Result<std::uint8_t> lengthValue(const Field& f) {
  // An empty text has no digit to blame, so it is refused for its length; otherwise the loop below
  // would let it through as 0, which means "no company prefix".
  if (f.text.empty()) {
    return Refusal{.kind = RefusalKind::WrongLength,
                   .field = "gcpLength",
                   .position = f.position,
                   .minimum = 1,
                   .maximum = 2};
  }
  unsigned value = 0;
  for (std::size_t i = 0; i < f.text.size(); ++i) {
    if (!isDigit(f.text[i])) {
      return Refusal{
          .kind = RefusalKind::BadCharacter, .field = "gcpLength", .position = f.position + i};
    }
    // Capping at 255 on each step keeps the sum from overflowing and the result within a byte. For
    // "256" the steps give 2, 25, then 256 capped to 255, which checkEntry refuses as out of
    // range. Leading zeros do no harm: "07" is 7.
    value = std::min(255u, value * 10 + unsigned(f.text[i] - '0'));
  }
  return static_cast<std::uint8_t>(value);
}

// A single-use reader over one text. pos_ moves forward through s_, and the parsing methods return
// an empty optional on success or the Refusal to pass up. run() moves entries_ out at the end, so
// a second run would not start from a clean state.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  Result<GcpTable> run() {
    // The byte-order mark is stepped over rather than cut off, so positions still count from the
    // first byte of the caller's input.
    if (s_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    skipSpace();
    std::optional<Refusal> r;
    if (at('<')) {
      r = xml();
    } else if (at('{')) {
      r = json();
    } else {
      // Nothing, or what a file saved as UTF-16 starts with: a byte-order mark or a NUL byte.
      const bool utf16 = s_.starts_with("\xFF\xFE") || s_.starts_with("\xFE\xFF") ||
                         s_.substr(0, 2).find('\0') != std::string_view::npos;
      // pos_ has passed any white space by now, so a text of blanks alone is also reported as
      // "empty".
      return Refusal{.kind = RefusalKind::UnknownForm,
                     .position = pos_,
                     .detail = pos_ == s_.size() ? "empty"
                               : utf16           ? "UTF-16"
                                                 : ""};
    }
    if (r) return *r;
    // A missing date has no position of its own, so the refusal points at dateAt_, where the list
    // that should carry it begins.
    if (!date_.present) return malformed(dateAt_, "date");
    if (date_.text.empty() || !validDate(date_.text)) return malformed(date_.position, "date");
    // A table of no prefixes is no table to look up: refused, so that it replaces none.
    if (entries_.empty()) {
      return Refusal{.kind = RefusalKind::WrongLength, .field = "entry", .minimum = 1};
    }
    // Prefix digits, length ranges, duplicates and conflicts are left to Build, so a table made
    // from parsed text meets the same rules as one built directly.
    return GcpTable::Build(std::string(date_.text), std::move(entries_));
  }

 private:
  bool at(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  // Moves pos_ only on a match, which lets callers try several literals in turn. pos_ must not be
  // beyond the end of s_, because substr throws there.
  bool take(std::string_view lit) {
    if (!s_.substr(pos_).starts_with(lit)) return false;
    pos_ += lit.size();
    return true;
  }
  void skipSpace() {
    while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
  }
  // Leaves pos_ just after the terminator, or where it was if the terminator does not occur.
  bool skipPast(std::string_view end) {
    const auto found = s_.find(end, pos_);
    if (found == std::string_view::npos) return false;
    pos_ = found + end.size();
    return true;
  }

  // Both forms end up here with their raw fields. A missing member is reported at the start of the
  // entry, whereas a present but bad length is reported at its own text. The prefix text is copied
  // unchecked, with its position, so that Build can still point at it after sorting.
  std::optional<Refusal> addEntry(const Field& prefix, const Field& length, std::size_t start) {
    if (!prefix.present) return malformed(start, "prefix");
    if (!length.present) return malformed(start, "gcpLength");
    auto value = lengthValue(length);
    if (!value) return value.refusal();
    entries_.push_back({std::string(prefix.text), *value, prefix.position});
    return std::nullopt;
  }

  // ---- XML: only what the table holds; no DTD, entities or CDATA.

  // White space, comments and processing instructions.
  std::optional<Refusal> xmlMisc() {
    // Success means that pos_ stands on something else, possibly the end of the text; the callers
    // find that out when their next take() fails.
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

  // Reads the longest run of ASCII name characters as a view into s_. A namespace prefix stays
  // part of the name, so "x:entry" does not match "entry".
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
      // An attribute needs white space before it. If skipSpace moved nothing and no tag end was
      // found, as in a="1"b="2", the text is refused.
      if (pos_ == before || !xmlName(name)) return malformed(pos_);
      skipSpace();
      if (!take("=")) return malformed(pos_);
      skipSpace();
      if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) return malformed(pos_);
      const char quote = s_[pos_++];
      const std::size_t valueAt = pos_;
      // The value ends at the same kind of quote that opened it, so the other kind may occur
      // inside.
      const auto end = s_.find(quote, pos_);
      if (end == std::string_view::npos) return malformed(valueAt);
      const Field value{s_.substr(valueAt, end - valueAt), valueAt, true};
      if (value.text.find('<') != std::string_view::npos) return malformed(valueAt);
      pos_ = end + 1;
      // A null target means that the attribute has no meaning on this element, for example a date
      // on an entry, and it is then skipped like an unknown name.
      Field* target = name == "date"        ? date
                      : name == "prefix"    ? prefix
                      : name == "gcpLength" ? length
                                            : nullptr;
      if (target) {
        // A second value for the same field is refused rather than letting the last one win.
        if (target->present) return malformed(before);
        *target = value;
      }
    }
  }

  // <name>text</name> after the start tag's name, white space trimmed.
  std::optional<Refusal> xmlText(std::string_view name, Field& field) {
    // The field may already be filled by an attribute of the entry or by an earlier child, so
    // giving a prefix in both ways is refused.
    if (field.present) return malformed(pos_);
    bool empty = false;
    if (auto r = xmlAttributes(nullptr, nullptr, nullptr, empty)) return r;
    std::size_t start = pos_;
    // For <prefix/> the text is empty but still marked present, so it is later refused for its
    // length and not as a missing member.
    const auto end = empty ? pos_ : s_.find('<', pos_);
    if (end == std::string_view::npos) return malformed(start);
    std::size_t stop = end;
    while (start < stop && isSpace(s_[start])) ++start;
    while (stop > start && isSpace(s_[stop - 1])) --stop;
    field = {s_.substr(start, stop - start), start, true};
    pos_ = end;
    // The text ran up to the first '<', which must open this element's own closing tag; a comment
    // or a child inside the text is therefore refused.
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

  // Accepts the two fields as attributes, as children or as a mix, and in any order. Unknown
  // attributes are skipped, but an unknown child or stray text is refused. start is the offset of
  // the entry's '<', used when a field turns out to be missing.
  std::optional<Refusal> xmlEntry(std::size_t start) {
    Field prefix, length;
    bool empty = false;
    if (auto r = xmlAttributes(nullptr, &prefix, &length, empty)) return r;
    while (!empty) {
      if (auto r = xmlMisc()) return r;
      // Tried before a child, since both begin with '<'; closeTag puts pos_ back when it fails, so
      // the child is read from the same place.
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
    // A document type declaration stops here: after '<' comes '!', which is no name character, so
    // xmlName returns an empty name.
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
    // After the root element only white space, comments and processing instructions may follow;
    // xmlMisc has consumed those, so whatever is left is refused.
    if (pos_ != s_.size()) return malformed(pos_);
    return std::nullopt;
  }

  // ---- JSON: the table's members; any other member is skipped whole.

  // A string's raw bytes between its quotes, escapes left as they are.
  std::optional<Refusal> jsonString(Field& field) {
    if (!take("\"")) return malformed(pos_);
    const std::size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] != '"') {
      if (static_cast<unsigned char>(s_[pos_]) < 0x20) return malformed(pos_);
      // A backslash takes the next byte with it, so \" does not end the string. If the backslash
      // is the last byte, pos_ lands one beyond the end, which the >= test below catches before
      // anything reads there.
      pos_ += s_[pos_] == '\\' ? 2 : 1;
    }
    if (pos_ >= s_.size()) return malformed(start);
    field = {s_.substr(start, pos_ - start), start, true};
    ++pos_;
    return std::nullopt;
  }

  // Takes a run of number characters without checking the grammar, or one of the three literals.
  // That is enough for skipped members; a length such as 7.0 or true is refused by lengthValue at
  // the first character that is no digit.
  std::optional<Refusal> jsonScalar(Field& field) {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && (isDigit(s_[pos_]) || std::string_view("+-.eE").find(s_[pos_]) !=
                                                         std::string_view::npos)) {
      ++pos_;
    }
    if (pos_ == start && !take("true") && !take("false") && !take("null")) return malformed(start);
    field = {s_.substr(start, pos_ - start), start, true};
    return std::nullopt;
  }

  // Calls member(key) for each member of an object; member leaves pos_ after
  // the value.
  template <class Member>
  std::optional<Refusal> jsonObject(Member&& member) {
    skipSpace();
    if (!take("{")) return malformed(pos_);
    skipSpace();
    if (take("}")) return std::nullopt;
    for (;;) {
      skipSpace();
      Field key;
      // After a comma another key must follow, so a trailing comma before '}' fails here.
      if (auto r = jsonString(key)) return r;
      skipSpace();
      if (!take(":")) return malformed(pos_);
      skipSpace();
      if (auto r = member(key.text)) return r;
      skipSpace();
      if (take("}")) return std::nullopt;
      if (!take(",")) return malformed(pos_);
    }
  }

  // Calls element() for each item, which must leave pos_ just after it. Leading white space is not
  // skipped, so the caller has to stand on the bracket already.
  template <class Element>
  std::optional<Refusal> jsonArray(Element&& element) {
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

  // depth bounds the recursion, so hostile nesting cannot exhaust the stack. Starting at 1,
  // thirty-two nested arrays pass if the innermost is empty; a value inside that one would be
  // depth 33 and is refused.
  std::optional<Refusal> jsonSkip(int depth) {
    if (depth > kMaxDepth) return malformed(pos_);
    skipSpace();
    Field ignored;
    if (at('"')) return jsonString(ignored);
    if (at('{')) return jsonObject([&](std::string_view) { return jsonSkip(depth + 1); });
    if (at('[')) return jsonArray([&] { return jsonSkip(depth + 1); });
    return jsonScalar(ignored);
  }

  // A string or, for the length, a number too.
  std::optional<Refusal> jsonValue(Field& field, bool number) {
    if (field.present) return malformed(pos_);
    // Only the length may be a bare number. A prefix must be a string, because a JSON number
    // cannot carry the leading zero of 0614141.
    if (number && !at('"')) return jsonScalar(field);
    return jsonString(field);
  }

  // The members may come in any order, so the entry is added after its object has closed.
  std::optional<Refusal> jsonEntry() {
    const std::size_t start = pos_;
    Field prefix, length;
    auto r = jsonObject([&](std::string_view key) -> std::optional<Refusal> {
      if (key == "prefix") return jsonValue(prefix, false);
      if (key == "gcpLength") return jsonValue(length, true);
      return jsonSkip(1);
    });
    if (r) return r;
    return addEntry(prefix, length, start);
  }

  std::optional<Refusal> json() {
    bool seen = false;
    auto r = jsonObject([&](std::string_view key) -> std::optional<Refusal> {
      if (key != "GCPPrefixFormatList") return jsonSkip(1);
      // A second list in the same document is refused, since its date and entries would mix with
      // those of the first.
      if (seen) return malformed(pos_);
      seen = true;
      dateAt_ = pos_;
      return jsonObject([&](std::string_view member) -> std::optional<Refusal> {
        if (member == "date") return jsonValue(date_, false);
        if (member != "entry") return jsonSkip(2);
        // A converter may write a one-entry list as the entry alone.
        if (at('{')) return jsonEntry();
        // Entries are appended as they are read, so a list that repeats the "entry" member gathers
        // the items of each occurrence.
        return jsonArray([&] { return jsonEntry(); });
      });
    });
    if (r) return r;
    if (!seen) return malformed(0, "GCPPrefixFormatList");
    skipSpace();
    if (pos_ != s_.size()) return malformed(pos_);
    return std::nullopt;
  }

  // A view of the caller's bytes, as are the Field texts cut from it; they must stay alive until
  // run() has copied what the table keeps.
  std::string_view s_;
  std::size_t pos_ = 0;
  std::size_t dateAt_ = 0;
  Field date_;
  std::vector<GcpEntry> entries_;
};

// Checks one entry by itself; rules between entries are Build's. The later steps of Build rely on
// it, as they use each prefix character as a digit and each prefix length as a trie depth.
std::optional<Refusal> checkEntry(const GcpEntry& e) {
  if (e.prefix.empty() || e.prefix.size() > kGcpMaxPrefix) {
    return Refusal{.kind = RefusalKind::WrongLength,
                   .field = "prefix",
                   .position = e.position,
                   .length = e.prefix.size(),
                   .minimum = 1,
                   .maximum = kGcpMaxPrefix};
  }
  for (std::size_t i = 0; i < e.prefix.size(); ++i) {
    if (!isDigit(e.prefix[i])) {
      return Refusal{
          .kind = RefusalKind::BadCharacter, .field = "prefix", .position = e.position + i};
    }
  }
  // A company prefix cannot be shorter than the listed prefix that leads to it: "0614141" allows 7
  // to 12, while a two-digit prefix allows 4 to 12. The length 0 is exempt, because it names no
  // company prefix.
  const std::uint64_t least = std::max<std::uint64_t>(kGcpMinLength, e.prefix.size());
  if (e.length != 0 && (e.length < least || e.length > kGcpMaxLength)) {
    return Refusal{.kind = RefusalKind::OutOfRange,
                   .field = "gcpLength",
                   .position = e.position,
                   .minimum = least,
                   .maximum = kGcpMaxLength};
  }
  return std::nullopt;
}

// Writes the low bytes of value, lowest first; higher bits are dropped, so the caller chooses a
// width that fits.
void put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller must have checked that the bytes exist. The cast to unsigned char keeps a byte such
// as 0x80 from being sign-extended over the higher ones.
std::uint64_t get(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |= std::uint64_t(static_cast<unsigned char>(in[at + std::size_t(i)])) << (8 * i);
  }
  return value;
}

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace

// A lone root with no children, the same node that Build makes from an empty entry list, so
// lookups on a default table find nothing instead of indexing an empty vector.
GcpTable::GcpTable() : nodes_{pack(1, 0, kNone)} {}

Result<GcpTable> GcpTable::Build(std::string date, std::vector<GcpEntry> entries) {
  if (!validDate(date)) return malformed(0, "date");
  for (const auto& e : entries) {
    if (auto r = checkEntry(e)) return *r;
  }
  // In text order a prefix comes directly before its own extensions, so the entries below any trie
  // node form one contiguous range. Equal prefixes are ordered by position, which makes the
  // refusal below point at the later one.
  std::sort(entries.begin(), entries.end(), [](const GcpEntry& a, const GcpEntry& b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : a.position < b.position;
  });
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].prefix == entries[i - 1].prefix) {
      return Refusal{.kind = RefusalKind::DuplicateEntry,
                     .position = entries[i].position,
                     .detail = entries[i].prefix};
    }
  }

  // Breadth-first: the node of a prefix covers the sorted entries that start
  // with it, itself first; its children split the rest by the next digit.
  struct Span {
    std::uint32_t begin, end;
    std::uint32_t owner;  // nearest entry above with a GCP length, or kNoOwner
  };
  constexpr std::uint32_t kNoOwner = 0xFFFFFFFF;
  GcpTable table;
  table.date_ = std::move(date);
  table.entries_ = entries.size();
  table.nodes_.clear();
  std::vector<Span> queue{{0, std::uint32_t(entries.size()), kNoOwner}};
  std::size_t depth = 0, levelEnd = 1;
  for (std::size_t node = 0; node < queue.size(); ++node) {
    // When the loop reaches levelEnd, the nodes of the previous level have all queued their
    // children, so the present queue size is where the next level ends.
    if (node == levelEnd) {
      ++depth;
      levelEnd = queue.size();
    }
    // Copied, not referenced: the push_back below may reallocate the queue. The loop goes by index
    // for the same reason.
    auto [b, end, owner] = queue[node];
    std::uint8_t value = kNone;
    // An entry that ends at this node sorts first in the span, and with duplicates refused there
    // is at most one.
    if (b < end && entries[b].prefix.size() == depth) {
      const GcpEntry& e = entries[b];
      // If "061" lists 7, a deeper entry may have up to 7 digits; one of 8 digits would split a
      // company prefix that is already fixed.
      if (owner != kNoOwner && depth > entries[owner].length) {
        return Refusal{.kind = RefusalKind::ConflictingEntry,
                       .field = entries[owner].prefix,
                       .position = e.position,
                       .detail = e.prefix};
      }
      value = e.length;
      // A length of 0 fixes no company prefix, so it also clears the owner for the entries below
      // it.
      owner = e.length != 0 ? b : kNoOwner;
      // What remains in the span is longer than depth, which makes prefix[depth] below a valid
      // digit.
      ++b;
    }
    std::uint16_t mask = 0;
    // The children are queued one after another from this index, so a single number and the mask
    // are enough to find any of them.
    const auto first = std::uint32_t(queue.size());
    while (b < end) {
      const char digit = entries[b].prefix[depth];
      std::uint32_t e = b;
      while (e < end && entries[e].prefix[depth] == digit) ++e;
      queue.push_back({b, e, owner});
      mask = std::uint16_t(mask | (1u << (digit - '0')));
      b = e;
    }
    table.nodes_.push_back(pack(first, mask, value));
  }
  return table;
}

// Folds "nothing matched" and "matched a 0" into one empty answer; listsNoCompanyPrefix tells the
// two apart.
std::optional<unsigned> GcpTable::lookup(std::string_view digits) const noexcept {
  const std::uint8_t best = longest(digits);
  if (best == kNone || best == 0) return std::nullopt;
  return best;
}

bool GcpTable::listsNoCompanyPrefix(std::string_view digits) const noexcept {
  return longest(digits) == 0;
}

std::uint8_t GcpTable::longest(std::string_view digits) const noexcept {
  std::uint32_t node = 0;
  std::uint8_t best = kNone;
  const std::size_t n = std::min(digits.size(), kGcpMaxPrefix);
  for (std::size_t i = 0; i < n; ++i) {
    // The subtraction is unsigned, so a character below '0' wraps to a large number and the single
    // test d > 9 catches both sides. That test must come before the shift by d.
    const unsigned d = unsigned(static_cast<unsigned char>(digits[i])) - '0';
    const std::uint64_t here = nodes_[node];
    const unsigned mask = maskOf(here);
    if (d > 9 || !((mask >> d) & 1u)) break;
    // The child's place is the number of set bits below its own. With children 2 and 6 the mask is
    // 0x44; for digit 6 one lower bit is set, so the child is at firstOf(here) + 1.
    node = firstOf(here) + unsigned(std::popcount(mask & ((1u << d) - 1)));
    const std::uint8_t value = valueOf(nodes_[node]);
    // A node without a value leaves the last match in place, which is how the longest listed
    // prefix wins even when the walk goes deeper.
    if (value != kNone) best = value;
  }
  return best;
}

// Rebuilds each prefix from the trie. A parent comes before its children in nodes_, so
// prefixes[node] is complete by the time the loop gets there.
std::vector<GcpEntry> GcpTable::entries() const {
  std::vector<std::string> prefixes(nodes_.size());
  std::vector<GcpEntry> out;
  for (std::size_t node = 0; node < nodes_.size(); ++node) {
    const std::uint64_t here = nodes_[node];
    if (valueOf(here) != kNone) out.push_back({prefixes[node], valueOf(here), 0});
    std::uint32_t child = firstOf(here);
    for (char d = '0'; d <= '9'; ++d) {
      if ((maskOf(here) >> (d - '0')) & 1u) prefixes[child++] = prefixes[node] + d;
    }
  }
  // The walk yields shorter prefixes first; sorting restores the text order that the caller is
  // promised.
  std::sort(out.begin(), out.end(),
            [](const GcpEntry& a, const GcpEntry& b) { return a.prefix < b.prefix; });
  return out;
}

std::string GcpTable::serialise() const {
  std::string out;
  out.reserve(kHeader + date_.size() + nodes_.size() * kNodeBytes);
  out.append(kMagic);
  put(out, kVersion, 2);
  put(out, date_.size(), 2);
  put(out, entries_, 4);
  put(out, nodes_.size(), 4);
  // Room for the checksum, filled in at offset 16 once the bytes it covers have been written.
  put(out, 0, 8);
  out += date_;
  for (const auto node : nodes_) put(out, maskOf(node), 2);
  for (const auto node : nodes_) put(out, valueOf(node), 1);
  for (const auto node : nodes_) put(out, firstOf(node), 4);
  const std::uint64_t sum = fnv1a(std::string_view(out).substr(kHeader));
  for (int i = 0; i < 8; ++i) out[16 + std::size_t(i)] = static_cast<char>((sum >> (8 * i)) & 0xFF);
  return out;
}

Result<GcpTable> GcpTable::Deserialise(std::string_view bytes) {
  auto wrongLength = [&](std::uint64_t expected) {
    return Refusal{.kind = RefusalKind::WrongLength,
                   .length = bytes.size(),
                   .minimum = expected,
                   .maximum = expected};
  };
  if (bytes.size() < kHeader) return wrongLength(kHeader);
  if (!bytes.starts_with(kMagic)) {
    return Refusal{.kind = RefusalKind::UnknownHeader, .detail = std::string(bytes.substr(0, 4))};
  }
  const auto version = get(bytes, 4, 2);
  if (version != kVersion) {
    return Refusal{.kind = RefusalKind::OutOfRange,
                   .field = "version",
                   .position = 4,
                   .minimum = kVersion,
                   .maximum = kVersion};
  }
  const std::uint64_t dateSize = get(bytes, 6, 2);
  const std::uint64_t entries = get(bytes, 8, 4);
  const std::uint64_t nodes = get(bytes, 12, 4);
  const std::uint64_t expected = kHeader + dateSize + nodes * kNodeBytes;
  // The exact size is required before the checksum and the node columns are read, so the get()
  // calls below stay inside the input. The product cannot overflow: a 32-bit count times 7 fits
  // easily in 64 bits.
  if (bytes.size() != expected) return wrongLength(expected);
  const std::uint64_t sum = fnv1a(bytes.substr(kHeader));
  if (get(bytes, 16, 8) != sum) {
    return Refusal{
        .kind = RefusalKind::BadCheckDigit, .field = "checksum", .position = 16, .maximum = sum};
  }
  const std::string_view date = bytes.substr(kHeader, dateSize);
  if (!validDate(date)) return malformed(kHeader, "date");
  if (nodes == 0) return malformed(12, "nodes");

  GcpTable table;
  table.date_ = std::string(date);
  table.entries_ = entries;
  const std::size_t n = nodes;
  const std::size_t masksAt = kHeader + dateSize, valuesAt = masksAt + 2 * n,
                    firstsAt = valuesAt + n;
  table.nodes_.resize(n);
  // The walk serialise() wrote: each node's children follow those of the
  // nodes before it, levels in order, at most 12 deep.
  std::size_t next = 1, depth = 0, levelEnd = 1, valued = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == levelEnd) {
      ++depth;
      levelEnd = next;
    }
    const auto mask = static_cast<std::uint16_t>(get(bytes, masksAt + 2 * i, 2));
    const auto value = static_cast<std::uint8_t>(get(bytes, valuesAt + i, 1));
    const auto first = static_cast<std::uint32_t>(get(bytes, firstsAt + 4 * i, 4));
    // A node without a value must have children, as nothing else would have created it; the root
    // is exempt, for an empty table. The root itself carries no value, since a prefix has at least
    // one digit.
    const bool goodValue =
        value == kNone
            ? (i == 0 || mask != 0)
            : i != 0 && (value == 0 || (value >= std::max<std::size_t>(kGcpMinLength, depth) &&
                                        value <= kGcpMaxLength));
    if ((mask & ~kDigitBits) || first != next || depth > kGcpMaxPrefix || !goodValue) {
      return malformed(masksAt + 2 * i, "node");
    }
    next += std::size_t(std::popcount(unsigned(mask)));
    // Keeps child indexes below n, which longest() depends on when it follows them.
    if (next > n) return malformed(masksAt + 2 * i, "node");
    valued += value != kNone;
    table.nodes_[i] = pack(first, mask, value);
  }
  // The root and the children claimed must add up to n, and the nodes with a value must match the
  // entry count of the header.
  if (next != n || valued != entries) return malformed(8, "entries");
  return table;
}

Result<GcpTable> ParseGcpPrefixList(std::string_view bytes) { return Parser(bytes).run(); }

}  // namespace orvanel::tds
