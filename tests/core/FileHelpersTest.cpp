/*
 * Checks the path and file helpers against expected results, the text functions with tables of
 * paths and the rest on real files. The file tests build on a fixture that puts one small script
 * and one sub-folder in a temporary folder; a derived fixture adds a second folder under /dev/shm
 * for moves between file systems. Use by another process is tested with real helper processes,
 * started and ended through pipes. The in-use check can answer from a kept snapshot of open files,
 * so those tests must drop it at the right moments.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "util/FileHelpers.h"
#include "util/OpenFiles.h"

#include "tests/core/TestFiles.h"

namespace {

// Sets access and modification time alike. A failed ASSERT returns only from this function, so the
// calling test is marked as failed but runs on.
void SetMtime(const std::string& path, time_t t, long nsec = 0) {
    const struct timespec times[2] = {{t, nsec}, {t, nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A second process (tests/tools/hold_open) that holds a file open until destroyed.
class HeldOpen {
public:
    // Returns only after the helper has reported or ended, so the file is already open when
    // Ready() is true. If no pipe can be made, the fields keep their -1 and Release() has nothing
    // to do.
    HeldOpen(const std::string& path, const char* mode) {
        // "in" leads to the helper's standard input and "out" comes from its standard output;
        // index 0 is the read end, index 1 the write end.
        int in[2], out[2];
        // Close-on-exec, so that no other helper process inherits this one's pipe ends.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        // dup2 clears close-on-exec on the copies, so descriptors 0 and 1 survive the exec while
        // the original pipe ends close. If fork or exec fails, no write end of "out" stays open,
        // the read below gets end of file and m_ready stays false instead of the test hanging.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(in[1]);
            ::close(out[0]);
            const std::string tool = std::string(ULVARO_TOOLS_DIR) + "/hold_open";
            ::execl(tool.c_str(), tool.c_str(), path.c_str(), mode, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // Kept open for as long as the helper is to hold the file; closing it is the signal to
        // end.
        m_stdin = in[1];
        // Zero-filled and read one byte short, so the text is terminated whatever arrives.
        char buf[16] = {};
        m_ready = ::read(out[0], buf, sizeof buf - 1) > 0 && std::string(buf) == "ready\n";
        ::close(out[0]);
    }
    ~HeldOpen() { Release(); }
    // The pipe must be closed before the wait: the helper gets no other signal to end, so the
    // other order would block forever. Setting both fields to -1 makes a second call harmless,
    // which the destructor relies on after a test has released early.
    void Release() {
        if (m_stdin >= 0) ::close(m_stdin);
        m_stdin = -1;
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    bool Ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    // Write end of the helper's standard input, -1 when there is nothing to close.
    int m_stdin = -1;
    bool m_ready = false;
};

class FileHelpersTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        WriteFile(m_file, "var a = 1;\n");
        ASSERT_EQ(::mkdir((m_dir + "/sub").c_str(), 0755), 0);
    }
    // rel brings its own leading "/", as nothing is put between it and m_dir.
    CString P(const std::string& rel) const { return CString((m_dir + rel).c_str()); }

    // Built while the object is constructed, before SetUp runs, so the base class must have set
    // m_dir in its constructor.
    const std::string m_file = m_dir + "/a.js";
};

TEST(PathTextTest, JoinsAndSplitsWithSlashOnly) {
    // One "/" goes between the parts unless the folder is empty or already ends in one.
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    } joins[] = {
        {"/srv/site", "a.js", "/srv/site/a.js"},
        {"/srv/site/", "a.js", "/srv/site/a.js"},
        {"/", "a.js", "/a.js"},
        {"", "a.js", "a.js"},
        {"/srv/site", "sub/a.js", "/srv/site/sub/a.js"},
        {"/srv/\xE3\x82\xBD", "a.js", "/srv/\xE3\x82\xBD/a.js"},  // a folder ending in a multi-byte name
        {"C:\\site", "a.js", "C:\\site/a.js"},                    // a backslash is part of a name
    };
    for (const Case& c : joins) EXPECT_EQ(JoinPath(c.folder, c.name), CString(c.joined)) << c.folder;

    // The folder part keeps its final "/", so folder and name put together give the path again,
    // also where one of them is empty.
    struct Split {
        const char* path;
        const char* folder;
        const char* name;
    } splits[] = {
        {"/srv/site/lib.min.js", "/srv/site/", "lib.min.js"},
        {"/srv/site/README", "/srv/site/", "README"},
        {"a.js", "", "a.js"},
        {"/srv/site/", "/srv/site/", ""},
        {"/a.js", "/", "a.js"},
        {"", "", ""},
        {"dir\\a.js", "", "dir\\a.js"},
    };
    for (const Split& s : splits) {
        EXPECT_EQ(GetFolderOfPath(s.path), CString(s.folder)) << s.path;
        EXPECT_EQ(GetFileNameOfPath(s.path), CString(s.name)) << s.path;
    }
}

// The list's folder column: inside the current folder relative to it, elsewhere whole.
TEST(PathTextTest, FolderAsShownIsRelativeOnlyInsideTheCurrentFolder) {
    struct Case {
        const char* path;
        const char* current;
        const char* shown;
    };
    // The current folder may be written with or without a final "/", and a match must end at a
    // whole name. With "/home/u/r/" as current, "/home/u/r/a/b/c.js" shows "a/b". The file's own
    // folder being the current one shows ".", and so does a bare name; only the root is shown with
    // a final "/".
    const Case cases[] = {
        {"/home/u/r/ok.js", "/home/u/r", "."},
        {"/home/u/r/ro/locked.js", "/home/u/r", "ro"},
        {"/home/u/r/a/b/c.js", "/home/u/r/", "a/b"},
        {"/home/u/rx/c.js", "/home/u/r", "/home/u/rx"},  // a longer name is no sub-folder
        {"/home/u/c.js", "/home/u/r", "/home/u"},
        {"/etc/x.js", "/", "etc"},
        {"/x.js", "/", "."},
        {"/x.js", "/home", "/"},
        {"bare.js", "/home", "."},
        {"/home/u/r/a.js", "", "/home/u/r"},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderAsShown(c.path, c.current), CString(c.shown)) << c.path;
}

TEST(PathTextTest, ModulePathIsTheRunningProgram) {
    const CString path = GetModulePath();
    // Ties the test to the name of its executable: renaming the test program means changing this
    // text.
    EXPECT_EQ(GetFileNameOfPath(path), CString("core_tests"));
    const CString folder = GetModuleFolder();
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_EQ(folder[folder.GetLength() - 1], '/');
    EXPECT_EQ(JoinPath(folder, "backup"), folder + "backup");
    // The final "/" is cut off first because IsFolderPath answers 0 for a folder written with one.
    EXPECT_EQ(IsFolderPath(folder.Left(folder.GetLength() - 1)), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileHelpersTest, ExistenceAndFolderTests) {
    // The link itself is there, but its target is not: existence is asked of what the link leads
    // to.
    ASSERT_EQ(::symlink("missing-target", (m_dir + "/dangling").c_str()), 0);
    struct Case {
        CString path;
        BOOL exists;
        // The attribute bit itself or 0, not TRUE or FALSE.
        DWORD folder;
    } cases[] = {
        {P("/a.js"), TRUE, 0},
        {P("/sub"), TRUE, FILE_ATTRIBUTE_DIRECTORY},
        {P("/sub/"), TRUE, 0},  // a folder written with a trailing "/"
        {P("/missing"), FALSE, 0},
        {P("/a.js/x"), FALSE, 0},
        {P("/dangling"), FALSE, 0},
        {"/", TRUE, 0},  // the root, like a drive root
        {"", FALSE, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathExists(c.path), c.exists) << c.path.GetString();
        EXPECT_EQ(IsFolderPath(c.path), c.folder) << c.path.GetString();
    }
}

TEST_F(FileHelpersTest, TimeStampIsTheLocalLastWriteTime) {
    // The largest possible fraction of a second shows that the stamp cuts it off: rounding would
    // give 04 as the seconds, not 03.
    SetMtime(m_file, LocalTime(2008, 3, 2, 9, 5, 3), 999999999);
    EXPECT_EQ(GetFileTimeStamp(m_file.c_str()), CString("20080302090503"));
    EXPECT_EQ(GetFileTimeStamp(P("/missing")), CString(""));
    EXPECT_EQ(GetFileTimeStamp(""), CString(""));
    // Reading and moving keep it; rewriting changes it.
    EXPECT_EQ(ReadFile(m_file), "var a = 1;\n");
    ASSERT_TRUE(RenameFile(m_file.c_str(), P("/b.js")));
    EXPECT_EQ(GetFileTimeStamp(P("/b.js")), CString("20080302090503"));
    WriteFile(m_dir + "/b.js", "var b;\n");
    const CString now = GetFileTimeStamp(P("/b.js"));
    // Four digits for the year and two each for month, day, hour, minute and second. The exact
    // value depends on the clock, so only the length and the difference are checked.
    EXPECT_EQ(now.GetLength(), 14);
    EXPECT_NE(now, CString("20080302090503"));
}

TEST_F(FileHelpersTest, SizeIsTheLow32BitsOrMinusOne) {
    const struct {
        const char* name;
        off_t size;
        // The size cut to 32 bits and read as signed: 2^31 + 1 = 2147483649 becomes 2147483649 -
        // 2^32 = -2147483647, and 2^32 + 3 becomes 3. A negative result therefore does not by
        // itself mean a missing file.
        int expected;
    } cases[] = {
        {"/empty", 0, 0},
        {"/five", 5, 5},
        {"/two-gib", (off_t{1} << 31) + 1, -2147483647},
        {"/four-gib", (off_t{1} << 32) + 3, 3},
    };
    for (const auto& c : cases) {
        const std::string path = m_dir + c.name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, c.size), 0);  // sparse: no disk space used
        ::close(fd);
        EXPECT_EQ(GetFileSizeOfPath(path.c_str()), c.expected) << c.name;
    }
    EXPECT_EQ(GetFileSizeOfPath(P("/missing")), -1);
    // A folder counts as size 0, unlike a missing path.
    EXPECT_EQ(GetFileSizeOfPath(P("/sub")), 0);
}

TEST_F(FileHelpersTest, FileInUseByAnotherProcess) {
    // No process opens the fifo, so the TRUE expected for it comes from what it is, not from a
    // holder.
    ASSERT_EQ(::mkfifo((m_dir + "/fifo").c_str(), 0644), 0);
    const std::string reader = m_dir + "/read.js", writer = m_dir + "/write.js";
    WriteFile(reader, "r");
    WriteFile(writer, "w");
    HeldOpen heldForReading(reader, "r");
    HeldOpen heldForWriting(writer, "w");
    ASSERT_TRUE(heldForReading.Ready());
    ASSERT_TRUE(heldForWriting.Ready());
    const int ownFd = ::open(m_file.c_str(), O_RDONLY);  // this process's own use does not count
    // A snapshot left by an earlier test would not know the two helpers started above.
    open_files_testing::ForgetSnapshot();
    // TRUE is also the answer for whatever is no regular file or is not there, so FALSE promises a
    // file that exists and that no other process holds.
    struct Case {
        CString path;
        BOOL inUse;
    } cases[] = {
        {m_file.c_str(), FALSE},
        {reader.c_str(), TRUE},
        {writer.c_str(), TRUE},
        {P("/missing"), TRUE},
        {P("/sub"), TRUE},
        {P("/fifo"), TRUE},
        {"", TRUE},
    };
    for (const Case& c : cases) EXPECT_EQ(IsFileInUse(c.path), c.inUse) << c.path.GetString();
    ::close(ownFd);
    // Returns after the helper has ended, so its descriptor is surely closed before the next look.
    heldForReading.Release();
    open_files_testing::ForgetSnapshot();
    EXPECT_FALSE(IsFileInUse(reader.c_str())) << "closed again when the other process ended";
    EXPECT_TRUE(IsFileInUse(writer.c_str()));
}

// A snapshot kept from an earlier check still names a file that has been closed since
// (or whose inode number a new file got); such a hit must not count without a new look.
TEST_F(FileHelpersTest, ClosedFileIsNotReportedFromAnOldSnapshot) {
    const std::string path = m_dir + "/held.js";
    WriteFile(path, "h");
    HeldOpen held(path, "r");
    ASSERT_TRUE(held.Ready());
    // Makes the following check take a new snapshot, one that names held.js.
    open_files_testing::ForgetSnapshot();
    EXPECT_TRUE(IsFileInUse(path.c_str()));
    held.Release();
    // ForgetSnapshot is left out before this check on purpose: calling it would remove the stale
    // hit under test.
    EXPECT_FALSE(IsFileInUse(path.c_str())) << "the kept snapshot still names the closed file";
}

TEST_F(FileHelpersTest, ForceDeleteClearsReadOnlyFirst) {
    ASSERT_EQ(::chmod(m_file.c_str(), 0444), 0);
    ClearFileAttributes(m_file.c_str(), FILE_ATTRIBUTE_DIRECTORY);  // other bits change nothing
    struct stat st {};
    ASSERT_EQ(::stat(m_file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    ClearFileAttributes(m_file.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(::stat(m_file.c_str(), &st), 0);
    // 0444 plus the owner's write bit 0200 gives 0644; group and others stay read-only.
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "only the owner's write permission comes back";
    ClearFileAttributes(P("/missing"), FILE_ATTRIBUTE_READONLY);  // ignored

    const std::string ro = m_dir + "/ro.js";
    WriteFile(ro, "x");
    ASSERT_EQ(::chmod(ro.c_str(), 0400), 0);
    EXPECT_TRUE(ForceDeleteFile(ro.c_str()));
    EXPECT_FALSE(PathExists(ro.c_str()));
    EXPECT_FALSE(ForceDeleteFile(P("/missing")));
    EXPECT_FALSE(ForceDeleteFile(P("/sub")));
    EXPECT_TRUE(PathExists(P("/sub")));
}

TEST_F(FileHelpersTest, RenameNeverReplaces) {
    const std::string other = m_dir + "/other.js";
    WriteFile(other, "other");
    struct Case {
        std::string from, to;
        BOOL moved;
    } cases[] = {
        {m_file, other, FALSE},           // destination exists
        {m_file, m_dir + "/sub", FALSE},  // a folder is there
        {m_dir + "/missing", m_dir + "/x", FALSE},
        {m_file, m_dir + "/nofolder/x.js", FALSE},
        {"", m_dir + "/x", FALSE},
        {m_file, "", FALSE},
    };
    // The rows share m_file as their source, so it must still be in place after each refusal; the
    // contents are compared afterwards because a plain rename() would silently replace an existing
    // file.
    for (const Case& c : cases) {
        EXPECT_EQ(RenameFile(c.from.c_str(), c.to.c_str()), c.moved) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(ReadFile(m_file), "var a = 1;\n");
    EXPECT_EQ(ReadFile(other), "other");
    EXPECT_TRUE(RenameFile(m_file.c_str(), P("/sub/moved.js")));
    EXPECT_FALSE(PathExists(m_file.c_str()));
    EXPECT_EQ(ReadFile(m_dir + "/sub/moved.js"), "var a = 1;\n");
}

// A move between /dev/shm (memory) and the build folder crosses file systems.
class CrossFileSystemTest : public FileHelpersTest {
protected:
    void SetUp() override {
        FileHelpersTest::SetUp();
        struct stat shm {
        }, build{};
        // Device numbers tell whether the two folders lie on different file systems; on the same
        // one a move would be an ordinary rename. A skip in SetUp also keeps the test body from
        // running.
        if (::stat("/dev/shm", &shm) != 0 || ::stat(m_dir.c_str(), &build) != 0 || shm.st_dev == build.st_dev) {
            GTEST_SKIP() << "/dev/shm is not a separate file system here";
        }
        // Checked after the skip, so a machine without a usable /dev/shm skips instead of failing.
        ASSERT_FALSE(m_shm.empty());
    }
    // Must stay declared before m_shm, which reads its path: members are initialized in the order
    // of declaration.
    CTempFolder m_shmFolder{"/dev/shm", "ulvaro-helpers"};
    const std::string m_shm = m_shmFolder.Path();
};

TEST_F(CrossFileSystemTest, MovesWithContentModeAndTimes) {
    const std::string content(300000, 'x');
    // One move in each direction, out of the build folder and into it.
    struct Case {
        std::string from, to;
    } cases[] = {
        {m_dir + "/big.js", m_shm + "/big.js"},
        {m_shm + "/back.js", m_dir + "/back.js"},
    };
    for (const Case& c : cases) {
        WriteFile(c.from, content);
        ASSERT_EQ(::chmod(c.from.c_str(), 0640), 0);
        // Set after the writing, which would otherwise replace the time.
        SetMtime(c.from, LocalTime(2020, 5, 6, 7, 8, 9), 123456789);
        // Taken before the move, as the source is gone afterwards.
        const CString stamp = GetFileTimeStamp(c.from.c_str());
        ASSERT_TRUE(RenameFile(c.from.c_str(), c.to.c_str())) << c.from;
        EXPECT_FALSE(PathExists(c.from.c_str()));
        EXPECT_EQ(ReadFile(c.to), content);
        struct stat st {};
        ASSERT_EQ(::stat(c.to.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        // The stamp text holds whole seconds only, so the nanoseconds are compared separately.
        EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
        EXPECT_EQ(GetFileTimeStamp(c.to.c_str()), stamp);
    }
}

TEST_F(CrossFileSystemTest, FailedMovesLeaveNothingBehind) {
    WriteFile(m_shm + "/taken.js", "theirs");
    ASSERT_FALSE(RenameFile(m_file.c_str(), (m_shm + "/taken.js").c_str()));
    EXPECT_EQ(ReadFile(m_shm + "/taken.js"), "theirs");
    EXPECT_EQ(ReadFile(m_file), "var a = 1;\n");
    // A folder does not move to another file system.
    ASSERT_FALSE(RenameFile((m_dir + "/sub").c_str(), (m_shm + "/sub").c_str()));
    EXPECT_EQ(IsFolderPath((m_dir + "/sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    // The source cannot be removed: its folder is read-only (checked only where that
    // binds, i.e. not for root), so the copy is taken back.
    if (::geteuid() != 0) {
        // Removing a file needs write permission on its folder, so 0555 lets the copy be made but
        // not the source be deleted.
        ASSERT_EQ(::chmod(m_dir.c_str(), 0555), 0);
        // EXPECT and not ASSERT, so that a failure still reaches the next line, which makes the
        // folder writable again; without that its files could not be cleaned up.
        EXPECT_FALSE(RenameFile(m_file.c_str(), (m_shm + "/copy.js").c_str()));
        ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
        EXPECT_TRUE(PathExists(m_file.c_str()));
    }
    // Compares the whole listing, so a leftover under any name is noticed, not just "copy.js" or
    // "sub".
    EXPECT_EQ(FolderNames(m_shm), std::set<std::string>{"taken.js"});
}

TEST_F(FileHelpersTest, LongPathsWork) {
    std::string path = m_dir;
    // Each level adds 201 characters, a "/" and a name of 200, so 12 levels give 2412 besides
    // m_dir. The single names stay below the usual limit of 255 and the whole below Linux's
    // PATH_MAX of 4096, so the system calls still accept the path.
    for (int i = 0; i < 12; ++i) {
        path += "/" + std::string(200, static_cast<char>('a' + i));
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    }
    ASSERT_GT(path.size(), 2400u);
    const std::string file = path + "/long.js";
    WriteFile(file, "12345");
    EXPECT_TRUE(PathExists(file.c_str()));
    EXPECT_EQ(IsFolderPath(path.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileSizeOfPath(file.c_str()), 5);
    EXPECT_EQ(GetFileTimeStamp(file.c_str()).GetLength(), 14);
    EXPECT_FALSE(IsFileInUse(file.c_str()));
    EXPECT_EQ(GetFolderOfPath(file.c_str()), CString((path + "/").c_str()));
    EXPECT_TRUE(RenameFile(file.c_str(), (path + "/renamed.js").c_str()));
    EXPECT_TRUE(ForceDeleteFile((path + "/renamed.js").c_str()));
}

}  // namespace
