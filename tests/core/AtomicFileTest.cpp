// The atomic writer: hidden names that always fit into a folder entry, content that
// appears at the target only complete, targets that must not be replaced never
// replaced, nothing left behind on failure, and no open that waits on a FIFO.
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <future>
#include <set>
#include <string>

#include "tests/core/TestFiles.h"

namespace fs = std::filesystem;
using namespace atomic_file;

namespace {

class AtomicFileTest : public TempFolderTest {
protected:
    std::set<std::string> Names() const { return FolderNames(m_dir); }
};

TEST_F(AtomicFileTest, HiddenNamesFitTheFileNameLimitWhateverTheName) {
    const std::string kana = "\xE3\x81\x82";  // one three-byte character
    struct Case {
        std::string name;
        bool shortened;
    } cases[] = {
        {"a.js", false},
        {std::string(200, 'x') + ".js", false},
        {std::string(238, 'x') + ".js", true},  // 241 bytes: the lower bound
        {std::string(252, 'y') + ".js", true},  // 255 bytes: the limit itself
        {[&] {
             std::string s;
             while (s.size() + kana.size() <= 252) s += kana;
             return s + ".js";
         }(),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        const std::string target = P(c.name);
        const std::string hidden = HiddenSibling(target, "0123456789ab~");
        const std::string name = NameOf(hidden);
        EXPECT_LE(name.size(), static_cast<size_t>(NAME_MAX));
        EXPECT_EQ('.', name.front());
        EXPECT_EQ(FolderOf(target), FolderOf(hidden));
        EXPECT_EQ(c.shortened, name.find(c.name) == std::string::npos);
        // The name can really be created, and the cut keeps whole characters.
        const int fd = ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        EXPECT_GE(fd, 0) << hidden;
        if (fd >= 0) ::close(fd);
        ::unlink(hidden.c_str());
        if (c.name.front() != 'x' && c.name.front() != 'y' && c.name.front() != 'a') {
            const std::string cut = name.substr(1, name.find('-') - 1);
            EXPECT_EQ(0u, cut.size() % kana.size());
        }
    }
    // Two long names that differ only at their end get different hidden names.
    const std::string a = HiddenSibling(P(std::string(250, 'z') + "1.js"), "t");
    const std::string b = HiddenSibling(P(std::string(250, 'z') + "2.js"), "t");
    EXPECT_NE(a, b);
}

TEST_F(AtomicFileTest, CommitPutsCompleteContentInPlaceOrNothing) {
    WriteFile(P("t.ini"), "old");
    {
        CAtomicFile file(P("t.ini"));
        ASSERT_TRUE(file.Open(0644));
        ASSERT_TRUE(file.Write("new", 3));
        // Until committed, the target keeps its old content and only a hidden file is added.
        EXPECT_EQ("old", ReadFile(P("t.ini")));
        EXPECT_EQ(2u, Names().size());
        EXPECT_TRUE(file.Commit(true));
    }
    EXPECT_EQ("new", ReadFile(P("t.ini")));
    EXPECT_EQ(std::set<std::string>{"t.ini"}, Names());

    // Without replacing: an existing target stays, the hidden file goes.
    {
        CAtomicFile file(P("t.ini"));
        ASSERT_TRUE(file.Open(0644));
        ASSERT_TRUE(file.Write("other", 5));
        EXPECT_FALSE(file.Commit(false));
    }
    EXPECT_EQ("new", ReadFile(P("t.ini")));
    EXPECT_EQ(std::set<std::string>{"t.ini"}, Names());

    // Abandoned: nothing stays.
    {
        CAtomicFile file(P("u.ini"));
        ASSERT_TRUE(file.Open(0644));
        ASSERT_TRUE(file.Write("x", 1));
    }
    EXPECT_EQ(std::set<std::string>{"t.ini"}, Names());

    // A target with a 255-byte name can be written.
    const std::string longName = std::string(252, 'l') + ".js";
    CAtomicFile file(P(longName));
    ASSERT_TRUE(file.Open(0644));
    ASSERT_TRUE(file.Write("L", 1));
    ASSERT_TRUE(file.Commit(false));
    EXPECT_EQ("L", ReadFile(P(longName)));
}

TEST_F(AtomicFileTest, CopyKeepsModeAndTimesAndNeverReplacesWhenAsked) {
    WriteFile(P("src.js"), "source");
    ::chmod(P("src.js").c_str(), 0604);
    const struct timespec times[2] = {{1500000000, 0}, {1500000000, 123000000}};
    ::utimensat(AT_FDCWD, P("src.js").c_str(), times, 0);

    ASSERT_TRUE(CopyFileAtomic(P("src.js"), P("dst.js"), false, CopyOptions{}));
    struct stat st {};
    ASSERT_EQ(0, ::stat(P("dst.js").c_str(), &st));
    EXPECT_EQ(0604u, st.st_mode & 07777);
    EXPECT_EQ(1500000000, st.st_mtim.tv_sec);
    EXPECT_EQ(123000000, st.st_mtim.tv_nsec);
    EXPECT_EQ("source", ReadFile(P("dst.js")));

    WriteFile(P("dst.js"), "mine");
    EXPECT_FALSE(CopyFileAtomic(P("src.js"), P("dst.js"), false, CopyOptions{}));
    EXPECT_EQ("mine", ReadFile(P("dst.js")));
    EXPECT_TRUE(CopyFileAtomic(P("src.js"), P("dst.js"), true, CopyOptions{}));
    EXPECT_EQ("source", ReadFile(P("dst.js")));
    EXPECT_EQ((std::set<std::string>{"src.js", "dst.js"}), Names());
}

// The observer of a copy sees exactly the bytes the copy holds, in order, also past the
// size of one read.
TEST_F(AtomicFileTest, CopyShowsItsBytesToItsObserver) {
    std::string content;
    for (int i = 0; content.size() < 200000; ++i) content += std::to_string(i) + ",";
    WriteFile(P("src.js"), content);
    std::string seen;
    const std::string copy = CopyBeside(P("src.js"), P("dst.js"), CopyOptions{},
                                        [&](const char* data, size_t size) { seen.append(data, size); });
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(content, seen);
    EXPECT_EQ(content, ReadFile(copy));
}

// A whole file is read, or the read fails: a read that fails part-way (the memory
// file of the process fails at its first byte) gives nothing, never a part.
TEST_F(AtomicFileTest, ReadRegularFileGivesTheWholeFileOrNothing) {
    std::string big;
    for (int i = 0; big.size() < 200000; ++i) big += "line " + std::to_string(i) + "\n";
    WriteFile(P("big.txt"), big);
    WriteFile(P("empty.txt"), "");
    std::string data = "left over";
    ASSERT_TRUE(ReadRegularFile(P("big.txt"), data));
    EXPECT_EQ(big, data);
    ASSERT_TRUE(ReadRegularFile(P("empty.txt"), data));
    EXPECT_EQ("", data);
    data = "left over";
    EXPECT_FALSE(ReadRegularFile(P("missing.txt"), data));
    EXPECT_EQ(ENOENT, errno);
    EXPECT_EQ("", data);
    data = "left over";
    ASSERT_TRUE(S_ISREG(StatOf("/proc/self/mem").st_mode));
    EXPECT_FALSE(ReadRegularFile("/proc/self/mem", data));
    EXPECT_EQ("", data);
}

TEST_F(AtomicFileTest, OnlyRegularFilesAreOpenedAndAFifoNeverBlocks) {
    ASSERT_EQ(0, ::mkfifo(P("fifo").c_str(), 0600));
    fs::create_directories(P("folder"));
    WriteFile(P("plain.js"), "p");
    // Each call runs apart, so a blocking open fails the test instead of hanging it
    // (after a minute, far beyond what a call that does not block takes).
    auto quick = [&](auto fn) {
        auto done = std::async(std::launch::async, fn);
        if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            const int w = ::open(P("fifo").c_str(), O_WRONLY | O_NONBLOCK);  // release the reader
            if (w >= 0) ::close(w);
            ADD_FAILURE() << "blocked on a FIFO";
        }
        return done.get();
    };
    EXPECT_LT(quick([&] { return OpenRegularForRead(P("fifo"), nullptr); }), 0);
    EXPECT_LT(quick([&] { return OpenRegularForRead(P("folder"), nullptr); }), 0);
    EXPECT_FALSE(quick([&] { return SyncFile(P("fifo")); }));
    EXPECT_FALSE(quick([&] { return CopyFileAtomic(P("fifo"), P("copy.js"), true, CopyOptions{}); }));
    std::string data;
    EXPECT_FALSE(quick([&] { return ReadRegularFile(P("fifo"), data); }));
    EXPECT_FALSE(quick([&] { return ReadRegularFile(P("folder"), data); }));
    const int fd = OpenRegularForRead(P("plain.js"), nullptr);
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
        EXPECT_EQ(0, ::fcntl(fd, F_GETFL) & O_NONBLOCK);
        ::close(fd);
    }
    EXPECT_FALSE(fs::exists(P("copy.js")));
}

TEST_F(AtomicFileTest, LinksAreFollowedToTheFileTheyEndOn) {
    WriteFile(P("real.js"), "r");
    fs::create_directories(P("sub"));
    ::symlink("real.js", P("one").c_str());
    ::symlink("../one", P("sub/two").c_str());
    ::symlink(P("gone.js").c_str(), P("dangling").c_str());
    ::symlink("loop", P("loop").c_str());
    EXPECT_EQ(P("real.js"), ResolveLinks(P("real.js")));
    EXPECT_EQ(P("real.js"), ResolveLinks(P("one")));
    EXPECT_EQ(P("sub/../real.js"), ResolveLinks(P("sub/two")));
    EXPECT_EQ(P("gone.js"), ResolveLinks(P("dangling")));
    EXPECT_EQ("", ResolveLinks(P("loop")));
}

}  // namespace
