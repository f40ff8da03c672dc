#pragma once
// The console report of a benchmark program followed by the ratios it is read
// for: each benchmark's CPU time over the CPU time of its base, both measured
// in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fabrello::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // 'baseOf' names the base of a benchmark, or "" when it has none.
    explicit RatioReporter(std::function<std::string(const std::string&)> baseOf) : m_baseOf(std::move(baseOf)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the median stands for the benchmark.
        for (const auto& r : runs) {
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                m_time[name] = r.GetAdjustedCPUTime();
                m_median.insert(name);
            } else if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !m_median.count(name)) {
                m_time[name] = r.GetAdjustedCPUTime();
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, t] : m_time) {
            const std::string base = m_baseOf(name);
            auto b = m_time.find(base);
            if (base.empty() || base == name || b == m_time.end() || b->second <= 0)
                continue;
            std::printf("ratio of CPU time %s / %s = %.2f%s\n", name.c_str(), base.c_str(), t / b->second,
                        m_median.count(name) ? " (medians)" : "");
        }
    }

private:
    std::function<std::string(const std::string&)> m_baseOf;
    std::map<std::string, double> m_time;
    std::set<std::string> m_median;
};

// The main of a benchmark program: 'prepare' runs once before the first
// benchmark (building fixtures outside the timed loops).
inline int Run_With_Ratios(int argc, char** argv, std::function<std::string(const std::string&)> baseOf,
                           const std::function<void()>& prepare = {})
{
    benchmark::Initialize(&argc, argv);
    if (prepare)
        prepare();
    RatioReporter reporter(std::move(baseOf));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace fabrello::bench
