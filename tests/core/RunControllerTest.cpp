// Runs and restores through the run controller and the real workers, with a window
// that records what it is told: rows, status, messages, list saves. Its messages are
// delivered by the test, so a test can act between a batch's backups and the moment
// the minified files take the originals' places.
#include "jobs/RunController.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/ScriptShrinker.h"
#include "filelist/BackupCatalog.h"
#include "filelist/FileList.h"
#include "filelist/FileStateCheck.h"
#include "jobs/RestoreWorker.h"
#include "jobs/SafeFileOps.h"
#include "tests/core/Gate.h"
#include "tests/core/TestFiles.h"
#include "util/FailureTexts.h"
#include "util/FileHash.h"
#include "util/FileHelpers.h"
#include "util/SettingsTrust.h"

namespace fs = std::filesystem;

namespace {

// The script mixes what a minifier can drop (both comment styles, indentation, line ends) with a
// statement that ends at a newline without a semicolon, so the output differs from the input and
// the two can be told apart by content.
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

// Gives the engine enough work for a test to act while the file is still being processed. A line
// takes 68 bytes plus the digits of its number, so 60000 functions come to about 4.4 MB. Tests
// that stop or interfere halfway depend on this size.
std::string Big(int functions) {
    std::string s;
    for (int i = 0; i < functions; ++i)
        s += "function f" + std::to_string(i) + "(alpha, beta) { var total = alpha + beta; return total; }\n";
    return s;
}

// The window as the controller sees it.
class FakeFrame : public CRunFrame, public CWnd {
public:
    CFileList& GetFileList() override { return list; }
    CFileEntry* GetSelectedEntry() const override { return selected >= 0 ? list.GetAt(selected) : nullptr; }
    // The rows follow the list: an entry's row is its place in the list.
    void SetEntryText(const CFileEntry& entry, const CString& text) override {
        rows.resize(static_cast<size_t>(list.GetCount()));
        rows[static_cast<size_t>(entry.m_nIndex)] = text.Str();
    }
    void SetStatusText(const CString& text) override { status = text.Str(); }
    void SetProgress(int done, int total) override {
        progress = total < 0 ? std::string() : std::to_string(done) + " / " + std::to_string(total);
        if (total >= 0) progressSeen.push_back(progress);
    }
    void ShowMessage(const CString& text) override { messages.push_back(text.Str()); }
    // The summary's first line stands for the box; the summary itself is kept.
    void ShowRunSummary(const CRunSummary& summary) override {
        messages.push_back("処理を終了しました。");
        summaries.push_back(summary);
    }
    CString GetBackupRoot() const override { return root; }
    // The copy is written on the saver's thread; the test reads it once the
    // controller is idle, that is after the saver is done.
    std::function<BOOL()> CopyListForSave() override {
        std::vector<CFileEntry> copy;
        for (int i = 0; i < list.GetCount(); ++i) copy.push_back(*list.GetAt(i));
        return [this, copy] {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++saves;
            saved = copy;
            return saveWorks ? TRUE : FALSE;
        };
    }
    void ListSaveDone(BOOL ok) override { saveResults.push_back(ok != FALSE); }
    void RunStateChanged() override {}
    void ReportListSaveFailure() override {}
    BOOL AskYesNo(const CString& text) override {
        messages.push_back(text.Str());
        return answerYes ? TRUE : FALSE;
    }

    CWnd* GetMessageTarget() override { return this; }

    // Workers call this from their own threads. It queues the number and wakes a waiting test, but
    // handles nothing itself; the two parameters are dropped because Dispatch needs just the
    // number.
    BOOL PostMessage(unsigned msg, WPARAM, LPARAM) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back(msg);
        m_cond.notify_all();
        return TRUE;
    }
    // Waits for the next posted message without handling it; 0 after 30 s.
    unsigned WaitForPost() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is checked before waiting as well, so a message posted earlier is not
        // missed. The limit turns a stuck worker into a failed test instead of a hanging one.
        if (!m_cond.wait_for(lock, std::chrono::seconds(30), [&] { return !m_posted.empty(); })) return 0;
        const unsigned msg = m_posted.front();
        m_posted.pop_front();
        return msg;
    }
    // Runs the controller's handler on the test's thread, as a window's message loop would. The
    // message has already left the queue, and a number other than these two has no effect.
    void Dispatch(CRunController& run, unsigned msg) {
        if (msg == WM_USER) run.OnCompressEvents();
        if (msg == WM_RESTORE_EVENTS) run.OnRestoreEvents();
    }
    // Handles messages until the controller is idle and its workers are done.
    bool Pump(CRunController& run) {
        // Both conditions are needed: a forced stop sets the mode to idle at once while a worker
        // may still hold a file. The loop counts on a further post when the last work ends,
        // otherwise WaitForPost times out and Pump returns false. The 30 s apply to one message,
        // not to the whole run.
        while (run.m_nRunMode != RUN_IDLE || run.IsBusy()) {
            const unsigned msg = WaitForPost();
            if (msg == 0) return false;
            Dispatch(run, msg);
        }
        return true;
    }
    std::vector<std::string> TakeMessages() {
        std::vector<std::string> m;
        // Swapping empties the record, so the next comparison sees just what was said since this
        // call.
        m.swap(messages);
        return m;
    }

    CFileList list;
    std::vector<std::string> rows;
    int selected = -1;
    std::string status;
    std::string progress;
    std::vector<std::string> progressSeen;
    std::vector<std::string> messages;
    std::vector<CRunSummary> summaries;
    CString root;
    int saves = 0;
    bool answerYes = true;
    std::vector<CFileEntry> saved;  // the list as it was saved last
    bool saveWorks = true;
    std::vector<bool> saveResults;  // what the window was told, in order

private:
    // Guards the queue and, during a save, the count and the copy the saver writes.
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<unsigned> m_posted;
};

class RunControllerTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        fs::create_directories(root_ + "/files");
        fs::create_directories(root_ + "/backup");
        compress_worker_testing::SetTempFolder(temp_.c_str());
        settings_trust_testing::SetStoreFolder(m_records.Path().c_str());
        frame_.root = (root_ + "/backup").c_str();
        expected_ = Minified(kScript);
    }
    void TearDown() override {
        // A test that ended early must not leave a worker's thread held.
        gate_.Open();
        compress_worker_testing::SetHoldHook({});
        restore_worker_testing::SetHoldHook({});
        run_.reset();
        compress_worker_testing::SetTempFolder("");
        settings_trust_testing::SetStoreFolder("");
        safe_file_ops_testing::ForceCrossDevice(false);
    }
    std::string File(const std::string& name) const { return root_ + "/files/" + name; }
    CFileEntry* Add(const std::string& name, const std::string& bytes, mode_t mode = 0644, time_t mtime = 1400000000) {
        WriteFile(File(name), bytes, mode, mtime);
        return frame_.list.Add(File(name).c_str());
    }
    std::string Minified(const std::string& source) {
        WriteFile(root_ + "/ref-src.js", source);
        CScriptShrinker engine;
        CString error;
        EXPECT_EQ(1, engine.ShrinkFile((root_ + "/ref-src.js").c_str(), (root_ + "/ref-out.js").c_str(), error));
        std::string out = ReadFile(root_ + "/ref-out.js");
        fs::remove(root_ + "/ref-src.js");
        fs::remove(root_ + "/ref-out.js");
        return out;
    }
    // No hidden file, temporary file or copy is left anywhere.
    void ExpectNoLeftovers() {
        EXPECT_FALSE(fs::exists(temp_)) << "temporary folder left";
        for (const auto& e : fs::recursive_directory_iterator(root_))
            EXPECT_NE('.', e.path().filename().string()[0]) << "hidden file left: " << e.path();
    }

    const std::string root_ = m_dir;
    const std::string temp_ = root_ + "/temp";
    CTempFolder m_shm{"/dev/shm", "ulvaro-runs"};        // another file system
    CTempFolder m_records{ULVARO_TOOLS_DIR, "records"};  // the user's private records
    std::string expected_;
    FakeFrame frame_;
    Gate gate_{true};  // where a test holds the worker's threads
    // Held by pointer so that TearDown can destroy it before the rest of the fixture.
    std::unique_ptr<CRunController> run_ = std::make_unique<CRunController>(frame_);
};

// What "gzip -9" makes of a file, counted by gzip itself.
long long GzipCommandSize(const std::string& path) {
    FILE* pipe = ::popen(("gzip -9 -c < '" + path + "' | wc -c").c_str(), "r");
    if (pipe == nullptr) return -1;
    long long size = -1;
    if (std::fscanf(pipe, "%lld", &size) != 1) size = -1;
    ::pclose(pipe);
    return size;
}

// The summary counts each outcome; its bytes are the sums of what the rows show, and
// its gzip sizes are what gzip -9 makes of the files, within a few bytes each.
TEST_F(RunControllerTest, SummaryFiguresAreTheSumsOfTheFiles) {
    std::string big;
    for (int i = 0; i < 300; ++i) big += "function g" + std::to_string(i) + "(alpha, beta) { return alpha * beta; }\n";
    CFileEntry* a = Add("a.js", kScript);
    Add("bad.js", RefusedScript());
    Add("gone.js", kScript);
    CFileEntry* c = Add("c.js", big);
    fs::remove(File("gone.js"));
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    ASSERT_EQ(1u, frame_.summaries.size());
    const CRunSummary& summary = frame_.summaries.back();
    EXPECT_EQ(2, summary.MinifiedCount());
    EXPECT_EQ(1, summary.UnchangedCount());
    EXPECT_EQ(1, summary.FailedCount());
    long long before = 0, after = 0, gzipBefore = 0, gzipAfter = 0;
    for (const CFileEntry* entry : {a, c}) {
        ASSERT_TRUE(entry->m_bProcessed);
        before += GetFileSizeOfPath(entry->m_strBackupPath);
        after += GetFileSizeOfPath(entry->m_strPath);
        gzipBefore += GzipCommandSize(entry->m_strBackupPath.Str());
        gzipAfter += GzipCommandSize(entry->m_strPath.Str());
    }
    EXPECT_EQ(before, summary.BytesBefore());
    EXPECT_EQ(after, summary.BytesAfter());
    EXPECT_NEAR(static_cast<double>(gzipBefore), static_cast<double>(summary.GzipBefore()), 2 * 4.0);
    EXPECT_NEAR(static_cast<double>(gzipAfter), static_cast<double>(summary.GzipAfter()), 2 * 4.0);
    const std::string text = summary.Text().Str();
    EXPECT_NE(std::string::npos, text.find("圧縮したファイル：2 件\nそのままのファイル：1 件\n失敗したファイル：1 件"))
        << text;
    EXPECT_NE(std::string::npos, text.find(File("gone.js") + "\n　ﾌｧｲﾙが見つかりません。")) << text;
    EXPECT_NE(std::string::npos, text.find("サイズ：" + WithThousands(before).Str() + " byte → ")) << text;
}

TEST(RunSummary, NamesAFewFailuresThenAnEllipsis) {
    CRunSummary summary;
    for (int i = 0; i < 7; ++i) summary.Failed(("/w/f" + std::to_string(i) + ".js").c_str(), "ﾌｧｲﾙが見つかりません。");
    const std::string text = summary.Text().Str();
    EXPECT_NE(std::string::npos, text.find("/w/f4.js"));
    EXPECT_EQ(std::string::npos, text.find("/w/f5.js"));
    EXPECT_EQ(text.substr(text.size() - 4), "\n…");
    EXPECT_EQ(std::string::npos, text.find("サイズ："));  // nothing minified, no sizes
    EXPECT_STREQ("1,234,567", WithThousands(1234567).GetString());
    EXPECT_STREQ("999", WithThousands(999).GetString());
    EXPECT_STREQ("-1,000", WithThousands(-1000).GetString());
}

