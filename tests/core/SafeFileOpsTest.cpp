// Safe file operations: bytes, permission bits and times travel with the file; a
// target that must not be replaced is never replaced; a failure leaves nothing
// half-made; moves between file systems (forced, and real ones between /dev/shm and
// the build folder) fall back to copying.
#include "jobs/SafeFileOps.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "tests/core/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Reads both files whole, so a NUL or a line break in them counts like any other byte. The mask
// 07777 keeps the permission bits with setuid, setgid and sticky and drops the file type. Inodes
// are not compared, so a hard link passes as well as a copy; tests that care which of the two they
// got check st_ino themselves.
void ExpectSameFile(const std::string& expected, const std::string& actual) {
    const struct stat a = StatOf(expected);
    const struct stat b = StatOf(actual);
    EXPECT_EQ(ReadFile(expected), ReadFile(actual));
    EXPECT_EQ(a.st_mode & 07777, b.st_mode & 07777);
    EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec);
    EXPECT_EQ(a.st_mtim.tv_nsec, b.st_mtim.tv_nsec);
}

// Two scratch folders: one in the build folder, one on /dev/shm (another file system).
class SafeFileOpsTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test starts without its
        // second folder.
        ASSERT_FALSE(other_.empty());
    }
    // The forced state is set through a free function and outlives the fixture object. Resetting
    // it here, which also happens after a failed ASSERT, keeps one test's setting from changing
    // how the next one moves files.
    void TearDown() override { safe_file_ops_testing::ForceCrossDevice(false); }
    std::string L(const char* name) const { return P(name); }
    std::string O(const char* name) const { return m_other.Path(name); }

    // Copied while the fixture is being constructed, before SetUp runs, so m_dir must already be
    // filled in by the base class constructor.
    const std::string local_ = m_dir;
    // Must stay declared before other_: members are initialised in declaration order, and other_
    // asks this object for its path.
    CTempFolder m_other{"/dev/shm", "ulvaro-safeops"};
    const std::string other_ = m_other.Path();
};

TEST_F(SafeFileOpsTest, CopyKeepsBytesBitsAndTimeAndLeavesNoHiddenFile) {
    // The explicit length is needed because the plain constructor would stop at the NUL and keep
    // only "a". The six bytes are a, NUL, b, CR, LF and c, so a copy that treats its data as text
    // would show up.
    const std::string bytes("a\0b\r\nc", 6);
    WriteFile(L("src.js"), bytes, 0640);
    ASSERT_TRUE(CopyFile(L("src.js").c_str(), L("dst.js").c_str(), TRUE));
    ExpectSameFile(L("src.js"), L("dst.js"));
    ASSERT_TRUE(CopyFile(L("src.js").c_str(), O("dst.js").c_str(), FALSE, FALSE));
    ExpectSameFile(L("src.js"), O("dst.js"));
    // Comparing the whole set of names, not just looking for dst.js, makes the test fail on a
    // leftover work file too.
    EXPECT_EQ((std::set<std::string>{"src.js", "dst.js"}), FolderNames(local_));
    EXPECT_EQ((std::set<std::string>{"dst.js"}), FolderNames(other_));
}

TEST_F(SafeFileOpsTest, CopyWithFailIfExistsNeverReplaces) {
    WriteFile(L("src.js"), "new");
    // The target gets its own time, 1400000000, so a rewrite would show in the modification time
    // as well as in the bytes.
    WriteFile(L("dst.js"), "old", 0600, 1400000000);
    EXPECT_FALSE(CopyFile(L("src.js").c_str(), L("dst.js").c_str(), TRUE));
    EXPECT_EQ("old", ReadFile(L("dst.js")));
    EXPECT_EQ(1400000000, StatOf(L("dst.js")).st_mtim.tv_sec);
    EXPECT_EQ((std::set<std::string>{"src.js", "dst.js"}), FolderNames(local_));
}

