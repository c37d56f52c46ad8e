// What the three forms share beyond their pieces: the order their writers put a list in, the
// element string and Digital Link of one list written after one check, and the reader that
// tells the forms apart.
#include "codec/tds/gs1_forms.h"

#include <algorithm>

#include "codec/tds/gs1_forms_internal.h"

namespace orvanel::tds {

using namespace gs1_forms_internal;

AiList canonicalOrder(AiList list) {
  const Primary p = findPrimary(list);
  if (!p.key) return list;
  const auto primary = list.begin() + std::ptrdiff_t(p.at);
  std::rotate(list.begin(), primary, primary + 1);
  auto next = list.begin() + 1;
  for (int q = 0; q < p.key->qualifier_count; ++q) {
    auto found = std::find_if(next, list.end(), [&](const AiElement& e) {
      return sameAi(e.ai, p.key->qualifiers[static_cast<std::size_t>(q)]);
    });
    if (found != list.end()) {
      std::rotate(next, found, found + 1);
      ++next;
    }
  }
  return list;
}

std::optional<Refusal> appendGs1Forms(const AiList& list, std::string_view stem,
                                      std::string& elementString, std::string& digitalLink) {
  if (auto r = checkAiList(list)) return r;
  const Primary primary = findPrimary(list);
  appendCheckedElementString(list, primary, elementString);
  return appendCheckedDigitalLink(list, primary, stem, digitalLink);
}

Result<AiList> parseGs1Form(std::string_view text) {
  if (!text.empty() && text[0] == '(') return parseElementString(text);
  std::size_t i = 0;
  skipWhiteSpace(text, i);
  if (i < text.size() && text[i] == '{') return parseAiJson(text);
  return parseDigitalLink(text);
}

}  // namespace orvanel::tds