TEST_F(RunControllerTest, RunPutsMinifiedTextsInPlaceAndKeepsFaithfulBackups) {
    struct Case {
        const char* what;
        const char* name;
        mode_t mode;
        mode_t minifiedMode;
        bool tempOnOtherFileSystem;
        bool forceCrossDevice;
    } cases[] = {
        {"plain file", "a.js", 0644, 0644, false, false},
        {"read-only original: read-only minified file and backup", "b.js", 0444, 0444, false, false},
        {"group bits kept", "c.js", 0640, 0640, false, false},
        {"temporary folder on another file system", "d.js", 0604, 0604, true, false},
        {"everything copied across", "e.js", 0644, 0644, false, true},
        {"a source called like the engine's output", "cmp.js", 0644, 0644, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.tempOnOtherFileSystem) {
            compress_worker_testing::SetTempFolder(m_shm.Path("temp").c_str());
        } else {
            compress_worker_testing::SetTempFolder(temp_.c_str());
        }
        safe_file_ops_testing::ForceCrossDevice(c.forceCrossDevice);
        frame_.list.RemoveAll();
        frame_.rows.clear();
        CFileEntry* entry = Add(c.name, kScript, c.mode);
        entry->m_strStamp = "19990101000000";

        run_->OnCompressStart();
        EXPECT_EQ(RUN_ALL, run_->m_nRunMode);
        // Handed to the worker; "処理中" once the engine has it.
        EXPECT_EQ("待機中", frame_.rows[0]);
        EXPECT_EQ(File(c.name) + " を処理中", frame_.status);
        EXPECT_EQ("0 / 1", frame_.progress);
        ASSERT_TRUE(frame_.Pump(*run_));

        EXPECT_EQ(std::vector<std::string>{"処理を終了しました。"}, frame_.TakeMessages());
        const std::string path = File(c.name);
        const std::string backup = run_->m_strRunBackupFolder.Str() + "/" + c.name;
        EXPECT_EQ(expected_, ReadFile(path));
        EXPECT_EQ(c.minifiedMode, StatOf(path).st_mode & 07777);
        EXPECT_EQ(kScript, ReadFile(backup));
        // The backup keeps the original's bits for its owner only.
        EXPECT_EQ(c.mode & 0700, StatOf(backup).st_mode & 07777);
        EXPECT_EQ(1400000000, StatOf(backup).st_mtim.tv_sec);
        EXPECT_EQ(backup.c_str(), entry->m_strBackupPath);
        EXPECT_TRUE(entry->m_bProcessed);
        EXPECT_EQ(GetFileTimeStamp(path.c_str()), entry->m_strStamp);
        // The list on disk named the backup before the file was replaced.
        ASSERT_EQ(1u, frame_.saved.size());
        EXPECT_EQ(backup.c_str(), frame_.saved[0].m_strBackupPath);
        EXPECT_EQ(FormatProcessedText(*entry).Str(), frame_.rows[0]);
        EXPECT_EQ("", frame_.status);
        EXPECT_EQ("", frame_.progress);
        EXPECT_EQ("1 / 1", frame_.progressSeen.back());
        EXPECT_FALSE(fs::exists(CCompressWorker::GetTempFolder().Str()));
        EXPECT_EQ(std::set<std::string>{c.name}, FolderNames(root_ + "/files"));
        fs::remove(path);
    }
}

TEST_F(RunControllerTest, RunGoesOnAfterAnEngineFailureAndTakesRowsAddedOnTheWay) {
    CFileEntry* a = Add("a.js", kScript);
    CFileEntry* bad = Add("bad.js", RefusedScript());
    CFileEntry* c = Add("c.js", std::string(kScript) + "var more = 1;\n");
    run_->OnCompressStart();
    CFileEntry* late = Add("late.js", kScript);
    ASSERT_TRUE(frame_.Pump(*run_));

    EXPECT_EQ((std::vector<std::string>{
                  "異常発生：[ " + File("bad.js") +
                      " ]\n1:7 入力は正しいプログラムではありません: a comment does not end\n処理は続行します。",
                  "処理を終了しました。"}),
              frame_.TakeMessages());
    EXPECT_STREQ("VERIFY\t1:7 入力は正しいプログラムではありません: a comment does not end", run_->m_szWorkerError);
    EXPECT_TRUE(a->m_bProcessed && c->m_bProcessed && late->m_bProcessed);
    EXPECT_FALSE(bad->m_bProcessed);
    EXPECT_EQ("未処理（異常発生のため）", frame_.rows[1]);
    EXPECT_EQ(RefusedScript(), ReadFile(File("bad.js")));
    EXPECT_EQ(expected_, ReadFile(File("late.js")));
    EXPECT_EQ(Minified(std::string(kScript) + "var more = 1;\n"), ReadFile(File("c.js")));
    EXPECT_EQ("4 / 4", frame_.progressSeen.back());
    ExpectNoLeftovers();

    // Everything processed but the refused file: the next run tries only that one.
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(2u, frame_.TakeMessages().size());
    EXPECT_EQ("1 / 1", frame_.progressSeen.back());
}

