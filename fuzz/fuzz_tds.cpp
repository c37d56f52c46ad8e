// The GS1 inputs and forms of codec/tds.h: whatever parses is an EPC that
// TDS allows and prints back to the very text it came from, and whatever TDS
// allows of any 96 bits reads back from each of its forms to the same bits.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "codec/tds.h"

namespace {

using namespace orvanel;

void require(bool condition) {
  if (!condition) std::abort();
}

std::string form(char* (*write)(const epc96::Fields&, char*) noexcept, const epc96::Fields& f) {
  char buffer[tds::kLongestForm];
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

// Every form of an allowed EPC reads back to the same fields and bits.
void checkForms(const epc96::Fields& f) {
  require(!tds::check(f));
  epc96::Bits bits{};
  require(epc96::join(f, bits));
  epc96::Fields split{};
  require(epc96::split(bits, split) && split == f);
  const std::string pure = form(tds::writePureIdentityUri, f);
  require(tds::fromUri(pure, f.filter) == f);
  bool hasFilter = false;
  require(tds::fromUri(form(tds::writeTagUri, f), 0, &hasFilter) == f && hasFilter);
  const std::string gtin = form(tds::writeGtin14, f);
  const unsigned companyDigits = tds::kPartitionDigits[f.partition].companyDigits;
  require(tds::fromGtin(gtin, companyDigits, f.filter, f.serial) == f);
  require(tds::parseSerial(std::to_string(f.serial)) == f.serial);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  switch (data.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {  // any 96 bits
      const epc96::Bits bits{data.ConsumeIntegral<std::uint64_t>(),
                             data.ConsumeIntegral<std::uint32_t>()};
      epc96::Fields f{};
      const bool hasRow = epc96::split(bits, f);
      const auto refusal = tds::check(f);
      if (f.header != tds::kSgtin96Header) {
        require(refusal && refusal->rule == tds::Sgtin96Rule::HeaderNotSgtin96);
      } else if (!hasRow) {
        require(refusal && refusal->rule == tds::Sgtin96Rule::PartitionWithoutRow);
      }
      if (!refusal) checkForms(f);
      break;
    }
    case 1: {  // a URI, either form
      const bool tag = data.ConsumeBool();
      const std::string uri =
          std::string(tag ? "urn:epc:tag:sgtin-96:" : "urn:epc:id:sgtin:") + gs1Text(data, 40);
      try {
        const epc96::Fields f = tds::fromUri(uri, 1);
        checkForms(f);
        require(form(tag ? tds::writeTagUri : tds::writePureIdentityUri, f) == uri);
      } catch (const tds::RefusedInput& e) {
        require(!std::string(e.what()).empty());
      }
      break;
    }
    default: {  // a GTIN, company prefix length, filter and serial
      const std::string gtin = gs1Text(data, 15);
      const std::string digits = gs1Text(data, 3);
      const std::string filter = gs1Text(data, 2);
      const std::string serial = gs1Text(data, 14);
      try {
        const epc96::Fields f = tds::fromGtin(gtin, tds::parseCompanyDigits(digits),
                                              tds::parseFilter(filter), tds::parseSerial(serial));
        checkForms(f);
        const std::string padded = std::string(tds::kGtinDigits - gtin.size(), '0') + gtin;
        require(form(tds::writeGtin14, f) == padded);
        require(std::to_string(f.serial) == serial && std::to_string(f.filter) == filter);
      } catch (const tds::RefusedInput& e) {
        require(!std::string(e.what()).empty());
      }
    }
  }
  return 0;
}
