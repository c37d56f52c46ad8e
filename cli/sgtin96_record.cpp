#include "sgtin96_record.h"

#include <bit>

#include "common.h"

namespace orvanel::cli::sgtin96 {
namespace {

using orvanel::sgtin96::Fields;

char* writeUrnBody(const Fields& f, char* at) {
  at = writeDecimal(f.company, at);
  *at++ = '.';
  at = writeDecimal(f.item, at);
  *at++ = '.';
  return writeDecimal(f.serial, at);
}

}  // namespace

void Record::fillTds(std::string_view epc, const Fields& f) {
  start(epc);
  add(writeHexByte(static_cast<unsigned char>(f.header), at_));
  add(writeDecimal(f.filter, at_));
  add(writeDecimal(f.partition, at_));
  add(orvanel::sgtin96::writeCompanyPrefix(f, at_));
  add(orvanel::sgtin96::writeItemReference(f, at_));
  add(orvanel::sgtin96::writeSerial(f, at_));
  add(orvanel::sgtin96::writePureIdentityUri(f, at_));
  add(orvanel::sgtin96::writeTagUri(f, at_));
  add(orvanel::sgtin96::writeGtin14(f, at_));
  add(writeUrnBody(f, at_));
}

void Record::fillRaw(std::string_view epc, const Fields& f) {
  start(epc);
  add(writeHexByte(static_cast<unsigned char>(f.header), at_));
  for (int bit = std::bit_width(orvanel::sgtin96::kLastFilter) - 1; bit >= 0; --bit) {
    *at_++ = static_cast<char>('0' + ((f.filter >> bit) & 1));
  }
  add(at_);
  add(writeDecimal(f.partition, at_));
  add(writeDecimal(f.company, at_));
  add(writeDecimal(f.item, at_));
  add(writeDecimal(f.serial, at_));
  add(writeUrnBody(f, at_));
}

void Record::fillShort(std::string_view epc, const Fields& f, bool withUrn) {
  start(epc);
  if (withUrn) add(writeUrnBody(f, at_));
}

}  // namespace orvanel::cli::sgtin96
