// The gzip size of a file: the same as of its bytes for a regular file, and -1 at once
// for anything that is not one (the list asks it of backups named in a settings file).
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "tests/core/TestFiles.h"
#include "util/GzipSize.h"

namespace {

class GzipSizeTest : public TempFolderTest {};

TEST_F(GzipSizeTest, RegularFileCountsItsBytes) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "function f" + std::to_string(i) + "(a) { return a * " + std::to_string(i) + "; }\n";
    WriteFile(P("a.js"), text);
    const long long size = GzipSizeOfFile(P("a.js"));
    EXPECT_EQ(GzipSizeOfBytes(text.data(), text.size()), size);
    EXPECT_GT(size, 20);
    EXPECT_LT(size, static_cast<long long>(text.size()) / 4);
    WriteFile(P("empty.js"), "");
    EXPECT_EQ(GzipSizeOfBytes("", 0), GzipSizeOfFile(P("empty.js")));
}

// A device would be read forever (/dev/zero) or as empty (/dev/null), a fifo without
// a writer as empty: none of them is a file with a size.
TEST_F(GzipSizeTest, WhatIsNoRegularFileHasNoSize) {
    ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(P("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("/dev/zero", P("zero link").c_str()), 0);
    for (const char* name : {"missing.js", "fifo", "folder", "zero link"})
        EXPECT_EQ(-1, GzipSizeOfFile(P(name))) << name;
    for (const char* device : {"/dev/zero", "/dev/null"}) EXPECT_EQ(-1, GzipSizeOfFile(device)) << device;
}

TEST_F(GzipSizeTest, StoppedCountHasNoSize) {
    WriteFile(P("a.js"), std::string(100000, 'a'));
    std::atomic<bool> stop{false};
    EXPECT_EQ(GzipSizeOfBytes(std::string(100000, 'a').data(), 100000), GzipSizeOfFile(P("a.js"), &stop));
    stop.store(true);
    EXPECT_EQ(-1, GzipSizeOfFile(P("a.js"), &stop));
}

}  // namespace
