// The encoder on any inputs, including batches, does exactly what the
// text-by-text encoder does from the same retained fields: same EPCs and URN
// bodies, same fields written, same error. Every EPC it hands out is 24
// upper-case hex digits and decodes back to the numbers it was made from, and
// a batch that does not throw hands out exactly as many EPCs as it was asked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <orvanel/window/convert.h>
#include <orvanel/window/decoder.h>
#include <orvanel/window/encoder.h>
#include <orvanel/window/errors.h>
#include "codec/text.h"
#include "fuzz/fuzz_input.h"
#include "tests/reference/reference_codec.h"

using namespace orvanel::window;

namespace {

void compareWithReference(orvanel::reference::EncoderAction action,
                          const orvanel::window::EncoderState& state) {
  using namespace orvanel::reference;
  const std::string difference = orvanel::reference::difference(
      run(Implementation::Codec, action, state), run(Implementation::Reference, action, state));
  if (difference.empty()) return;
  std::fprintf(stderr, "the codec differs from the text-by-text encoder: %s\n", difference.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace orvanel;
  FuzzedDataProvider data(bytes, size);
  constexpr std::u16string_view kMostlyDigits = u"01234567890123456789 -+$x";
  EncoderState state;
  state.inputs.upc = fuzz::text(data, 13, kMostlyDigits);
  state.inputs.serial = fuzz::text(data, 10, kMostlyDigits);
  state.inputs.partition = fuzz::text(data, 3, u"0123456789-");
  state.inputs.header = data.ConsumeBool() ? u"30" : fuzz::text(data, 3);
  state.inputs.filter = data.ConsumeBool() ? u"001" : fuzz::text(data, 4, u"01a");
  state.inputs.quantity = fuzz::text(data, 3, u"0123456789");
  const bool batch = data.ConsumeBool();
  // What earlier runs left in the retained fields.
  constexpr std::u16string_view kBits = u"0110 x";
  for (std::u16string* field :
       {&state.itemReference, &state.bits.header, &state.bits.filter, &state.bits.partition,
        &state.bits.company, &state.bits.item, &state.bits.serial, &state.urn}) {
    *field = fuzz::text(data, 40, kBits);
  }
  const bool prepareOnly = data.ConsumeBool();
  compareWithReference(batch         ? reference::EncoderAction::GenerateBatch
                       : prepareOnly ? reference::EncoderAction::PrepareFields
                                     : reference::EncoderAction::GenerateOne,
                       state);

  const std::u16string upc = state.inputs.upc;
  std::optional<std::int64_t> lastSerial;
  std::int64_t handedOut = 0;
  const auto quantity = TryTextToInt(state.inputs.quantity);
  const bool runs = state.inputs.upc.size() == 12 && state.inputs.serial.size() == 9;
  const EpcSink check = [&](const std::u16string& epc, const std::u16string& urn) {
    if (epc.size() != 24) std::abort();
    for (const char16_t c : epc) {
      if (!IsHexDigit(c) || (c >= u'a' && c <= u'f')) std::abort();
    }
    DecoderOutputs out;
    if (!Decode(epc, out) || out.urn != urn) std::abort();
    if (out.company != IntToText(TextToInt(upc.substr(0, 6)))) std::abort();
    if (out.item != IntToText(TextToInt(upc.substr(6, 5)))) std::abort();
    if (out.partition != IntToText(TextToInt(state.inputs.partition))) std::abort();
    const std::int64_t serial = BitStrToInt(HexStrToBitStr(epc).substr(58));
    if (out.serial != IntToText(serial) || (batch && serial > kLastSerial)) std::abort();
    if (lastSerial && serial <= *lastSerial) std::abort();
    lastSerial = serial;
    ++handedOut;
  };
  try {
    batch ? GenerateBatch(state, check) : void(GenerateOne(state, check));
  } catch (const CodecError&) {
    return 0;
  }
  if (batch && runs && quantity && *quantity > 0 && handedOut != *quantity) std::abort();
  return 0;
}
