// libFuzzer target: feeds bytes to the engine as a source text. Beside crashes and
// sanitizer reports it checks:
// - the contract of ShrinkText: the result is 0 or 1; a failure sets an error text; a
//   success leaves the error text alone (and, for every 64th input, that ShrinkFile
//   writes the same bytes);
// - that joining never runs two tokens into one or splits one: for a text that the
//   scanner reads without an anomaly, the joined text read again gives the joined
//   tokens, with the ";" that joining put in.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "ShrinkFuzz: %s\n", what);
    std::abort();
}

std::vector<std::string> Tokens(const std::string& text, int* anomalies = nullptr) {
    CTokenList list;
    CScanState state;
    CScriptShrinker::TokenizeText(list, text, state);
    if (anomalies) *anomalies = state.anomalies;
    std::vector<std::string> out;
    for (int i = 0; i < list.GetSize(); ++i) out.emplace_back(list.View(i));
    return out;
}

void CheckJoin(const std::string& source) {
    const std::string text = source.substr(0, source.find('\x1A'));
    CTokenList tokens, output;
    CScanState state;
    CScriptShrinker::TokenizeText(tokens, text, state);
    if (state.anomalies) return;
    CScriptShrinker::JoinTokens(output, tokens);
    std::vector<std::string> joined;
    for (int i = 0; i < output.GetSize(); ++i) {
        const std::string_view t = output.View(i);
        if (t != " " && t != "\n") joined.emplace_back(t);
    }
    std::string written;
    CScriptShrinker::WriteText(written, output);
    if (Tokens(written) != joined) Fail("the joined text reads as other tokens");
}

void CheckFile(CScriptShrinker& engine, const std::uint8_t* data, size_t size, const std::string& expected) {
    FILE* f = std::fopen(SourcePath().c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    unlink(DestinationPath().c_str());
    CString error;
    if (engine.ShrinkFile(SourcePath().c_str(), DestinationPath().c_str(), error) != 1) Fail("ShrinkFile failed");
    std::ifstream in(DestinationPath(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (s.str() != expected) Fail("ShrinkFile wrote other bytes than ShrinkText");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static CScriptShrinker engine;
    static unsigned count = 0;
    const std::string source(reinterpret_cast<const char*>(data), size);
    const char kUnset[] = "unset";
    CString error = kUnset;
    std::string out;
    const int result = engine.ShrinkText(source, out, error);
    if (result == 1) {
        if (error.View() != kUnset) Fail("success changed the error text");
        if (count++ % 64 == 0) CheckFile(engine, data, size, out);
    } else if (result == 0) {
        if (error.View() == kUnset || error.View().empty()) Fail("failure without an error text");
    } else {
        Fail("result other than 0 or 1");
    }
    CheckJoin(source);
    return 0;
}
