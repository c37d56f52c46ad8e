// GS1 AI JSON {"01":"80614141123458","21":"6789"}, written and read.
#include <vector>

#include "codec/epc96.h"
#include "codec/tds/gs1_forms.h"
#include "codec/tds/gs1_forms_internal.h"
#include "codec/tds/json_reader.h"
#include "codec/tds/refuse.h"
#include "codec/text.h"

namespace orvanel::tds {

using namespace gs1_forms_internal;

Result<std::string> writeAiJson(const AiList& list) {
  return written([&](std::string& out) { return appendAiJson(list, out); });
}

std::optional<Refusal> appendAiJson(const AiList& list, std::string& out) {
  if (auto r = checkAiList(list)) return r;
  out += '{';
  bool first = true;
  visitInCanonicalOrder(list, findPrimary(list), [&](const AiElement& e, bool) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += e.ai;
    out += "\":\"";
    for (char c : e.value) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  });
  out += '}';
  return std::nullopt;
}

namespace {

// AI JSON walked as JsonShape says: one object of AIs and their string values.
class AiJson : public JsonShape {
 public:
  AiList list;

 private:
  JsonNode root() override { return {0}; }
  JsonNode member(int, const JsonScalar& key) override {
    key_ = std::string(key.text);
    keyAt_ = key.position;
    return {-1, -1, 0};
  }
  JsonNode element(int) override { return {}; }
  std::optional<Refusal> take(int, const JsonScalar& value) override {
    if (key_.size() < 2 || key_.size() > 4 || !allDigits(key_)) return Malformed(keyAt_);
    if (value.kind != JsonScalar::Kind::String) return Malformed(value.position);
    return addAi(list, key_, keyAt_, std::string(value.text),
                 [&](std::size_t k) { return value.offsetOf(k); });
  }
  std::optional<Refusal> opened(int, bool, std::size_t position) override {
    objectAt_ = position;
    return std::nullopt;
  }
  std::optional<Refusal> closed(int, bool, std::size_t members) override {
    if (members == 0) return Malformed(objectAt_ + 1);  // no AI at all
    return std::nullopt;
  }

  std::string key_;
  std::size_t keyAt_ = 0, objectAt_ = 0;
};

}  // namespace

Result<AiList> parseAiJson(std::string_view text) {
  std::size_t i = 0;
  skipWhiteSpace(text, i);
  if (i >= text.size() || text[i] != '{') return refuse(RefusalKind::UnknownForm);
  AiJson ais;
  if (auto r = walkJson(text, i, ais)) {
    // An AI given twice is named as the other forms name it.
    if (r->kind == RefusalKind::DuplicateEntry) r->detail = r->field;
    return *r;
  }
  return std::move(ais.list);
}

}  // namespace orvanel::tds
