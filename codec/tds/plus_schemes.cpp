// The twelve '+' schemes of TDS 2.x section 14.5 as GS1's TDT artefacts list them, and their
// '++' twins of TDS 2.3: found by
// name, in any letter case, and by their 8-bit header, whether one is dated (DSGTIN+), and the
// artefacts' names of an EPC's fields.
#include <algorithm>
#include <array>
#include <vector>

#include "codec/tds/plus_internal.h"
#include "codec/text.h"

namespace orvanel::tds {

const tdt::PlusScheme* plus::findScheme(std::string_view name) {
  for (const auto& s : tdt::kPlusSchemes) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

Refusal plus::unknownScheme(std::string_view name) {
  Refusal r = refuse(RefusalKind::UnknownScheme);
  r.detail = std::string(name);
  return r;
}

std::vector<std::string_view> plusSchemeNames() {
  std::vector<std::string_view> names;
  for (const auto& s : tdt::kPlusSchemes) names.push_back(s.name);
  return names;
}

std::string_view plusSchemeNamed(std::string_view name) {
  for (const auto& s : tdt::kPlusSchemes) {
    if (equalIgnoringCase(s.name, name)) {
      return s.name;
    }
  }
  return {};
}

std::string_view plusSchemeForHeader(unsigned header) {
  // Asked of every hex line read, so a table by header.
  static constexpr auto kByHeader = [] {
    std::array<std::string_view, 256> names{};
    for (const auto& s : tdt::kPlusSchemes) names[s.header] = s.name;
    return names;
  }();
  return header < kByHeader.size() ? kByHeader[header] : std::string_view{};
}

std::string_view plusFieldName(const PlusEpc& epc, std::size_t i) {
  const tdt::PlusScheme* scheme = plus::findScheme(epc.scheme);
  if (!scheme || i >= epc.epcAis) return {};
  if (i < scheme->ai_count) return scheme->field_names[i];
  const auto t = std::find(tdt::kDateTypes.begin(), tdt::kDateTypes.end(), epc.ais[i].ai);
  return t == tdt::kDateTypes.end() ? std::string_view{}
                                    : tdt::kDateTypeNames[std::size_t(t - tdt::kDateTypes.begin())];
}

bool plusSchemeDated(std::string_view scheme) {
  const tdt::PlusScheme* s = plus::findScheme(scheme);
  return s && s->dated;
}

bool plusSchemeHosted(std::string_view scheme) {
  const tdt::PlusScheme* s = plus::findScheme(scheme);
  return s && s->hosted;
}

}  // namespace orvanel::tds
