#include <orvanel/sgtin96.hpp>

#include <algorithm>
#include <utility>

#include "codec/epc96.h"
#include "codec/sgtin96_layout.h"
#include "codec/tds/chars.h"
#include "codec/tds/refuse.h"

namespace orvanel::sgtin96 {
namespace {

constexpr std::string_view kPureIdentityPrefix = "urn:epc:id:sgtin:";
constexpr std::string_view kTagPrefix = "urn:epc:tag:sgtin-96:";
constexpr std::size_t kCompanyAndItemDigits = 13;
constexpr std::size_t kShortestGtin = 8;
constexpr std::size_t kLongestSerialDigits = 12;

using epc96::kPowersOfTen;
using tds::checkDigit;
using tds::isDigit;
using tds::refuse;
using tds::refuseNaming;
// Decimal digits of company prefix (L) and item reference (K) by partition: the one partition
// table.
constexpr const auto& kPartitionDigits = kPartitionTable;

// No character but digits; true of an empty text, whose length its caller checks.
bool noneButDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), isDigit); }

std::uint64_t decimalValue(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

char* writeText(std::string_view text, char* out) {
  return std::copy(text.begin(), text.end(), out);
}

Refusal malformed(std::string_view uri, std::size_t position) {
  Refusal r = refuseNaming(RefusalKind::Malformed, {}, uri);
  r.position = position;
  return r;
}

// The company prefix and item reference of a URI, checked like the digits of
// a GTIN without indicator and check digit.
std::optional<Refusal> splitCompanyAndItem(std::string_view company, std::string_view item,
                                           std::string_view uri, std::size_t companyOffset,
                                           Fields& fields) {
  for (std::size_t i = 0; i < company.size(); ++i) {
    if (!isDigit(company[i])) return malformed(uri, companyOffset + i);
  }
  for (std::size_t i = 0; i < item.size(); ++i) {
    if (!isDigit(item[i])) return malformed(uri, companyOffset + company.size() + 1 + i);
  }
  if (company.size() < kFewestCompanyDigits || company.size() > kMostCompanyDigits ||
      company.size() + item.size() != kCompanyAndItemDigits) {
    return malformed(uri,
                     companyOffset + std::min(company.size(), std::size_t{kMostCompanyDigits}));
  }
  fields.partition = partitionForCompanyDigits(static_cast<unsigned>(company.size()));
  fields.company = decimalValue(company);
  fields.item = decimalValue(item);
  return std::nullopt;
}

}  // namespace

static_assert(kLastPartition + 1 == kPartitionTable.size() &&
                  kLastSerial == (std::uint64_t{1} << kSerial.width) - 1 &&
                  kLastFilter == (1U << kFilter.width) - 1,
              "the constants of <orvanel/sgtin96.hpp> are those of the layout");

bool readHex(std::string_view hex, Fields& out) noexcept {
  epc96::Bits bits{};
  if (!epc96::parseHex(hex, bits)) return false;
  epc96::split(bits, out);
  return true;
}

bool writeHex(const Fields& fields, char* out) noexcept {
  epc96::Bits bits{};
  if (!epc96::join(fields, bits)) return false;
  epc96::writeHex(bits, out);
  return true;
}

char* writeSerial(const Fields& f, char* out) noexcept {
  return epc96::writeDecimal(f.serial, out);
}

std::optional<Refusal> check(const Fields& f) noexcept {
  if (f.header != kEpcHeader) {
    const char header[] = {epc96::hexDigit<char>(f.header >> 4), epc96::hexDigit<char>(f.header)};
    Refusal r = refuseNaming(RefusalKind::UnknownHeader, {}, {header, 2});
    r.length = 8;
    return r;
  }
  if (f.partition >= kPartitionDigits.size()) {
    return refuse(RefusalKind::NoPartitionRow, "partition", 0, 0, 0, f.partition);
  }
  const auto row = kPartitionDigits[f.partition];
  if (f.company >= kPowersOfTen[row.companyDigits]) {
    return refuseNaming(RefusalKind::OutOfRange, "gs1companyprefix", std::to_string(f.company), 0,
                        kPowersOfTen[row.companyDigits] - 1);
  }
  if (f.item >= kPowersOfTen[row.itemDigits]) {
    return refuseNaming(RefusalKind::OutOfRange, "itemref", std::to_string(f.item), 0,
                        kPowersOfTen[row.itemDigits] - 1);
  }
  return std::nullopt;
}

char* writeCompanyPrefix(const Fields& f, char* out) noexcept {
  return epc96::writePaddedDecimal(f.company, kPartitionDigits[f.partition].companyDigits, out);
}

char* writeItemReference(const Fields& f, char* out) noexcept {
  return epc96::writePaddedDecimal(f.item, kPartitionDigits[f.partition].itemDigits, out);
}

char* writePureIdentityUri(const Fields& f, char* out) noexcept {
  out = writeText(kPureIdentityPrefix, out);
  out = writeCompanyPrefix(f, out);
  *out++ = '.';
  out = writeItemReference(f, out);
  *out++ = '.';
  return epc96::writeDecimal(f.serial, out);
}

char* writeTagUri(const Fields& f, char* out) noexcept {
  out = writeText(kTagPrefix, out);
  *out++ = static_cast<char>('0' + f.filter);
  *out++ = '.';
  out = writeCompanyPrefix(f, out);
  *out++ = '.';
  out = writeItemReference(f, out);
  *out++ = '.';
  return epc96::writeDecimal(f.serial, out);
}

