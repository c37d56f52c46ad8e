// The GS1 inputs and forms of codec/tds.h: whatever parses is an EPC that
// TDS allows and prints back to the very text it came from, whatever TDS
// allows of any 96 bits reads back from each of its forms to the same bits,
// and the general codec of every scheme (codec/tds/epc.h) agrees on which 96
// bits are an SGTIN-96 and on their tag URI; a refusal names its text. Hex text
// of any bytes is read as 24 hex digits or refused, and writes back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <orvanel/sgtin96.hpp>
#include "codec/sgtin96_layout.h"
#include "codec/tds/epc.h"

namespace {

using namespace orvanel;

void require(bool condition) {
  if (!condition) std::abort();
}

std::string form(char* (*write)(const epc96::Fields&, char*) noexcept, const epc96::Fields& f) {
  char buffer[sgtin96::kLongestForm];
  return {buffer, write(f, buffer)};
}

// Bytes of the GS1 grammar, so that most inputs get past the first check.
std::string gs1Text(FuzzedDataProvider& data, std::size_t maxLength) {
  static constexpr std::string_view kAlphabet = "0123456789012345678901234567890123456789..:x-";
  std::string s;
  const std::size_t length = data.ConsumeIntegralInRange<std::size_t>(0, maxLength);
  while (s.size() < length && data.remaining_bytes() > 0) {
    const auto b = data.ConsumeIntegral<std::uint8_t>();
    s += b >= 0xF0 ? static_cast<char>(data.ConsumeIntegral<std::uint8_t>())
                   : kAlphabet[b % kAlphabet.size()];
  }
  return s;
}

// A text of 24 bytes, mostly hex digits of either case, sometimes any byte at all.
std::string hexText(FuzzedDataProvider& data) {
  static constexpr std::string_view kDigits = "0123456789ABCDEFabcdef";
  std::string s;
  while (s.size() < sgtin96::kEpcHexDigits && data.remaining_bytes() > 0) {
    const auto b = data.ConsumeIntegral<std::uint8_t>();
    s += b >= 0xF0 ? static_cast<char>(data.ConsumeIntegral<std::uint8_t>())
                   : kDigits[b % kDigits.size()];
  }
  return s;
}

// Every form of an allowed EPC reads back to the same fields and bits.
void checkForms(const epc96::Fields& f) {
  require(!sgtin96::check(f));
  epc96::Bits bits{};
  require(epc96::join(f, bits));
  epc96::Fields split{};
  require(epc96::split(bits, split) && split == f);
  const std::string pure = form(sgtin96::writePureIdentityUri, f);
  const auto fromPure = sgtin96::fromUri(pure, f.filter);
  require(fromPure && *fromPure == f);
  bool hasFilter = false;
  const auto fromTag = sgtin96::fromUri(form(sgtin96::writeTagUri, f), 0, &hasFilter);
  require(fromTag && *fromTag == f && hasFilter);
  const std::string gtin = form(sgtin96::writeGtin14, f);
  const unsigned companyDigits = sgtin96::kPartitionTable[f.partition].companyDigits;
  const auto fromGtin = sgtin96::fromGtin(gtin, companyDigits, f.filter, f.serial);
  require(fromGtin && *fromGtin == f);
  const auto serial = sgtin96::parseSerial(std::to_string(f.serial));
  require(serial && *serial == f.serial);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  switch (data.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: {  // any 96 bits
      const epc96::Bits bits{data.ConsumeIntegral<std::uint64_t>(),
                             data.ConsumeIntegral<std::uint32_t>()};
      epc96::Fields f{};
      const bool hasRow = epc96::split(bits, f);
      const auto refusal = sgtin96::check(f);
      if (f.header != sgtin96::kEpcHeader) {
        require(refusal && refusal->kind == tds::RefusalKind::UnknownHeader);
      } else if (!hasRow) {
        require(refusal && refusal->kind == tds::RefusalKind::NoPartitionRow);
      }
      // The general codec of every scheme agrees on what is an SGTIN-96 and on its tag URI.
      char hex[sgtin96::kEpcHexDigits];
      epc96::writeHex(bits, hex);
      const auto general = tds::decodeHex({hex, sizeof hex});
      const bool sgtin = general && general->scheme->name == "SGTIN-96";
      require(sgtin == !refusal);
      if (!refusal) {
        checkForms(f);
        require(*tds::tagUri(*general) == form(sgtin96::writeTagUri, f));
      }
      break;
    }
    case 1: {  // a URI, either form
      const bool tag = data.ConsumeBool();
      const std::string uri =
          std::string(tag ? "urn:epc:tag:sgtin-96:" : "urn:epc:id:sgtin:") + gs1Text(data, 40);
      const auto f = sgtin96::fromUri(uri, 1);
      if (!f) {
        require(f.refusal().detail == uri || f.refusal().field == "serial");
        break;
      }
      checkForms(*f);
      require(form(tag ? sgtin96::writeTagUri : sgtin96::writePureIdentityUri, *f) == uri);
      break;
    }
    case 2: {  // hex text: read as the general codec reads it, back to the same digits
      const std::string text = hexText(data);
      const bool digits =
          text.size() == sgtin96::kEpcHexDigits &&
          std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
          });
      epc96::Fields f{};
      require(sgtin96::readHex(text, f) == digits);
      if (!digits) break;
      char again[sgtin96::kEpcHexDigits];
      epc96::Bits bits{};
      require(epc96::join(f, bits) || f.partition > sgtin96::kLastPartition);
      if (f.partition > sgtin96::kLastPartition)
        break;  // partition 7 keeps no company, item, serial
      epc96::writeHex(bits, again);
      for (std::size_t i = 0; i < text.size(); ++i) {
        require(again[i] == static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
      }
      const auto general = tds::decodeHex(text);
      require(!sgtin96::check(f) == (general && general->scheme->name == "SGTIN-96"));
      if (!sgtin96::check(f)) require(*tds::tagUri(*general) == form(sgtin96::writeTagUri, f));
      break;
    }
    default: {  // a GTIN, company prefix length, filter and serial
      const std::string gtin = gs1Text(data, 15);
      const std::string digits = gs1Text(data, 3);
      const std::string filter = gs1Text(data, 2);
      const std::string serial = gs1Text(data, 14);
      const auto companyDigits = sgtin96::parseCompanyDigits(digits);
      const auto filterValue = sgtin96::parseFilter(filter);
      const auto serialValue = sgtin96::parseSerial(serial);
      if (!companyDigits || !filterValue || !serialValue) {
        require(companyDigits || companyDigits.refusal().detail == digits);
        require(filterValue || filterValue.refusal().detail == filter);
        require(serialValue || serialValue.refusal().detail == serial);
        break;
      }
      const auto f = sgtin96::fromGtin(gtin, *companyDigits, *filterValue, *serialValue);
      if (!f) {
        require(f.refusal().detail == gtin && f.refusal().field == "gtin");
        break;
      }
      checkForms(*f);
      const std::string padded = std::string(sgtin96::kGtinDigits - gtin.size(), '0') + gtin;
      require(form(sgtin96::writeGtin14, *f) == padded);
      require(std::to_string(f->serial) == serial && std::to_string(f->filter) == filter);
    }
  }
  return 0;
}
