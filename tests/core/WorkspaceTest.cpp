// The workspace without any window: adding and removing files (asking before minified
// ones go), a refused row, a run over the selected files in list order whatever the
// order of the selection, and the rows' texts told through the listener.
#include "jobs/Workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jobs/CompressWorker.h"
#include "platform/Profile.h"
#include "tests/core/Gate.h"
#include "tests/core/TestFiles.h"
#include "util/GzipSize.h"
#include "util/SettingsTrust.h"

namespace fs = std::filesystem;

namespace {

// What a window would show, and the target the workers post to.
class FakeWindow : public CWorkspaceListener, public CWnd {
public:
    BOOL EntryAdded(const CFileEntry& entry, const CString& state) override {
        if (!showRows) return FALSE;
        rows[entry.m_nId] = state.Str();
        added.push_back(entry.m_nId);
        return TRUE;
    }
    void EntryRemoved(unsigned id) override {
        removed.push_back(id);
        if (id == 0) rows.clear();
        rows.erase(id);
    }
    void EntryChanged(const CFileEntry& entry, const CString& text) override {
        rows[entry.m_nId] = text.Str();
        history[entry.m_nId].push_back(text.Str());
    }
    void EntryGzipSizesChanged(const CFileEntry& entry) override { gzipTold.push_back(entry.m_nId); }
    void StatusChanged(const CString& text) override { status = text.Str(); }
    void ProgressChanged(int, int) override {}
    void Message(const CString& text, unsigned) override { messages.push_back(text.Str()); }
    BOOL Question(const CString& text) override {
        messages.push_back(text.Str());
        return answerYes ? TRUE : FALSE;
    }
    void RunStateChanged() override {}

    BOOL PostMessage(unsigned msg, WPARAM, LPARAM) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back(msg);
        m_cond.notify_all();
        return TRUE;
    }
    // Hands the workers' messages to the workspace until its runs are over.
    bool Pump(CWorkspace& workspace) {
        while (workspace.m_run.m_nRunMode != RUN_IDLE || workspace.m_run.IsBusy()) {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_cond.wait_for(lock, std::chrono::seconds(60), [&] { return !m_posted.empty(); })) return false;
            const unsigned msg = m_posted.front();
            m_posted.pop_front();
            lock.unlock();
            if (msg == WM_USER) workspace.m_run.OnCompressEvents();
            if (msg == WM_RESTORE_EVENTS) workspace.m_run.OnRestoreEvents();
        }
        return true;
    }

    // Hands the gzip counter's results to the workspace until it has told of the entry.
    bool PumpGzip(CWorkspace& workspace, unsigned id) {
        while (std::find(gzipTold.begin(), gzipTold.end(), id) == gzipTold.end()) {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_cond.wait_for(lock, std::chrono::seconds(60), [&] { return !m_posted.empty(); })) return false;
            const unsigned msg = m_posted.front();
            m_posted.pop_front();
            lock.unlock();
            if (msg == WM_GZIP_SIZES) workspace.OnGzipSizes();
        }
        return true;
    }

    std::map<unsigned, std::string> rows;
    std::map<unsigned, std::vector<std::string>> history;
    std::vector<unsigned> added, removed, gzipTold;
    std::vector<std::string> messages;
    std::string status;
    bool answerYes = false;
    bool showRows = true;

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<unsigned> m_posted;
};

class WorkspaceTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        fs::create_directories(P("backup"));
        SetProfileFileName(P("Ulvaro.ini").c_str());
        compress_worker_testing::SetTempFolder(P("temp").c_str());
        settings_trust_testing::SetStoreFolder(m_records.Path().c_str());
        workspace_ = std::make_unique<CWorkspace>(window_, window_);
        workspace_->m_setting.SetBackupFolder(P("backup").c_str());
    }
    void TearDown() override {
        workspace_.reset();
        compress_worker_testing::SetTempFolder("");
        settings_trust_testing::SetStoreFolder("");
    }
    CString File(const std::string& name, const std::string& bytes) {
        WriteFile(P(name), bytes);
        return P(name).c_str();
    }

    CTempFolder m_records{ULVARO_TOOLS_DIR, "workspace-records"};
    FakeWindow window_;
    std::unique_ptr<CWorkspace> workspace_;
};

const char* const kScript = "function add(first, second) {\n  // sum\n  return first + second;\n}\nadd(1, 2);\n";

