#pragma once
// The console reporter of the benchmark programs that end with ratios: it
// keeps the real time of every run by its function name.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <functional>
#include <map>
#include <string>
#include <vector>

class RealTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (!run.error_occurred)
                m_ms[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The real time of the benchmark in its time unit; FALSE when it did not run.
    bool Time(const std::string& name, double& ms) const
    {
        const auto it = m_ms.find(name);
        if (it == m_ms.end())
            return false;
        ms = it->second;
        return true;
    }

private:
    std::map<std::string, double> m_ms;
};

// The main() of such a program: runs the benchmarks asked for under a Qt
// application object, then hands the times to report.
inline int RunBenchmarksWithRealTimes(int argc, char** argv, const std::function<void(const RealTimeReporter&)>& report)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RealTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    return 0;
}
