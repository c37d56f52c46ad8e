#include "cli/refusal_text.h"

#include <array>
#include <string_view>

namespace orvanel::cli {
namespace {

// In RefusalKind's order. {field}, {detail}, {min}, {max}, {length} and
// {at} (the 1-based position) are filled in; {field } is the field and a
// space, or nothing.
constexpr std::array<std::string_view, 18> kTexts = {
    "header {detail} belongs to no EPC scheme",
    "{field }length {length} is not within {min} to {max}",
    "character {at} is not a hex digit",
    "character {at} is not 0 or 1",
    "{field }is out of range: {min} to {max}",
    "{field }has a character it does not allow at {at}",
    "partition {max} has no row in the partition table",
    "{field }{detail} has a wrong check digit at {at}: it should be {max}",
    "is no EPC form: hex, bits, a urn:epc: URI, an element string, a Digital Link, AI JSON or a "
    "bare identifier",
    "{detail} does not follow its form at character {at}",
    "no EPC scheme is named '{detail}'",
    "the GS1 Company Prefix length is not known: give --company-prefix-length, or import GS1's "
    "table with 'epc gcp import FILE'",
    "{field }does not fit {detail}",
    "Application Identifier {detail} is not one the scheme takes",
    "bit {at} after the EPC is not 0",
    "AI {field} cannot be encoded: {detail}",
    "prefix {detail} is listed twice",
    "prefix {detail} lies inside company prefix {field}",
};

}  // namespace

std::string describe(const tds::Refusal& r) {
  const auto kind = static_cast<std::size_t>(r.kind);
  std::string_view text = kind < kTexts.size() ? kTexts[kind] : "refused";
  if (r.kind == tds::RefusalKind::WrongLength && r.minimum == r.maximum && r.maximum > 0) {
    text = "{field }length {length} is not {max}";
  }
  if (r.kind == tds::RefusalKind::UnknownAi && r.field == "missing") {
    text = "Application Identifier {detail} is missing";
  }
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t close = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
    if (close == std::string_view::npos) {
      out += text[i];
      continue;
    }
    const std::string_view name = text.substr(i + 1, close - i - 1);
    if (name == "field") out += r.field;
    if (name == "field " && !r.field.empty()) out += r.field + " ";
    if (name == "detail") out += r.detail;
    if (name == "min") out += std::to_string(r.minimum);
    if (name == "max") out += std::to_string(r.maximum);
    if (name == "length") out += std::to_string(r.length);
    if (name == "at") out += std::to_string(r.position + 1);
    i = close;
  }
  return out;
}

}  // namespace orvanel::cli
