#include "codec/tds.h"

#include <algorithm>
#include <utility>

namespace orvanel::tds {
namespace {

struct Scheme {
  unsigned header;
  std::string_view name;
};

// EPC binary header values (TDS, table of EPC headers). Headers not listed
// are unassigned or reserved.
constexpr Scheme kSchemes[] = {
    {0x2C, "GDTI-96"},  {0x2D, "GSRN-96"},  {0x2E, "GSRNP-96"},  {0x2F, "USDOD-96"},
    {0x30, "SGTIN-96"}, {0x31, "SSCC-96"},  {0x32, "SGLN-96"},   {0x33, "GRAI-96"},
    {0x34, "GIAI-96"},  {0x35, "GID-96"},   {0x36, "SGTIN-198"}, {0x37, "GRAI-170"},
    {0x38, "GIAI-202"}, {0x39, "SGLN-195"}, {0x3A, "GDTI-113"},  {0x3B, "ADI-var"},
    {0x3C, "CPI-96"},   {0x3D, "CPI-var"},  {0x3E, "GDTI-174"},  {0x3F, "SGCN-96"},
    {0x40, "ITIP-110"}, {0x41, "ITIP-212"},
};

constexpr std::string_view kPureIdentityPrefix = "urn:epc:id:sgtin:";
constexpr std::string_view kTagPrefix = "urn:epc:tag:sgtin-96:";
constexpr std::size_t kCompanyAndItemDigits = 13;
constexpr std::size_t kShortestGtin = 8;
constexpr std::size_t kLongestSerialDigits = 12;

constexpr std::array<std::uint64_t, 14> kPowersOfTen = [] {
  std::array<std::uint64_t, 14> powers{};
  std::uint64_t p = 1;
  for (auto& v : powers) v = std::exchange(p, p * 10);
  return powers;
}();

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool allDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), isDigit); }

std::uint64_t decimalValue(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

char* writePadded(std::uint64_t value, unsigned width, char* out) {
  for (unsigned i = width; i > 0; --i, value /= 10)
    out[i - 1] = static_cast<char>('0' + value % 10);
  return out + width;
}

char* writeText(std::string_view text, char* out) {
  return std::copy(text.begin(), text.end(), out);
}

std::string number(std::uint64_t value) { return std::to_string(value); }

std::string quote(std::string_view text) { return quoteInput(text); }

bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::string headerHex(std::uint64_t header) {
  return {epc96::hexDigit<char>(header >> 4), epc96::hexDigit<char>(header)};
}

std::string digitCount(std::uint64_t digits) {
  return number(digits) + (digits == 1 ? " digit" : " digits");
}

[[noreturn]] void refuse(Sgtin96Refusal refusal) { throw RefusedInput(std::move(refusal)); }

// The company prefix and item reference of a URI, checked like the digits of
// a GTIN without indicator and check digit.
void splitCompanyAndItem(std::string_view company, std::string_view item, std::string_view uri,
                         std::size_t companyOffset, epc96::Fields& fields) {
  auto malformedAt = [&](std::size_t position) {
    refuse({.rule = Sgtin96Rule::UriMalformed, .value = position + 1, .text = std::string(uri)});
  };
  for (std::size_t i = 0; i < company.size(); ++i) {
    if (!isDigit(company[i])) malformedAt(companyOffset + i);
  }
  for (std::size_t i = 0; i < item.size(); ++i) {
    if (!isDigit(item[i])) malformedAt(companyOffset + company.size() + 1 + i);
  }
  if (company.size() < kFewestCompanyDigits || company.size() > kMostCompanyDigits ||
      company.size() + item.size() != kCompanyAndItemDigits) {
    malformedAt(companyOffset + std::min(company.size(), std::size_t{kMostCompanyDigits}));
  }
  fields.partition = partitionForCompanyDigits(static_cast<unsigned>(company.size()));
  fields.company = decimalValue(company);
  fields.item = decimalValue(item);
}

}  // namespace

namespace {
// Continuation bytes a UTF-8 lead byte announces; 0 for a byte that cannot
// begin a sequence of more than one byte.
unsigned continuationsAfter(unsigned char lead) noexcept {
  return lead >= 0xC2 && lead <= 0xDF   ? 1
         : lead >= 0xE0 && lead <= 0xEF ? 2
         : lead >= 0xF0 && lead <= 0xF4 ? 3
                                        : 0;
}
}  // namespace