TEST_F(SafeFileOpsTest, CopyOverReplacesEvenAReadOnlyTarget) {
    WriteFile(L("src.js"), "new", 0644);
    // The target differs from the source in bits as well as bytes. The comparison below therefore
    // also shows that the result takes the source's 0644 and does not keep the target's 0444.
    WriteFile(L("dst.js"), "old", 0444);
    ASSERT_TRUE(CopyFile(L("src.js").c_str(), L("dst.js").c_str(), FALSE));
    ExpectSameFile(L("src.js"), L("dst.js"));
}

TEST_F(SafeFileOpsTest, FailedCopiesLeaveNothingBehind) {
    WriteFile(L("src.js"), "x");
    struct Case {
        std::string src, dst;
    } cases[] = {
        {L("missing.js"), L("dst.js")},             // no source
        {local_, L("dst.js")},                      // a folder is no source
        {L("src.js"), L("no/such/folder/dst.js")},  // no target folder
        {L("src.js"), local_},                      // a folder is in the way
    };
    // The rows share one folder, which must hold only src.js after each of them. That rules out a
    // partial dst.js and also a "no" folder created on the way to the third target.
    for (const auto& c : cases) {
        EXPECT_FALSE(CopyFile(c.src.c_str(), c.dst.c_str(), FALSE)) << c.src << " -> " << c.dst;
        EXPECT_EQ(std::set<std::string>{"src.js"}, FolderNames(local_)) << c.src << " -> " << c.dst;
    }
}

TEST_F(SafeFileOpsTest, BackupOnOneFileSystemIsAHardLink) {
    WriteFile(L("a.js"), "original", 0604);
    ASSERT_TRUE(MakeBackup(L("a.js").c_str(), L("a.bak").c_str()));
    // Equal inode numbers mean both names lead to the same bytes. Writing into a.js in place would
    // change a.bak too, while renaming another file over a.js leaves a.bak with the original.
    EXPECT_EQ(StatOf(L("a.js")).st_ino, StatOf(L("a.bak")).st_ino);
    ExpectSameFile(L("a.js"), L("a.bak"));
}

// Every way across file systems ends in a separate, complete copy with the bits and time.
TEST_F(SafeFileOpsTest, BackupAcrossFileSystemsIsAFaithfulCopy) {
    struct Case {
        const char* what;
        bool forced;
        bool toOther;
    } cases[] = {{"forced", true, false}, {"real, to /dev/shm", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        safe_file_ops_testing::ForceCrossDevice(c.forced);
        const std::string orig = L("b.js");
        // The forced case puts its backup in a subfolder, so that the listing of the backup's
        // folder below holds the backup alone and not the original beside it.
        const std::string backup = c.toOther ? O("b.js") : L("sub/b.js");
        fs::create_directories(fs::path(backup).parent_path());
        // 200003 bytes with a distinct tail: a copy that stops early, or loses its last piece,
        // differs from the original.
        WriteFile(orig, std::string(200000, 'q') + "end", 0640, 1300000000);
        ASSERT_TRUE(MakeBackup(orig.c_str(), backup.c_str()));
        EXPECT_NE(StatOf(orig).st_ino, StatOf(backup).st_ino);
        ExpectSameFile(orig, backup);
        EXPECT_EQ(std::set<std::string>{"b.js"}, FolderNames(fs::path(backup).parent_path()));
        ::unlink(backup.c_str());
    }
}

TEST_F(SafeFileOpsTest, BackupNeverReplacesAndNeedsAnOriginal) {
    // Both ways of making a backup must refuse alike, the link within one file system and the copy
    // across two, so the same checks run with the switch off and on.
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "forced across" : "one file system");
        safe_file_ops_testing::ForceCrossDevice(forced);
        fs::create_directories(L("run"));
        WriteFile(L("c.js"), "mine");
        WriteFile(L("run/c.js"), "earlier backup");
        EXPECT_FALSE(MakeBackup(L("c.js").c_str(), L("run/c.js").c_str()));
        EXPECT_EQ("earlier backup", ReadFile(L("run/c.js")));
        EXPECT_FALSE(MakeBackup(L("gone.js").c_str(), L("run/gone.js").c_str()));
        EXPECT_FALSE(MakeBackup(L("c.js").c_str(), L("nofolder/c.js").c_str()));
        // Only the earlier backup may be in the folder: the failed backup of gone.js must not
        // leave an empty or partial file under that name.
        EXPECT_EQ((std::set<std::string>{"c.js"}), FolderNames(L("run")));
        EXPECT_EQ("mine", ReadFile(L("c.js")));
    }
}

