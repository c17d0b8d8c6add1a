// Throughput of the check by syntax trees alone, in process: bytes of input checked
// per second by wall time (the output is parsed too, a long input on a second thread),
// on generated code of 1, 4 and 16 MB and on four large real files. Each pair is the
// input and the engine's output for it where the check accepts that output, else the
// input and itself (the trees are then walked in full as well). The counter
// tree_memory_x is the memory of the trees of the input and of the engine's output
// over the input's size.
//
// BM_ParseRealFile is the parse of the input alone, the share of the parser.
//
// Real files: those named in ULVARO_BENCH_FILES (separated by ":"), else jquery.js,
// vue.global.js, d3.js and typescript.js as bench/compare-process installs them in
// ~/.cache/ulvaro-bench, or as the real-library corpus does in ~/.cache/ulvaro-corpus.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RealFiles.h"
#include "ScriptGenerator.h"
#include "engine/ScanState.h"
#include "engine/ScriptShrinker.h"
#include "engine/TokenList.h"
#include "verify/SyntaxTree.h"
#include "verify/TreeCheck.h"

namespace {

struct Pair {
    std::string input;
    std::string output;
    std::string engine;  // the engine's output, accepted or not
    bool engineOutput = false;
};

Pair MakePair(std::string input) {
    Pair p;
    p.input = std::move(input);
    // the engine's steps without its own check
    CScriptShrinker engine;
    CTokenList tokens, transformed;
    CScanState scan;
    CScriptShrinker::TokenizeText(tokens, p.input, scan);
    engine.TransformTokens(transformed, tokens);
    std::string out;
    CScriptShrinker::WriteText(out, transformed);
    p.engineOutput = TreeCheck::Compare(p.input, out).what == TreeCheck::Difference::None;
    p.output = p.engineOutput ? out : p.input;
    p.engine = std::move(out);
    return p;
}

size_t TreeBytes(const JsSyntax::CSyntaxTree& t) {
    return t.nodes.capacity() * sizeof(JsSyntax::Node) + t.scopes.capacity() * sizeof(JsSyntax::Scope) +
           t.bindings.capacity() * sizeof(JsSyntax::Binding);
}

void Run(benchmark::State& state, const Pair& p) {
    const TreeCheck::Result first = TreeCheck::Compare(p.input, p.output);
    if (first.what != TreeCheck::Difference::None) {
        state.SkipWithError(TreeCheck::Check(p.input, p.output).c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(TreeCheck::Compare(p.input, p.output));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(p.input.size()));
    JsSyntax::CSyntaxTree a, b;
    JsSyntax::Parse(p.input, {}, a);
    JsSyntax::Parse(p.engine, {}, b);
    state.counters["tree_memory_x"] =
        static_cast<double>(TreeBytes(a) + TreeBytes(b)) / static_cast<double>(p.input.size());
    state.counters["engine_output"] = p.engineOutput ? 1 : 0;
}

void BM_TreeCheckGenerated(benchmark::State& state) {
    static std::vector<Pair> pairs(32);
    const auto mb = static_cast<size_t>(state.range(0));
    if (pairs[mb].input.empty()) pairs[mb] = MakePair(ScriptGenerator().Generate(mb << 20));
    Run(state, pairs[mb]);
}

const Pair* RealPair(benchmark::State& state) {
    static const std::vector<std::string> files = bench_files::RealFiles();
    const auto i = static_cast<size_t>(state.range(0));
    if (i >= files.size()) {
        state.SkipWithError("no such real file (see ULVARO_BENCH_FILES)");
        return nullptr;
    }
    static std::vector<Pair> pairs(8);
    if (pairs[i].input.empty()) {
        std::ifstream in(files[i], std::ios::binary);
        pairs[i] = MakePair(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    state.SetLabel(std::filesystem::path(files[i]).filename().string());
    return &pairs[i];
}

void BM_TreeCheckRealFile(benchmark::State& state) {
    if (const Pair* p = RealPair(state)) Run(state, *p);
}

// The parse of the input alone, on one thread: the part of the check that the
// parser's speed decides.
void BM_ParseRealFile(benchmark::State& state) {
    const Pair* p = RealPair(state);
    if (!p) return;
    for (auto _ : state) {
        JsSyntax::CSyntaxTree tree;
        benchmark::DoNotOptimize(JsSyntax::Parse(p->input, {}, tree));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(p->input.size()));
}

}  // namespace

BENCHMARK(BM_TreeCheckGenerated)->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeCheckRealFile)->DenseRange(0, 3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseRealFile)->DenseRange(0, 3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
