// GS1's MDID list (mdid_list.json) read from its JSON: only the makers and their chips.
#include <algorithm>

#include "codec/epc96.h"
#include "codec/tds/json_reader.h"
#include "codec/tid/mdid_internal.h"

namespace orvanel {
namespace {

using tds::JsonReader;
using tds::refuse;
using Field = JsonReader::Field;

// Objects holding the list may nest this deep before the input counts as hostile.
constexpr int kMaxNesting = 4;

bool isBinary(std::string_view s) { return s.find_first_not_of("01") == std::string_view::npos; }

// A number of the list: hex, "0x" hex, or (for an MDID, as GS1's MDID page writes them) 9 or
// 12 binary digits, or as a JSON number, decimal. Anything above `most` saturates to refuse.
Result<unsigned> numberOf(const Field& f, bool quoted, bool binaryAllowed, std::string_view name,
                          unsigned most) {
  std::string_view s = f.text;
  std::size_t at = f.position;
  unsigned base = quoted ? 16 : 10;
  if (quoted && (s.starts_with("0x") || s.starts_with("0X"))) {
    s.remove_prefix(2);
    at += 2;
  } else if (quoted && binaryAllowed && (s.size() == 9 || s.size() == 12) && isBinary(s)) {
    base = 2;
  }
  if (s.empty()) return refuse(RefusalKind::BadCharacter, name, at);
  unsigned value = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned digit = unsigned(epc96::hexValueOrNegative(s[i]));
    if (digit >= base) return refuse(RefusalKind::BadCharacter, name, at + i);
    value = std::min(most + 1, value * base + digit);
  }
  if (value > most)
    return refuse(RefusalKind::OutOfRange, name, f.position, f.text.size(), 0, most);
  return value;
}

// A name as the list gives it, as printable UTF-8 of at most kMaxName bytes.
std::string nameOf(const Field& f) {
  std::string name = tds::jsonText(f.text);
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  if (name.size() > tid::kMaxName) {
    std::size_t cut = tid::kMaxName;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

class Parser : JsonReader {
 public:
  explicit Parser(std::string_view s) : JsonReader(s) {}

  Result<MdidList> run() {
    skipStart();
    if (!at('[') && !at('{')) return unknownForm();
    if (auto r = container(0)) return *r;
    skipSpace();
    if (!atEnd()) return malformed(pos_);
    // A list of no makers names none: refused, so that it replaces none.
    if (makers_.empty()) return refuse(RefusalKind::WrongLength, "mdid", 0, 0, 1);
    return MdidList::State::build(std::move(makers_), std::move(models_));
  }

 private:
  // The makers' array, or an object whose arrays (at any depth of objects) are.
  std::optional<Refusal> container(int depth) {
    if (at('[')) return array([&] { return maker(); });
    if (depth >= kMaxNesting) return malformed(pos_);
    return object([&](std::string_view) -> std::optional<Refusal> {
      if (at('[') || at('{')) return container(depth + 1);
      return skip(1);
    });
  }

  // A string or a number, and whether it was quoted.
  std::optional<Refusal> scalarOrString(Field& f, bool& quoted) {
    quoted = at('"');
    return value(f, true);
  }

  std::optional<Refusal> maker() {
    const std::size_t start = pos_;
    if (!at('{')) return malformed(pos_, "mdid");
    Field mdid, name;
    bool quoted = false;
    const std::size_t firstModel = models_.size();
    auto r = object([&](std::string_view key) -> std::optional<Refusal> {
      if (key == "mdid") return scalarOrString(mdid, quoted);
      if (key == "manufacturer") return value(name, false);
      if (key == "chips") {
        if (!at('[')) return malformed(pos_, "chips");
        return array([&] { return chip(); });
      }
      return skip(1);
    });
    if (r) return r;
    if (!mdid.present) return malformed(start, "mdid");
    auto number = numberOf(mdid, quoted, true, "mdid", 0xFFF);
    if (!number) return number.refusal();
    // Of 12 bits, the low 9: the older reading's MDID takes in the XTID, security and file
    // indicators (TDS section 16.1), so that a maker's two 12-bit MDIDs are one.
    const auto value = std::uint16_t(*number & tid::kMaxMdid);
    for (std::size_t i = firstModel; i < models_.size(); ++i) models_[i].mdid = value;
    makers_.push_back({value, name.present ? nameOf(name) : std::string()});
    return std::nullopt;
  }

  std::optional<Refusal> chip() {
    const std::size_t start = pos_;
    if (!at('{')) return malformed(pos_, "chips");
    Field tmn, name;
    bool quoted = false;
    auto r = object([&](std::string_view key) -> std::optional<Refusal> {
      if (key == "tmnHex") return scalarOrString(tmn, quoted);
      if (key == "modelName") return value(name, false);
      return skip(1);
    });
    if (r) return r;
    if (!tmn.present) return malformed(start, "tmnHex");
    // The member's name says hex: a JSON number's digits are read as hex digits too.
    auto number = numberOf(tmn, true, false, "tmnHex", tid::kMaxTmn);
    if (!number) return number.refusal();
    if (name.present) models_.push_back({0, std::uint16_t(*number), nameOf(name)});
    return std::nullopt;
  }

  std::vector<MdidList::State::Maker> makers_;
  std::vector<MdidList::State::Model> models_;
};

}  // namespace

Result<MdidList> MdidList::parse(std::string_view bytes) { return Parser(bytes).run(); }

}  // namespace orvanel
