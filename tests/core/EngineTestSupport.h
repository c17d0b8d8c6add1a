// Helpers for the engine tests: run the engine on source text held in memory and
// return the written bytes; tokenize a text into a plain list of strings; fresh paths
// for the tests that go through files.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/ScriptShrinker.h"
#include "tests/core/TestFiles.h"

namespace EngineTest {

using ::ReadFile;
using ::WriteFile;

// A path not used before in this process, inside a temporary folder that is removed
// with everything in it when the process ends.
inline std::string TempPath(const char* tag) {
    static const CTempFolder folder(ULVARO_TOOLS_DIR, "engine");
    static std::atomic<int> counter{0};
    return folder.Path(std::to_string(counter++) + "-" + tag);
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

// Runs ShrinkText on the bytes of a source.
inline RunResult ShrinkBytes(const std::string& source, CScriptShrinker& engine) {
    RunResult r;
    CString error;
    r.result = engine.ShrinkText(source, r.written, error);
    r.error = error.Str();
    return r;
}

inline RunResult ShrinkBytes(const std::string& source) {
    CScriptShrinker engine;
    return ShrinkBytes(source, engine);
}

// The text that the engine's steps write for a source, before the output check.
inline std::string Minify(const std::string& source) {
    CScriptShrinker engine;
    CTokenList tokens, output;
    CScanState state;
    CScriptShrinker::TokenizeText(tokens, source, state);
    engine.TransformTokens(output, tokens);
    std::string written;
    CScriptShrinker::WriteText(written, output);
    return written;
}

// The text written for source lines parted by line feeds.
inline std::string Shrink(const std::vector<std::string>& lines) { return Minify(JoinLines(lines)); }

// The tokens of source lines parted by line feeds.
inline std::vector<std::string> Tokenize(const std::vector<std::string>& lines) {
    const std::string text = JoinLines(lines);
    CTokenList tokens;
    CScanState state;
    CScriptShrinker::TokenizeText(tokens, text, state);
    std::vector<std::string> out;
    for (int i = 0; i < tokens.GetSize(); ++i) out.emplace_back(tokens.View(i));
    return out;
}

}  // namespace EngineTest
