// The console reporter of the benchmark programs that compare benchmarks of one run with each
// other: it keeps each benchmark's real time per iteration and prints ratios after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace quillmere::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  // The time of a benchmark: its median with --benchmark_repetitions, else its single run; 0 for
  // a benchmark that did not run (a filter left it out).
  double TimeOf(const std::string& name) const {
    for (const std::string& key : {name + "_median", name}) {
      const auto it = times_.find(key);
      if (it != times_.end()) return it->second;
    }
    return 0.0;
  }

  // Prints "label: ratio" of name's time to baseline's, when both ran.
  void PrintRatio(const std::string& name, const std::string& baseline, const std::string& label,
                  const char* format = "%.2f") const {
    const double time = TimeOf(name);
    const double base = TimeOf(baseline);
    if (time <= 0 || base <= 0) return;
    std::printf("%s: ", label.c_str());
    std::printf(format, time / base);
    std::printf("\n");
  }

  void PrintRatio(const std::string& name, const std::string& baseline) const {
    PrintRatio(name, baseline, name + " / " + baseline);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace quillmere::bench
