// ulvaro-shrink [--encoding=auto|utf-8|shift_jis] [--drop-license-comments] SRC DST:
// minifies the JavaScript file SRC into DST with the engine; a file read in another
// encoding than UTF-8 is named with it on standard output. Exit status 0 on success, 1
// with the engine's error text on standard error, 2 for wrong usage. ulvaro-shrink
// --check SRC MIN only checks that MIN, written by any minifier, means what SRC means
// (exit status 0), or prints the first difference (1).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/ScriptShrinker.h"
#include "platform/AtomicFile.h"
#include "verify/OutputCheck.h"

namespace {

// Minifies src into a hidden file beside dst and renames it over dst, so that a
// failure leaves dst as it was (or absent), and src and dst may be the same file.
// Only a regular source is read: a device or FIFO would never end. 0 or 1 as main.
int ShrinkInPlace(const char* src, const char* dst, const CShrinkOptions& options) {
    struct stat st {};
    if (::stat(src, &st) == 0 && !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "%s: not a regular file\n", src);
        return 1;
    }
    atomic_file::CAtomicFile out(dst);
    struct stat old {};
    const mode_t mode = ::stat(dst, &old) == 0 ? (old.st_mode & 07777) : 0666;
    if (!out.Open(0666) || (mode != 0666 && ::fchmod(out.Descriptor(), mode) != 0)) {
        std::fprintf(stderr, "%s: cannot write beside it\n", dst);
        return 1;
    }
    CScriptShrinker engine;
    engine.SetOptions(options);
    CString error;
    if (!engine.ShrinkFile(src, out.TempPath().c_str(), error)) {
        std::fwrite(error.View().data(), 1, error.View().size(), stderr);
        std::fputc('\n', stderr);
        return 1;
    }
    if (!out.Commit(true)) {
        std::fprintf(stderr, "%s: cannot be written\n", dst);
        return 1;
    }
    if (engine.LastEncoding() != TextEncoding::Encoding::Utf8)
        std::printf("%s: %s\n", src, TextEncoding::Name(engine.LastEncoding()));
    return 0;
}

// Takes the options before SRC and DST; false for an unknown one.
bool TakeOption(const char* arg, CShrinkOptions& options) {
    if (std::strcmp(arg, "--drop-license-comments") == 0) {
        options.keepComments = false;
    } else if (std::strcmp(arg, "--encoding=auto") == 0) {
        options.encoding = TextEncoding::Choice::Auto;
    } else if (std::strcmp(arg, "--encoding=utf-8") == 0) {
        options.encoding = TextEncoding::Choice::Utf8;
    } else if (std::strcmp(arg, "--encoding=shift_jis") == 0) {
        options.encoding = TextEncoding::Choice::ShiftJis;
    } else {
        return false;
    }
    return true;
}

const char kUsage[] = "usage: ulvaro-shrink SRC DST\n";
const char kHelp[] =
    "Minifies the JavaScript file SRC into DST: comments and white space go, local names of\n"
    "each top-level function are shortened, and every function body ends with a line break.\n"
    "License comments (/*! or //!, @license, @preserve, @copyright, /*@cc_on) stay where they\n"
    "stand unless --drop-license-comments. Each file is read as UTF-8 when it is valid UTF-8,\n"
    "else as Shift_JIS when it is valid Shift_JIS, else as single bytes; --encoding names one.\n"
    "A file not read as UTF-8 is named on standard output with its encoding. The options\n"
    "--encoding=auto|utf-8|shift_jis and --drop-license-comments stand before SRC.\n"
    "Exit status: 0 written, 1 failed (the reason on standard error), 2 wrong usage.\n"
    "ulvaro-shrink --check SRC MIN writes nothing: exit status 0 when MIN has the tokens and\n"
    "meaning of SRC, 1 with the first difference (line and column in SRC) on standard error.\n";

// The check alone, on two existing files.
int CheckOnly(const char* src, const char* min) {
    std::string text;
    try {
        text = OutputCheck::Check(OutputCheck::ReadWholeFile(src), OutputCheck::ReadWholeFile(min));
    } catch (const CFileException& e) {
        text = CScriptShrinker::FileExceptionText(e.m_cause).Str();
    }
    if (text.empty()) return 0;
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--check") == 0) return CheckOnly(argv[2], argv[3]);
    CShrinkOptions options;
    int first = 1;
    while (first < argc && std::strncmp(argv[first], "--", 2) == 0 && TakeOption(argv[first], options)) ++first;
    if (argc - first != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return ShrinkInPlace(argv[first], argv[first + 1], options);
}
