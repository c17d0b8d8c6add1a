// The compress worker: the engine runs on the worker thread over a temporary copy, the
// result arrives as WM_USER at the target window, and Commit keeps the original as a
// faithful backup before the minified file takes its place; every failure leaves the
// user's file at its path.
#include "jobs/CompressWorker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "jobs/SafeFileOps.h"
#include "util/FileHelpers.h"

namespace fs = std::filesystem;

namespace {

// Gives an empty string for a file that cannot be opened, so a missing file compares unequal to a
// script instead of stopping the test.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Follows symbolic links, so for a link it reports on the file behind it. If stat fails, the test
// is marked as failed and the zeroed struct is returned.
struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
    return st;
}

// Creates or overwrites a file with exact bytes, mode and time. The first chmod makes a read-only
// file left at the path writable again; on a new path it simply fails. The stream is closed by its
// inner scope before the times are set, because a later flush would move the modification time to
// now.
void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644,
               time_t mtime = 1500000000) {
    ::chmod(path.c_str(), 0644);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    ::chmod(path.c_str(), mode);
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A folder that does not exist gives an empty set, since the error code form of the iterator does
// not throw.
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
}

// 252 bytes and the 3 of ".js" make 255, the usual limit for one folder entry, so there is no room
// to append even one character to this name.
const std::string kLongName = std::string(252, 'n') + ".js";

const char* const kScript =
    "// utility\n"
    "function greet(name, times) {\n"
    "  var msg = \"Hello, \" + name; /* build */\n"
    "  for (var i = 0; i < times; i++) {\n"
    "    alert(msg);\n"
    "  }\n"
    "  return msg;\n"
    "}\n"
    "var count = 2\n"
    "greet(\"world\", count)\n";

// A comment that never ends: the output check refuses the file.
std::string RefusedScript() { return "a = 1 /* never closed\nb = 2\n"; }

// What the engine writes for a source, made by a second engine.
std::string Minified(const std::string& source, const std::string& scratch) {
    // The scratch files lie beside the folder of user files, not in it, and are removed again, so
    // the tests that list that folder do not see them.
    WriteFile(scratch + "/ref-src.js", source);
    CScriptShrinker engine;
    CString error;
    EXPECT_EQ(1, engine.ShrinkFile((scratch + "/ref-src.js").c_str(), (scratch + "/ref-out.js").c_str(), error));
    std::string out = ReadAll(scratch + "/ref-out.js");
    fs::remove(scratch + "/ref-src.js");
    fs::remove(scratch + "/ref-out.js");
    return out;
}

// The main window as the worker sees it: it records the posted messages.
class FakeTarget : public CWorkerTarget {
public:
    // May run on the worker's thread while the test waits, so the list of posts is touched only
    // under the lock.
    BOOL PostMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posts.push_back({msg, wParam, lParam});
        m_cond.notify_all();
        return TRUE;
    }
    // The wParam of the next post, or -1 when none comes within 30 s.
    int WaitForPost() {
        // The predicate compares counts, so a post that came before the wait began is found at
        // once and a spurious wake-up goes back to waiting.
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cond.wait_for(lock, std::chrono::seconds(30), [&] { return m_posts.size() > m_seen; }))
            return -1;
        // Posts are handed out in order, once each; moving m_seen on keeps the next call from
        // returning this result again.
        const Post& p = m_posts[m_seen++];
        EXPECT_EQ(WM_USER, p.msg);
        EXPECT_EQ(0, p.lParam);
        return static_cast<int>(p.wParam);
    }
    // Counts posts already taken by WaitForPost as well, so a test can check that no extra one was
    // sent.
    size_t PostCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posts.size();
    }
    // The list's save: counted, and handed to the test to look at the disk right then.
    BOOL SaveFileList() override {
        ++m_saves;
        if (m_onSave) m_onSave();
        return TRUE;
    }
    int m_saves = 0;
    // May be empty. A hook that captures a test's locals by reference must be cleared before they
    // go out of scope, since the target outlives them.
    std::function<void()> m_onSave;

private:
    struct Post {
        unsigned msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<Post> m_posts;
    // Index of the first post WaitForPost has not returned yet; it stays at or below the size of
    // m_posts.
    size_t m_seen = 0;
};

