// libFuzzer target: feeds bytes to the engine as a source file. Beside crashes and
// sanitizer reports it checks that the step-by-step form over CStringArray and the
// compact CTokenList of a whole run give the same output tokens.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/ScriptShrinker.h"

namespace {

const std::string& SourcePath() {
    static const std::string path = "/tmp/ulvaro-fuzz-" + std::to_string(getpid()) + ".js";
    return path;
}

// The output tokens of both list types, or "!" when the step failed.
template <class List>
std::string Transformed(CScriptShrinker& engine) {
    try {
        List tokens, output;
        engine.ReadTokens(SourcePath().c_str(), tokens);
        engine.TransformTokens(output, tokens);
        std::string text;
        for (int i = 0; i < TokenLists::Count(output); ++i) {
            text += TokenLists::At(output, i);
            text += '\x01';
        }
        return text;
    } catch (...) {
        return "!";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static CScriptShrinker engine;
    FILE* f = std::fopen(SourcePath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CString error;
    const int result = engine.ShrinkFile(SourcePath().c_str(), "/dev/null", error);
    if (result != 0 && result != 1) std::abort();
    if (Transformed<CStringArray>(engine) != Transformed<CTokenList>(engine)) std::abort();
    return 0;
}
