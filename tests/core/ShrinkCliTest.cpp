// ulvaro-shrink as a process: exit status, standard error, the file written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/core/EngineTestSupport.h"

namespace {

struct Outcome {
    int status = -1;
    std::string stdoutText;
    std::string stderrText;
};

// Runs ulvaro-shrink with the arguments (already quoted for the shell).
Outcome RunShrink(const std::string& args) {
    const std::string errPath = EngineTest::TempPath("stderr");
    const std::string command = std::string(ULVARO_BINARY_DIR) + "/ulvaro-shrink " + args + " 2>" + errPath;
    Outcome out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.stdoutText.append(buf.data(), n);
    const int status = ::pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.stderrText = EngineTest::ReadFile(errPath);
    std::remove(errPath.c_str());
    return out;
}

TEST(ShrinkCli, WritesDestination) {
    const std::string src = EngineTest::TempPath("cli.js");
    const std::string dst = EngineTest::TempPath("cli.out");
    EngineTest::WriteFile(src, "function f(x) {\n  return x + 1 // one\n}\nf(2)\n");
    const Outcome r = RunShrink("'" + src + "' '" + dst + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.stderrText, "");
    EXPECT_EQ(EngineTest::ReadFile(dst), "function f(a){return a+1}\r\nf(2)");
    std::remove(src.c_str());
    std::remove(dst.c_str());
}

TEST(ShrinkCli, FailureAndUsage) {
    struct Row {
        std::string args;
        int status;
        std::string stderrText;
    };
    const Row rows[] = {
        {"/nonexistent-ulvaro.js /tmp/ulvaro-never.js", 1,
         "ulvaro-shrink: /nonexistent-ulvaro.js: ﾌｧｲﾙが見つかりません。\n"},
        {std::string(ULVARO_SOURCE_DIR) + "/fuzz/seeds/greet.js /nonexistent-ulvaro/x.js", 1,
         "ulvaro-shrink: /nonexistent-ulvaro/x.js: ﾌｧｲﾙのﾌｫﾙﾀﾞが見つかりません。\n"},
        {"/dev/zero /tmp/ulvaro-never.js", 1, "ulvaro-shrink: /dev/zero: 通常のﾌｧｲﾙではありません。\n"},
        {"", 2, "usage: ulvaro-shrink SRC DST\n"},
        {"only-one", 2, "usage: ulvaro-shrink SRC DST\n"},
        {"a b c", 2, "usage: ulvaro-shrink SRC DST\n"},
    };
    for (const Row& row : rows) {
        const Outcome r = RunShrink(row.args);
        EXPECT_EQ(r.status, row.status) << row.args;
        EXPECT_EQ(r.stderrText, row.stderrText) << row.args;
    }
    const Outcome help = RunShrink("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.stdoutText.rfind("usage: ulvaro-shrink SRC DST\n", 0), 0u);
    const Outcome version = RunShrink("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.stdoutText, "ulvaro-shrink 2.0.0.1\n");
}

// "-" stands for standard input and standard output; the output is checked as for files.
TEST(ShrinkCli, StandardInputToStandardOutput) {
    const std::string src = EngineTest::TempPath("stdin.js");
    EngineTest::WriteFile(src, "function f(x) {\n  return x + 1 // one\n}\nf(2)\n");
    const Outcome ok = RunShrink("- - < '" + src + "'");
    EXPECT_EQ(ok.status, 0) << ok.stderrText;
    EXPECT_EQ(ok.stdoutText, "function f(a){return a+1}\r\nf(2)");
    EngineTest::WriteFile(src, "a = 1 /* never closed\nb = 2\n");
    const Outcome refused = RunShrink("- - < '" + src + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.stdoutText, "");
    // The reason as the user reads it: place and words, without the check's own mark.
    EXPECT_EQ(refused.stderrText.rfind("ulvaro-shrink: -: 1:", 0), 0u) << refused.stderrText;
    EXPECT_EQ(refused.stderrText.find("VERIFY"), std::string::npos) << refused.stderrText;
    std::remove(src.c_str());
}

// The destination appears only complete: a failure leaves an earlier destination as it
// was (or none at all) and no hidden file beside it; the source may be the destination;
// a source that is no regular file is refused at once.
TEST(ShrinkCli, WritesBesideAndRenamesIntoPlace) {
    const std::string dir = EngineTest::TempPath("cli-dir");  // a fresh name under /tmp
    ASSERT_EQ(0, ::mkdir(dir.c_str(), 0755));
    // A comment that never ends: the output check refuses the file.
    EngineTest::WriteFile(dir + "/bad.js", "a = 1 /* never closed\nb = 2\n");
    EngineTest::WriteFile(dir + "/good.js", "function f(x) {\n  return x + 1 // one\n}\nf(2)\n");
    struct Row {
        const char* what;
        std::string src, dst;
        const char* before;  // destination content before, or null for none
        int status;
        const char* after;  // destination content after, or null for none
    } rows[] = {
        {"engine fails, no destination", dir + "/bad.js", dir + "/new.js", nullptr, 1, nullptr},
        {"engine fails, destination kept", dir + "/bad.js", dir + "/old.js", "old text", 1, "old text"},
        {"not a regular file", "/dev/zero", dir + "/zero.js", nullptr, 1, nullptr},
        {"a folder", dir, dir + "/folder.js", nullptr, 1, nullptr},
        {"source is destination", dir + "/good.js", dir + "/good.js", nullptr, 0, "function f(a){return a+1}\r\nf(2)"},
    };
    for (const Row& row : rows) {
        if (row.before) EngineTest::WriteFile(row.dst, row.before);
        const Outcome r = RunShrink("'" + row.src + "' '" + row.dst + "'");
        EXPECT_EQ(r.status, row.status) << row.what << ": " << r.stderrText;
        if (row.after) {
            EXPECT_EQ(EngineTest::ReadFile(row.dst), row.after) << row.what;
        } else {
            EXPECT_NE(::access(row.dst.c_str(), F_OK), 0) << row.what;
        }
        // Nothing hidden is left beside the destination.
        FILE* ls = ::popen(("ls -A '" + dir + "' | grep '^\\.' | wc -l").c_str(), "r");
        char count[16] = {};
        if (ls) {
            std::fgets(count, sizeof count, ls);
            ::pclose(ls);
        }
        EXPECT_EQ(std::string(count), "0\n") << row.what;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
