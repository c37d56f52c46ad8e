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

// The texts of refusals that a field or detail makes particular (empty: any), by topic.
struct Special {
  RefusalKind kind;
  std::string_view field, detail, text;
};
constexpr Special kSpecials[] = {
    {RefusalKind::DoesNotFit, "AFI", {}, "holds an ISO UII (AFI {detail}), not an EPC"},
    {RefusalKind::OutOfRange, "payload", {}, "the payload does not fit in its length's bits"},
    // The '+' schemes' numbers (TDS 2.x sections 14.5.5, 14.5.6).
    {RefusalKind::OutOfRange,
     {},
     "nibble",
     "AI {field} holds a 4-bit digit above 9 at bit {at}: such digits go 0 to 9"},
    {RefusalKind::OutOfRange,
     {},
     "digits",
     "AI {field} holds a number of more than its {length} digits at bit {at}"},
    {RefusalKind::OutOfRange,
     "company prefix length",
     {},
     "company prefix length {detail} is none a GS1 Company Prefix has: {min} to {max} digits"},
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
    {RefusalKind::DoesNotFit, "hostname", "path",
     "a '++' tag carries the link's hostname alone: a path before the AIs would be lost"},
    {RefusalKind::UnknownAi, "missing", {}, "Application Identifier {detail} is missing"},
    // An EPC binary in a Digital Link (GS1 Digital Link URI: Compression Technical Standard for
    // EPC binary strings): the EPC whole, its padding alone left out.
    {RefusalKind::DoesNotFit,
     {},
     "EPC binary",
     "an EPC binary Digital Link holds its EPC whole: AI {field} in its query (character {at}) "
     "would be lost"},
    {RefusalKind::WrongLength,
     "eh",
     {},
     "the EPC binary has {length} hex digits, where {detail} needs {min}: only the zeros of its "
     "padding may be left out"},
    {RefusalKind::WrongLength,
     "ex",
     {},
     "the EPC binary has {length} base64 characters, where {detail} needs {min}: only the zeros "
     "of its padding may be left out"},
    {RefusalKind::NonZeroPadding,
     "ex",
     {},
     "the EPC binary's last base64 character, at {at}, holds bits past its whole bytes that are "
     "not 0"},
    {RefusalKind::WrongLength, "eh", "EPC bank",
     "the EPC binary has {length} hex digits, more than the {max} of the bits a tag's EPC bank "
     "holds"},
    {RefusalKind::WrongLength, "ex", "EPC bank",
     "the EPC binary has {length} base64 characters, more than the {max} of the bits a tag's EPC "
     "bank holds"},
    {RefusalKind::Malformed, "hostname", "RFC 1123",
     "the hostname breaks its rule at character {at}: labels of 1 to 63 letters, digits and '-' "
     "(not first or last) between single dots, then perhaps :port (1 to 65535)"},
    {RefusalKind::UnknownForm,
     "Digital Link stem",
     {},
     "a Digital Link stem starts with https:// or http://"},
    {RefusalKind::Malformed,
     "Digital Link stem",
     {},
     "the Digital Link stem is not http[s]://host[:port][/path] at character {at} (a host and "
     "path of letters, digits, - . _ ~ and %XX; no query or fragment)"},
    // An EPC names one thing: a key with a serial of its own (TDS 1.13 sections 6.3.4, 6.3.8,
    // 6.3.9).
    {RefusalKind::DoesNotFit,
     {},
     "serial",
     "AI {field} holds no serial after its {min} characters, and its EPC needs one: an EPC "
     "names one thing, not a type of thing"},
    {RefusalKind::DoesNotFit,
     {},
     "company prefix",
     "AI {field} is no longer than a company prefix, and its EPC needs a reference after one"},
    {RefusalKind::DoesNotFit,
     "dateType",
     {},
     "a DSGTIN EPC needs a date of six digits, YYMMDD, in one of AIs {detail}"},
    // A Digital Link's path (GS1 Digital Link URI Syntax 1.x section 4).
    {RefusalKind::Malformed,
     {},
     "path order",
     "AI {field} at character {at} stands out of the path's order: a Digital Link's path is its "
     "primary key, then that key's qualifiers in GS1's order"},
    {RefusalKind::Malformed,
     {},
     "path qualifier",
     "'{field}' at character {at} is no qualifier of the primary key before it: the path holds "
     "the key and its qualifiers, other AIs go in the query"},
    {RefusalKind::Malformed,
     {},
     "path pairs",
     "the path segment '{field}' at character {at} has no partner: after its stem a Digital "
     "Link's path is AIs and their values, in pairs"},
    // A table GS1 publishes, read by GcpTable::parse() and MdidList::parse().
    {RefusalKind::UnknownForm,
     "GCP table",
     {},
     "is not GS1's GCP length table (GCPPrefixFormatList) in XML or JSON"},
    {RefusalKind::UnknownForm, "MDID list", {}, "is not GS1's MDID list (mdid_list.json)"},
    {RefusalKind::UnknownForm, {}, "empty", "is empty"},
    {RefusalKind::UnknownForm, {}, "UTF-16", "is UTF-16: save it as UTF-8"},
    {RefusalKind::BadCharacter, "gs1companyprefix", "length",
     "a company prefix of the length given or listed holds a character that is no digit at "
     "{at}: this key's company prefix is shorter"},
    // TDS 1.13 section 14.3.3: a numbered scheme's partition table has a row for each length.
    {RefusalKind::WrongLength, "gs1companyprefix", "partition table",
     "a GS1 Company Prefix of {length} digits has no row in the scheme's partition table, whose "
     "rows are for {min} to {max} digits"},
    // No tag holds more: an EPC bank's length field counts at most 31 words (TDS Table 15-1).
    {RefusalKind::WrongLength,
     {},
     "EPC bank",
     "is {length} bits long, past the {max} bits of EPC that a tag's EPC bank holds"},
    {RefusalKind::WrongLength, "hostname", "EPC bank",
     "with its hostname the EPC is {length} bits long, past the {max} bits of EPC that a tag's "
     "EPC bank holds: a '++' tag needs a shorter hostname"},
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
  if (r.kind == RefusalKind::DuplicateEntry && !r.field.empty()) {
    text = r.detail == "member"
               ? "member \"{field}\" stands a second time in its object at character {at}: "
                 "each stands once"
               : "Application Identifier {field} stands a second time at character {at}: each "
                 "AI stands once";
  }
  // The row that names the most of the refusal wins: a field and a detail, then either, then
  // neither; of two alike, the first.
  int best = -1;
  for (const Special& special : kSpecials) {
    const int named = int(!special.field.empty()) + int(!special.detail.empty());
    if (r.kind == special.kind && (special.field.empty() || r.field == special.field) &&
        (special.detail.empty() || r.detail == special.detail) && named > best) {
      text = special.text;
      best = named;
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
