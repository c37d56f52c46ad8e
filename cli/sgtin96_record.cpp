#include "cli/sgtin96_record.h"

#include <orvanel/sgtin96.hpp>
#include "codec/sgtin96_layout.h"

namespace orvanel::cli::sgtin96 {
namespace {

char* writeHeaderHex(unsigned header, char* at) {
  *at++ = epc96::hexDigit<char>(header >> 4);
  *at++ = epc96::hexDigit<char>(header);
  return at;
}

char* writeUrnBody(const epc96::Fields& f, char* at) {
  at = epc96::writeDecimal(f.company, at);
  *at++ = '.';
  at = epc96::writeDecimal(f.item, at);
  *at++ = '.';
  return epc96::writeDecimal(f.serial, at);
}

}  // namespace

void Record::fillTds(std::string_view epc, const epc96::Fields& f) {
  start(epc);
  add(writeHeaderHex(f.header, at_));
  add(epc96::writeDecimal(f.filter, at_));
  add(epc96::writeDecimal(f.partition, at_));
  add(orvanel::sgtin96::writeCompanyPrefix(f, at_));
  add(orvanel::sgtin96::writeItemReference(f, at_));
  add(epc96::writeDecimal(f.serial, at_));
  add(orvanel::sgtin96::writePureIdentityUri(f, at_));
  add(orvanel::sgtin96::writeTagUri(f, at_));
  add(orvanel::sgtin96::writeGtin14(f, at_));
  add(writeUrnBody(f, at_));
}

void Record::fillRaw(std::string_view epc, const epc96::Fields& f) {
  start(epc);
  add(writeHeaderHex(f.header, at_));
  for (int bit = static_cast<int>(orvanel::sgtin96::kFilter.width) - 1; bit >= 0; --bit) {
    *at_++ = static_cast<char>('0' + ((f.filter >> bit) & 1));
  }
  add(at_);
  add(epc96::writeDecimal(f.partition, at_));
  add(epc96::writeDecimal(f.company, at_));
  add(epc96::writeDecimal(f.item, at_));
  add(epc96::writeDecimal(f.serial, at_));
  add(writeUrnBody(f, at_));
}

void Record::fillShort(std::string_view epc, const epc96::Fields& f, bool withUrn) {
  start(epc);
  if (withUrn) add(writeUrnBody(f, at_));
}

}  // namespace orvanel::cli::sgtin96
