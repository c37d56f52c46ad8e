// GS1 AI JSON {"01":"80614141123458","21":"6789"}, written and read.
#include <vector>

#include "codec/epc96.h"
#include "codec/tds/gs1_forms.h"
#include "codec/tds/gs1_forms_internal.h"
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

// A JSON string from text[i] (its opening quote); i ends after the closing
// quote. offsets gets the text offset of each byte of the result.
std::optional<Refusal> readJsonString(std::string_view text, std::size_t& i, std::string& out,
                                      std::vector<std::size_t>& offsets) {
  if (i >= text.size() || text[i] != '"') return Malformed(i);
  for (++i; i < text.size() && text[i] != '"'; ++i) {
    const std::size_t at = i;
    const auto u = static_cast<unsigned char>(text[i]);
    if (u < 0x20) return Malformed(i);
    if (text[i] != '\\') {
      out += text[i];
    } else if (++i >= text.size()) {
      return Malformed(at);
    } else if (text[i] == 'u') {
      unsigned code = 0;
      for (int n = 0; n < 4; ++n) {
        const int h = ++i < text.size() ? epc96::hexValueOrNegative(text[i]) : -1;
        if (h < 0) return Malformed(at);
        code = code * 16 + static_cast<unsigned>(h);
      }
      if (code >= 0xD800 && code < 0xE000) return Malformed(at);  // no AI value takes one
      const auto unit = static_cast<char16_t>(code);
      out += toUtf8({&unit, 1});
    } else {
      static constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
      const std::size_t k = kFrom.find(text[i]);
      if (k == std::string_view::npos) return Malformed(at);
      out += kTo[k];
    }
    offsets.resize(out.size(), at);
  }
  if (i >= text.size()) return Malformed(text.size());
  ++i;
  return std::nullopt;
}

}  // namespace

Result<AiList> parseAiJson(std::string_view text) {
  std::size_t i = 0;
  skipWhiteSpace(text, i);
  if (i >= text.size() || text[i] != '{') return Refusal{RefusalKind::UnknownForm};
  ++i;
  AiList list;
  std::vector<std::size_t> offsets;
  skipWhiteSpace(text, i);
  if (i < text.size() && text[i] == '}') return Malformed(i);  // no AI at all
  while (true) {
    skipWhiteSpace(text, i);
    const std::size_t ai_at = i + 1;
    std::string ai;
    offsets.clear();
    if (auto r = readJsonString(text, i, ai, offsets)) return *r;
    if (ai.size() < 2 || ai.size() > 4 || !allDigits(ai)) return Malformed(ai_at);
    skipWhiteSpace(text, i);
    if (i >= text.size() || text[i] != ':') return Malformed(i);
    ++i;
    skipWhiteSpace(text, i);
    std::string value;
    offsets.clear();
    const std::size_t value_at = i + 1;
    if (auto r = readJsonString(text, i, value, offsets)) return *r;
    auto offset = [&](std::size_t k) { return k < offsets.size() ? offsets[k] : value_at; };
    if (auto r = addAi(list, ai, ai_at, std::move(value), offset)) return *r;
    skipWhiteSpace(text, i);
    if (i < text.size() && text[i] == ',') {
      ++i;
      continue;
    }
    if (i >= text.size() || text[i] != '}') return Malformed(i);
    ++i;
    break;
  }
  skipWhiteSpace(text, i);
  if (i != text.size()) return Malformed(i);
  return list;
}

}  // namespace orvanel::tds
