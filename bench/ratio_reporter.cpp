#include "bench/ratio_reporter.h"

#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <utility>

namespace orvanel::bench {
namespace {

constexpr double kNanosecondsPerSecond = 1e9;

double nanoseconds(const benchmark::BenchmarkReporter::Run& run) {
  const double perIteration =
      run.run_name.time_type.empty() ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
  return perIteration * kNanosecondsPerSecond / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

std::string format(double ns) {
  char text[32];
  if (ns >= 1e6) {
    std::snprintf(text, sizeof text, "%.3f ms", ns / 1e6);
  } else if (ns >= 1e3) {
    std::snprintf(text, sizeof text, "%.3f us", ns / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f ns", ns);
  }
  return text;
}

}  // namespace

RatioReporter::RatioReporter(std::vector<Comparison> comparisons)
    : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None),
      comparisons_(std::move(comparisons)) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    if (median || single) nanoseconds_[run.run_name.function_name] = nanoseconds(run);
  }
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  bool heading = false;
  for (const Comparison& c : comparisons_) {
    const auto measured = nanoseconds_.find(c.measured);
    const auto yardstick = nanoseconds_.find(c.yardstick);
    if (measured == nanoseconds_.end() || yardstick == nanoseconds_.end()) continue;
    if (!heading) {
      std::printf("\n%-18s %12s  %-22s %12s  %6s\n", "Benchmark", "time", "against", "time",
                  "ratio");
      heading = true;
    }
    std::printf("%-18s %12s  %-22s %12s  %6.2f\n", c.measured.c_str(),
                format(measured->second).c_str(), c.yardstick.c_str(),
                format(yardstick->second).c_str(), measured->second / yardstick->second);
  }
  std::fflush(stdout);
}

void runWithRatios(int& argc, char** argv, std::vector<Comparison> comparisons) {
  // The ratio table is for people at a console; --benchmark_format=json or
  // csv gets Google Benchmark's own output untouched (and --benchmark_out its
  // file either way).
  bool console = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    constexpr std::string_view kFormat = "--benchmark_format=";
    if (arg.starts_with(kFormat)) console = arg.substr(kFormat.size()) == "console";
  }
  benchmark::Initialize(&argc, argv);
  if (console) {
    RatioReporter reporter(std::move(comparisons));
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
}

}  // namespace orvanel::bench
