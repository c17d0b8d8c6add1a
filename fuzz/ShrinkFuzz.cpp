// libFuzzer target: feeds bytes to the engine as a source file. Beside crashes and
// sanitizer reports it checks that the step-by-step form over CStringArray and the
// compact CTokenList of a whole run give the same output tokens, and the contract of
// ShrinkFile: the result is 0 or 1; a failure sets an error text and creates no
// destination; a success leaves the error text alone and creates the destination.
#include <sys/stat.h>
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

const std::string& DestinationPath() {
    static const std::string path = "/tmp/ulvaro-fuzz-" + std::to_string(getpid()) + ".out.js";
    return path;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "ShrinkFuzz: %s\n", what);
    std::abort();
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
    unlink(DestinationPath().c_str());
    const char kUnset[] = "unset";
    CString error = kUnset;
    const int result = engine.ShrinkFile(SourcePath().c_str(), DestinationPath().c_str(), error);
    if (result == 1) {
        if (error.View() != kUnset) Fail("success changed the error text");
        if (!Exists(DestinationPath())) Fail("success without a destination file");
    } else if (result == 0) {
        if (error.View() == kUnset || error.View().empty()) Fail("failure without an error text");
        // The source is readable and the folder writable, so only the transformation can
        // fail, and it fails before the destination is created.
        if (Exists(DestinationPath())) Fail("failure left a destination file");
    } else {
        Fail("result other than 0 or 1");
    }
    if (Transformed<CStringArray>(engine) != Transformed<CTokenList>(engine)) Fail("the two token lists differ");
    return 0;
}