// Gives each test its own folder tree and a fake main window, and undoes the process-wide settings
// afterwards. The temporary folder, the forced cross-device switch and the main window pointer are
// global, so a value left behind would reach the next test.
class CompressWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X characters, so it needs a buffer it can
        // change, not a literal.
        std::string pattern = ULVARO_TOOLS_DIR "/worker-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        root_ = pattern;
        fs::create_directories(root_ + "/files");
        fs::create_directories(root_ + "/backup");
        // Only the name is set; the folder is not created here, which lets tests check that it is
        // absent once a file has been handled.
        temp_ = root_ + "/temp";
        compress_worker_testing::SetTempFolder(temp_.c_str());
        // The run folder is not created here either: tests that end without a commit expect it not
        // to exist.
        target_.m_strRunBackupFolder = (root_ + "/backup/20240301093015_000").c_str();
        AfxSetMainWnd(&target_);
    }
    void TearDown() override {
        // The pointer is cleared while target_ is still alive, so it does not dangle after the
        // fixture is destroyed.
        AfxSetMainWnd(nullptr);
        compress_worker_testing::SetTempFolder("");
        safe_file_ops_testing::ForceCrossDevice(false);
        std::error_code ec;
        if (!shm_.empty()) fs::remove_all(shm_, ec);
        fs::remove_all(root_, ec);
    }
    std::string File(const std::string& name) const { return root_ + "/files/" + name; }
    std::string RunFolder() const { return target_.m_strRunBackupFolder.Str(); }

    // Runs one file through Begin and the thread; returns the posted wParam.
    int RunEngine(CCompressWorker& worker, CFileEntry& entry) {
        // -2 tells a refused start from -1, no post within the time limit, and from the engine's
        // own result of 0 or 1. Without this check a refused start would wait the full 30 s.
        if (!worker.Begin(&entry)) return -2;
        return target_.WaitForPost();
    }

    std::string root_, temp_, shm_;
    FakeTarget target_;
};

TEST_F(CompressWorkerTest, CommitPutsTheMinifiedTextInPlaceAndKeepsAFaithfulBackup) {
    struct Case {
        const char* what;
        const char* name;
        mode_t mode;
        mode_t minifiedMode;
        bool tempOnOtherFileSystem;
        bool forceCrossDevice;
    } cases[] = {
        {"plain file", "a.js", 0644, 0644, false, false},
        {"read-only original: writable minified file, read-only backup", "b.js", 0444, 0644, false, false},
        {"group bits kept", "c.js", 0640, 0640, false, false},
        {"temporary folder on another file system", "d.js", 0604, 0604, true, false},
        {"everything copied across", "e.js", 0644, 0644, false, true},
        {"a source called like the engine's output", "cmp.js", 0644, 0644, false, false},
        // The hidden files made beside a name at the file-name limit must still fit.
        {"a 255-byte name, copied across", kLongName.c_str(), 0644, 0644, false, true},
        {"a 255-byte name with a second hard link", kLongName.c_str(), 0644, 0644, false, false},
    };
    const std::string expected = Minified(kScript, root_);
    // If the engine left the script as it was, the content checks below could not tell the
    // minified file from the original.
    ASSERT_NE(expected, kScript);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // /dev/shm is normally a memory file system of its own, so a rename from there to root_
        // cannot work and the result has to be copied.
        if (c.tempOnOtherFileSystem) {
            std::string pattern = "/dev/shm/ulvaro-worker-XXXXXX";
            ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
            shm_ = pattern;
            compress_worker_testing::SetTempFolder((shm_ + "/temp").c_str());
        } else {
            compress_worker_testing::SetTempFolder(temp_.c_str());
        }
        // Set in every round, because the switch is global and would otherwise carry over from the
        // case before.
        safe_file_ops_testing::ForceCrossDevice(c.forceCrossDevice);
        // Two cases use the same 255-byte name, and a backup name already taken in the run folder
        // makes Commit fail.
        fs::remove_all(RunFolder());
        const std::string path = File(c.name);
        WriteFile(path, kScript, c.mode, 1400000000);
        // The case is picked by its label, so the words "hard link" must stay in that text for the
        // second link to be made.
        const bool secondLink = std::string(c.what).find("hard link") != std::string::npos;
        if (secondLink) {
            // The second name is put outside the files folder, so the check on that folder's names
            // still expects a single entry.
            ASSERT_EQ(0, ::link(path.c_str(), (root_ + "/second-name").c_str()));
        }
        CFileEntry entry;
        entry.m_strPath = path.c_str();
        // An old stamp, so that the comparison after the commit shows it was really renewed.
        entry.m_strStamp = "19990101000000";
        CCompressWorker worker;

        ASSERT_EQ(1, RunEngine(worker, entry));
        // The post alone does not free the worker: it stays busy until Commit or Discard has dealt
        // with the result.
        EXPECT_TRUE(worker.IsBusy());
        ASSERT_TRUE(worker.Commit());
        EXPECT_FALSE(worker.IsBusy());

        const std::string backup = RunFolder() + "/" + c.name;
        EXPECT_EQ(expected, ReadAll(path));
        // The two modes can differ: a 0444 original gives a 0644 minified file, while its backup
        // stays 0444.
        EXPECT_EQ(c.minifiedMode, StatOf(path).st_mode & 07777);
        EXPECT_EQ(kScript, ReadAll(backup));
        EXPECT_EQ(c.mode, StatOf(backup).st_mode & 07777);
        EXPECT_EQ(1400000000, StatOf(backup).st_mtim.tv_sec);
        EXPECT_EQ(backup.c_str(), entry.m_strBackupPath);
        EXPECT_TRUE(entry.m_bProcessed);
        EXPECT_EQ(GetFileTimeStamp(path.c_str()), entry.m_strStamp);
        EXPECT_FALSE(fs::exists(CCompressWorker::GetTempFolder().Str()));
        // A single name in the folder shows that no hidden helper file was left beside the target.
        EXPECT_EQ(std::set<std::string>{c.name}, NamesIn(fs::path(path).parent_path()));
        // The next case lists the same folder and expects only its own name there.
        fs::remove(path);
        if (secondLink) fs::remove(root_ + "/second-name");
    }
}

