#include "codec/tds/json_reader.h"

#include "codec/epc96.h"
#include "codec/text.h"

namespace orvanel::tds {

std::string jsonText(std::string_view raw) {
  // Gathered as UTF-16, whose bridge back to UTF-8 writes U+FFFD for a lone surrogate, as the
  // bridge there writes it for a byte that starts no character.
  std::u16string units;
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t escape = raw.find('\\', i);
    units +=
        fromUtf8(raw.substr(i, escape == std::string_view::npos ? raw.size() - i : escape - i));
    if (escape == std::string_view::npos) break;
    i = escape + 1;
    const char c = i < raw.size() ? raw[i++] : '\0';
    constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
    if (const auto at = kFrom.find(c); c != '\0' && at != std::string_view::npos) {
      units += char16_t(kTo[at]);
      continue;
    }
    char16_t unit = 0;
    bool hex = c == 'u' && i + 4 <= raw.size();
    for (std::size_t k = 0; hex && k < 4; ++k) {
      const int v = epc96::hexValueOrNegative(raw[i + k]);
      hex = v >= 0;
      unit = char16_t(unit << 4 | unsigned(v < 0 ? 0 : v));
    }
    if (!hex) {
      units += u'\uFFFD';
      continue;
    }
    units += unit;
    i += 4;
  }
  return toUtf8(units);
}

}  // namespace orvanel::tds