TEST_F(WorkspaceTest, AddsOnceRefusesWhatCannotBeListedAndAsksBeforeMinifiedFilesGo) {
    CWorkspace& ws = *workspace_;
    const CString a = File("a.js", kScript), b = File("b.js", kScript), c = File("c.js", kScript);
    for (const CString& path : {a, b, c, a}) EXPECT_TRUE(ws.AddFile(path));
    ASSERT_EQ(3, ws.m_fileList.GetCount());
    EXPECT_EQ(3u, window_.added.size());
    EXPECT_EQ("未処理", window_.rows[window_.added[0]]);
    EXPECT_FALSE(ws.AddFile(P("missing.js").c_str()));
    EXPECT_FALSE(ws.AddFile(File("line\nbreak.js", "x")));
    ASSERT_EQ(1u, window_.messages.size());
    EXPECT_NE(std::string::npos, window_.messages[0].find("ファイル名に改行が含まれているため"));
    window_.messages.clear();

    ws.m_fileList.GetAt(0)->m_bProcessed = 1;
    const std::vector<unsigned> ids = {ws.m_fileList.GetAt(0)->m_nId, ws.m_fileList.GetAt(2)->m_nId};
    EXPECT_FALSE(ws.RemoveEntries(ids));  // answered no
    EXPECT_EQ(3, ws.m_fileList.GetCount());
    ASSERT_EQ(1u, window_.messages.size());
    EXPECT_NE(std::string::npos, window_.messages[0].find("縮小済みのファイルが1件あります。"));
    window_.answerYes = true;
    EXPECT_TRUE(ws.RemoveEntries(ids));
    ASSERT_EQ(1, ws.m_fileList.GetCount());
    EXPECT_EQ(b, ws.m_fileList.GetAt(0)->m_strPath);
    EXPECT_EQ(0, ws.m_fileList.GetAt(0)->m_nIndex);
    EXPECT_EQ(ids, window_.removed);
    EXPECT_TRUE(ws.RemoveAll());  // nothing minified: no question
    EXPECT_EQ(2u, window_.messages.size());
    EXPECT_EQ(0, ws.m_fileList.GetCount());
    EXPECT_EQ(0u, window_.removed.back());
    EXPECT_TRUE(fs::exists(a.Str()) && fs::exists(b.Str()) && fs::exists(c.Str()));
}

TEST_F(WorkspaceTest, EntryTheWindowCannotShowLeavesTheListAgain) {
    window_.showRows = false;
    EXPECT_FALSE(workspace_->AddFile(File("a.js", kScript)));
    EXPECT_EQ(0, workspace_->m_fileList.GetCount());
    EXPECT_EQ(std::vector<std::string>{"リスト追加でエラー発生。"}, window_.messages);
}

// The selection names the third and the first file: both are minified, in list order,
// each told as waiting, then in the engine, then processed; the second stays as it was.
TEST_F(WorkspaceTest, RunOverTheSelectedFilesWithoutAWindow) {
    CWorkspace& ws = *workspace_;
    const CString paths[] = {File("a.js", kScript), File("b.js", kScript), File("c.js", kScript)};
    for (const CString& path : paths) ASSERT_TRUE(ws.AddFile(path));
    const unsigned first = ws.m_fileList.GetAt(0)->m_nId, third = ws.m_fileList.GetAt(2)->m_nId;
    ws.SetSelection({third, first});
    ws.m_run.OnCompressSelected();
    EXPECT_EQ(RUN_SELECTED, ws.m_run.m_nRunMode);
    ASSERT_TRUE(window_.Pump(ws));
    EXPECT_TRUE(window_.messages.empty());
    for (const int i : {0, 2}) {
        const CFileEntry* entry = ws.m_fileList.GetAt(i);
        EXPECT_NE(0, entry->m_bProcessed);
        EXPECT_NE(kScript, ReadFile(paths[i].Str()));
        EXPECT_EQ(kScript, ReadFile(entry->m_strBackupPath.Str()));
        // Waiting, in the engine, waiting for its commit perhaps, processed.
        const std::vector<std::string>& told = window_.history[entry->m_nId];
        ASSERT_GE(told.size(), 3u);
        EXPECT_EQ("待機中", told[0]);
        EXPECT_EQ("処理中", told[1]);
        for (size_t k = 2; k + 1 < told.size(); ++k) EXPECT_EQ("待機中", told[k]);
        EXPECT_EQ(0u, told.back().rfind("処理済(", 0)) << told.back();
        EXPECT_GT(entry->m_nGzipBefore, 0);
        EXPECT_GT(entry->m_nGzipAfter, 0);
    }
    EXPECT_EQ(0, ws.m_fileList.GetAt(1)->m_bProcessed);
    EXPECT_EQ(kScript, ReadFile(paths[1].Str()));
    EXPECT_TRUE(window_.history[ws.m_fileList.GetAt(1)->m_nId].empty());
    EXPECT_EQ(0u, window_.status.rfind("サイズ圧縮しました：", 0)) << window_.status;
}

