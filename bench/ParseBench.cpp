// Throughput of the parser with its scope analysis alone (JsSyntax::Parse, one text,
// one thread), in bytes of input per second by wall time, on generated code of 4 MB
// and on large real files, and the heap memory it takes.
//
// Counters:
//   heap_peak_x   the highest heap use during one parse (every allocation counted,
//                 by operator new below), over the input's size;
//   check_peak_x  the same for the whole tree check of the input against itself
//                 (two trees and the comparison; the input is not counted).
//
// Real files: those named in ULVARO_BENCH_FILES (separated by ":"), else jquery.js,
// vue.global.js, d3.js and typescript.js of the real-library corpus in
// ~/.cache/ulvaro-corpus.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "RealFiles.h"
#include "ScriptGenerator.h"
#include "verify/SyntaxTree.h"
#include "verify/TreeCheck.h"

namespace {

// Heap in use and its peak, counted by every operator new and delete of the program.
std::atomic<long long> g_heapNow{0}, g_heapPeak{0};
std::atomic<bool> g_counting{false};

void* Allocate(size_t n) {
    // the size is kept in front of the block, so that delete knows what it frees
    void* p = std::malloc(n + 16);
    if (!p) throw std::bad_alloc();
    *static_cast<size_t*>(p) = n;
    if (g_counting.load(std::memory_order_relaxed)) {
        const long long size = static_cast<long long>(n);
        const long long now = g_heapNow.fetch_add(size, std::memory_order_relaxed) + size;
        long long peak = g_heapPeak.load(std::memory_order_relaxed);
        while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
        }
    }
    return static_cast<char*>(p) + 16;
}

void Release(void* p) {
    if (!p) return;
    char* block = static_cast<char*>(p) - 16;
    // blocks given out while counting was off are released from the count too; the
    // count may go below zero then, which can only lower the peak measured
    if (g_counting.load(std::memory_order_relaxed))
        g_heapNow.fetch_sub(static_cast<long long>(*reinterpret_cast<size_t*>(block)), std::memory_order_relaxed);
    std::free(block);
}

// The peak heap use of f, counting from zero.
template <typename F>
size_t HeapPeak(F&& f) {
    g_heapNow = 0;
    g_heapPeak = 0;
    g_counting = true;
    f();
    g_counting = false;
    return static_cast<size_t>(g_heapPeak.load());
}

void ParseLoop(benchmark::State& state, const std::string& text) {
    JsSyntax::ParseOptions options;
    {
        JsSyntax::CSyntaxTree probe;
        if (!JsSyntax::Parse(text, options, probe)) {
            options.module = true;
            JsSyntax::CSyntaxTree again;
            if (!JsSyntax::Parse(text, options, again)) {
                state.SkipWithError(("does not parse: " + again.error.reason).c_str());
                return;
            }
        }
    }
    for (auto _ : state) {
        JsSyntax::CSyntaxTree tree;
        benchmark::DoNotOptimize(JsSyntax::Parse(text, options, tree));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    const double size = static_cast<double>(text.size());
    state.counters["heap_peak_x"] = static_cast<double>(HeapPeak([&] {
                                        JsSyntax::CSyntaxTree tree;
                                        JsSyntax::Parse(text, options, tree);
                                    })) /
                                    size;
    state.counters["check_peak_x"] =
        static_cast<double>(HeapPeak([&] { benchmark::DoNotOptimize(TreeCheck::Compare(text, text)); })) / size;
}

void BM_ParseGenerated(benchmark::State& state) {
    static const std::string text = ScriptGenerator().Generate(4u << 20);
    ParseLoop(state, text);
}

void BM_ParseRealFile(benchmark::State& state) {
    static const std::vector<std::string> files = bench_files::RealFiles();
    static std::vector<std::string> texts(8);
    const auto i = static_cast<size_t>(state.range(0));
    if (i >= files.size()) {
        state.SkipWithError("no such real file (see ULVARO_BENCH_FILES)");
        return;
    }
    if (texts[i].empty()) {
        std::ifstream in(files[i], std::ios::binary);
        texts[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    state.SetLabel(std::filesystem::path(files[i]).filename().string());
    ParseLoop(state, texts[i]);
}

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

BENCHMARK(BM_ParseGenerated)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseRealFile)->DenseRange(0, 3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