TEST_F(CompressWorkerTest, EngineFailureReportsItsTextAndDiscardChangesNothing) {
    const std::string path = File("refused.js");
    const std::string source = RefusedScript();
    WriteFile(path, source, 0644, 1400000000);
    CFileEntry entry;
    entry.m_strPath = path.c_str();
    // Filled beforehand, so the check below proves that the worker replaced the text and did not
    // merely leave it empty.
    std::strcpy(target_.m_szWorkerError, "stale");
    CCompressWorker worker;

    ASSERT_EQ(0, RunEngine(worker, entry));
    EXPECT_STREQ("VERIFY\t1:7 入力を字句に分けられません", target_.m_szWorkerError);
    EXPECT_TRUE(worker.Discard());
    EXPECT_FALSE(worker.IsBusy());
    EXPECT_EQ(source, ReadAll(path));
    EXPECT_EQ(1400000000, StatOf(path).st_mtim.tv_sec);
    EXPECT_FALSE(entry.m_bProcessed);
    EXPECT_TRUE(entry.m_strBackupPath.IsEmpty());
    EXPECT_FALSE(fs::exists(temp_));
    EXPECT_FALSE(fs::exists(RunFolder()));
    // The one post is the failure itself; Discard adds none.
    EXPECT_EQ(1u, target_.PostCount());
}

