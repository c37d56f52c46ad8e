// The encoder and decoder as first written, text by text: every field is a
// text of '0'/'1' characters or hex digits, and every number passes through
// the conversion routines of <orvanel/window/convert.h>. The codec's own encoder and
// decoder work on integers instead; tests and fuzz targets hold them to this
// version on every input: same outputs, same partial writes, same errors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <orvanel/window/decoder.h>
#include <orvanel/window/encoder.h>

namespace orvanel::reference {

using window::DecoderOutputs;
using window::EncoderState;
using window::EpcSink;

void PrepareFields(EncoderState& state);
bool GenerateOne(EncoderState& state, const EpcSink& sink);
void GenerateBatch(EncoderState& state, const EpcSink& sink);
bool Decode(std::u16string_view epc, DecoderOutputs& out);

}  // namespace orvanel::reference

namespace orvanel::reference {

enum class EncoderAction { PrepareFields, GenerateOne, GenerateBatch };
enum class Implementation { Codec, Reference };

// What one run did: the EPCs and URN bodies handed out, what it returned, the
// error that ended it ("" for none, else its type and message) and the state
// it left.
struct EncoderRun {
  std::vector<std::u16string> epcs, urns;
  bool generated = false;
  std::string error;
  EncoderState state;
};

struct DecoderRun {
  bool decoded = false;
  std::string error;
  DecoderOutputs outputs;
};

EncoderRun run(Implementation which, EncoderAction action, const EncoderState& before);
DecoderRun run(Implementation which, std::u16string_view epc, const DecoderOutputs& before);

// "" when both runs did the same, else the first difference found.
std::string difference(const EncoderRun& codec, const EncoderRun& reference);
std::string difference(const DecoderRun& codec, const DecoderRun& reference);

}  // namespace orvanel::reference
