#include "refusal_text.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <orvanel/epc.hpp>
#include <orvanel/sgtin96.hpp>

#include "quote.h"

namespace orvanel::cli {
namespace {

std::string digitCount(std::uint64_t digits) {
  return std::to_string(digits) + (digits == 1 ? " digit" : " digits");
}

// The digits of 10^n - 1.
unsigned digitsOf(std::uint64_t nines) { return unsigned(std::to_string(nines).size()); }

}  // namespace

std::string describeSgtin96(const Refusal& r) {
  const std::string quoted = quoteInput(r.detail);
  const std::string_view field = r.field;
  switch (r.kind) {
    case RefusalKind::UnknownHeader: {
      const unsigned header = unsigned(std::stoul(r.detail, nullptr, 16));
      const auto all = schemes();
      const auto s = std::find_if(all.begin(), all.end(),
                                  [&](const SchemeInfo& i) { return i.header == header; });
      const std::string_view scheme = s == all.end() ? std::string_view() : s->name;
      return "header " + r.detail +
             (scheme.empty() ? " is not an EPC header TDS assigns" : " is " + std::string(scheme)) +
             "; SGTIN-96 has header 30";
    }
    case RefusalKind::NoPartitionRow:
      return "partition " + std::to_string(r.maximum) +
             " has no row in the SGTIN-96 partition table (0 to " +
             std::to_string(sgtin96::kLastPartition) + ")";
    case RefusalKind::OutOfRange:
      if (field == "gs1companyprefix" || field == "itemref") {
        const bool company = field == "gs1companyprefix";
        const unsigned digits = digitsOf(r.maximum);
        const unsigned partition =
            company ? sgtin96::partitionForCompanyDigits(digits) : digits - 1;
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
