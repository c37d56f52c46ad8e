#include "bench/floor.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <orvanel/window/convert.h>
#include <orvanel/window/sgtin96.h>

#include "codec/sgtin96_layout.h"

using namespace orvanel::window;

namespace orvanel::floor {
namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

constexpr std::array<std::uint8_t, 128> kHexValues = [] {
  std::array<std::uint8_t, 128> values{};
  for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<std::uint8_t>(d);
  for (int d = 0; d < 6; ++d) values['A' + d] = values['a' + d] = static_cast<std::uint8_t>(10 + d);
  return values;
}();

// The four bit characters of each hex digit's value.
constexpr char16_t kNibbleBits[16][4] = {
    {'0', '0', '0', '0'}, {'0', '0', '0', '1'}, {'0', '0', '1', '0'}, {'0', '0', '1', '1'},
    {'0', '1', '0', '0'}, {'0', '1', '0', '1'}, {'0', '1', '1', '0'}, {'0', '1', '1', '1'},
    {'1', '0', '0', '0'}, {'1', '0', '0', '1'}, {'1', '0', '1', '0'}, {'1', '0', '1', '1'},
    {'1', '1', '0', '0'}, {'1', '1', '0', '1'}, {'1', '1', '1', '0'}, {'1', '1', '1', '1'}};

std::uint64_t hexValue(char16_t c) { return kHexValues[c & 0x7F]; }

std::uint64_t number(std::u16string_view digits) {
  std::uint64_t value = 0;
  for (const char16_t c : digits) value = value * 10 + (c - u'0');
  return value;
}

void writeHex(std::uint64_t high, std::uint64_t low, char16_t* out) {
  for (int i = 0; i < 16; ++i) out[i] = kHexDigits[(high >> (60 - 4 * i)) & 0xF];
  for (int i = 0; i < 8; ++i) out[16 + i] = kHexDigits[(low >> (28 - 4 * i)) & 0xF];
}

// Everything of the EPC but the serial, parsed once.
struct Prefix {
  std::uint64_t high;  // bits 1 to 58, in place
  std::uint64_t company, item;
};

Prefix parsePrefix(const EncodeInputs& in) {
  const std::uint64_t header = hexValue(in.header[0]) << 4 | hexValue(in.header[1]);
  const std::uint64_t filter =
      std::uint64_t(in.filter[0] - u'0') << 2 | (in.filter[1] - u'0') << 1 | (in.filter[2] - u'0');
  const std::uint64_t partition = in.partition[0] - u'0';
  const std::uint64_t company = number(in.upc.substr(0, 6));
  const std::uint64_t item = number(in.upc.substr(6, 5));
  const std::size_t itemBits = sgtin96::kPartitionTable[partition].itemBits;
  return {header << 56 | filter << 53 | partition << 50 | (company << itemBits | item) << 6,
          company, item};
}

}  // namespace

void encode(const EncodeInputs& in, Encoded& out) {
  const Prefix prefix = parsePrefix(in);
  const std::uint64_t serial = number(in.serial);
  out.epc.resize(24);
  writeHex(prefix.high | serial >> 32, serial & 0xFFFFFFFF, out.epc.data());
  window::formUrnBody(prefix.company, prefix.item, serial, out.urn);
}

void encodeBatch(const EncodeInputs& in, int quantity, std::vector<std::u16string>& list,
                 Encoded& out) {
  const Prefix prefix = parsePrefix(in);
  std::uint64_t serial = number(in.serial);
  for (int i = 0; i < quantity; ++i, ++serial) {
    char16_t epc[24];
    writeHex(prefix.high | serial >> 32, serial & 0xFFFFFFFF, epc);
    list.emplace_back(epc, 24);
    window::formUrnBody(prefix.company, prefix.item, serial, out.urn);
  }
}

void decode(std::u16string_view epc, Decoded& out) {
  std::uint64_t high = 0, low = 0;
  for (int i = 0; i < 16; ++i) high = high << 4 | hexValue(epc[i]);
  for (int i = 16; i < 24; ++i) low = low << 4 | hexValue(epc[i]);

  out.bits.resize(96);
  for (int i = 0; i < 24; ++i) {
    std::copy_n(kNibbleBits[hexValue(epc[i])], 4, out.bits.data() + 4 * i);
  }

  out.header.assign({kHexDigits[high >> 60], kHexDigits[(high >> 56) & 0xF]});
  out.filter.assign(out.bits, 8, 3);
  const std::uint64_t partition = (high >> 50) & 7;
  out.partition.assign(1, kHexDigits[partition]);

  const std::size_t itemBits = sgtin96::kPartitionTable[partition].itemBits;
  const std::uint64_t companyItem = (high >> 6) & ((std::uint64_t{1} << 44) - 1);
  const std::uint64_t company = companyItem >> itemBits;
  const std::uint64_t item = companyItem & ((std::uint64_t{1} << itemBits) - 1);
  const std::uint64_t serial = (high & 0x3F) << 32 | low;
  out.company.clear();
  AppendIntText(company, out.company);
  out.item.clear();
  AppendIntText(item, out.item);
  out.serial.clear();
  AppendIntText(serial, out.serial);
  out.urn.assign(out.company);
  out.urn += u'.';
  out.urn += out.item;
  out.urn += u'.';
  out.urn += out.serial;
}

}  // namespace orvanel::floor
