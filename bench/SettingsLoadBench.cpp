// Loading the list at start-up from settings files that were edited by hand: files of
// 1, 10 and 100 KB whose "Count" is huge and whose keys sit sparsely far beyond the
// saved entries (each key just under the gap at which reading stops), and a file of
// 100,000 real entries. The time must grow linearly with the file, and the hostile
// files must give a bounded list.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "filelist/Setting.h"
#include "platform/Profile.h"

namespace {

struct Folder {
    std::string dir;
    Folder() {
        std::string templ = "/tmp/ulvaro-settings-bench-XXXXXX";
        if (!::mkdtemp(templ.data())) std::abort();
        dir = templ;
    }
    ~Folder() { std::system(("rm -rf '" + dir + "'").c_str()); }
};

Folder& TheFolder() {
    static Folder folder;
    return folder;
}

// "Count" at the int limit and "flg" keys 255 positions apart until the file has size bytes.
std::string WriteHostile(size_t size) {
    const std::string ini = TheFolder().dir + "/hostile" + std::to_string(size) + ".ini";
    std::string text = "[save]\nAutoSave=1\nCount=2147483647\n";
    for (long i = 0; text.size() < size; ++i) text += "flg" + std::to_string(i * 255) + "=1\n";
    std::ofstream(ini, std::ios::binary) << text;
    return ini;
}

std::string WriteReal(int entries) {
    const std::string ini = TheFolder().dir + "/real" + std::to_string(entries) + ".ini";
    std::ofstream out(ini, std::ios::binary);
    out << "[save]\nAutoSave=1\nCount=" << entries << "\n";
    for (int i = 0; i < entries; ++i) {
        out << "src" << i << "=/home/user/site/js/file" << i << ".js\n"
            << "bck" << i << "="
            << (i % 2 ? "/home/user/backup/20240301093015_000/file" + std::to_string(i) + ".js" : "") << "\nflg" << i
            << "=" << i % 2 << "\nsdt" << i << "=20240301093016\n";
    }
    return ini;
}

void Load(benchmark::State& state, const std::string& ini) {
    SetProfileFileName(ini.c_str());
    struct stat st {};
    ::stat(ini.c_str(), &st);
    CSetting setting;
    int count = 0;
    for (auto _ : state) {
        // Touching the file makes every load read and parse it again, as at start-up.
        ::utimensat(AT_FDCWD, ini.c_str(), nullptr, 0);
        CFileList list;
        setting.LoadList(list);
        count = list.GetCount();
        benchmark::DoNotOptimize(count);
    }
    state.counters["file_kb"] = static_cast<double>(st.st_size) / 1024.0;
    state.counters["entries"] = count;
    SetProfileFileName("");
}

void BM_LoadHostile(benchmark::State& state) { Load(state, WriteHostile(static_cast<size_t>(state.range(0)) * 1024)); }
BENCHMARK(BM_LoadHostile)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_LoadReal(benchmark::State& state) { Load(state, WriteReal(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_LoadReal)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
