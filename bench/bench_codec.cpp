// Codec timings: one EPC each way, the integer parser, and a full batch, each
// next to the least work the same result needs (bench/floor.h). The floors
// are checked against the codec, byte for byte, before anything is timed.
#include <benchmark/benchmark.h>

#include <cstdio>

#include <orvanel/window/convert.h>
#include <orvanel/window/decoder.h>
#include <orvanel/window/encoder.h>
#include "bench/floor.h"
#include "bench/ratio_reporter.h"
#include "codec/text.h"

using namespace orvanel::window;

namespace orvanel {
namespace {

constexpr std::u16string_view kEpc = u"30340131C8616E40112A8801";
constexpr int kBatch = 9999;

EncoderState defaults(std::u16string quantity = u"0") {
  EncoderState state;
  state.inputs = {u"019570997696", u"288000001", u"5", u"30", u"001", std::move(quantity)};
  return state;
}

floor::EncodeInputs floorInputs(const EncoderInputs& in) {
  return {in.header, in.filter, in.partition, in.upc, in.serial};
}

void EncodeOne(benchmark::State& run) {
  EncoderState state = defaults();
  std::size_t count = 0;
  const EpcSink sink = [&](const std::u16string&, const std::u16string&) { ++count; };
  for (auto _ : run) benchmark::DoNotOptimize(GenerateOne(state, sink));
  run.SetItemsProcessed(static_cast<std::int64_t>(count));
}
BENCHMARK(EncodeOne);

void EncodeOneFloor(benchmark::State& run) {
  const EncoderState state = defaults();
  floor::Encoded out;
  for (auto _ : run) {
    floor::encode(floorInputs(state.inputs), out);
    benchmark::DoNotOptimize(out.epc.data());
  }
  run.SetItemsProcessed(run.iterations());
}
BENCHMARK(EncodeOneFloor);

void DecodeOne(benchmark::State& run) {
  DecoderOutputs out;
  for (auto _ : run) benchmark::DoNotOptimize(Decode(kEpc, out));
  run.SetItemsProcessed(run.iterations());
}
BENCHMARK(DecodeOne);

void DecodeOneFloor(benchmark::State& run) {
  floor::Decoded out;
  for (auto _ : run) {
    floor::decode(kEpc, out);
    benchmark::DoNotOptimize(out.urn.data());
  }
  run.SetItemsProcessed(run.iterations());
}
BENCHMARK(DecodeOneFloor);

void ParseInteger(benchmark::State& run) {
  for (auto _ : run) benchmark::DoNotOptimize(TextToInt(u"288000001"));
}
BENCHMARK(ParseInteger);

void Batch9999(benchmark::State& run) {
  for (auto _ : run) {
    EncoderState state = defaults(IntToText(kBatch));
    std::vector<std::u16string> list;
    list.reserve(kBatch);
    GenerateBatch(state, appendTo(list));
    benchmark::DoNotOptimize(list.data());
  }
  run.SetItemsProcessed(run.iterations() * kBatch);
}
BENCHMARK(Batch9999)->Unit(benchmark::kMillisecond);

void Batch9999Floor(benchmark::State& run) {
  for (auto _ : run) {
    const EncoderState state = defaults(IntToText(kBatch));
    std::vector<std::u16string> list;
    list.reserve(kBatch);
    floor::Encoded out;
    floor::encodeBatch(floorInputs(state.inputs), kBatch, list, out);
    benchmark::DoNotOptimize(list.data());
  }
  run.SetItemsProcessed(run.iterations() * kBatch);
}
BENCHMARK(Batch9999Floor)->Unit(benchmark::kMillisecond);

bool same(const char* what, const std::u16string& codec, const std::u16string& floor) {
  if (codec == floor) return true;
  std::fprintf(stderr, "floor differs from the codec in %s: \"%s\" against \"%s\"\n", what,
               toUtf8(codec).c_str(), toUtf8(floor).c_str());
  return false;
}

// The floors must produce exactly what the codec produces, or their timings
// mean nothing.
bool floorsMatchTheCodec() {
  bool ok = true;

  EncoderState one = defaults();
  std::u16string epc;
  GenerateOne(one, [&](const std::u16string& e, const std::u16string&) { epc = e; });
  floor::Encoded encoded;
  floor::encode(floorInputs(one.inputs), encoded);
  ok &= same("EncodeOne epc", epc, encoded.epc);
  ok &= same("EncodeOne urn", one.urn, encoded.urn);

  DecoderOutputs decoded;
  Decode(kEpc, decoded);
  floor::Decoded plain;
  floor::decode(kEpc, plain);
  ok &= same("DecodeOne bits", decoded.bitsDisplay, plain.bits);
  ok &= same("DecodeOne header", decoded.header, plain.header);
  ok &= same("DecodeOne filter", decoded.filter, plain.filter);
  ok &= same("DecodeOne partition", decoded.partition, plain.partition);
  ok &= same("DecodeOne company", decoded.company, plain.company);
  ok &= same("DecodeOne item", decoded.item, plain.item);
  ok &= same("DecodeOne serial", decoded.serial, plain.serial);
  ok &= same("DecodeOne urn", decoded.urn, plain.urn);

  EncoderState batch = defaults(IntToText(kBatch));
  const EncoderInputs inputs = batch.inputs;
  std::vector<std::u16string> list;
  GenerateBatch(batch, appendTo(list));
  std::vector<std::u16string> plainList;
  floor::Encoded last;
  floor::encodeBatch(floorInputs(inputs), kBatch, plainList, last);
  if (list != plainList) {
    std::fprintf(stderr, "floor differs from the codec in the Batch9999 list\n");
    ok = false;
  }
  ok &= same("Batch9999 urn", batch.urn, last.urn);
  return ok;
}

}  // namespace
}  // namespace orvanel

int main(int argc, char** argv) {
  if (!orvanel::floorsMatchTheCodec()) return 1;
  orvanel::bench::runWithRatios(argc, argv,
                                {{"EncodeOne", "EncodeOneFloor"},
                                 {"DecodeOne", "DecodeOneFloor"},
                                 {"Batch9999", "Batch9999Floor"}});
  return 0;
}