// However Commit fails, the original stays at its path, no backup of it is left, the
// entry is unchanged and the temporary files are gone.
TEST_F(CompressWorkerTest, FailedCommitLeavesTheOriginalInPlace) {
    struct Case {
        const char* what;
        bool backupNameTaken;     // an earlier file of the same name in this run
        bool outputVanishes;      // the minified file cannot be put in place
        bool forceCrossDevice;
    } cases[] = {
        {"backup name taken", true, false, false},
        {"minified file cannot be placed", false, true, false},
        {"minified file cannot be placed, copying across", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        safe_file_ops_testing::ForceCrossDevice(c.forceCrossDevice);
        fs::remove_all(RunFolder());
        if (c.backupNameTaken) {
            // The file put here stands for one backed up earlier in the same run under the same
            // name; it must survive with its content.
            fs::create_directories(RunFolder());
            WriteFile(RunFolder() + "/f.js", "first file's backup");
        }
        const std::string path = File("f.js");
        WriteFile(path, kScript, 0640, 1400000000);
        CFileEntry entry;
        entry.m_strPath = path.c_str();
        // Values from an earlier run, not empty ones, so a rollback that merely cleared the fields
        // would be noticed.
        entry.m_strBackupPath = "/earlier/backup/f.js";
        entry.m_strStamp = "20200101000000";
        CCompressWorker worker;

        ASSERT_EQ(1, RunEngine(worker, entry));
        // The result has been posted, so the engine is done with cmp.js. Removing it now makes
        // Commit fail at placing the file, after the original has been backed up.
        if (c.outputVanishes) fs::remove(temp_ + "/cmp.js");
        EXPECT_FALSE(worker.Commit());
        EXPECT_FALSE(worker.IsBusy());

        EXPECT_EQ(kScript, ReadAll(path));
        EXPECT_EQ(0640u, StatOf(path).st_mode & 07777);
        EXPECT_EQ(1400000000, StatOf(path).st_mtim.tv_sec);
        EXPECT_FALSE(entry.m_bProcessed);
        EXPECT_EQ("/earlier/backup/f.js", entry.m_strBackupPath);
        EXPECT_EQ("20200101000000", entry.m_strStamp);
        if (c.backupNameTaken) {
            EXPECT_EQ("first file's backup", ReadAll(RunFolder() + "/f.js"));
        } else {
            // The failed commit had to create the run folder for its backup, so it also has to
            // remove it again.
            EXPECT_FALSE(fs::exists(RunFolder())) << "a run folder without a committed file";
        }
        EXPECT_FALSE(fs::exists(temp_));
        EXPECT_EQ(std::set<std::string>{"f.js"}, NamesIn(root_ + "/files"));
    }
}

TEST_F(CompressWorkerTest, BeginRefusesWithoutACopyOrWhileAResultIsPending) {
    CCompressWorker worker;
    CFileEntry missing;
    missing.m_strPath = File("missing.js").c_str();
    // With no source there is nothing to copy, so Begin fails at once: no thread result is posted
    // and the temporary folder does not stay.
    EXPECT_FALSE(worker.Begin(&missing));
    EXPECT_FALSE(worker.IsBusy());
    EXPECT_FALSE(fs::exists(temp_));
    EXPECT_EQ(0u, target_.PostCount());

    WriteFile(File("g.js"), kScript);
    WriteFile(File("h.js"), "var h = 1;\n");
    CFileEntry g, h;
    g.m_strPath = File("g.js").c_str();
    h.m_strPath = File("h.js").c_str();
    ASSERT_EQ(1, RunEngine(worker, g));
    // Taking h now would overwrite the pending state of g, whose result is posted but neither
    // committed nor discarded.
    EXPECT_FALSE(worker.Begin(&h)) << "the first file's result has not been handled";
    EXPECT_TRUE(worker.Discard());
    // The refused Begin posted nothing, so the next post waited for here belongs to h.
    EXPECT_EQ(1, RunEngine(worker, h)) << "after Discard the worker takes the next file";
    EXPECT_TRUE(worker.Commit());
    EXPECT_TRUE(h.m_bProcessed);
    EXPECT_FALSE(g.m_bProcessed);
    EXPECT_EQ(kScript, ReadAll(File("g.js")));

    // The worker is idle after the commit, so the missing window is the only reason left for this
    // refusal.
    AfxSetMainWnd(nullptr);
    EXPECT_FALSE(worker.Begin(&g)) << "no window to report to";
}

TEST_F(CompressWorkerTest, DestroyingTheWorkerWaitsForTheFileInProgress) {
    std::string big;
    // 20000 functions give the engine enough work that it is very likely still running when the
    // worker is destroyed.
    for (int i = 0; i < 20000; ++i) big += "function f" + std::to_string(i) + "(a, b) { var c = a + b; return c; }\n";
    WriteFile(File("big.js"), big);
    CFileEntry entry;
    entry.m_strPath = File("big.js").c_str();
    {
        // The worker goes out of scope right after Begin, without waiting for the post. The entry
        // is declared outside, so it outlives the thread that works on it.
        CCompressWorker worker;
        ASSERT_TRUE(worker.Begin(&entry));
    }
    // Counted without waiting: if the destructor returned early, the post could still be missing
    // here.
    EXPECT_EQ(1u, target_.PostCount()) << "the thread finished its file before the worker went";
    EXPECT_EQ(big, ReadAll(File("big.js")));
    EXPECT_FALSE(entry.m_bProcessed);
}

// A file written, touched or replaced after its copy was taken is kept as it is now:
// the minified text of its old content must not take its place.
TEST_F(CompressWorkerTest, CommitKeepsAFileThatChangedDuringProcessing) {
    struct Case {
        const char* what;
        // Applied to the path between the engine's post and Commit, the time in which a user could
        // still save the file.
        std::function<void(const std::string&)> change;
        bool commits;
    } cases[] = {
        {"unchanged", [](const std::string&) {}, true},
        {"appended to", [](const std::string& p) { std::ofstream(p, std::ios::app) << "var late = 1;\n"; }, false},
        {"same size, new time",
         [](const std::string& p) {
             // One second later than the time the file was written with; its size and bytes stay
             // the same, so only the time gives the change away.
             const struct timespec t[2] = {{1400000001, 0}, {1400000001, 0}};
             ::utimensat(AT_FDCWD, p.c_str(), t, 0);
         },
         false},
        {"replaced by another file of the same size and time",
         [](const std::string& p) {
             // The new file gets the same bytes, mode and modification time, and rename puts it at
             // the path. Size and time match, so the check has to look at the file's identity,
             // such as its inode, which differs because both files existed at once.
             const std::string tmp = p + ".new";
             WriteFile(tmp, ReadAll(p), 0644, 1400000000);
             fs::rename(tmp, p);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(RunFolder());
        const std::string path = File("k.js");
        WriteFile(path, kScript, 0644, 1400000000);
        CFileEntry entry;
        entry.m_strPath = path.c_str();
        CCompressWorker worker;
        ASSERT_EQ(1, RunEngine(worker, entry));
        c.change(path);
        // Read after the change, because this later content, not kScript, is what a refused commit
        // must leave in place.
        const std::string now = ReadAll(path);
        const BOOL committed = worker.Commit();
        // BOOL is an integer type, so it is turned into a bool before it is compared with the
        // expected flag.
        EXPECT_EQ(c.commits, committed != FALSE);
        EXPECT_FALSE(worker.IsBusy());
        if (c.commits) {
            EXPECT_EQ(CCompressWorker::COMMIT_OK, worker.GetCommitError());
            EXPECT_TRUE(entry.m_bProcessed);
            continue;
        }
        // The reason is reported apart from the FALSE result, so a caller can tell a changed file
        // from a failed placing.
        EXPECT_EQ(CCompressWorker::COMMIT_FILE_CHANGED, worker.GetCommitError());
        EXPECT_EQ(now, ReadAll(path));
        EXPECT_FALSE(entry.m_bProcessed);
        EXPECT_TRUE(entry.m_strBackupPath.IsEmpty());
        EXPECT_FALSE(fs::exists(RunFolder()));
        EXPECT_FALSE(fs::exists(temp_));
    }
}

// The list is saved naming the backup before the original leaves its place, so a crash
// at any moment leaves a list whose processed entries name the true originals; a commit
// that fails afterwards saves the entry as it was again.
TEST_F(CompressWorkerTest, CommitSavesTheListBeforeTheOriginalLeavesItsPlace) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "placing fails" : "commits");
        fs::remove_all(RunFolder());
        const std::string path = File("s.js");
        WriteFile(path, kScript, 0644, 1400000000);
        CFileEntry entry;
        entry.m_strPath = path.c_str();
        entry.m_strBackupPath = "/earlier/s.js";
        std::vector<std::string> seen;  // at each save: flag, backup, file content, backup content
        target_.m_saves = 0;
        // Runs inside Commit at each save and notes the entry and the disk as they are at that
        // moment, which the final state could no longer show.
        target_.m_onSave = [&] {
            seen.push_back(std::to_string(entry.m_bProcessed) + "|" + entry.m_strBackupPath.Str() + "|" +
                           (ReadAll(path) == kScript ? "original" : "minified") + "|" +
                           (ReadAll(entry.m_strBackupPath.Str()) == kScript ? "original" : "other"));
        };
        CCompressWorker worker;
        ASSERT_EQ(1, RunEngine(worker, entry));
        if (fails) fs::remove(temp_ + "/cmp.js");
        EXPECT_EQ(!fails, worker.Commit() != FALSE);
        const std::string backup = RunFolder() + "/s.js";
        // At the first save the entry already counts as processed and names a complete backup,
        // while the path still holds the original.
        std::vector<std::string> expected = {"1|" + backup + "|original|original"};
        // The second save shows the entry put back. Nothing exists at /earlier/s.js, so reading it
        // gives an empty string and the last field is "other".
        if (fails) expected.push_back("0|/earlier/s.js|original|other");
        // Comparing whole vectors also fixes the number of saves: one for a commit, two when
        // placing fails.
        EXPECT_EQ(expected, seen);
        // The hook refers to entry, path and seen, which end with this round of the loop.
        target_.m_onSave = nullptr;
    }
}

