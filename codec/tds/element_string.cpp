// The GS1 element string "(01)80614141123458(21)6789", written and read; a "(" inside a value
// is written "\(".
#include "codec/tds/gs1_forms.h"
#include "codec/tds/gs1_forms_internal.h"
#include "codec/tds/refuse.h"
#include "codec/text.h"

namespace orvanel::tds {

using namespace gs1_forms_internal;

Result<std::string> writeElementString(const AiList& list) {
  return written([&](std::string& out) { return appendElementString(list, out); });
}

std::optional<Refusal> appendElementString(const AiList& list, std::string& out) {
  if (auto r = checkAiList(list)) return r;
  appendCheckedElementString(list, findPrimary(list), out);
  return std::nullopt;
}

void gs1_forms_internal::appendCheckedElementString(const AiList& list, const Primary& primary,
                                                    std::string& out) {
  // Written in place into room for the most it can take, each '(' escaped, then cut to size.
  const std::size_t from = out.size();
  std::size_t most = from;
  for (const auto& e : list) most += 2 + e.ai.size() + 2 * e.value.size();
  out.resize(most);
  char* at = out.data() + from;
  visitInCanonicalOrder(list, primary, [&](const AiElement& e, bool) {
    *at++ = '(';
    at = copyShort(e.ai, at);
    *at++ = ')';
    std::string_view rest = e.value;
    for (std::size_t open; (open = rest.find('(')) != std::string_view::npos;) {
      at = copyShort(rest.substr(0, open), at);
      *at++ = '\\';
      *at++ = '(';
      rest.remove_prefix(open + 1);
    }
    at = copyShort(rest, at);
  });
  out.resize(std::size_t(at - out.data()));
}

Result<AiList> parseElementString(std::string_view text) {
  AiList list;
  if (text.empty()) return refuse(RefusalKind::UnknownForm);
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '(') return Malformed(i);
    const std::size_t ai_at = i + 1;
    const std::size_t close = text.find(')', ai_at);
    if (close == std::string_view::npos || close - ai_at < 2 || close - ai_at > 4 ||
        !allDigits(text.substr(ai_at, close - ai_at))) {
      return Malformed(ai_at);
    }
    const std::size_t value_at = close + 1;
    // "\\(" is an escaped '('; a backslash before anything else is itself.
    auto escape = [&](std::size_t at) {
      return text[at] == '\\' && at + 1 < text.size() && text[at + 1] == '(';
    };
    std::string value;
    std::size_t j = value_at;
    for (; j < text.size() && text[j] != '('; ++j) {
      if (escape(j)) ++j;
      value += text[j];
    }
    auto offset = [&](std::size_t k) {
      std::size_t at = value_at;
      for (std::size_t n = 0; n < k; ++n) at += escape(at) ? 2 : 1;
      return at;
    };
    if (auto r = addAi(list, text.substr(ai_at, close - ai_at), ai_at, std::move(value), offset)) {
      return *r;
    }
    i = j;
  }
  return list;
}

}  // namespace orvanel::tds