void CharacterCounter::add(std::string_view piece) noexcept {
  for (const char c : piece) {
    const auto byte = static_cast<unsigned char>(c);
    if (missing_ > 0 && continuesCharacter(c)) {
      ++held_;
      if (--missing_ == 0) {
        ++counted_;
        held_ = 0;
      }
      continue;
    }
    // A sequence cut short: each of its bytes is a character of its own.
    counted_ += held_;
    held_ = 0;
    missing_ = continuationsAfter(byte);
    if (missing_ > 0) {
      held_ = 1;
    } else {
      ++counted_;
    }
  }
}

std::size_t characterCount(std::string_view text) noexcept {
  CharacterCounter counter;
  counter.add(text);
  return counter.total();
}

std::string quoteInput(std::string_view text, std::size_t characters) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
  // a literal + std::string&& here.
  std::string quoted = "'";
  if (characters <= kShownCharacters) return quoted.append(text).append("'");
  // The shortest start that counts kShownCharacters characters whole.
  std::size_t end = 0;
  for (std::size_t shown = 0; end < text.size() && shown < kShownCharacters; ++shown) {
    const unsigned missing = continuationsAfter(static_cast<unsigned char>(text[end]));
    std::size_t length = 1;
    while (length <= missing && end + length < text.size() &&
           continuesCharacter(text[end + length]))
      ++length;
    end += length == missing + 1 ? length : 1;
  }
  return quoted.append(text.substr(0, end))
      .append("...' (")
      .append(number(characters))
      .append(" characters)");
}

std::string quoteInput(std::string_view text) { return quoteInput(text, characterCount(text)); }

std::string_view schemeName(unsigned header) noexcept {
  for (const auto& scheme : kSchemes) {
    if (scheme.header == header) return scheme.name;
  }
  return {};
}

std::string describe(const Sgtin96Refusal& r) {
  switch (r.rule) {
    case Sgtin96Rule::HeaderNotSgtin96: {
      const std::string_view scheme = schemeName(static_cast<unsigned>(r.value));
      return "header " + headerHex(r.value) +
             (scheme.empty() ? " is not an EPC header TDS assigns" : " is " + std::string(scheme)) +
             "; SGTIN-96 has header 30";
    }
    case Sgtin96Rule::PartitionWithoutRow:
      return "partition " + number(r.value) + " has no row in the SGTIN-96 partition table (" +
             number(r.minimum) + " to " + number(r.maximum) + ")";
    case Sgtin96Rule::CompanyPrefixTooLong:
    case Sgtin96Rule::ItemReferenceTooLong: {
      const bool company = r.rule == Sgtin96Rule::CompanyPrefixTooLong;
      const auto row = kPartitionDigits[r.partition];
      return std::string(company ? "company prefix " : "item reference ") + number(r.value) +
             " is longer than the " + digitCount(company ? row.companyDigits : row.itemDigits) +
             " partition " + number(r.partition) + " allows (at most " + number(r.maximum) + ")";
    }
    case Sgtin96Rule::GtinLength:
      return "GTIN " + quote(r.text) + " has " + digitCount(r.value) +
             "; a GTIN has 8, 12, 13 or 14";
    case Sgtin96Rule::GtinNotDigits: return "GTIN " + quote(r.text) + " is not all digits";
    case Sgtin96Rule::GtinCheckDigit:
      return "GTIN " + quote(r.text) + " ends in check digit " + number(r.value) +
             "; the right one is " + number(r.maximum);
    case Sgtin96Rule::CompanyDigitsOutOfRange:
      return "company prefix length " + quote(r.text) + " is not a number from " +
             number(r.minimum) + " to " + number(r.maximum);
    case Sgtin96Rule::FilterOutOfRange:
      return "filter " + quote(r.text) + " is not a number from " + number(r.minimum) + " to " +
             number(r.maximum);
    case Sgtin96Rule::SerialNotDecimal:
      return "serial " + quote(r.text) +
             " is not a decimal number without leading zeros, as an SGTIN-96 serial must be";
    case Sgtin96Rule::SerialOutOfRange:
      return "serial " + quote(r.text) + " is past " + number(r.maximum) +
             ", the last SGTIN-96 serial";
    case Sgtin96Rule::UriNotSgtin:
      return quote(r.text) + " is neither a pure identity URI " + std::string(kPureIdentityPrefix) +
             "C.I.S nor a tag URI " + std::string(kTagPrefix) + "F.C.I.S";
    case Sgtin96Rule::UriMalformed:
      return "URI " + quote(r.text) + " is wrong at character " + number(r.value) +
             ": after the prefix come the company prefix (6 to 12 digits), the item "
             "reference (13 digits in both together) and the serial, separated by dots";
    case Sgtin96Rule::BatchPastLastSerial:
      return "a batch of " + number(r.quantity) + " from serial " + number(r.value) +
             " would pass " + number(r.maximum) + ", the last SGTIN-96 serial";
  }
  return {};
}