// The gzip sizes of minified entries are counted on the counter's thread, one job per
// entry and files: a result for files the entry no longer names is dropped, a failed
// count (a fifo for a backup) is told once and not asked for again, and an entry that
// is not minified has nothing to count.
TEST_F(WorkspaceTest, GzipSizesAreCountedOffTheCallersThread) {
    CWorkspace& ws = *workspace_;
    const CString a = File("a.js", "x"), b = File("b.js", "yy"), c = File("c.js", kScript), d = File("d.js", "z");
    const CString backupA = File("a.bak", kScript), otherA = File("a2.bak", std::string(5000, 'q'));
    const CString backupB = File("b.bak", kScript + std::string("//b"));
    ASSERT_EQ(::mkfifo(P("d.bak").c_str(), 0600), 0);
    for (const CString& path : {a, b, c, d}) ASSERT_TRUE(ws.AddFile(path));
    const CString backups[] = {backupA, backupB, CString(), P("d.bak").c_str()};
    for (const int i : {0, 1, 3}) {
        ws.m_fileList.GetAt(i)->m_bProcessed = TRUE;
        ws.m_fileList.GetAt(i)->m_strBackupPath = backups[i];
    }
    CFileEntry* entryA = ws.m_fileList.GetAt(0);
    const unsigned idA = entryA->m_nId, idB = ws.m_fileList.GetAt(1)->m_nId, idD = ws.m_fileList.GetAt(3)->m_nId;

    Gate gate(false);
    std::mutex mutex;
    std::vector<unsigned> jobs;
    bool onCallersThread = false;
    const std::thread::id caller = std::this_thread::get_id();
    gzip_size_testing::SetHoldHook([&](const CGzipSizeJob& job) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobs.push_back(job.nId);
            onCallersThread = onCallersThread || std::this_thread::get_id() == caller;
        }
        if (std::this_thread::get_id() != caller) gate.Wait();
    });
    const AtScopeEnd letGo([&] {
        gzip_size_testing::SetHoldHook({});
        gate.Open();
    });

    EXPECT_TRUE(ws.CountGzipSizes(idA));
    ASSERT_TRUE(gate.WaitUntilHeld());
    EXPECT_TRUE(ws.CountGzipSizes(idA));  // under way: not queued again
    EXPECT_TRUE(ws.CountGzipSizes(idB));
    EXPECT_FALSE(ws.CountGzipSizes(ws.m_fileList.GetAt(2)->m_nId));  // not minified
    EXPECT_FALSE(ws.CountGzipSizes(12345));                          // no such entry
    // Minified again meanwhile: the count under way is for the files it named before.
    entryA->m_strBackupPath = otherA;
    gate.Open();
    ASSERT_TRUE(window_.PumpGzip(ws, idB));
    EXPECT_EQ(GzipSizeOfFile(backupB.Str()), ws.m_fileList.GetAt(1)->m_nGzipBefore);
    EXPECT_EQ(GzipSizeOfFile(b.Str()), ws.m_fileList.GetAt(1)->m_nGzipAfter);
    EXPECT_EQ(-1, entryA->m_nGzipBefore);
    EXPECT_EQ(std::vector<unsigned>{idB}, window_.gzipTold);

    EXPECT_TRUE(ws.CountGzipSizes(idA));
    ASSERT_TRUE(window_.PumpGzip(ws, idA));
    EXPECT_EQ(GzipSizeOfFile(otherA.Str()), entryA->m_nGzipBefore);
    EXPECT_EQ(GzipSizeOfFile(a.Str()), entryA->m_nGzipAfter);
    EXPECT_FALSE(ws.CountGzipSizes(idA));  // known now

    EXPECT_TRUE(ws.CountGzipSizes(idD));
    ASSERT_TRUE(window_.PumpGzip(ws, idD));
    EXPECT_EQ(-1, ws.m_fileList.GetAt(3)->m_nGzipBefore);
    EXPECT_FALSE(ws.CountGzipSizes(idD));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_FALSE(onCallersThread);
    EXPECT_EQ((std::vector<unsigned>{idA, idB, idA, idD}), jobs);
}

}  // namespace
