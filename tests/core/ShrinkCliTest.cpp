// ulvaro-shrink as a process: exit status, standard error, the file written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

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
        {"/nonexistent-ulvaro.js /tmp/ulvaro-never.js", 1, "CFileException::fileNotFound\n"},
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
}

}  // namespace