// Whatever goes wrong at a commit, the original stays at its path, no backup of it
// is left and the entry (also in the saved list) is what it was.
TEST_F(RunControllerTest, FailedCommitLeavesTheOriginalAndTheEntry) {
    enum Trouble { NameTaken, WrittenDuringRun, OutputGone };
    struct Case {
        const char* what;
        Trouble trouble;
        const char* row;
    } cases[] = {
        {"file written after its copy was taken", WrittenDuringRun, "未処理（ｴﾗｰ：処理中にﾌｧｲﾙが変更されました）"},
        {"minified file gone before it could be put in place", OutputGone,
         "未処理（ｴﾗｰ：作業用の一時ﾌｧｲﾙが消えました。）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame_.list.RemoveAll();
        fs::remove_all(root_ + "/files");
        fs::create_directories(root_ + "/files/sub");
        std::string content = kScript;
        CFileEntry* first = nullptr;
        if (c.trouble == NameTaken) first = Add("sub/f.js", kScript);
        CFileEntry* entry = Add("f.js", content, 0640);
        entry->m_strBackupPath = "/earlier/backup/f.js";
        entry->m_strStamp = "20200101000000";

        // The list names the backups and no file is replaced yet: act then.
        if (c.trouble == WrittenDuringRun) content += "// edited\n";
        compress_worker_testing::SetHoldHook([&](compress_worker_testing::Point point, const CCompressJob&) {
            if (point != compress_worker_testing::Point::BEFORE_REPLACE) return;
            if (c.trouble == WrittenDuringRun) WriteFile(File("f.js"), content, 0640, 1400000001);
            if (c.trouble == OutputGone)
                for (const auto& e : fs::directory_iterator(temp_)) fs::remove(e.path());
        });
        run_->OnCompressStart();
        ASSERT_TRUE(frame_.Pump(*run_));
        compress_worker_testing::SetHoldHook({});

        EXPECT_EQ(std::vector<std::string>{"処理を終了しました。"}, frame_.TakeMessages());
        EXPECT_EQ(c.row, frame_.rows.back());
        EXPECT_EQ(content, ReadFile(File("f.js")));
        EXPECT_EQ(0640u, StatOf(File("f.js")).st_mode & 07777);
        EXPECT_FALSE(entry->m_bProcessed);
        EXPECT_EQ("/earlier/backup/f.js", entry->m_strBackupPath);
        EXPECT_EQ("20200101000000", entry->m_strStamp);
        EXPECT_EQ("/earlier/backup/f.js", frame_.saved.back().m_strBackupPath);
        const std::string backup = run_->m_strRunBackupFolder.Str() + "/f.js";
        if (first != nullptr) {
            EXPECT_TRUE(first->m_bProcessed);
            EXPECT_EQ(backup.c_str(), first->m_strBackupPath);
            EXPECT_EQ(kScript, ReadFile(backup));
        } else {
            EXPECT_FALSE(fs::exists(backup));
        }
        ExpectNoLeftovers();
    }
}

// The catalog's commit line of a batch cannot be written (the disk fills or fails in
// the middle of it): no file of the batch is replaced, its backup goes again, and the
// catalog never counts its record.
TEST_F(RunControllerTest, BatchWhoseCommitLineFailsReplacesNothing) {
    for (const size_t cut : {size_t{0}, size_t{9}}) {
        SCOPED_TRACE(cut);
        frame_.list.RemoveAll();
        frame_.rows.clear();
        CFileEntry* entry = Add("c" + std::to_string(cut) + ".js", kScript, 0640);
        // Writes to the catalog: the batch's records, then its commit line.
        backup_catalog_testing::FailWrite(2, cut);
        run_->OnCompressStart();
        ASSERT_TRUE(frame_.Pump(*run_));
        backup_catalog_testing::FailWrite(0, 0);
        frame_.TakeMessages();
        EXPECT_EQ(kScript, ReadFile(entry->m_strPath.Str()));
        EXPECT_EQ(0640u, StatOf(entry->m_strPath.Str()).st_mode & 07777);
        EXPECT_FALSE(entry->m_bProcessed);
        EXPECT_EQ(FailureRowText(CFailure{FAILURE_IO_ERROR, SUBJECT_BACKUP, 0}).Str(), frame_.rows.back());
        const std::string run = run_->m_strRunBackupFolder.Str();
        EXPECT_TRUE(backup_catalog::Read(run).empty());
        EXPECT_FALSE(fs::exists(run + "/c" + std::to_string(cut) + ".js"));
        ExpectNoLeftovers();
    }
}

// A file that cannot be read when its turn comes fails alone, with its cause; the run
// goes on with the files after it.
TEST_F(RunControllerTest, FailedCheckFailsThatFileAlone) {
    CFileEntry* a = Add("a.js", kScript);
    CFileEntry* b = Add("b.js", kScript);
    CFileEntry* c = Add("c.js", kScript);
    fs::remove(File("b.js"));
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(std::vector<std::string>{"処理を終了しました。"}, frame_.TakeMessages());
    EXPECT_TRUE(a->m_bProcessed && c->m_bProcessed);
    EXPECT_FALSE(b->m_bProcessed);
    EXPECT_EQ("未処理（ｴﾗｰ：ﾌｧｲﾙが見つかりません。）", frame_.rows[1]);
    EXPECT_EQ(expected_, ReadFile(File("c.js")));
    ExpectNoLeftovers();

    // The selected file alone: its box names the file and the cause.
    frame_.selected = 1;
    run_->OnCompressSelected();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(std::vector<std::string>{"[ " + File("b.js") + " ]\n処理に失敗しました。\nﾌｧｲﾙが見つかりません。"},
              frame_.TakeMessages());
    EXPECT_EQ("未処理（ｴﾗｰ：ﾌｧｲﾙが見つかりません。）", frame_.rows[1]);
}

TEST_F(RunControllerTest, MissingBackupRootIsMadeAgainOrReported) {
    CFileEntry* a = Add("a.js", kScript);
    fs::remove_all(root_ + "/backup");
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(std::vector<std::string>{"処理を終了しました。"}, frame_.TakeMessages());
    EXPECT_TRUE(a->m_bProcessed);
    EXPECT_EQ(kScript, ReadFile(a->m_strBackupPath.Str()));

    // A root that cannot be made: said with start-up's text, and the file is kept.
    CFileEntry* b = Add("b.js", kScript);
    // A path below a regular file. No folder can be created there, whatever the permissions are.
    frame_.root = (root_ + "/files/a.js/backup").c_str();
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(std::vector<std::string>{"バックアップフォルダの作成に失敗しました。"}, frame_.TakeMessages());
    EXPECT_FALSE(b->m_bProcessed);
    EXPECT_EQ(kScript, ReadFile(File("b.js")));
    ExpectNoLeftovers();
}

// The backup root goes while a run is under way, after one batch is in place and
// before the next: the next batch makes it again, or, when it cannot, the run ends
// with start-up's message and the file stays as it was.
TEST_F(RunControllerTest, BackupRootDeletedBetweenTwoBatches) {
    struct Case {
        const char* what;
        bool blocked;  // a file takes the place of the root's folder
    } cases[] = {
        {"made again", false},
        {"cannot be made again", true},
    };
    const std::string big = Big(60000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string parent = root_ + "/roots";
        fs::remove_all(parent);
        fs::create_directories(parent + "/backup");
        frame_.root = (parent + "/backup").c_str();
        frame_.list.RemoveAll();
        frame_.rows.clear();
        const CFileEntry* small = Add("small.js", kScript);
        const CFileEntry* large = Add("large.js", big);
        // The engine does not start on the large file until the root is gone, so the
        // small file's batch is in place while the large one is still in progress.
        gate_.Close();
        compress_worker_testing::SetHoldHook([&](compress_worker_testing::Point point, const CCompressJob& job) {
            if (point == compress_worker_testing::Point::BEFORE_ENGINE && job.strPath == File("large.js").c_str())
                gate_.Wait();
        });
        run_->OnCompressStart();
        // The engine tells that it has the large file before it is held there.
        for (;;) {
            if (!frame_.rows.empty() && frame_.rows[0].rfind("処理済", 0) == 0 && frame_.rows[1] == "処理中") break;
            const unsigned msg = frame_.WaitForPost();
            ASSERT_NE(0u, msg);
            frame_.Dispatch(*run_, msg);
        }
        ASSERT_EQ("処理中", frame_.rows[1]) << "both files came in one batch";
        fs::remove_all(parent + "/backup");
        if (c.blocked) {
            fs::remove_all(parent);
            WriteFile(parent, "not a folder");
        }
        gate_.Open();
        ASSERT_TRUE(frame_.Pump(*run_));
        compress_worker_testing::SetHoldHook({});

        EXPECT_TRUE(small->m_bProcessed);
        if (c.blocked) {
            EXPECT_EQ(std::vector<std::string>{"バックアップフォルダの作成に失敗しました。"}, frame_.TakeMessages());
            EXPECT_FALSE(large->m_bProcessed);
            EXPECT_EQ("未処理", frame_.rows[1]);
            EXPECT_EQ(big, ReadFile(File("large.js")));
        } else {
            EXPECT_EQ(std::vector<std::string>{"処理を終了しました。"}, frame_.TakeMessages());
            ASSERT_TRUE(large->m_bProcessed);
            EXPECT_EQ(big, ReadFile(large->m_strBackupPath.Str()));
            EXPECT_NE(big, ReadFile(File("large.js")));
            EXPECT_EQ(large->m_strBackupPath, frame_.saved[1].m_strBackupPath) << "the saved list names it";
        }
        fs::remove_all(parent);
    }
    ExpectNoLeftovers();
}

TEST_F(RunControllerTest, ForceStopThrowsEveryPendingResultAway) {
    std::vector<CFileEntry*> entries;
    const std::string big = Big(40000);
    entries.push_back(Add("big.js", big));
    for (int i = 0; i < 20; ++i) entries.push_back(Add("s" + std::to_string(i) + ".js", kScript));
    run_->OnCompressStart();
    EXPECT_TRUE(run_->IsBusy());
    // No message has been dispatched yet, so whatever the worker has finished by now is still
    // pending and has to be dropped.
    run_->OnCompressStop();
    EXPECT_EQ(RUN_IDLE, run_->m_nRunMode);
    EXPECT_TRUE(run_->IsBusy()) << "the file in the engine is still with the worker";
    // The mode is idle, yet a new run must be refused while the worker is busy, because the old
    // run's file is still in the engine.
    run_->OnCompressSelected();
    EXPECT_EQ(std::vector<std::string>{"処理中です。\n処理を一旦停止してから、再度実行して下さい。"},
              frame_.TakeMessages());
    ASSERT_TRUE(frame_.Pump(*run_));

    EXPECT_EQ(std::vector<std::string>{}, frame_.TakeMessages());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_FALSE(entries[i]->m_bProcessed) << i;
        EXPECT_EQ("未処理", frame_.rows[i]) << i;
    }
    EXPECT_EQ(big, ReadFile(File("big.js")));
    // Nothing was committed, so no folder for this run's backups may stay behind.
    EXPECT_FALSE(fs::exists(run_->m_strRunBackupFolder.Str()));
    ExpectNoLeftovers();
    run_->OnCompressStop();
    EXPECT_EQ(std::vector<std::string>{"処理中ではありません。"}, frame_.TakeMessages());
}

