// GS1's MDID list (mdid_list.json) read from its JSON: only the makers and their chips.
#include <algorithm>

#include "codec/epc96.h"
#include "codec/tds/json_reader.h"
#include "codec/tid/mdid_internal.h"

namespace orvanel {
namespace {

using tds::JsonNode;
using tds::JsonScalar;
using tds::refuse;

// A value of the list: its text, where it starts, and whether it was a string.
struct Field {
  std::string text;
  bool present = false, quoted = false;
  JsonScalar at;  // where its characters stand, for a refusal inside it
};

bool isBinary(std::string_view s) { return s.find_first_not_of("01") == std::string_view::npos; }

// A number of the list: hex, "0x" hex, or (for an MDID, as GS1's MDID page writes them) 9 or
// 12 binary digits, or as a JSON number, decimal. Anything above `most` saturates to refuse.
Result<unsigned> numberOf(const Field& f, bool binaryAllowed, std::string_view name,
                          unsigned most) {
  std::string_view s = f.text;
  std::size_t skipped = 0;
  unsigned base = f.quoted ? 16 : 10;
  if (f.quoted && (s.starts_with("0x") || s.starts_with("0X"))) {
    s.remove_prefix(2);
    skipped = 2;
  } else if (f.quoted && binaryAllowed && (s.size() == 9 || s.size() == 12) && isBinary(s)) {
    base = 2;
  }
  if (s.empty()) return refuse(RefusalKind::BadCharacter, name, f.at.offsetOf(skipped));
  unsigned value = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned digit = unsigned(epc96::hexValueOrNegative(s[i]));
    if (digit >= base) return refuse(RefusalKind::BadCharacter, name, f.at.offsetOf(skipped + i));
    value = std::min(most + 1, value * base + digit);
  }
  if (value > most) {
    return refuse(RefusalKind::OutOfRange, name, f.at.position, f.at.raw.size(), 0, most);
  }
  return value;
}

// A name as the list gives it, as printable UTF-8 of at most kMaxName bytes.
std::string nameOf(const Field& f) {
  std::string name = f.text;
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

// The list walked as JsonShape says: objects that may hold the makers' arrays, the makers with
// their chips, and nothing else.
class Parser : public tds::JsonShape {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  Result<MdidList> run() {
    const std::size_t start = tds::textStart(s_);
    if (start == s_.size() || (s_[start] != '[' && s_[start] != '{')) {
      return tds::unknownForm(s_, start, "MDID list");
    }
    if (auto r = tds::walkJson(s_, start, *this)) return *r;
    // A list of no makers names none: refused, so that it replaces none.
    if (makers_.empty()) return refuse(RefusalKind::WrongLength, "mdid", 0, 0, 1);
    return MdidList::State::build(std::move(makers_), std::move(models_));
  }

 private:
  enum Kind { kHolder, kMakers, kMaker, kChips, kChip };
  enum Slot { kMdid, kManufacturer, kTmn, kModelName };

  // An object may hold the makers' array at any depth; an array of what is no maker is skipped.
  JsonNode root() override { return {kHolder, kMakers}; }
  JsonNode member(int object, const JsonScalar& key) override {
    if (object == kHolder) return {kHolder, kMakers, -1, true};
    if (object == kMaker) {
      return key.text == "mdid"           ? JsonNode{-1, -1, kMdid}
             : key.text == "manufacturer" ? JsonNode{-1, -1, kManufacturer}
             : key.text == "chips"        ? JsonNode{-1, kChips}
                                          : JsonNode::skipped();
    }
    return key.text == "tmnHex"      ? JsonNode{-1, -1, kTmn}
           : key.text == "modelName" ? JsonNode{-1, -1, kModelName}
                                     : JsonNode::skipped();
  }
  JsonNode element(int array) override {
    return array == kMakers ? JsonNode{kMaker, -1, -1, true} : JsonNode{kChip};
  }
  std::optional<Refusal> take(int slot, const JsonScalar& value) override {
    // Numbers may be JSON numbers; names are strings.
    const bool number = slot == kMdid || slot == kTmn;
    if (value.kind != JsonScalar::Kind::String &&
        (!number || value.kind != JsonScalar::Kind::Number)) {
      return refuse(RefusalKind::Malformed, {}, value.position);
    }
    Field& f = slot == kMdid ? mdid_ : slot == kManufacturer ? name_ : slot == kTmn ? tmn_ : model_;
    f = {std::string(value.text), true, value.kind == JsonScalar::Kind::String, value};
    f.at.text = {};  // the walk's own storage, gone after this call
    return std::nullopt;
  }
  std::optional<Refusal> opened(int kind, bool, std::size_t position) override {
    if (kind == kMaker) {
      mdid_ = name_ = {};
      makerAt_ = position;
      firstModel_ = models_.size();
    } else if (kind == kChip) {
      tmn_ = model_ = {};
      chipAt_ = position;
    }
    return std::nullopt;
  }
  std::optional<Refusal> closed(int kind, bool, std::size_t) override {
    return kind == kMaker ? maker() : kind == kChip ? chip() : std::nullopt;
  }

  std::optional<Refusal> maker() {
    if (!mdid_.present) return refuse(RefusalKind::Malformed, "mdid", makerAt_);
    auto number = numberOf(mdid_, true, "mdid", 0xFFF);
    if (!number) return number.refusal();
    // Of 12 bits, the low 9: the older reading's MDID takes in the XTID, security and file
    // indicators (TDS section 16.1), so that a maker's two 12-bit MDIDs are one.
    const auto value = std::uint16_t(*number & tid::kMaxMdid);
    for (std::size_t i = firstModel_; i < models_.size(); ++i) models_[i].mdid = value;
    makers_.push_back({value, name_.present ? nameOf(name_) : std::string()});
    return std::nullopt;
  }

  std::optional<Refusal> chip() {
    if (!tmn_.present) return refuse(RefusalKind::Malformed, "tmnHex", chipAt_);
    // The member's name says hex: a JSON number's digits are read as hex digits too.
    Field hex = tmn_;
    hex.quoted = true;
    auto number = numberOf(hex, false, "tmnHex", tid::kMaxTmn);
    if (!number) return number.refusal();
    if (model_.present) models_.push_back({0, std::uint16_t(*number), nameOf(model_)});
    return std::nullopt;
  }

  std::string_view s_;
  Field mdid_, name_, tmn_, model_;
  std::size_t makerAt_ = 0, chipAt_ = 0, firstModel_ = 0;
  std::vector<MdidList::State::Maker> makers_;
  std::vector<MdidList::State::Model> models_;
};

}  // namespace

Result<MdidList> MdidList::parse(std::string_view bytes) { return Parser(bytes).run(); }

}  // namespace orvanel
