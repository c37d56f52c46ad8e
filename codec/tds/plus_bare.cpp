// TDT's BARE_IDENTIFIER level of the '+' schemes (TDS 2.x section 14.5): the EPC's own AIs
// labelled as the artefacts label them, "gtin=...;serial=...", DSGTIN+'s date last; written
// from a '+' EPC and parsed back into its AIs.
#include <algorithm>
#include <string>

#include "codec/tds/plus_internal.h"

namespace orvanel::tds {

namespace {
// The label of a '++' EPC's hostname, which no artefact gives: the field's own name.
constexpr std::string_view kHostLabel = "hostname=";
}  // namespace

std::string plusBareIdentifier(const PlusEpc& epc) {
  std::string out;
  for (std::size_t i = 0; i < epc.epcAis; ++i) {
    const tdt::PlusScheme* scheme = plus::findScheme(epc.scheme);
    // A date's label is its field's name (the generator checks it).
    const std::string_view label =
        scheme && i < scheme->ai_count ? scheme->bare_labels[i] : plusFieldName(epc, i);
    out.append(i ? ";" : "").append(label).append("=").append(epc.ais[i].value);
  }
  if (!epc.host.empty()) out.append(";").append(kHostLabel).append(epc.host);
  return out;
}

bool startsAsPlusBareIdentifier(std::string_view text) {
  return std::any_of(tdt::kPlusSchemes.begin(), tdt::kPlusSchemes.end(), [&](const auto& s) {
    const std::string_view label = s.bare_labels[0];
    return text.size() > label.size() && text.starts_with(label) && text[label.size()] == '=';
  });
}

Result<AiList> parsePlusBareIdentifier(std::string_view scheme_name, std::string_view text,
                                       std::string* host) {
  const tdt::PlusScheme* scheme = plus::findScheme(scheme_name);
  if (scheme == nullptr) return plus::unknownScheme(scheme_name);
  const std::string first = std::string(scheme->bare_labels[0]) + "=";
  if (!text.starts_with(first)) return refuse(RefusalKind::UnknownForm, {}, 0);
  std::string_view rest = text.substr(first.size());
  if (scheme->hosted) {
    // The hostname last, after its label; a hostname holds no ';'.
    const std::size_t at = rest.rfind(';');
    if (at == std::string_view::npos || !rest.substr(at + 1).starts_with(kHostLabel)) {
      return refuse(RefusalKind::Malformed, "hostname", text.size());
    }
    if (host) *host = rest.substr(at + 1 + kHostLabel.size());
    rest = rest.substr(0, at);
  }
  AiList ais;
  AiElement date;
  if (scheme->dated) {
    // The date last: six digits, so the last ';' starts its label.
    const std::size_t at = rest.rfind(';');
    const std::size_t eq = at == std::string_view::npos ? at : rest.find('=', at);
    const auto type = eq == std::string_view::npos
                          ? tdt::kDateTypeNames.end()
                          : std::find(tdt::kDateTypeNames.begin(), tdt::kDateTypeNames.end(),
                                      rest.substr(at + 1, eq - at - 1));
    if (type == tdt::kDateTypeNames.end()) {
      return refuse(RefusalKind::Malformed, {},
                    first.size() + (at == rest.npos ? rest.size() : at));
    }
    date = {std::string(tdt::kDateTypes[std::size_t(type - tdt::kDateTypeNames.begin())]),
            std::string(rest.substr(eq + 1))};
    rest = rest.substr(0, at);
  }
  std::string_view second;
  bool hasSecond = false;
  if (scheme->ai_count == 2) {
    // The key before it holds no ';' (digits, or set 39 for a CPI).
    // Built in steps: GCC 12 at -O3 warns of an overlap that ";" + string cannot have.
    std::string label(1, ';');
    label += scheme->bare_labels[1];
    label += '=';
    const std::size_t at = rest.find(label);
    if (at != std::string_view::npos) {
      second = rest.substr(at + label.size());
      rest = rest.substr(0, at);
      hasSecond = true;
    }
  }
  ais.push_back({std::string(scheme->ais[0]), std::string(rest)});
  if (hasSecond) ais.push_back({std::string(scheme->ais[1]), std::string(second)});
  if (scheme->dated) ais.push_back(std::move(date));
  return ais;
}

}  // namespace orvanel::tds
