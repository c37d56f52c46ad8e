// A console reporter that also sets each benchmark against its yardstick:
// after the usual output, one line per pair with both times and their ratio,
// taken from the medians when repetitions are asked for and from the single
// run otherwise. Times are CPU time, or real time for benchmarks that use it.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace orvanel::bench {

struct Comparison {
  std::string measured;   // benchmark name, e.g. "EncodeOne"
  std::string yardstick;  // e.g. "EncodeOneFloor"
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Comparison> comparisons);
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::vector<Comparison> comparisons_;
  std::map<std::string, double> nanoseconds_;
};

// Runs the benchmarks picked on the command line, with a RatioReporter on the
// console and Google Benchmark's own reporters for the other formats.
void runWithRatios(int& argc, char** argv, std::vector<Comparison> comparisons);

}  // namespace orvanel::bench