RefusedInput::RefusedInput(Sgtin96Refusal details)
    : details_(std::move(details)), message_(describe(details_)) {}

std::optional<Sgtin96Refusal> check(const epc96::Fields& f) noexcept {
  if (f.header != kSgtin96Header)
    return Sgtin96Refusal{.rule = Sgtin96Rule::HeaderNotSgtin96, .value = f.header};
  if (f.partition >= kPartitionDigits.size()) {
    return Sgtin96Refusal{.rule = Sgtin96Rule::PartitionWithoutRow,
                          .value = f.partition,
                          .maximum = kPartitionDigits.size() - 1};
  }
  const auto row = kPartitionDigits[f.partition];
  if (f.company >= kPowersOfTen[row.companyDigits]) {
    return Sgtin96Refusal{.rule = Sgtin96Rule::CompanyPrefixTooLong,
                          .value = f.company,
                          .maximum = kPowersOfTen[row.companyDigits] - 1,
                          .partition = f.partition};
  }
  if (f.item >= kPowersOfTen[row.itemDigits]) {
    return Sgtin96Refusal{.rule = Sgtin96Rule::ItemReferenceTooLong,
                          .value = f.item,
                          .maximum = kPowersOfTen[row.itemDigits] - 1,
                          .partition = f.partition};
  }
  return std::nullopt;
}

char* writeCompanyPrefix(const epc96::Fields& f, char* out) noexcept {
  return writePadded(f.company, kPartitionDigits[f.partition].companyDigits, out);
}

char* writeItemReference(const epc96::Fields& f, char* out) noexcept {
  return writePadded(f.item, kPartitionDigits[f.partition].itemDigits, out);
}

char* writePureIdentityUri(const epc96::Fields& f, char* out) noexcept {
  out = writeText(kPureIdentityPrefix, out);
  out = writeCompanyPrefix(f, out);
  *out++ = '.';
  out = writeItemReference(f, out);
  *out++ = '.';
  return epc96::writeDecimal(f.serial, out);
}

char* writeTagUri(const epc96::Fields& f, char* out) noexcept {
  out = writeText(kTagPrefix, out);
  *out++ = static_cast<char>('0' + f.filter);
  *out++ = '.';
  out = writeCompanyPrefix(f, out);
  *out++ = '.';
  out = writeItemReference(f, out);
  *out++ = '.';
  return epc96::writeDecimal(f.serial, out);
}

char* writeGtin14(const epc96::Fields& f, char* out) noexcept {
  // The item reference's first digit is the GTIN's indicator digit.
  char item[kCompanyAndItemDigits];
  const char* const itemEnd = writeItemReference(f, item);
  const char* const itemStart = item;
  char* const start = out;
  *out++ = item[0];
  out = writeCompanyPrefix(f, out);
  out = std::copy(itemStart + 1, itemEnd, out);
  *out = static_cast<char>('0' + checkDigit({start, kGtinDigits - 1}));
  return out + 1;
}

unsigned checkDigit(std::string_view digits) noexcept {
  unsigned sum = 0;
  unsigned weight = 3;
  for (auto c = digits.rbegin(); c != digits.rend(); ++c, weight = 4 - weight) {
    sum += weight * static_cast<unsigned>(*c - '0');
  }
  return (10 - sum % 10) % 10;
}

unsigned parseFilter(std::string_view text) {
  if (text.size() != 1 || !isDigit(text[0]) || static_cast<unsigned>(text[0] - '0') > kLastFilter) {
    refuse(
        {.rule = Sgtin96Rule::FilterOutOfRange, .maximum = kLastFilter, .text = std::string(text)});
  }
  return static_cast<unsigned>(text[0] - '0');
}