TEST_F(SafeFileOpsTest, ReplacePutsTheNewFileInPlaceWithTheGivenBits) {
    struct Case {
        const char* what;
        bool forced;
        bool fromOther;
        // A rename uses up the new file, while a copy leaves it where it was. A caller can
        // therefore not count on it being gone after a successful replace.
        bool newFileGone;
    } cases[] = {
        {"rename", false, false, true},
        {"forced copy", true, false, false},
        {"real copy from /dev/shm", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        safe_file_ops_testing::ForceCrossDevice(c.forced);
        fs::create_directories(L("tmp"));
        const std::string newFile = c.fromOther ? O("cmp.js") : L("tmp/cmp.js");
        WriteFile(newFile, "minified", 0600);
        // Three different modes are in play: 0600 on the new file, 0444 on the old one and 0644 as
        // the argument. A result of 0644 can only have come from the argument.
        WriteFile(L("d.js"), "original text", 0444);
        ASSERT_TRUE(ReplaceWithFile(newFile.c_str(), L("d.js").c_str(), 0644));
        EXPECT_EQ("minified", ReadFile(L("d.js")));
        EXPECT_EQ(0644u, StatOf(L("d.js")).st_mode & 07777);
        // The new file's time comes along, so a stamp taken of it beforehand holds.
        EXPECT_EQ(1500000000, StatOf(L("d.js")).st_mtim.tv_sec);
        EXPECT_EQ(!c.newFileGone, fs::exists(newFile));
        EXPECT_EQ((std::set<std::string>{"d.js", "tmp"}), FolderNames(local_));
        ::unlink(newFile.c_str());
    }
}

TEST_F(SafeFileOpsTest, FailedReplaceKeepsTheNewFile) {
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "forced across" : "one file system");
        safe_file_ops_testing::ForceCrossDevice(forced);
        WriteFile(O("cmp.js"), "minified");
        EXPECT_FALSE(ReplaceWithFile(O("cmp.js").c_str(), L("nofolder/d.js").c_str(), 0644));
        // The new file must survive the failure with its bytes, so the caller still has the result
        // it wanted to put in place.
        EXPECT_EQ("minified", ReadFile(O("cmp.js")));
        // An empty folder shows that the missing target folder was not created either.
        EXPECT_TRUE(FolderNames(local_).empty());
    }
}

