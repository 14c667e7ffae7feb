#pragma once

// The main of the Google Benchmark programs: no settings file is read or
// written while they run.

#include "CScopedIniPath.h"

#include <benchmark/benchmark.h>

#include <string>

inline int RunBenchmarks(int argc, char** argv) {
    CScopedIniPath noSettings{std::string()};
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
