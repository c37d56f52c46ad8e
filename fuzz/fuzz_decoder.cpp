// The decoder on any UTF-16 text does exactly what the text-by-text decoder
// does from the same earlier outputs (same outputs, same partial writes, same
// error), and a decoded EPC re-assembles to its own bits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <orvanel/window/convert.h>
#include <orvanel/window/decoder.h>
#include <orvanel/window/errors.h>
#include <orvanel/window/sgtin96.h>
#include "codec/sgtin96_layout.h"
#include "fuzz/fuzz_input.h"
#include "tests/reference/reference_codec.h"

using namespace orvanel::window;

namespace {

std::u16string bitsOf(std::int64_t value, std::size_t width) {
  std::u16string bits(width, u'0');
  for (std::size_t i = 0; i < width; ++i) {
    if ((value >> i) & 1) bits[width - 1 - i] = u'1';
  }
  return bits;
}

std::int64_t number(const std::u16string& decimal) {
  std::int64_t value = 0;
  for (const char16_t c : decimal) value = value * 10 + (c - u'0');
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace orvanel;
  FuzzedDataProvider data(bytes, size);
  const bool exact = data.ConsumeIntegralInRange<int>(0, 7) != 0;
  std::u16string epc = fuzz::text(data, exact ? 24 : 30, u"0123456789abcdefABCDEF");
  if (exact) epc.resize(24, u'0');

  DecoderOutputs before;  // what earlier decodes left
  for (std::u16string* field :
       {&before.workingBits, &before.bitsDisplay, &before.header, &before.filter, &before.partition,
        &before.company, &before.item, &before.serial, &before.urn}) {
    *field = fuzz::text(data, 8);
  }
  {
    using namespace reference;
    const std::string difference = reference::difference(
        run(Implementation::Codec, epc, before), run(Implementation::Reference, epc, before));
    if (!difference.empty()) {
      std::fprintf(stderr, "the codec differs from the text-by-text decoder: %s\n",
                   difference.c_str());
      std::abort();
    }
  }

  DecoderOutputs out;
  out.company = u"previous";
  try {
    if (!Decode(epc, out)) {
      if (epc.size() == 24 || out.company != u"previous") std::abort();
      return 0;
    }
  } catch (const ConversionError&) {
    if (out.company != u"previous" || !out.bitsDisplay.empty()) std::abort();
    return 0;
  } catch (const InvalidInputError&) {
    if (out.partition != u"7" || !out.company.empty() || !out.urn.empty()) std::abort();
    return 0;
  }

  const auto row = sgtin96::partitionRow(number(out.partition));
  if (!row || !out.workingBits.empty()) std::abort();
  const std::u16string rebuilt =
      HexStrToBitStr(out.header) + out.filter + bitsOf(number(out.partition), 3) +
      bitsOf(number(out.company), row->companyBits) + bitsOf(number(out.item), row->itemBits) +
      bitsOf(number(out.serial), sgtin96::kSerial.width);
  if (rebuilt != HexStrToBitStr(epc) || rebuilt != out.bitsDisplay) std::abort();
  if (out.urn != out.company + u"." + out.item + u"." + out.serial) std::abort();
  return 0;
}
