// Throughput of the minification engine on generated ES5 input of 1, 2, 4 and 8 MB,
// in process, for the engine's steps alone, for ShrinkText (the steps and the output
// check) and for ShrinkFile with reading, the output check and writing. The cost per byte must stay flat as the input
// grows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ScriptGenerator.h"
#include "engine/ScriptShrinker.h"

namespace {

std::string WriteInput(size_t megabytes) {
    const std::string path =
        "/tmp/ulvaro-engine-bench-" + std::to_string(getpid()) + "-" + std::to_string(megabytes) + ".js";
    std::ofstream(path, std::ios::binary) << ScriptGenerator().Generate(megabytes << 20);
    return path;
}

void BM_ShrinkFile(benchmark::State& state) {
    const size_t megabytes = static_cast<size_t>(state.range(0));
    const std::string src = WriteInput(megabytes);
    const std::string dst = src + ".out";
    CScriptShrinker engine;
    for (auto _ : state) {
        CString error;
        if (engine.ShrinkFile(src.c_str(), dst.c_str(), error) != 1) {
            state.SkipWithError(error.GetString());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(megabytes << 20));
    std::remove(src.c_str());
    std::remove(dst.c_str());
}

// The engine's steps alone, in memory: tokenize, join and shorten, write; no file and
// no output check.
void BM_EngineSteps(benchmark::State& state) {
    const size_t megabytes = static_cast<size_t>(state.range(0));
    const std::string text = ScriptGenerator().Generate(megabytes << 20);
    CScriptShrinker engine;
    for (auto _ : state) {
        CTokenList tokens, output;
        CScanState scan;
        CScriptShrinker::TokenizeText(tokens, text, scan);
        engine.TransformTokens(output, tokens);
        std::string written;
        CScriptShrinker::WriteText(written, output);
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// ShrinkText in memory: the engine's steps and the output check, no file.
void BM_ShrinkText(benchmark::State& state) {
    const size_t megabytes = static_cast<size_t>(state.range(0));
    const std::string text = ScriptGenerator().Generate(megabytes << 20);
    CScriptShrinker engine;
    for (auto _ : state) {
        std::string written;
        CString error;
        if (engine.ShrinkText(text, written, error) != 1) {
            state.SkipWithError(error.GetString());
            break;
        }
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_EngineSteps)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShrinkText)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShrinkFile)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
