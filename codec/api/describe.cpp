#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include <orvanel/refusal.hpp>

namespace orvanel {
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
    "{field }{detail} does not follow its form at character {at}",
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

// The texts of refusals that a field or detail makes particular (empty: any).
struct Special {
  RefusalKind kind;
  std::string_view field, detail, text;
};
constexpr Special kSpecials[] = {
    {RefusalKind::DoesNotFit, "AFI", {}, "holds an ISO UII (AFI {detail}), not an EPC"},
    {RefusalKind::OutOfRange, "payload", {}, "the payload does not fit in its length's bits"},
    {RefusalKind::MissingCompanyPrefixLength,
     {},
     "none listed",
     "GS1's table lists this key's prefix with no company prefix (a restricted circulation "
     "number, or one not assigned): give --company-prefix-length to make its EPC all the same"},
    // The TID bank's (TDS section 16).
    {RefusalKind::UnknownHeader,
     "allocation class",
     {},
     "allocation class {detail} is not E2, GS1's class of TID banks (TDS section 16)"},
    {RefusalKind::WrongLength,
     {},
     "words",
     "{field }has {length} hex digits, not whole 16-bit words of 4 digits"},
    {RefusalKind::DoesNotFit,
     {},
     "STID URI",
     "the TID holds no XTID serial, and so has no STID URI (TDS section 16.3)"},
    // The '++' schemes' hostname (TDS 2.3 section 14.5.16).
    {RefusalKind::DoesNotFit,
     "hostname",
     {},
     "a '++' scheme carries a Digital Link hostname: read the EPC from a Digital Link on its "
     "host, or from a bare identifier that ends in ;hostname=HOST"},
    {RefusalKind::UnknownAi, "missing", {}, "Application Identifier {detail} is missing"},
};

}  // namespace

std::string describe(const Refusal& r) {
  const auto kind = static_cast<std::size_t>(r.kind);
  std::string_view text = kind < kTexts.size() ? kTexts[kind] : "refused";
  if (r.kind == RefusalKind::WrongLength && r.minimum == r.maximum && r.maximum > 0) {
    text = "{field }length {length} is not {max}";
  }
  if (r.kind == RefusalKind::WrongLength && r.maximum == 0) {
    // No upper bound: the bits a part needs against those the input has.
    text = r.minimum > 0 ? "{field }needs {min} bits, and there are {length}"
                         : "{field }is cut short at bit {at}";
  }
  if (r.kind == RefusalKind::DoesNotFit && r.field.empty() && !r.detail.empty()) {
    text = "its scheme has no {detail} form";
  }
  for (const Special& special : kSpecials) {
    if (r.kind == special.kind && (special.field.empty() || r.field == special.field) &&
        (special.detail.empty() || r.detail == special.detail)) {
      text = special.text;
    }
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
  // A {field} or {detail} left empty: no space before, after or twice.
  out.erase(
      std::unique(out.begin(), out.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
      out.end());
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out.erase(0, out.find_first_not_of(' '));
  return out;
}

}  // namespace orvanel
