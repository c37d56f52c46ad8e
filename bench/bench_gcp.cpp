// GS1's GCP length table at a million prefixes (the published one holds about
// a tenth of that): import (parse, check, build, write the compact form) from
// each published form, loading the compact copy, and one lookup. The compact
// size and the trie's nodes are reported as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/tds/gcp.h"

namespace orvanel::tds {
namespace {

constexpr std::size_t kPrefixes = 1'000'000;

struct Texts {
  std::string xml, json;
  std::vector<std::string> hits;  // GTIN-13 alignments starting with a listed prefix
};

// Distinct prefixes of 7 to 11 digits, each its own GCP. The length follows
// from the first five digits, as a GS1 Member Organisation sets it per range,
// so no prefix lies inside another's GCP.
const Texts& texts() {
  static const Texts t = [] {
    Texts out;
    std::mt19937_64 random(20251103);
    std::vector<std::string> prefixes;
    out.xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<GCPPrefixFormatList date=\"2025-11-03T10:00:00Z\">\n";
    out.json = R"({"GCPPrefixFormatList":{"date":"2025-11-03T10:00:00Z","entry":[)";
    while (prefixes.size() < kPrefixes) {
      while (prefixes.size() < kPrefixes) {
        std::string p = std::to_string(random() % 10'000'000'000'000ull);
        p.insert(0, 13 - p.size(), '0');
        const unsigned length = 7 + unsigned(std::stoul(p.substr(0, 5)) % 5);
        p.resize(length);
        prefixes.push_back(std::move(p));
      }
      std::sort(prefixes.begin(), prefixes.end());
      prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
    }
    for (const auto& p : prefixes) {
      const std::string length = std::to_string(p.size());
      out.xml += "  <entry prefix=\"" + p + "\" gcpLength=\"" + length + "\"/>\n";
      out.json += (&p == &prefixes.front() ? "" : ",");
      out.json += "{\"prefix\":\"" + p + "\",\"gcpLength\":" + length + "}";
    }
    out.xml += "</GCPPrefixFormatList>\n";
    out.json += "]}}\n";
    for (std::size_t i = 0; i < 4096; ++i) {
      std::string key = prefixes[random() % prefixes.size()];
      while (key.size() < 13) key += char('0' + random() % 10);
      out.hits.push_back(std::move(key));
    }
    return out;
  }();
  return t;
}

void import(benchmark::State& state, const std::string& text) {
  std::size_t compact = 0, nodes = 0, entries = 0;
  for (auto _ : state) {
    auto table = parseGcpPrefixList(text);
    if (!table) {
      state.SkipWithError("refused");
      return;
    }
    const std::string bytes = table->serialise();
    benchmark::DoNotOptimize(bytes.data());
    compact = bytes.size(), nodes = table->nodes(), entries = table->size();
  }
  state.counters["entries"] = double(entries);
  state.counters["source_bytes"] = double(text.size());
  state.counters["compact_bytes"] = double(compact);
  state.counters["nodes"] = double(nodes);
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

void BM_GcpImportXml(benchmark::State& state) { import(state, texts().xml); }
void BM_GcpImportJson(benchmark::State& state) { import(state, texts().json); }

void BM_GcpLoadCompact(benchmark::State& state) {
  const std::string bytes = parseGcpPrefixList(texts().xml)->serialise();
  for (auto _ : state) {
    auto table = GcpTable::deserialise(bytes);
    benchmark::DoNotOptimize(table->size());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}

void lookups(benchmark::State& state, const std::vector<std::string>& keys) {
  const GcpTable table = *parseGcpPrefixList(texts().xml);
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const auto length = table.lookup(keys[i++ & 4095]);
    benchmark::DoNotOptimize(length);
    found += length.has_value();
  }
  state.counters["found"] = double(found) / double(state.iterations());
}

void BM_GcpLookupHit(benchmark::State& state) { lookups(state, texts().hits); }

void BM_GcpLookupRandom(benchmark::State& state) {
  std::mt19937_64 random(7);
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < 4096; ++i) {
    std::string key = std::to_string(random() % 10'000'000'000'000ull);
    keys.push_back(std::string(13 - key.size(), '0') + key);
  }
  lookups(state, keys);
}

BENCHMARK(BM_GcpImportXml)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GcpImportJson)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GcpLoadCompact)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GcpLookupHit);
BENCHMARK(BM_GcpLookupRandom);

}  // namespace
}  // namespace orvanel::tds

BENCHMARK_MAIN();