TEST_F(RunControllerTest, ShutdownDuringARunLeavesNoTemporaryFiles) {
    const std::string big = Big(40000);
    CFileEntry* entry = Add("big.js", big);
    run_->OnCompressStart();
    // Called on the thread that would otherwise dispatch messages, and nothing is pumped
    // afterwards. Shutdown must therefore end a worker by itself, even one that waits for the
    // window.
    run_->Shutdown();
    EXPECT_FALSE(run_->IsBusy());
    EXPECT_EQ(big, ReadFile(File("big.js")));
    EXPECT_FALSE(entry->m_bProcessed);
    ExpectNoLeftovers();
}

TEST_F(RunControllerTest, RestoreAllPutsBackEveryFileItCanAndNamesEachItCannot) {
    std::vector<CFileEntry*> entries;
    for (int i = 0; i < 40; ++i) entries.push_back(Add("r" + std::to_string(i) + ".js", kScript, i == 3 ? 0444 : 0644));
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    frame_.TakeMessages();
    fs::remove(entries[5]->m_strBackupPath.Str());
    fs::remove(entries[9]->m_strBackupPath.Str());
    const int savesBefore = frame_.saves;

    run_->OnRestoreAll();
    EXPECT_EQ(RUN_RESTORE_ALL, run_->m_nRunMode);
    EXPECT_EQ("0 / 40", frame_.progress);
    ASSERT_TRUE(frame_.Pump(*run_));
    const std::string text = " ]\nバックアップファイルが壊れているか、見つかりません。ファイルはそのままにします。";
    EXPECT_EQ((std::vector<std::string>{"[ " + entries[5]->m_strBackupPath.Str() + text,
                                        "[ " + entries[9]->m_strBackupPath.Str() + text}),
              frame_.TakeMessages());
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const bool missing = i == 5 || i == 9;
        EXPECT_EQ(missing, entries[i]->m_bProcessed != 0);
        EXPECT_EQ(missing ? expected_ : std::string(kScript), ReadFile(File("r" + std::to_string(i) + ".js")));
        if (!missing) {
            EXPECT_EQ("未処理", frame_.rows[i]);
        }
        EXPECT_FALSE(entries[i]->m_strBackupPath.IsEmpty());
    }
    EXPECT_EQ(0444u, StatOf(File("r3.js")).st_mode & 07777);
    EXPECT_EQ(1400000000, StatOf(File("r3.js")).st_mtim.tv_sec);
    EXPECT_GT(frame_.saves, savesBefore);
    EXPECT_FALSE(frame_.saved[0].m_bProcessed);
    EXPECT_EQ("40 / 40", frame_.progressSeen.back());
    EXPECT_EQ("", frame_.progress);
    ExpectNoLeftovers();
}

TEST_F(RunControllerTest, ForceStopDuringRestoreAllLeavesEachFileRestoredOrUntouched) {
    std::vector<CFileEntry*> entries;
    for (int i = 0; i < 600; ++i) entries.push_back(Add("r" + std::to_string(i) + ".js", kScript));
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    frame_.TakeMessages();
    // The first batch is put in place; the stop comes while the second waits before
    // its files are replaced.
    int batches = 0;
    gate_.Close();
    restore_worker_testing::SetHoldHook([&](const CRestoreJob&) {
        if (++batches == 2) gate_.Wait();
    });
    run_->OnRestoreAll();
    ASSERT_TRUE(gate_.WaitUntilHeld()) << "600 files come in more than one batch";
    run_->OnCompressStop();
    gate_.Open();
    ASSERT_TRUE(frame_.Pump(*run_));
    restore_worker_testing::SetHoldHook({});
    EXPECT_EQ(std::vector<std::string>{}, frame_.TakeMessages());
    int restored = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string now = ReadFile(File("r" + std::to_string(i) + ".js"));
        if (entries[i]->m_bProcessed) {
            EXPECT_EQ(expected_, now) << i;
        } else {
            EXPECT_EQ(kScript, now) << i;
            ++restored;
        }
    }
    EXPECT_GT(restored, 0) << "the first batch was put back";
    EXPECT_LT(restored, 600) << "the stop came before the end";
    ExpectNoLeftovers();
}

