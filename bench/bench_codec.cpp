// Codec timings: one EPC each way, the integer parser, and a full batch.
#include <benchmark/benchmark.h>

#include "codec/convert.h"
#include "codec/decoder.h"
#include "codec/encoder.h"

namespace orvanel {
namespace {

EncoderState defaults(std::u16string quantity = u"0") {
  EncoderState state;
  state.inputs = {u"019570997696", u"288000001", u"5", u"30", u"001", std::move(quantity)};
  return state;
}

void EncodeOne(benchmark::State& run) {
  EncoderState state = defaults();
  std::size_t count = 0;
  const EpcSink sink = [&](const std::u16string&, const std::u16string&) { ++count; };
  for (auto _ : run) benchmark::DoNotOptimize(GenerateOne(state, sink));
  run.SetItemsProcessed(static_cast<std::int64_t>(count));
}
BENCHMARK(EncodeOne);

void DecodeOne(benchmark::State& run) {
  DecoderOutputs out;
  for (auto _ : run) benchmark::DoNotOptimize(Decode(u"30340131C8616E40112A8801", out));
  run.SetItemsProcessed(run.iterations());
}
BENCHMARK(DecodeOne);

void ParseInteger(benchmark::State& run) {
  for (auto _ : run) benchmark::DoNotOptimize(TextToInt(u"288000001"));
}
BENCHMARK(ParseInteger);

void Batch9999(benchmark::State& run) {
  for (auto _ : run) {
    EncoderState state = defaults(u"9999");
    std::vector<std::u16string> list;
    list.reserve(9999);
    GenerateBatch(state, appendTo(list));
    benchmark::DoNotOptimize(list.data());
  }
  run.SetItemsProcessed(run.iterations() * 9999);
}
BENCHMARK(Batch9999)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvanel
