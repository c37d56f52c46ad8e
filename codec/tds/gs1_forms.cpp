// What the three forms share beyond their pieces: the order their writers put a list in, the
// element string and Digital Link of one list written after one check, and the reader that
// tells the forms apart.
#include "codec/tds/gs1_forms.h"

#include <algorithm>

#include "codec/tds/gs1_forms_internal.h"

namespace orvanel::tds {

using namespace gs1_forms_internal;

AiList CanonicalOrder(AiList list) {
  const Primary p = FindPrimary(list);
  if (!p.key) return list;
  const auto primary = list.begin() + std::ptrdiff_t(p.at);
  std::rotate(list.begin(), primary, primary + 1);
  auto next = list.begin() + 1;
  for (int q = 0; q < p.key->qualifier_count; ++q) {
    auto found = std::find_if(next, list.end(), [&](const AiElement& e) {
      return SameAi(e.ai, p.key->qualifiers[static_cast<std::size_t>(q)]);
    });
    if (found != list.end()) {
      std::rotate(next, found, found + 1);
      ++next;
    }
  }
  return list;
}

std::optional<Refusal> AppendGs1Forms(const AiList& list, std::string_view stem,
                                      std::string& elementString, std::string& digitalLink) {
  if (auto r = CheckAiList(list)) return r;
  const Primary primary = FindPrimary(list);
  AppendCheckedElementString(list, primary, elementString);
  return AppendCheckedDigitalLink(list, primary, stem, digitalLink);
}

Result<AiList> ParseGs1Form(std::string_view text) {
  if (!text.empty() && text[0] == '(') return ParseElementString(text);
  std::size_t i = 0;
  SkipSpace(text, i);
  if (i < text.size() && text[i] == '{') return ParseAiJson(text);
  return ParseDigitalLink(text);
}

}  // namespace orvanel::tds
