#include <typeinfo>
#include <utility>

#include <orvanel/window/errors.h>
#include "codec/text.h"
#include "tests/reference/reference_codec.h"

using namespace orvanel::window;

namespace orvanel::reference {
namespace {

template <typename Action>
std::string errorOf(Action action) {
  try {
    action();
  } catch (const CodecError& e) {
    return std::string(typeid(e).name()) + ": " + e.what();
  }
  return {};
}

using Field = std::pair<const char*, std::u16string>;

std::vector<Field> fieldsOf(const EncoderState& s) {
  const EncoderInputs& in = s.inputs;
  const EncodeBitFields& b = s.bits;
  return {{"upc", in.upc},
          {"serial", in.serial},
          {"partition", in.partition},
          {"header", in.header},
          {"filter", in.filter},
          {"quantity", in.quantity},
          {"itemReference", s.itemReference},
          {"header bits", b.header},
          {"filter bits", b.filter},
          {"partition bits", b.partition},
          {"company bits", b.company},
          {"item bits", b.item},
          {"serial bits", b.serial},
          {"urn", s.urn}};
}

std::vector<Field> fieldsOf(const DecoderOutputs& o) {
  return {{"workingBits", o.workingBits},
          {"bitsDisplay", o.bitsDisplay},
          {"header", o.header},
          {"filter", o.filter},
          {"partition", o.partition},
          {"company", o.company},
          {"item", o.item},
          {"serial", o.serial},
          {"urn", o.urn}};
}

std::string differentField(const std::vector<Field>& codec, const std::vector<Field>& reference) {
  for (std::size_t i = 0; i < codec.size(); ++i) {
    if (codec[i].second != reference[i].second) {
      return std::string(codec[i].first) + ": \"" + toUtf8(codec[i].second) + "\" against \"" +
             toUtf8(reference[i].second) + "\"";
    }
  }
  return {};
}

std::string differentError(const std::string& codec, const std::string& reference) {
  if (codec == reference) return {};
  return "error: \"" + codec + "\" against \"" + reference + "\"";
}

}  // namespace

EncoderRun run(Implementation which, EncoderAction action, const EncoderState& before) {
  EncoderRun result;
  result.state = before;
  const bool codec = which == Implementation::Codec;
  const EpcSink sink = [&result](const std::u16string& epc, const std::u16string& urn) {
    result.epcs.push_back(epc);
    result.urns.push_back(urn);
  };
  EncoderState& state = result.state;
  result.error = errorOf([&] {
    switch (action) {
      case EncoderAction::PrepareFields:
        codec ? window::PrepareFields(state) : reference::PrepareFields(state);
        break;
      case EncoderAction::GenerateOne:
        result.generated =
            codec ? window::GenerateOne(state, sink) : reference::GenerateOne(state, sink);
        break;
      case EncoderAction::GenerateBatch:
        codec ? window::GenerateBatch(state, sink) : reference::GenerateBatch(state, sink);
        break;
    }
  });
  return result;
}

DecoderRun run(Implementation which, std::u16string_view epc, const DecoderOutputs& before) {
  DecoderRun result;
  result.outputs = before;
  const bool codec = which == Implementation::Codec;
  result.error = errorOf([&] {
    result.decoded =
        codec ? window::Decode(epc, result.outputs) : reference::Decode(epc, result.outputs);
  });
  return result;
}

std::string difference(const EncoderRun& codec, const EncoderRun& reference) {
  if (auto d = differentError(codec.error, reference.error); !d.empty()) return d;
  if (codec.generated != reference.generated) return "generated";
  if (codec.epcs != reference.epcs) return "EPCs handed out";
  if (codec.urns != reference.urns) return "URN bodies handed out";
  return differentField(fieldsOf(codec.state), fieldsOf(reference.state));
}

std::string difference(const DecoderRun& codec, const DecoderRun& reference) {
  if (auto d = differentError(codec.error, reference.error); !d.empty()) return d;
  if (codec.decoded != reference.decoded) return "decoded";
  return differentField(fieldsOf(codec.outputs), fieldsOf(reference.outputs));
}

}  // namespace orvanel::reference
