// The file list against the settings file and the file system, at 10,000 entries:
// loading the list (start-up), saving it (closing the window, one stamp per file and
// one replacement of the file), and checking every file for use by another process
// (one pass of the re-check timer, which runs every two seconds). Each must stay well
// under a second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "filelist/Setting.h"
#include "platform/Profile.h"
#include "util/FileHelpers.h"
#include "util/OpenFiles.h"

namespace {

constexpr int kEntries = 10000;

// A folder with kEntries small files, and a settings file in it listing them.
struct Fixture {
    std::string dir;
    std::string ini;
    CFileList list;

    Fixture() {
        std::string templ = "/tmp/ulvaro-list-bench-XXXXXX";
        if (!::mkdtemp(templ.data())) std::abort();
        dir = templ;
        ini = dir + "/Ulvaro.ini";
        for (int i = 0; i < kEntries; ++i) {
            const std::string path = dir + "/file" + std::to_string(i) + ".js";
            std::ofstream(path) << "var x = " << i << ";\n";
            list.Add(path.c_str(), i % 2 ? (dir + "/backup/file" + std::to_string(i) + ".js").c_str() : "", i % 2);
        }
        SetProfileFileName(ini.c_str());
        CSetting setting;
        setting.SaveList(list);
    }
    ~Fixture() {
        SetProfileFileName("");
        std::system(("rm -rf '" + dir + "'").c_str());
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_LoadList(benchmark::State& state) {
    Fixture& f = TheFixture();
    CSetting setting;
    for (auto _ : state) {
        // Touching the file makes every load read and parse it again, as at start-up.
        ::utimensat(AT_FDCWD, f.ini.c_str(), nullptr, 0);
        CFileList list;
        setting.LoadList(list);
        if (list.GetCount() != kEntries) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(list.GetAt(kEntries - 1));
    }
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_LoadList)->Unit(benchmark::kMillisecond);

void BM_SaveList(benchmark::State& state) {
    Fixture& f = TheFixture();
    CSetting setting;
    int round = 0;
    for (auto _ : state) {
        // A changed flag each round, so the file is really written again.
        f.list.GetAt(0)->m_bProcessed = ++round % 2;
        setting.SaveList(f.list);
    }
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_SaveList)->Unit(benchmark::kMillisecond);

void BM_IsFileInUseAllEntries(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        open_files_testing::ForgetSnapshot();  // each pass scans the processes anew
        int inUse = 0;
        for (int i = 0; i < kEntries; ++i) inUse += IsFileInUse(f.list.GetAt(i)->m_strPath);
        if (inUse != 0) state.SkipWithError("a closed file was reported in use");
    }
    state.counters["files"] = kEntries;
}
BENCHMARK(BM_IsFileInUseAllEntries)->Unit(benchmark::kMillisecond);

void BM_OpenFilesSnapshot(benchmark::State& state) {
    Fixture& f = TheFixture();
    const CString path = f.list.GetAt(0)->m_strPath;
    for (auto _ : state) {
        open_files_testing::ForgetSnapshot();
        benchmark::DoNotOptimize(IsFileInUse(path));
    }
}
BENCHMARK(BM_OpenFilesSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
