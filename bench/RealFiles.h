// The large real files the parsing and checking benchmarks read: the files named in
// ULVARO_BENCH_FILES (separated by ':'), else jquery.js, vue.global.js, d3.js and
// typescript.js as installed from the npm registry by bench/compare-process
// (~/.cache/ulvaro-bench) or by the corpus test (~/.cache/ulvaro-corpus).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace bench_files {

// The first folder of root/*/node_modules that holds name, or "".
inline std::string FindInstalled(const std::filesystem::path& root, const char* name) {
    std::error_code ec;
    for (const auto& dir : std::filesystem::directory_iterator(root, ec)) {
        const auto path = dir.path() / "node_modules" / name;
        if (std::filesystem::exists(path)) return path.string();
    }
    return {};
}

inline std::vector<std::string> RealFiles() {
    std::vector<std::string> files;
    if (const char* list = std::getenv("ULVARO_BENCH_FILES")) {
        const std::string s = list;
        for (size_t at = 0; at <= s.size();) {
            const size_t end = std::min(s.find(':', at), s.size());
            if (end > at) files.push_back(s.substr(at, end - at));
            at = end + 1;
        }
        return files;
    }
    const char* home = std::getenv("HOME");
    const std::filesystem::path cache = std::filesystem::path(home ? home : "") / ".cache";
    for (const char* name :
         {"jquery/dist/jquery.js", "vue/dist/vue.global.js", "d3/d3.js", "typescript/lib/typescript.js"}) {
        std::string path = FindInstalled(cache / "ulvaro-bench", name);
        if (path.empty()) path = FindInstalled(cache / "ulvaro-corpus", name);
        if (!path.empty()) files.push_back(path);
    }
    return files;
}

}  // namespace bench_files