TEST_F(SafeFileOpsTest, RestoreBringsBackBytesBitsAndTime) {
    fs::create_directories(L("run"));
    struct Case {
        const char* what;
        mode_t backupMode;
        bool currentExists;
        mode_t currentMode;
        // In octal this is (backup & 0700) | (current & 0077). A backup of 0600 over a current
        // 0640 gives 0600 | 0040 = 0640, and 0400 over 0644 gives 0400 | 0044 = 0444. In the rows
        // without a current file the second part is 0, so 0400 stays 0400.
        mode_t restoredMode;  // the owner's bits of the backup, the others' of the current file
    } cases[] = {
        {"over the minified file", 0644, true, 0644, 0644},
        {"a read-only original comes back read-only", 0444, true, 0644, 0444},
        {"a missing file is created", 0600, false, 0, 0600},
        {"a private backup gives the original's bits back", 0600, true, 0640, 0640},
        {"a private read-only backup", 0400, true, 0644, 0444},
        {"nothing for others without a file to take them from", 0400, false, 0, 0400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(L("run/e.js"), "the original\n", c.backupMode, 1200000000);
        ::unlink(L("e.js").c_str());
        // The unlink before this removes the file restored by the previous row, which would
        // otherwise count as the current file and lend its bits to this one.
        if (c.currentExists) WriteFile(L("e.js"), "min", c.currentMode);
        ASSERT_TRUE(RestoreFromBackup(L("run/e.js").c_str(), L("e.js").c_str()));
        EXPECT_EQ(ReadFile(L("run/e.js")), ReadFile(L("e.js")));
        EXPECT_EQ(StatOf(L("run/e.js")).st_mtim.tv_sec, StatOf(L("e.js")).st_mtim.tv_sec);
        EXPECT_EQ(c.restoredMode, StatOf(L("e.js")).st_mode & 07777);
        EXPECT_EQ((std::set<std::string>{"e.js", "run"}), FolderNames(local_));
        // The backup stays in its folder after a restore, so a restore must not be done by
        // renaming it away.
        EXPECT_EQ(std::set<std::string>{"e.js"}, FolderNames(L("run")));
    }
}

TEST_F(SafeFileOpsTest, RestoreRefusesAndChangesNothing) {
    fs::create_directories(L("run"));
    WriteFile(L("run/f.js"), "the original");
    struct Case {
        const char* what;
        std::string backup;
        // A read-only current file blocks the restore, although a missing one is simply created.
        mode_t currentMode;
    } cases[] = {
        {"read-only current file", L("run/f.js"), 0444},
        {"missing backup", L("run/none.js"), 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 1600000000 is not the backup's time, so a restore that went through after all would be
        // seen in the time as well as in the bytes.
        WriteFile(L("f.js"), "min", c.currentMode, 1600000000);
        EXPECT_FALSE(RestoreFromBackup(c.backup.c_str(), L("f.js").c_str()));
        EXPECT_EQ("min", ReadFile(L("f.js")));
        EXPECT_EQ(1600000000, StatOf(L("f.js")).st_mtim.tv_sec);
        EXPECT_EQ((std::set<std::string>{"f.js", "run"}), FolderNames(local_));
    }
    fs::create_directories(L("folder.js"));
    // The backup is a good one here, so the folder standing at the target is what makes the
    // restore fail.
    EXPECT_FALSE(RestoreFromBackup(L("run/f.js").c_str(), L("folder.js").c_str()));
    EXPECT_TRUE(fs::is_directory(L("folder.js")));
}

// The second name raises the link count to 2 before the backup is made. A third link would share
// its bytes with elsewhere.js, and a write in place through that name would reach the backup, so a
// copy is expected even on one file system.
TEST_F(SafeFileOpsTest, BackupOfAFileWithASecondNameIsACopy) {
    WriteFile(L("m.js"), "original");
    ASSERT_EQ(0, ::link(L("m.js").c_str(), L("elsewhere.js").c_str()));
    ASSERT_TRUE(MakeBackup(L("m.js").c_str(), L("m.bak").c_str()));
    EXPECT_NE(StatOf(L("m.js")).st_ino, StatOf(L("m.bak")).st_ino);
    ExpectSameFile(L("m.js"), L("m.bak"));
    WriteFile(L("elsewhere.js"), "changed through the other name");
    EXPECT_EQ("original", ReadFile(L("m.bak")));
}

// A backup that is no regular file is never opened for reading: a FIFO would wait for
// a writer forever.
TEST_F(SafeFileOpsTest, RestoreFromAFifoFailsAtOnce) {
    ASSERT_EQ(0, ::mkfifo(L("fifo.js").c_str(), 0600));
    WriteFile(L("p.js"), "min");
    // The explicit launch policy matters: a deferred task would not start until get(), and
    // wait_for would report it as deferred instead of ready.
    auto done =
        std::async(std::launch::async, [&] { return RestoreFromBackup(L("fifo.js").c_str(), L("p.js").c_str()); });
    // A minute is far beyond what a restore that does not block takes.
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // The future's destructor waits for its task, so a restore stuck on the FIFO would hang
        // the test after FAIL as well. Opening the write end releases the blocked reader, and
        // closing it gives that reader end of file. O_NONBLOCK makes the open fail when there is
        // no reader, where it would otherwise wait itself.
        const int w = ::open(L("fifo.js").c_str(), O_WRONLY | O_NONBLOCK);
        if (w >= 0) ::close(w);
        FAIL() << "the restore waits on the FIFO";
    }
    EXPECT_FALSE(done.get());
    EXPECT_EQ("min", ReadFile(L("p.js")));
}

// The current file is kept beside the backup under the first free number; nothing is
// replaced, and a name at the file-name limit still gets its number.
TEST_F(SafeFileOpsTest, FurtherBackupsTakeTheFirstFreeNumber) {
    fs::create_directories(L("run"));
    // 252 + 3 = 255 bytes, the usual limit for one file name. Adding ".1" needs two bytes, so the
    // name is cut to 253, the 252 letters and the dot, and the result is again 255 long.
    const std::string longName = std::string(252, 'n') + ".js";
    struct Case {
        std::string name;
        std::vector<std::string> taken;
        std::string expected;
    } cases[] = {
        {"q.js", {}, "q.js.1"},
        {"r.js", {"r.js.1", "r.js.2"}, "r.js.3"},
        {longName, {}, longName.substr(0, 253) + ".1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        WriteFile(L("run/") + c.name, "backup");
        // Each taken number gets its own text, so the check further down notices if one of these
        // files was overwritten or swapped with another.
        for (const auto& t : c.taken) WriteFile(L("run/") + t, "earlier " + t);
        // The mode 0640 differs from the 0600 expected of the kept file, which shows that the
        // bits, unlike the time, are not carried over.
        WriteFile(L("cur.js"), "edited after the run", 0640, 1600000000);
        const CString kept = KeepFurtherBackup(L("cur.js").c_str(), (L("run/") + c.name).c_str());
        EXPECT_EQ(L("run/") + c.expected, kept.Str());
        // The bytes and the time of the edited file, readable by the user only.
        EXPECT_EQ(ReadFile(L("cur.js")), ReadFile(kept.Str()));
        EXPECT_EQ(StatOf(L("cur.js")).st_mtim.tv_sec, StatOf(kept.Str()).st_mtim.tv_sec);
        EXPECT_EQ(0600u, StatOf(kept.Str()).st_mode & 07777);
        for (const auto& t : c.taken) EXPECT_EQ("earlier " + t, ReadFile(L("run/") + t));
        EXPECT_EQ("backup", ReadFile(L("run/") + c.name));
    }
    // Failure is reported as an empty path, so a caller has to test for that before using the
    // result.
    EXPECT_TRUE(KeepFurtherBackup(L("missing.js").c_str(), L("run/q.js").c_str()).IsEmpty());
}

TEST_F(SafeFileOpsTest, ReadOnlyPathMeansNoOwnerWritePermission) {
    struct Case {
        mode_t mode;
        BOOL readOnly;
    } cases[] = {{0644, FALSE}, {0200, FALSE}, {0444, TRUE}, {0466, TRUE}, {0, TRUE}};
    for (const auto& c : cases) {
        WriteFile(L("g.js"), "x", c.mode);
        EXPECT_EQ(c.readOnly, IsReadOnlyPath(L("g.js").c_str())) << std::oct << c.mode;
    }
    // A missing file is not reported as read-only, so FALSE does not tell a caller that the file
    // exists.
    EXPECT_FALSE(IsReadOnlyPath(L("missing.js").c_str()));
}

TEST_F(SafeFileOpsTest, FlushNeedsSomethingToFlush) {
    WriteFile(L("h.js"), "x");
    EXPECT_TRUE(FlushFile(L("h.js").c_str()));
    // On POSIX systems, syncing a file does not necessarily make its name in the folder durable,
    // which is why folders have a flush of their own.
    EXPECT_TRUE(FlushFolder(local_.c_str()));
    EXPECT_FALSE(FlushFile(L("missing.js").c_str()));
    EXPECT_FALSE(FlushFolder(L("missing").c_str()));
}

}  // namespace
