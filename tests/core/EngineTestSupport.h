// Helpers for the engine tests: run the engine on source lines held in memory and
// return the written bytes; tokenize lines into a plain list of strings.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ScriptShrinker.h"

namespace EngineTest {

inline std::string TempPath(const char* tag) {
    static std::atomic<int> counter{0};
    return "/tmp/ulvaro-engine-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + tag;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

struct RunResult {
    int result = 0;
    std::string written;
    std::string error;
};

// Runs ShrinkFile on the bytes of a source file.
inline RunResult ShrinkBytes(const std::string& source, CScriptShrinker& engine) {
    const std::string src = TempPath("src.js");
    const std::string dst = TempPath("dst.js");
    WriteFile(src, source);
    RunResult r;
    CString error;
    r.result = engine.ShrinkFile(src.c_str(), dst.c_str(), error);
    r.error = error.Str();
    r.written = ReadFile(dst);
    std::remove(src.c_str());
    std::remove(dst.c_str());
    return r;
}

inline RunResult ShrinkBytes(const std::string& source) {
    CScriptShrinker engine;
    return ShrinkBytes(source, engine);
}

// The text written for source lines parted by line feeds.
inline std::string Shrink(const std::vector<std::string>& lines) { return ShrinkBytes(JoinLines(lines)).written; }

// The tokens of source lines, tokenized one after the other with one scan state.
inline std::vector<std::string> Tokenize(const std::vector<std::string>& lines) {
    CStringArray tokens;
    int bInComment = 0, bInDQuote = 0, bInSQuote = 0, bInRegExp = 0, nRegExpSlashes = 0;
    CLineCarry carry;
    for (const std::string& line : lines)
        CScriptShrinker::TokenizeLine(tokens, CString(line), &bInComment, &bInDQuote, &bInSQuote, &bInRegExp,
                                      &nRegExpSlashes, &carry);
    std::vector<std::string> out;
    for (const CString& t : tokens) out.push_back(t.Str());
    return out;
}

}  // namespace EngineTest
