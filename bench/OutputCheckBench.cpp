// Throughput of the output check alone, in process, on generated ES5 of 1, 4 and 16 MB
// and the engine's output for it: bytes of source checked per second (the output is
// read as well), by wall time. The check must read at least 100 MB/s. For calibration on a busy
// machine, BM_ByteLoop gives the speed of a plain loop over the same bytes.
#include <benchmark/benchmark.h>
#include <string>

#include "ScriptGenerator.h"
#include "verify/OutputCheck.h"
#include "engine/ScriptShrinker.h"

namespace {

struct Pair {
    std::string input;
    std::string output;
};

// A generated source and the engine's output for it.
Pair MakePair(size_t megabytes) {
    Pair p;
    p.input = ScriptGenerator().Generate(megabytes << 20);
    CScriptShrinker engine;
    CString error;
    if (!engine.ShrinkText(p.input, p.output, error)) p.output.clear();
    return p;
}

void BM_OutputCheck(benchmark::State& state) {
    const Pair p = MakePair(static_cast<size_t>(state.range(0)));
    const OutputCheck::Result first = OutputCheck::Compare(p.input, p.output);
    if (first.what != OutputCheck::Difference::None) {
        state.SkipWithError(OutputCheck::ErrorText(p.input, first).c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(OutputCheck::Compare(p.input, p.output));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(p.input.size()));
    state.counters["output_bytes"] = static_cast<double>(p.output.size());
}

// A loop that looks at every byte once, as a measure of the machine.
void BM_ByteLoop(benchmark::State& state) {
    const std::string input = ScriptGenerator().Generate(static_cast<size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        size_t lines = 0;
        for (char c : input) {
            lines += c == '\n';
            benchmark::DoNotOptimize(lines);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}

}  // namespace

BENCHMARK(BM_ByteLoop)->Arg(4)->Unit(benchmark::kMillisecond);
// Wall time: a long source is read on a second thread while the output is compared.
BENCHMARK(BM_OutputCheck)->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
