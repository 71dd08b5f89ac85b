// The entry of every benchmark program: the benchmarks the arguments ask
// for, then the last world let go while everything it uses still exists.
#include "support/BenchWorld.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    BenchData::Worlds().Clear();
    benchmark::Shutdown();
    return 0;
}
