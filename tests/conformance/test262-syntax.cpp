// The syntax tests of the conformance suite run against the output check's parser:
// every test of test/language and test/annexB that must parse is parsed, every test
// whose frontmatter says it fails at the parse phase is rejected, in each way the
// frontmatter asks (module; strict, sloppy or both). Known exceptions are listed with
// a reason in a file; any other mismatch fails the run.
//
//   test262-syntax ROOT EXCEPTIONS [-v]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "verify/SyntaxTree.h"

namespace fs = std::filesystem;

namespace {

// The defaults describe a test without flags: Judge runs it as a script in both sloppy and strict
// mode and expects it to parse. A text with no frontmatter keeps these defaults.
struct Frontmatter {
    bool module = false, onlyStrict = false, noStrict = false, raw = false;
    bool parseNegative = false;
    std::vector<std::string> features;
};

// Reads just the two list forms needed here, "key: [a, b]" on one line or "- item" lines below the
// key, and gives an empty list when the key is absent. The key must follow a line feed, so a word
// inside another value does not match; ReadFrontmatter therefore puts a line feed before the first
// line.
std::vector<std::string> ListOf(const std::string& yaml, const std::string& key) {
    std::vector<std::string> out;
    const size_t at = yaml.find("\n" + key + ":");
    if (at == std::string::npos) return out;
    // Steps over the line feed, the key and the colon: for "flags" that is 5 + 2 = 7 characters.
    size_t p = at + key.size() + 2;
    const size_t lineEnd = yaml.find('\n', p);
    std::string line = yaml.substr(p, lineEnd - p);
    if (line.find('[') != std::string::npos) {
        line = line.substr(line.find('[') + 1);
        line = line.substr(0, line.find(']'));
        std::stringstream ss(line);
        std::string item;
        while (std::getline(ss, item, ',')) {
            // For an item of blanks alone the search gives npos, so everything is erased; the next
            // line then erases from npos + 1, which is 0, and the empty item is dropped.
            item.erase(0, item.find_first_not_of(" \t"));
            item.erase(item.find_last_not_of(" \t\r") + 1);
            if (!item.empty()) out.push_back(item);
        }
        return out;
    }
    // block list: lines "  - item"
    p = lineEnd + 1;
    while (p < yaml.size()) {
        const size_t e = yaml.find('\n', p);
        std::string l = yaml.substr(p, e == std::string::npos ? std::string::npos : e - p);
        const size_t dash = l.find_first_not_of(" \t");
        // The list ends at the first line that does not begin with a dash after its indent,
        // normally the next key.
        if (dash == std::string::npos || l[dash] != '-') break;
        std::string item = l.substr(dash + 1);
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t\r") + 1);
        out.push_back(item);
        if (e == std::string::npos) break;
        p = e + 1;
    }
    return out;
}

Frontmatter ReadFrontmatter(const std::string& text) {
    Frontmatter f;
    const size_t a = text.find("/*---");
    const size_t b = text.find("---*/", a == std::string::npos ? 0 : a);
    if (a == std::string::npos || b == std::string::npos) return f;
    const std::string yaml = "\n" + text.substr(a + 5, b - a - 5);
    for (const std::string& flag : ListOf(yaml, "flags")) {
        if (flag == "module") f.module = true;
        if (flag == "onlyStrict") f.onlyStrict = true;
        if (flag == "noStrict") f.noStrict = true;
        if (flag == "raw") f.raw = true;
    }
    f.features = ListOf(yaml, "features");
    const size_t neg = yaml.find("\nnegative:");
    if (neg != std::string::npos) {
        // The phase is searched for in the 200 characters from the key on, not by parsing the
        // nested block. A negative test of another phase, such as runtime, leaves parseNegative
        // false, so its text must parse.
        const std::string block = yaml.substr(neg, 200);
        f.parseNegative = block.find("phase: parse") != std::string::npos || block.find("phase: early") != std::string::npos;
    }
    return f;
}

struct Exceptions {
    std::set<std::string> files;
    std::set<std::string> features;
};

// An entry ends at the first blank, and the rest of the line is free for the reason. "feature:x
// why" puts "x" into features; other entries are file paths, which must be spelled as main builds
// them, relative to ROOT.
Exceptions ReadExceptions(const std::string& path) {
    Exceptions ex;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::string entry = line.substr(0, line.find_first_of(" \t"));
        if (entry.rfind("feature:", 0) == 0) ex.features.insert(entry.substr(8));
        else ex.files.insert(entry);
    }
    return ex;
}

