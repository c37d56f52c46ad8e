// What the C interface adds to the C++ call it wraps, against that call as its yardstick, on the
// mixed reads of a stream: an EPC read from hex and from a tag URI, written as a tag URI and as a
// Digital Link. Both go through liborvanel.so as a program of either language would.
#include <benchmark/benchmark.h>
#include <orvanel/orvanel.h>
#include <orvanel/epc.hpp>

#include <array>
#include <cstring>
#include <string>

#include "bench/ratio_reporter.h"

namespace {

constexpr std::array<const char*, 4> kTexts = {
    "3074257BF7194E4000001A85", "urn:epc:tag:sgtin-198:3.0614141.812345.a%2Fb",
    "F7380614141123458046A140", "urn:epc:tag:sscc-96:2.0614141.1123456789"};

// Read a text, write two forms, as a C++ program does.
void ReadWriteCpp(benchmark::State& state) {
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    const char* text = kTexts[i++ % kTexts.size()];
    auto epc = orvanel::Epc::read(text);
    out.clear();
    (void)epc->appendTo(orvanel::Form::TagUri, orvanel::kDefaultDigitalLinkStem, out);
    (void)epc->appendTo(orvanel::Form::DigitalLink, orvanel::kDefaultDigitalLinkStem, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(ReadWriteCpp);

// The same through the C interface: a handle made and freed, the forms into a caller's buffer.
void ReadWriteC(benchmark::State& state) {
  char buffer[256];
  std::size_t i = 0;
  orvanel_refusal refusal;
  for (auto _ : state) {
    const char* text = kTexts[i++ % kTexts.size()];
    orvanel_epc* epc = orvanel_epc_read(text, std::strlen(text), nullptr, &refusal);
    orvanel_epc_write(epc, ORVANEL_FORM_TAG_URI, nullptr, buffer, sizeof buffer, &refusal);
    orvanel_epc_write(epc, ORVANEL_FORM_DIGITAL_LINK, nullptr, buffer, sizeof buffer, &refusal);
    benchmark::DoNotOptimize(buffer);
    orvanel_epc_free(epc);
  }
}
BENCHMARK(ReadWriteC);

}  // namespace

int main(int argc, char** argv) {
  orvanel::bench::runWithRatios(argc, argv, {{"ReadWriteC", "ReadWriteCpp"}});
}
