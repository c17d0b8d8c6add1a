// libFuzzer target of the output check. The first three bytes choose a mutation (a
// position, a new byte, and whether the source or the output is mutated); the rest is
// the source. Beside crashes and sanitizer reports it asserts:
//   - a text checked against itself is always accepted (unless it does not tokenize);
//   - every output the engine writes passes the check by syntax trees;
//   - once one byte of a string, template, regular expression, number or punctuator of
//     the output (or of the source) is replaced by another byte that is no blank, the
//     check refuses the pair. Names are left out: a changed name may be a rename.
//   - the source read on a thread of its own gives the same verdict on that pair.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "verify/CheckLexer.h"
#include "verify/OutputCheck.h"
#include "engine/ScriptShrinker.h"

namespace {

const std::string& SourcePath() {
    static const std::string path = "/tmp/ulvaro-checkfuzz-" + std::to_string(getpid()) + ".js";
    return path;
}

const std::string& DestinationPath() {
    static const std::string path = "/tmp/ulvaro-checkfuzz-" + std::to_string(getpid()) + ".out.js";
    return path;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "CheckFuzz: %s\n", what);
    std::abort();
}

bool IsBlankByte(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c >= 0x80;
}

// The kind of the token of text that covers byte pos, End when none does.
OutputCheck::TokKind KindAt(const std::string& text, size_t pos) {
    OutputCheck::CCheckLexer lexer(text);
    for (;;) {
        const OutputCheck::Token t = lexer.Next();
        if (t.kind == OutputCheck::TokKind::End || t.kind == OutputCheck::TokKind::Error) return t.kind;
        if (pos < t.pos) return OutputCheck::TokKind::End;
        if (pos < t.pos + t.len) return t.kind;
    }
}

// Replaces the byte at pos by b; true when the byte lay in a token whose change the
// check must see.
bool Mutate(std::string& text, size_t pos, unsigned char b) {
    if (pos >= text.size() || IsBlankByte(b) || static_cast<unsigned char>(text[pos]) == b) return false;
    const OutputCheck::TokKind kind = KindAt(text, pos);
    if (kind == OutputCheck::TokKind::End || kind == OutputCheck::TokKind::Error ||
        kind == OutputCheck::TokKind::Name || kind == OutputCheck::TokKind::PrivateName)
        return false;
    text[pos] = static_cast<char>(b);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static CScriptShrinker engine;
    const size_t position = data[0] | (static_cast<size_t>(data[1] & 0x7F) << 8);
    const bool mutateSource = data[1] & 0x80;
    const unsigned char newByte = data[2];
    const std::string source(reinterpret_cast<const char*>(data) + 3, size - 3);

    const OutputCheck::Result self = OutputCheck::Compare(source, source);
    if (self.what != OutputCheck::Difference::None && self.what != OutputCheck::Difference::InputUnreadable)
        Fail("a text differs from itself");

    FILE* f = std::fopen(SourcePath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(source.data(), 1, source.size(), f);
    std::fclose(f);
    CString error;
    if (!engine.ShrinkFile(SourcePath().c_str(), DestinationPath().c_str(), error)) return 0;
    std::string output;
    try {
        output = OutputCheck::ReadWholeFile(DestinationPath().c_str());
    } catch (...) {
        return 0;
    }
    std::remove(DestinationPath().c_str());
    // The judge (the check by syntax trees) let the output through, and does so again.
    if (!OutputCheck::Check(source, output, OutputCheck::Options{}).empty()) Fail("a written output is refused");
    // The token check reads every text as UTF-8 and judges nothing any more: its
    // properties below hold where it reads source and output as the judge does.
    const size_t ctrlZ = source.find('\x1A');
    const std::string read = source.substr(0, ctrlZ);
    if (OutputCheck::Compare(read, output).what != OutputCheck::Difference::None) return 0;

    std::string mutatedSource = read;
    std::string mutatedOutput = output;
    if (mutateSource) {
        if (!Mutate(mutatedSource, position % (read.size() + 1), newByte)) return 0;
    } else {
        if (!Mutate(mutatedOutput, position % (output.size() + 1), newByte)) return 0;
    }
    const OutputCheck::Result mutated = OutputCheck::Compare(mutatedSource, mutatedOutput);
    if (mutated.what == OutputCheck::Difference::None)
        Fail(mutateSource ? "a changed source token was accepted" : "a changed output token was accepted");
    const OutputCheck::Result ahead =
        OutputCheck::Compare(mutatedSource, mutatedOutput, OutputCheck::SourceReading::Ahead);
    if (ahead.what != mutated.what || ahead.inputPos != mutated.inputPos)
        Fail("the source read on its own thread gives another verdict");
    return 0;
}