// "" when the file behaves as its frontmatter says, else what went wrong.
std::string Judge(const std::string& text, const Frontmatter& f) {
    std::vector<std::pair<bool, bool>> modes;  // module, strict
    if (f.module) modes.emplace_back(true, true);
    else if (f.onlyStrict) modes.emplace_back(false, true);
    else if (f.noStrict || f.raw) modes.emplace_back(false, false);
    else modes = {{false, false}, {false, true}};
    for (const auto& [module, strict] : modes) {
        JsSyntax::ParseOptions options;
        options.module = module;
        const std::string source = (strict && !module) ? "\"use strict\";\n" + text : text;
        JsSyntax::CSyntaxTree tree;
        const bool ok = JsSyntax::Parse(source, options, tree);
        const char* mode = module ? "module" : strict ? "strict" : "sloppy";
        if (ok && f.parseNegative) return std::string("accepted (") + mode + ") but must be rejected";
        if (!ok && !f.parseNegative)
            return std::string("rejected (") + mode + ") at " + JsSyntax::LineColumn(source, tree.error.pos) + ": " +
                   tree.error.reason;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: test262-syntax ROOT EXCEPTIONS [-v]\n");
        return 2;
    }
    const fs::path root = argv[1];
    const bool verbose = argc > 3 && std::string(argv[3]) == "-v";
    const Exceptions ex = ReadExceptions(argv[2]);
    std::vector<std::string> files;
    for (const char* dir : {"test/language", "test/annexB"})
        for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
            const std::string p = e.path().string();
            // Names with _FIXTURE are modules that other tests import, not tests themselves.
            if (e.is_regular_file() && p.size() > 3 && p.compare(p.size() - 3, 3, ".js") == 0 &&
                p.find("_FIXTURE") == std::string::npos)
                files.push_back(fs::relative(e.path(), root).string());
        }
    std::sort(files.begin(), files.end());
    std::atomic<size_t> next{0};
    std::atomic<size_t> mustParse{0}, mustFail{0}, exempt{0};
    std::mutex lock;
    std::vector<std::string> failures;
    std::set<std::string> listedFailing;
    // Run by several threads at once: next++ hands each index to one thread, the counters are
    // atomic, and the lock guards failures and listedFailing. Parsing happens outside the lock.
    auto work = [&] {
        for (size_t i; (i = next++) < files.size();) {
            std::ifstream in(root / files[i], std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const Frontmatter f = ReadFrontmatter(text);
            bool exempted = ex.files.count(files[i]) > 0;
            for (const std::string& feature : f.features) exempted = exempted || ex.features.count(feature) > 0;
            if (exempted) {
                ++exempt;
                // A file listed by name is still judged, so that an entry no longer needed can be
                // reported; one exempted by a feature alone is not parsed.
                if (ex.files.count(files[i]) && !Judge(text, f).empty()) {
                    std::lock_guard<std::mutex> g(lock);
                    listedFailing.insert(files[i]);
                }
                continue;
            }
            ++(f.parseNegative ? mustFail : mustParse);
            const std::string why = Judge(text, f);
            if (why.empty()) continue;
            std::lock_guard<std::mutex> g(lock);
            failures.push_back(files[i] + ": " + why);
        }
    };
    std::vector<std::thread> threads;
    // hardware_concurrency may return 0 when the number is unknown, which becomes 1 thread; 16
    // becomes 4.
    const unsigned n = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < n; ++t) threads.emplace_back(work);
    for (auto& t : threads) t.join();
    // The threads finish in varying order; sorting makes the output the same from run to run.
    // After the joins no lock is needed.
    std::sort(failures.begin(), failures.end());
    for (const std::string& line : failures) std::printf("MISMATCH %s\n", line.c_str());
    for (const std::string& file : ex.files)
        if (!listedFailing.count(file) && verbose) std::printf("listed but now right: %s\n", file.c_str());
    std::printf("%zu files: %zu must parse, %zu must be rejected, %zu exempted (listed); %zu mismatches\n",
                files.size(), mustParse.load(), mustFail.load(), exempt.load(), failures.size());
    // Stale exceptions do not affect the exit code; 2 is kept for wrong usage.
    return failures.empty() ? 0 : 1;
}