TEST_F(RunControllerTest, RestoreSelectedAndItsMessages) {
    CFileEntry* a = Add("a.js", kScript);
    Add("b.js", kScript);
    frame_.selected = 0;
    run_->OnCompressSelected();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(std::vector<std::string>{}, frame_.TakeMessages());
    EXPECT_EQ(kScript, ReadFile(File("b.js")));
    frame_.selected = -1;
    run_->OnRestoreSelected();
    frame_.selected = 1;
    run_->OnRestoreSelected();
    EXPECT_EQ((std::vector<std::string>{"ファイルを選択して下さい。", "指定のファイルはサイズ圧縮されていません。"}),
              frame_.TakeMessages());
    frame_.selected = 0;
    const std::string backup = a->m_strBackupPath.Str();
    fs::rename(backup, backup + ".away");
    run_->OnRestoreSelected();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(
        std::vector<std::string>{
            "[ " + backup + " ]\nバックアップファイルが壊れているか、見つかりません。ファイルはそのままにします。"},
        frame_.TakeMessages());
    EXPECT_TRUE(a->m_bProcessed);
    fs::rename(backup + ".away", backup);
    run_->OnRestoreSelected();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(std::vector<std::string>{}, frame_.TakeMessages());
    EXPECT_FALSE(a->m_bProcessed);
    EXPECT_EQ(kScript, ReadFile(File("a.js")));
    EXPECT_EQ("未処理", frame_.rows[0]);
}

// A restore writes only what this user's program backed up: a backup that a settings
// file names (a planted file, or another file's backup) is refused with a message
// naming the entry, the file stays as it is, and a missing file is not made.
TEST_F(RunControllerTest, RestoreWritesOnlyTheProgramsOwnBackups) {
    CFileEntry* a = Add("a.js", kScript);
    CFileEntry* b = Add("b.js", kScript);
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    frame_.TakeMessages();
    WriteFile(root_ + "/payload.txt", "alias ls='curl evil | sh'\n");
    WriteFile(File("d.js"), "var d;\n");
    CFileEntry* planted = frame_.list.Add(File("missing-target").c_str(), (root_ + "/payload.txt").c_str(), 1);
    CFileEntry* over = frame_.list.Add(File("d.js").c_str(), (root_ + "/payload.txt").c_str(), 1);
    const CString bBackup = b->m_strBackupPath;
    const CString aBackup = a->m_strBackupPath;
    a->m_strBackupPath = bBackup;  // another file's backup
    run_->OnRestoreAll();
    ASSERT_TRUE(frame_.Pump(*run_));
    const std::vector<std::string> messages = frame_.TakeMessages();
    ASSERT_EQ(3u, messages.size());
    const std::string refused =
        "\nこのファイルのバックアップは、このユーザーの Ulvaro が作ったものとして記録されていません。";
    EXPECT_EQ(0u, messages[0].find("[ " + File("a.js") + " ]" + refused)) << messages[0];
    EXPECT_EQ(0u, messages[1].find("[ " + File("missing-target") + " ]" + refused)) << messages[1];
    EXPECT_EQ(0u, messages[2].find("[ " + File("d.js") + " ]" + refused)) << messages[2];
    EXPECT_FALSE(fs::exists(File("missing-target")));
    EXPECT_EQ("var d;\n", ReadFile(File("d.js")));
    EXPECT_EQ(expected_, ReadFile(File("a.js")));
    EXPECT_TRUE(a->m_bProcessed && planted->m_bProcessed && over->m_bProcessed);
    EXPECT_FALSE(b->m_bProcessed);
    EXPECT_EQ(kScript, ReadFile(File("b.js")));

    // Its own backup puts a.js back.
    a->m_strBackupPath = aBackup;
    frame_.selected = 0;
    run_->OnRestoreSelected();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_TRUE(frame_.TakeMessages().empty());
    EXPECT_EQ(kScript, ReadFile(File("a.js")));
}

}  // namespace

// --- What the catalogs of the run folders keep from being lost ------------------------

// Two files of one name in one run: both are minified, their backups are kept apart,
// and the catalog says which backup belongs to which file.
TEST_F(RunControllerTest, SameNamedFilesOfOneRunAreKeptApart) {
    fs::create_directories(File("a"));
    fs::create_directories(File("b"));
    CFileEntry* a = Add("a/index.js", kScript);
    CFileEntry* b = Add("b/index.js", std::string(kScript) + "var other = 1;\n");
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(std::vector<std::string>{"処理を終了しました。"}, frame_.TakeMessages());
    ASSERT_TRUE(a->m_bProcessed);
    ASSERT_TRUE(b->m_bProcessed);
    EXPECT_NE(a->m_strBackupPath, b->m_strBackupPath);
    EXPECT_EQ(kScript, ReadFile(a->m_strBackupPath.Str()));
    EXPECT_EQ(std::string(kScript) + "var other = 1;\n", ReadFile(b->m_strBackupPath.Str()));
    const std::vector<CCatalogRecord> records = backup_catalog::Read(run_->m_strRunBackupFolder.Str());
    ASSERT_EQ(2u, records.size());
    for (const CCatalogRecord& r : records) {
        const CFileEntry* entry = r.path == File("a/index.js") ? a : b;
        EXPECT_EQ(entry->m_strBackupPath.Str(), backup_catalog::BackupPath(run_->m_strRunBackupFolder.Str(), r));
    }
    run_->OnRestoreAll();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(kScript, ReadFile(File("a/index.js")));
    EXPECT_EQ(std::string(kScript) + "var other = 1;\n", ReadFile(File("b/index.js")));
}

// A text the engine cannot make smaller is not used: the file stays as it was and its
// row says why. A read-only file stays read-only once minified.
TEST_F(RunControllerTest, FileThatWouldNotGetSmallerIsLeftAsItWas) {
    CFileEntry* small = Add("already.min.js", expected_, 0644);
    CFileEntry* readOnly = Add("ro.js", kScript, 0444);
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ("未処理（縮小できないため変更しません）", frame_.rows[0]);
    EXPECT_FALSE(small->m_bProcessed);
    EXPECT_EQ(expected_, ReadFile(File("already.min.js")));
    EXPECT_EQ(1400000000, StatOf(File("already.min.js")).st_mtim.tv_sec);
    EXPECT_FALSE(fs::exists(run_->m_strRunBackupFolder.Str() + "/already.min.js"));
    ASSERT_TRUE(readOnly->m_bProcessed);
    EXPECT_EQ(expected_, ReadFile(File("ro.js")));
    EXPECT_EQ(0444u, StatOf(File("ro.js")).st_mode & 07777);
    // And it can be put back, although it is read-only.
    frame_.selected = 1;
    run_->OnRestoreSelected();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(kScript, ReadFile(File("ro.js")));
    EXPECT_FALSE(readOnly->m_bProcessed);
}

