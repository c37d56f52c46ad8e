// Times the codec's decodeHex then tagUri on a file of hex EPCs, one a line, as
// bench/schemes_vs_epc_tds.js times epc-tds on the same file: per scheme and for
// the whole mixed stream, in-process, the median of several rounds. Two ways:
// the calls that return values (an Epc, a std::string per EPC), and the calls a
// stream reader makes, into an Epc and a string kept from one EPC to the next.
// Usage: decode_schemes FILE [ROUNDS]
// Prints "SCHEME COUNT NS_PER_EPC_VALUES NS_PER_EPC_STREAM" lines, the mixed
// stream as scheme "all".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "codec/tds/epc.h"

namespace {

using orvanel::tds::appendText;
using orvanel::tds::decodeHex;
using orvanel::tds::tagUri;

// EPCs held one after the other in one buffer, as a reader's log is read, so
// that the timing is the codec's and not that of hex scattered over the heap.
struct Lines {
  std::string text;
  std::vector<std::string_view> views;
  explicit Lines(const std::vector<std::string>& lines) {
    for (const auto& line : lines) text += line;
    std::size_t at = 0;
    for (const auto& line : lines) {
      views.emplace_back(text.data() + at, line.size());
      at += line.size();
    }
  }
  std::size_t size() const { return views.size(); }
};

// The characters of every tag URI written, so that no call is left out.
std::size_t decodeValues(const Lines& lines) {
  std::size_t written = 0;
  for (std::string_view hex : lines.views) {
    auto epc = decodeHex(hex);
    if (!epc) continue;
    auto uri = tagUri(*epc);
    if (uri) written += uri->size();
  }
  return written;
}

std::size_t decodeStream(const Lines& lines) {
  std::size_t written = 0;
  orvanel::tds::NumberedEpc epc;
  std::string uri;
  for (std::string_view hex : lines.views) {
    if (decodeHex(hex, epc)) continue;
    uri.clear();
    if (!appendText(epc, orvanel::tds::Level::TagUri, uri)) written += uri.size();
  }
  return written;
}

// Median ns per EPC over `rounds` rounds.
double time(const Lines& lines, int rounds, std::size_t& sink,
            std::size_t (*decodeAll)(const Lines&)) {
  std::vector<double> ns;
  sink += decodeAll(lines);  // caches and branch predictors warmed, untimed
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    sink += decodeAll(lines);
    const auto stop = std::chrono::steady_clock::now();
    ns.push_back(std::chrono::duration<double, std::nano>(stop - start).count() /
                 double(lines.size()));
  }
  std::sort(ns.begin(), ns.end());
  return ns[ns.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: decode_schemes FILE [ROUNDS]\n";
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  std::ifstream in(argv[1]);
  std::vector<std::string> all;
  std::map<std::string, std::vector<std::string>> byScheme;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    auto epc = decodeHex(line);
    if (!epc) {
      std::cerr << "decode_schemes: not an EPC: " << line << '\n';
      return 1;
    }
    byScheme[std::string(epc->scheme->name)].push_back(line);
    all.push_back(line);
  }
  if (all.empty()) {
    std::cerr << "decode_schemes: no EPCs in " << argv[1] << '\n';
    return 1;
  }
  std::size_t sink = 0;
  auto print = [&](const char* name, const Lines& lines) {
    const double values = time(lines, rounds, sink, decodeValues);
    std::printf("%s %zu %.1f %.1f\n", name, lines.size(), values,
                time(lines, rounds, sink, decodeStream));
  };
  for (const auto& [name, lines] : byScheme) print(name.c_str(), Lines(lines));
  print("all", Lines(all));
  return sink == 0;  // every EPC wrote a URI
}
