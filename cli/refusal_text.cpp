#include "cli/refusal_text.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "codec/tds/epc.h"
#include "codec/tds/plus.h"
#include "codec/tds/sgtin96.h"
#include "codec/text.h"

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

}  // namespace

std::string describe(const tds::Refusal& r) {
  const auto kind = static_cast<std::size_t>(r.kind);
  std::string_view text = kind < kTexts.size() ? kTexts[kind] : "refused";
  if (r.kind == tds::RefusalKind::WrongLength && r.minimum == r.maximum && r.maximum > 0) {
    text = "{field }length {length} is not {max}";
  }
  if (r.kind == tds::RefusalKind::WrongLength && r.maximum == 0) {
    // No upper bound: the bits a part needs against those the input has.
    text = r.minimum > 0 ? "{field }needs {min} bits, and there are {length}"
                         : "{field }is cut short at bit {at}";
  }
  if (r.kind == tds::RefusalKind::DoesNotFit && r.field == "AFI") {
    text = "holds an ISO UII (AFI {detail}), not an EPC";
  }
  if (r.kind == tds::RefusalKind::OutOfRange && r.field == "payload") {
    text = "the payload does not fit in its length's bits";
  }
  if (r.kind == tds::RefusalKind::MissingCompanyPrefixLength && r.detail == "none listed") {
    text =
        "GS1's table lists this key's prefix with no company prefix (a restricted circulation "
        "number, or one not assigned): give --company-prefix-length to make its EPC all the same";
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
  // A {field} or {detail} left empty: no space before, after or twice.
  out.erase(
      std::unique(out.begin(), out.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
      out.end());
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out.erase(0, out.find_first_not_of(' '));
  return out;
}

namespace {

std::string digitCount(std::uint64_t digits) {
  return std::to_string(digits) + (digits == 1 ? " digit" : " digits");
}

// The digits of 10^n - 1.
unsigned digitsOf(std::uint64_t nines) { return unsigned(std::to_string(nines).size()); }

}  // namespace

std::string describeSgtin96(const tds::Refusal& r) {
  using tds::RefusalKind;
  const std::string quoted = quoteInput(r.detail);
  const std::string_view field = r.field;
  switch (r.kind) {
    case RefusalKind::UnknownHeader: {
      const unsigned header = unsigned(std::stoul(r.detail, nullptr, 16));
      const tds::Scheme* numbered = tds::schemeForHeader(header);
      const std::string_view scheme = numbered ? numbered->name : tds::PlusSchemeForHeader(header);
      return "header " + r.detail +
             (scheme.empty() ? " is not an EPC header TDS assigns" : " is " + std::string(scheme)) +
             "; SGTIN-96 has header 30";
    }
    case RefusalKind::NoPartitionRow:
      return "partition " + std::to_string(r.maximum) +
             " has no row in the SGTIN-96 partition table (0 to " +
             std::to_string(tds::kPartitionDigits.size() - 1) + ")";
    case RefusalKind::OutOfRange:
      if (field == "gs1companyprefix" || field == "itemref") {
        const bool company = field == "gs1companyprefix";
        const unsigned digits = digitsOf(r.maximum);
        const unsigned partition = company ? tds::partitionForCompanyDigits(digits) : digits - 1;
        return std::string(company ? "company prefix " : "item reference ") + r.detail +
               " is longer than the " + digitCount(digits) + " partition " +
               std::to_string(partition) + " allows (at most " + std::to_string(r.maximum) + ")";
      }
      if (field == "companyPrefixLength" || field == "filter") {
        return std::string(field == "filter" ? "filter " : "company prefix length ") + quoted +
               " is not a number from " + std::to_string(r.minimum) + " to " +
               std::to_string(r.maximum);
      }
      if (field == "serial") {
        return "serial " + quoted + " is past " + std::to_string(r.maximum) +
               ", the last SGTIN-96 serial";
      }
      break;
    case RefusalKind::WrongLength:
      if (field == "gtin") {
        return "GTIN " + quoted + " has " + digitCount(r.length) + "; a GTIN has 8, 12, 13 or 14";
      }
      break;
    case RefusalKind::BadCharacter:
      if (field == "gtin") return "GTIN " + quoted + " is not all digits";
      if (field == "serial") {
        return "serial " + quoted +
               " is not a decimal number without leading zeros, as an SGTIN-96 serial must be";
      }
      break;
    case RefusalKind::BadCheckDigit:
      if (field == "gtin" && !r.detail.empty()) {
        return "GTIN " + quoted + " ends in check digit " + r.detail.back() +
               "; the right one is " + std::to_string(r.maximum);
      }
      break;
    case RefusalKind::UnknownForm:
      return quoted +
             " is neither a pure identity URI urn:epc:id:sgtin:C.I.S nor a tag URI "
             "urn:epc:tag:sgtin-96:F.C.I.S";
    case RefusalKind::Malformed:
      return "URI " + quoted + " is wrong at character " + std::to_string(r.position + 1) +
             ": after the prefix come the company prefix (6 to 12 digits), the item "
             "reference (13 digits in both together) and the serial, separated by dots";
    default: break;
  }
  return describe(r);
}

}  // namespace orvanel::cli