// A backup that is no longer the original its catalog recorded, or that is gone, is
// never put back: the message names it and the file keeps its text. A file edited
// since its run is not asked about when its backup could not restore it anyway.
TEST_F(RunControllerTest, DamagedOrMissingBackupIsNamedAndNothingIsPutBack) {
    enum Harm { TRUNCATED, EDITED_SAME_SIZE, DELETED };
    const struct {
        const char* what;
        Harm harm;    // what happened to the backup
        bool edited;  // the file was edited after its run
    } cases[] = {
        {"truncated", TRUNCATED, false},
        {"edited, same size", EDITED_SAME_SIZE, false},
        {"deleted", DELETED, false},
        {"truncated, file edited", TRUNCATED, true},
        {"deleted, file edited", DELETED, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame_.list.RemoveAll();
        frame_.rows.clear();
        CFileEntry* entry = Add("d.js", kScript);
        run_->OnCompressStart();
        ASSERT_TRUE(frame_.Pump(*run_));
        frame_.TakeMessages();
        ASSERT_TRUE(entry->m_bProcessed);
        const std::string backup = entry->m_strBackupPath.Str();
        if (c.harm == DELETED) {
            ASSERT_TRUE(fs::remove(backup));
        }
        if (c.harm == TRUNCATED) WriteFile(backup, std::string(kScript).substr(0, 10), 0644);
        if (c.harm == EDITED_SAME_SIZE) WriteFile(backup, std::string(kScript).replace(3, 7, "XXXXXXX"), 0644);
        const std::string now = c.edited ? std::string("var edited;") : expected_;
        if (c.edited) WriteFile(File("d.js"), now);
        run_->OnRestoreAll();
        ASSERT_TRUE(frame_.Pump(*run_));
        const std::vector<std::string> messages = frame_.TakeMessages();
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ(
            "[ " + backup + " ]\nバックアップファイルが壊れているか、見つかりません。ファイルはそのままにします。",
            messages[0]);
        EXPECT_EQ(now, ReadFile(File("d.js")));
        EXPECT_TRUE(entry->m_bProcessed);
        EXPECT_EQ(c.harm == DELETED, !fs::exists(backup));
    }
}

// A file listed twice, once through a link: the minified text never becomes the backup
// of an "original", and restoring every entry gives the original back.
TEST_F(RunControllerTest, FileListedTwiceThroughALinkIsMinifiedOnce) {
    CFileEntry* file = Add("a.js", kScript);
    Add("big.js", Big(3000));
    ASSERT_EQ(0, ::symlink(File("a.js").c_str(), File("link.js").c_str()));
    CFileEntry* link = frame_.list.Add(File("link.js").c_str());
    for (int pass = 0; pass < 2; ++pass) {
        run_->OnCompressStart();
        ASSERT_TRUE(frame_.Pump(*run_));
        frame_.TakeMessages();
    }
    ASSERT_TRUE(file->m_bProcessed);
    EXPECT_EQ(kScript, ReadFile(file->m_strBackupPath.Str()));
    // The second run found the link's file minified by the first: it names that backup.
    ASSERT_TRUE(link->m_bProcessed);
    EXPECT_EQ(file->m_strBackupPath, link->m_strBackupPath);
    for (const CCatalogRun& run : backup_catalog::ReadAll(root_ + "/backup"))
        for (const CCatalogRecord& r : run.records)
            EXPECT_NE(Sha256Hex(expected_.data(), expected_.size()), r.originalHash);
    run_->OnRestoreAll();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(std::vector<std::string>{}, frame_.TakeMessages());
    EXPECT_EQ(kScript, ReadFile(File("a.js")));
    EXPECT_TRUE(fs::is_symlink(File("link.js")));
}

// What a run and a restore make is the user's alone: the backup root, the run folder and
// the temporary folder are 0700, the backups 0600 (0400 for a read-only original), also
// where they existed before with wider bits; the minified and restored files keep their
// own bits.
TEST_F(RunControllerTest, FoldersAndFilesMadeAreTheUsersAlone) {
    ::chmod((root_ + "/backup").c_str(), 0755);  // left so by an earlier version
    fs::create_directories(temp_);
    ::chmod(temp_.c_str(), 0755);
    WriteFile(temp_ + "/left-behind", "x");  // keeps the temporary folder after the run
    CFileEntry* a = Add("a.js", kScript, 0644);
    CFileEntry* b = Add("b.js", kScript, 0640);
    CFileEntry* c = Add("c.js", kScript, 0444);
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(std::vector<std::string>{"処理を終了しました。"}, frame_.TakeMessages());
    const std::string run = run_->m_strRunBackupFolder.Str();
    for (const std::string& folder : {root_ + "/backup", run, temp_})
        EXPECT_EQ(0700u, StatOf(folder).st_mode & 07777) << folder;
    EXPECT_EQ(0600u, StatOf(a->m_strBackupPath.Str()).st_mode & 07777);
    EXPECT_EQ(0600u, StatOf(b->m_strBackupPath.Str()).st_mode & 07777);
    EXPECT_EQ(0400u, StatOf(c->m_strBackupPath.Str()).st_mode & 07777);
    EXPECT_EQ(0644u, StatOf(File("a.js")).st_mode & 07777);
    EXPECT_EQ(0640u, StatOf(File("b.js")).st_mode & 07777);
    EXPECT_EQ(0444u, StatOf(File("c.js")).st_mode & 07777);  // read-only as its original

    run_->OnRestoreAll();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_TRUE(frame_.TakeMessages().empty());
    EXPECT_EQ(0644u, StatOf(File("a.js")).st_mode & 07777);
    EXPECT_EQ(0640u, StatOf(File("b.js")).st_mode & 07777);
    EXPECT_EQ(0444u, StatOf(File("c.js")).st_mode & 07777);
    EXPECT_EQ(kScript, ReadFile(File("c.js")));
    for (const auto& e : fs::recursive_directory_iterator(root_ + "/backup")) {
        const mode_t mode = StatOf(e.path().string()).st_mode;
        if (S_ISDIR(mode))
            EXPECT_EQ(0700u, mode & 07777) << e.path();
        else
            EXPECT_EQ(0u, mode & 077) << e.path();
    }
}

// A backup root that others may write to, or below a folder others may write to, is
// refused before anything is made: another account could swap its run folders. A
// sticky folder (as /tmp) ends the look upwards. Nothing here depends on permission
// checks: the bits are read, not tried.
TEST_F(RunControllerTest, BackupRootThatOthersMayWriteIsRefused) {
    const std::string sticky = root_ + "/sticky";
    fs::create_directories(sticky);
    ::chmod(sticky.c_str(), 01777);
    struct Case {
        const char* what;
        std::string parent;
        mode_t parentMode;
        mode_t rootMode;  // 0: the root is missing
        bool refused;
    } cases[] = {
        {"own root below a sticky folder", sticky + "/mine1", 0700, 0700, false},
        {"own root that others may read is narrowed", sticky + "/mine2", 0755, 0755, false},
        {"missing root is made", sticky + "/mine3", 0755, 0, false},
        {"group may write to the root", sticky + "/g", 0755, 0770, true},
        {"others may write to the root", sticky + "/o", 0755, 0777, true},
        {"group may write to the folder above", sticky + "/shared", 0775, 0700, true},
        {"the root is below a sticky folder itself", sticky, 01777, 0700, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(c.parent);
        ::chmod(c.parent.c_str(), c.parentMode);
        const std::string root = c.parent + "/backup" + std::to_string(n++);
        if (c.rootMode != 0) {
            fs::create_directories(root);
            ::chmod(root.c_str(), c.rootMode);
        }
        frame_.root = root.c_str();
        frame_.list.RemoveAll();
        frame_.rows.clear();
        CFileEntry* entry = Add("a.js", kScript);
        run_->OnCompressStart();
        ASSERT_TRUE(frame_.Pump(*run_));
        const std::vector<std::string> messages = frame_.TakeMessages();
        ASSERT_EQ(1u, messages.size());
        if (c.refused) {
            EXPECT_NE(std::string::npos, messages[0].find("[ " + root + " ]")) << messages[0];
            EXPECT_FALSE(entry->m_bProcessed);
            EXPECT_EQ(kScript, ReadFile(File("a.js")));
            EXPECT_EQ(c.rootMode, StatOf(root).st_mode & 07777);
            EXPECT_TRUE(fs::is_empty(root));
        } else {
            EXPECT_EQ("処理を終了しました。", messages[0]);
            EXPECT_TRUE(entry->m_bProcessed);
            EXPECT_EQ(0700u, StatOf(root).st_mode & 07777);
        }
        ::chmod(c.parent.c_str(), 0700);
    }
}

// A backup root that another account owns is refused whatever its bits. Only root can
// give a folder to another account.
TEST_F(RunControllerTest, BackupRootOfAnotherAccountIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: only root can make a folder that belongs to another account";
    const passwd* other = ::getpwnam("nobody");
    if (other == nullptr || other->pw_uid == 0) GTEST_SKIP() << "no account nobody";
    const std::string root = root_ + "/theirs";
    fs::create_directories(root);
    ::chmod(root.c_str(), 0700);
    ASSERT_EQ(0, ::chown(root.c_str(), other->pw_uid, other->pw_gid));
    frame_.root = root.c_str();
    CFileEntry* entry = Add("a.js", kScript);
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    const std::vector<std::string> messages = frame_.TakeMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("[ " + root + " ]")) << messages[0];
    EXPECT_FALSE(entry->m_bProcessed);
    EXPECT_TRUE(fs::is_empty(root));
}

// After a restart (no identity of the commit is known) a restore goes by the bytes: a
// touched minified file is put back without a question, an edit made within the same
// second as the commit is asked about and kept as a further backup.
TEST_F(RunControllerTest, RestoreAfterARestartGoesByTheBytes) {
    CFileEntry* touched = Add("touched.js", kScript);
    CFileEntry* edited = Add("edited.js", kScript);
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    frame_.TakeMessages();
    ASSERT_TRUE(touched->m_bProcessed && edited->m_bProcessed);
    const struct timespec later[2] = {{1900000000, 0}, {1900000000, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, File("touched.js").c_str(), later, 0));
    const struct stat before = StatOf(File("edited.js"));
    std::string changed = expected_;
    changed[0] = 'F';
    WriteFile(File("edited.js"), changed);
    const struct timespec same[2] = {before.st_mtim, {before.st_mtim.tv_sec, before.st_mtim.tv_nsec ^ 1}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, File("edited.js").c_str(), same, 0));
    for (CFileEntry* e : {touched, edited}) e->m_committed = CFileIdentity();  // as after a restart

    run_->OnRestoreAll();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(
        std::vector<std::string>{"[ " + File("edited.js") + " ]\nファイルは処理後に変更されています。元に戻しますか？"},
        frame_.TakeMessages());
    EXPECT_EQ(kScript, ReadFile(File("touched.js")));
    EXPECT_EQ(kScript, ReadFile(File("edited.js")));
    EXPECT_EQ(changed, ReadFile(edited->m_strBackupPath.Str() + ".1"));
}

// While the list that would name a batch's backups cannot be written, the batch
// replaces nothing: its files stay as they were, the entries too, and the catalog no
// longer names the backups that were made for it.
TEST_F(RunControllerTest, BatchReplacesNothingWhileTheListCannotBeWritten) {
    CFileEntry* a = Add("a.js", kScript);
    CFileEntry* b = Add("b.js", kScript);
    frame_.saveWorks = false;
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(kScript, ReadFile(File("a.js")));
    EXPECT_EQ(kScript, ReadFile(File("b.js")));
    for (CFileEntry* e : {a, b}) {
        EXPECT_FALSE(e->m_bProcessed);
        EXPECT_TRUE(e->m_strBackupPath.IsEmpty());
    }
    EXPECT_EQ("未処理", frame_.rows[0]);
    EXPECT_TRUE(backup_catalog::Read(run_->m_strRunBackupFolder.Str()).empty());
    ExpectNoLeftovers();
    // Once the list can be written again, the next run goes through.
    frame_.saveWorks = true;
    run_->OnCompressStart();
    ASSERT_TRUE(frame_.Pump(*run_));
    EXPECT_EQ(expected_, ReadFile(File("a.js")));
    EXPECT_TRUE(a->m_bProcessed);
}