// Backups own their bytes: a file with a second name is copied, not linked; a symbolic
// link in the list leads to the file that is minified, backed up and restored, and the
// link stays a link.
TEST_F(CompressWorkerTest, BackupsOwnTheirBytesAndLinksStayLinks) {
    const std::string expected = Minified(kScript, root_);
    {
        const std::string path = File("shared.js");
        const std::string other = root_ + "/other-name.js";
        WriteFile(path, kScript, 0644, 1400000000);
        ASSERT_EQ(0, ::link(path.c_str(), other.c_str()));
        CFileEntry entry;
        entry.m_strPath = path.c_str();
        CCompressWorker worker;
        ASSERT_EQ(1, RunEngine(worker, entry));
        ASSERT_TRUE(worker.Commit());
        const std::string backup = entry.m_strBackupPath.Str();
        // Different inodes show that the backup is a copy. Had the original merely been moved or
        // linked, it would still share its bytes with the other name.
        EXPECT_NE(StatOf(other).st_ino, StatOf(backup).st_ino);
        // Appends to the old inode in place; neither the backup nor the minified file may change
        // through it.
        std::ofstream(other, std::ios::app) << "// written through the other name\n";
        EXPECT_EQ(kScript, ReadAll(backup));
        EXPECT_EQ(expected, ReadAll(path));
    }
    {
        const std::string real = root_ + "/real.js";
        const std::string link = File("link.js");
        WriteFile(real, kScript, 0640, 1400000000);
        // A relative target is resolved from the link's own folder, so "../real.js" in files leads
        // to real.js in root_.
        ASSERT_EQ(0, ::symlink("../real.js", link.c_str()));
        CFileEntry entry;
        entry.m_strPath = link.c_str();
        CCompressWorker worker;
        ASSERT_EQ(1, RunEngine(worker, entry));
        ASSERT_TRUE(worker.Commit());
        struct stat lst {};
        // lstat reports on the link itself; stat would follow it and could not show whether the
        // link had been replaced by a file.
        ASSERT_EQ(0, ::lstat(link.c_str(), &lst));
        EXPECT_TRUE(S_ISLNK(lst.st_mode));
        EXPECT_EQ(expected, ReadAll(real));
        // The backup is named after the link in the list, link.js, not after real.js behind it.
        EXPECT_EQ(RunFolder() + "/link.js", entry.m_strBackupPath.Str());
        EXPECT_EQ(kScript, ReadAll(entry.m_strBackupPath.Str()));
        EXPECT_EQ(GetFileTimeStamp(link.c_str()), entry.m_strStamp);

        // The restore is given the link's path, yet it must bring back content, mode and time of
        // the file behind it and leave the link alone.
        ASSERT_TRUE(RestoreFromBackup(entry.m_strBackupPath, link.c_str()));
        ASSERT_EQ(0, ::lstat(link.c_str(), &lst));
        EXPECT_TRUE(S_ISLNK(lst.st_mode));
        EXPECT_EQ(kScript, ReadAll(real));
        EXPECT_EQ(0640u, StatOf(real).st_mode & 07777);
        EXPECT_EQ(1400000000, StatOf(real).st_mtim.tv_sec);
    }
}

}  // namespace