char* writeGtin14(const Fields& f, char* out) noexcept {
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

Gs1FormsEnd writeGs1Forms(const Fields& f, std::string_view stem, char* out) noexcept {
  char gtin[kGtinDigits];
  writeGtin14(f, gtin);
  char serial[20];
  const std::string_view serialText(serial,
                                    std::size_t(epc96::writeDecimal(f.serial, serial) - serial));
  const std::string_view gtinText(gtin, sizeof gtin);
  Gs1FormsEnd end{};
  end.elementString =
      writeText(serialText, writeText("(21)", writeText(gtinText, writeText("(01)", out))));
  end.digitalLink = writeText(
      serialText,
      writeText("/21/",
                writeText(gtinText, writeText("/01/", writeText(stem, end.elementString)))));
  return end;
}

Result<unsigned> parseFilter(std::string_view text) {
  if (text.size() != 1 || !isDigit(text[0]) || static_cast<unsigned>(text[0] - '0') > kLastFilter) {
    return refuseNaming(RefusalKind::OutOfRange, "filter", text, 0, kLastFilter);
  }
  return static_cast<unsigned>(text[0] - '0');
}

Result<unsigned> parseCompanyDigits(std::string_view text) {
  const bool valid = !text.empty() && text.size() <= 2 && noneButDigits(text) &&
                     decimalValue(text) >= kFewestCompanyDigits &&
                     decimalValue(text) <= kMostCompanyDigits;
  if (!valid) {
    return refuseNaming(RefusalKind::OutOfRange, "companyPrefixLength", text, kFewestCompanyDigits,
                        kMostCompanyDigits);
  }
  return static_cast<unsigned>(decimalValue(text));
}

Result<std::uint64_t> parseSerial(std::string_view text) {
  if (text.empty() || !noneButDigits(text) || (text.size() > 1 && text[0] == '0')) {
    return refuseNaming(RefusalKind::BadCharacter, "serial", text);
  }
  if (text.size() > kLongestSerialDigits || decimalValue(text) > kLastSerial) {
    return refuseNaming(RefusalKind::OutOfRange, "serial", text, 0, kLastSerial);
  }
  return decimalValue(text);
}

Result<Fields> fromGtin(std::string_view gtin, unsigned companyDigits, unsigned filter,
                        std::uint64_t serial) {
  if (!noneButDigits(gtin)) return refuseNaming(RefusalKind::BadCharacter, "gtin", gtin);
  const std::size_t n = gtin.size();
  if (n != kShortestGtin && n != 12 && n != 13 && n != kGtinDigits) {
    Refusal r = refuseNaming(RefusalKind::WrongLength, "gtin", gtin, kShortestGtin, kGtinDigits);
    r.length = n;
    return r;
  }
  const unsigned expected = checkDigit(gtin.substr(0, n - 1));
  if (static_cast<unsigned>(gtin[n - 1] - '0') != expected) {
    Refusal r = refuseNaming(RefusalKind::BadCheckDigit, "gtin", gtin, 0, expected);
    r.position = n - 1;
    return r;
  }
  std::string digits(kGtinDigits - n, '0');
  digits += gtin;
  // GTIN-14: indicator, company prefix, rest of the item reference, check digit.
  const std::string_view d = digits;
  const std::string item =
      std::string(d.substr(0, 1)) +
      std::string(d.substr(1 + companyDigits, kGtinDigits - 2 - companyDigits));
  return Fields{kEpcHeader,
                filter,
                partitionForCompanyDigits(companyDigits),
                decimalValue(d.substr(1, companyDigits)),
                decimalValue(item),
                serial};
}

Result<Fields> fromUri(std::string_view uri, unsigned filter, bool* hasFilter) {
  const bool tagUri = uri.starts_with(kTagPrefix);
  if (!tagUri && !uri.starts_with(kPureIdentityPrefix)) {
    return refuseNaming(RefusalKind::UnknownForm, {}, uri);
  }
  std::size_t offset = tagUri ? kTagPrefix.size() : kPureIdentityPrefix.size();
  Fields fields{kEpcHeader, filter, 0, 0, 0, 0};
  if (tagUri) {
    if (uri.size() < offset + 2 || !isDigit(uri[offset]) ||
        static_cast<unsigned>(uri[offset] - '0') > kLastFilter) {
      return malformed(uri, offset);
    }
    if (uri[offset + 1] != '.') return malformed(uri, offset + 1);
    fields.filter = static_cast<unsigned>(uri[offset] - '0');
    offset += 2;
  }
  if (hasFilter) *hasFilter = tagUri;

  const std::size_t companyEnd = uri.find('.', offset);
  if (companyEnd == std::string_view::npos) return malformed(uri, uri.size());
  const std::size_t itemEnd = uri.find('.', companyEnd + 1);
  if (itemEnd == std::string_view::npos) return malformed(uri, uri.size());
  if (auto r = splitCompanyAndItem(uri.substr(offset, companyEnd - offset),
                                   uri.substr(companyEnd + 1, itemEnd - companyEnd - 1), uri,
                                   offset, fields)) {
    return *r;
  }
  auto serial = parseSerial(uri.substr(itemEnd + 1));
  if (!serial) return serial.refusal();
  fields.serial = *serial;
  return fields;
}

}  // namespace orvanel::sgtin96
