// ulvaro-shrink [--encoding=auto|utf-8|shift_jis] [--drop-license-comments] SRC DST:
// minifies the JavaScript file SRC into DST with the engine; "-" reads standard input
// or writes standard output. A file read in another encoding than UTF-8 is named with
// it on standard output (on standard error when the output goes there). Exit status 0
// on success, 1 with "ulvaro-shrink: PATH: cause" on standard error, 2 for wrong usage.
// ulvaro-shrink --check SRC MIN only checks that MIN, written by any minifier, means
// what SRC means (exit status 0), or prints the first difference (1).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Version.h"
#include "engine/ScriptShrinker.h"
#include "platform/AtomicFile.h"
#include "util/FailureTexts.h"
#include "verify/OutputCheck.h"

namespace {

const char kStdio[] = "-";

// "ulvaro-shrink: PATH: text" on standard error; the result 1.
int Report(const char* path, const CString& text) {
    std::fprintf(stderr, "ulvaro-shrink: %s: %s\n", path, text.GetString());
    return 1;
}

int ReportFailure(const char* path, const CFailure& failure) { return Report(path, FailureText(failure)); }

// Reads the whole of a regular file (or of standard input for "-") into text; a
// device or FIFO would never end. 0, or 1 after its report.
int ReadSource(const char* src, std::string& text) {
    const bool stdio = std::strcmp(src, kStdio) == 0;
    const int fd = stdio ? STDIN_FILENO : ::open(src, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ReportFailure(src, FailureOfError(errno, src, PLACE_FILE));
    struct stat st {};
    if (!stdio && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return ReportFailure(src, CFailure{FAILURE_NOT_REGULAR});
    }
    if (!stdio) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // read into room of the file's size, not into a string that doubles as it grows
        text.reserve(static_cast<size_t>(st.st_size) + 1);
    }
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            if (!stdio) ::close(fd);
            return ReportFailure(src, FailureOfError(err, src, PLACE_FILE));
        }
        text.append(buf, static_cast<size_t>(n));
    }
    if (!stdio) ::close(fd);
    return 0;
}

// Writes the minified text beside dst and renames it over dst, so that a failure
// leaves dst as it was (or absent), and src and dst may be the same file.
int WriteDestination(const char* dst, const std::string& out) {
    if (std::strcmp(dst, kStdio) == 0) {
        if (!atomic_file::WriteAll(STDOUT_FILENO, out.data(), out.size()))
            return ReportFailure(dst, FailureOfError(errno, dst, PLACE_FILE));
        return 0;
    }
    atomic_file::CAtomicFile file(dst);
    struct stat old {};
    const mode_t mode = ::stat(dst, &old) == 0 ? (old.st_mode & 07777) : 0666;
    if (!file.Open(0666) || (mode != 0666 && ::fchmod(file.Descriptor(), mode) != 0))
        return ReportFailure(dst, FailureOfError(errno, dst, PLACE_FOLDER));
    if (!file.Write(out.data(), out.size())) return ReportFailure(dst, FailureOfError(errno, dst, PLACE_FILE));
    if (!file.Commit(true)) return ReportFailure(dst, FailureOfError(errno, dst, PLACE_FOLDER));
    return 0;
}

int Shrink(const char* src, const char* dst, const CShrinkOptions& options) {
    std::string text;
    if (ReadSource(src, text) != 0) return 1;
    CScriptShrinker engine;
    engine.SetOptions(options);
    std::string out;
    CString error;
    if (!engine.ShrinkText(text, out, error)) return Report(src, EngineErrorText(error));
    if (WriteDestination(dst, out) != 0) return 1;
    // The encoding's name never mixes with minified text on standard output.
    if (engine.LastEncoding() != TextEncoding::Encoding::Utf8)
        std::fprintf(std::strcmp(dst, kStdio) == 0 ? stderr : stdout, "%s: %s\n", src,
                     TextEncoding::Name(engine.LastEncoding()));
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
    "SRC or DST \"-\" is standard input or standard output; the output is checked either way.\n"
    "License comments (/*! or //!, @license, @preserve, @copyright, /*@cc_on) stay where they\n"
    "stand unless --drop-license-comments. Each file is read as UTF-8 when it is valid UTF-8,\n"
    "else as Shift_JIS when it is valid Shift_JIS, else as single bytes; --encoding names one.\n"
    "A file not read as UTF-8 is named on standard output with its encoding (on standard\n"
    "error when DST is \"-\"). The options --encoding=auto|utf-8|shift_jis and\n"
    "--drop-license-comments stand before SRC.\n"
    "Exit status: 0 written, 1 failed (\"ulvaro-shrink: PATH: cause\" on standard error),\n"
    "2 wrong usage.\n"
    "ulvaro-shrink --check SRC MIN writes nothing: exit status 0 when MIN means what SRC means\n"
    "(the same syntax tree, names renamed consistently) and keeps its license comments, 1 with\n"
    "the first difference (line and column in SRC) on standard error.\n"
    "ulvaro-shrink --version prints the version.\n";

// The check alone, on two existing files.
int CheckOnly(const char* src, const char* min) {
    std::string source, minified;
    if (ReadSource(src, source) != 0 || ReadSource(min, minified) != 0) return 1;
    const std::string text = OutputCheck::Check(source, minified);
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
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0)) {
        std::fputs("ulvaro-shrink " ULVARO_VERSION "\n", stdout);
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
    return Shrink(argv[first], argv[first + 1], options);
}