unsigned parseCompanyDigits(std::string_view text) {
  const bool valid = !text.empty() && text.size() <= 2 && allDigits(text) &&
                     decimalValue(text) >= kFewestCompanyDigits &&
                     decimalValue(text) <= kMostCompanyDigits;
  if (!valid) {
    refuse({.rule = Sgtin96Rule::CompanyDigitsOutOfRange,
            .minimum = kFewestCompanyDigits,
            .maximum = kMostCompanyDigits,
            .text = std::string(text)});
  }
  return static_cast<unsigned>(decimalValue(text));
}

std::uint64_t parseSerial(std::string_view text) {
  if (text.empty() || !allDigits(text) || (text.size() > 1 && text[0] == '0')) {
    refuse({.rule = Sgtin96Rule::SerialNotDecimal, .text = std::string(text)});
  }
  if (text.size() > kLongestSerialDigits || decimalValue(text) > kLastSerial) {
    refuse(
        {.rule = Sgtin96Rule::SerialOutOfRange, .maximum = kLastSerial, .text = std::string(text)});
  }
  return decimalValue(text);
}

epc96::Fields fromGtin(std::string_view gtin, unsigned companyDigits, unsigned filter,
                       std::uint64_t serial) {
  const auto refuseGtin = [&](Sgtin96Rule rule, std::uint64_t value = 0,
                              std::uint64_t maximum = 0) {
    refuse({.rule = rule, .value = value, .maximum = maximum, .text = std::string(gtin)});
  };
  if (!allDigits(gtin)) refuseGtin(Sgtin96Rule::GtinNotDigits);
  const std::size_t n = gtin.size();
  if (n != kShortestGtin && n != 12 && n != 13 && n != kGtinDigits)
    refuseGtin(Sgtin96Rule::GtinLength, n);
  const unsigned expected = checkDigit(gtin.substr(0, n - 1));
  if (static_cast<unsigned>(gtin[n - 1] - '0') != expected) {
    refuseGtin(Sgtin96Rule::GtinCheckDigit, static_cast<unsigned>(gtin[n - 1] - '0'), expected);
  }
  std::string digits(kGtinDigits - n, '0');
  digits += gtin;
  // GTIN-14: indicator, company prefix, rest of the item reference, check digit.
  const std::string_view d = digits;
  const std::string item =
      std::string(d.substr(0, 1)) +
      std::string(d.substr(1 + companyDigits, kGtinDigits - 2 - companyDigits));
  return {kSgtin96Header,
          filter,
          partitionForCompanyDigits(companyDigits),
          decimalValue(d.substr(1, companyDigits)),
          decimalValue(item),
          serial};
}

epc96::Fields fromUri(std::string_view uri, unsigned filter, bool* hasFilter) {
  const bool tagUri = uri.starts_with(kTagPrefix);
  if (!tagUri && !uri.starts_with(kPureIdentityPrefix)) {
    refuse({.rule = Sgtin96Rule::UriNotSgtin, .text = std::string(uri)});
  }
  std::size_t offset = tagUri ? kTagPrefix.size() : kPureIdentityPrefix.size();
  auto malformedAt = [&](std::size_t position) {
    refuse({.rule = Sgtin96Rule::UriMalformed, .value = position + 1, .text = std::string(uri)});
  };
  epc96::Fields fields{kSgtin96Header, filter, 0, 0, 0, 0};
  if (tagUri) {
    if (uri.size() < offset + 2 || !isDigit(uri[offset]) ||
        static_cast<unsigned>(uri[offset] - '0') > kLastFilter) {
      malformedAt(offset);
    }
    if (uri[offset + 1] != '.') malformedAt(offset + 1);
    fields.filter = static_cast<unsigned>(uri[offset] - '0');
    offset += 2;
  }
  if (hasFilter) *hasFilter = tagUri;

  const std::size_t companyEnd = uri.find('.', offset);
  if (companyEnd == std::string_view::npos) malformedAt(uri.size());
  const std::size_t itemEnd = uri.find('.', companyEnd + 1);
  if (itemEnd == std::string_view::npos) malformedAt(uri.size());
  splitCompanyAndItem(uri.substr(offset, companyEnd - offset),
                      uri.substr(companyEnd + 1, itemEnd - companyEnd - 1), uri, offset, fields);
  fields.serial = parseSerial(uri.substr(itemEnd + 1));
  return fields;
}

}  // namespace orvanel::tds
