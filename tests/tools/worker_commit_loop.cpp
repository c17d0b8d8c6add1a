// Runs and restores files over and over through the run controller and its workers
// until it is killed, so that a test can kill it at any moment and look at what is
// left on disk.
//   worker_commit_loop <root> <temp folder> <cross: 0 or 1>
// <root>/files/*.js are the files; each round minifies them all (backups in a new run
// folder under <root>/backup), then restores them all. Every time the controller
// saves the list, "<path>\t<backup>" of each processed entry is written to
// <root>/list.txt (replaced in one step): the backups a saved list names. <root>/phase
// says "run" or "restore" while that part of a round is under way.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "filelist/FileList.h"
#include "jobs/RunController.h"
#include "jobs/SafeFileOps.h"
#include "util/SettingsTrust.h"

namespace {

void WriteReplacing(const std::string& path, const std::string& text) {
    const std::string temp = path + ".new";
    FILE* f = std::fopen(temp.c_str(), "w");
    if (f == nullptr) std::exit(1);
    std::fputs(text.c_str(), f);
    std::fflush(f);
    ::fsync(::fileno(f));
    std::fclose(f);
    if (std::rename(temp.c_str(), path.c_str()) != 0) std::exit(1);
}

class LoopFrame : public CRunFrame, public CWnd {
public:
    explicit LoopFrame(std::string root) : m_root(std::move(root)) {}
    CFileList& GetFileList() override { return list; }
    CFileEntry* GetSelectedEntry() const override { return nullptr; }
    void SetEntryText(const CFileEntry&, const CString&) override {}
    void SetStatusText(const CString&) override {}
    void SetProgress(int, int) override {}
    void ShowMessage(const CString& text) override {
        if (text != "処理を終了しました。") {
            std::fprintf(stderr, "%s\n", text.GetString());
            std::exit(1);
        }
    }
    // Every run must end well: a failed file ends the loop as a message would.
    void ShowRunSummary(const CRunSummary& summary) override {
        if (summary.FailedCount() == 0) return;
        std::fprintf(stderr, "%s\n", summary.Text().GetString());
        std::exit(1);
    }
    CString GetBackupRoot() const override { return (m_root + "/backup").c_str(); }
    std::function<BOOL()> CopyListForSave() override {
        std::string text;
        for (int i = 0; i < list.GetCount(); ++i) {
            const CFileEntry* e = list.GetAt(i);
            if (e->m_bProcessed) text += e->m_strPath.Str() + "\t" + e->m_strBackupPath.Str() + "\n";
        }
        return [path = m_root + "/list.txt", text] {
            WriteReplacing(path, text);
            return TRUE;
        };
    }
    void ListSaveDone(BOOL) override {}
    void RunStateChanged() override {}
    void ReportListSaveFailure() override {}
    BOOL AskYesNo(const CString& text) override {
        std::fprintf(stderr, "%s\n", text.GetString());
        std::exit(1);
    }

    CWnd* GetMessageTarget() override { return this; }
    BOOL PostMessage(unsigned msg, WPARAM, LPARAM) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back(msg);
        m_cond.notify_all();
        return TRUE;
    }
    void Pump(CRunController& run) {
        while (run.m_nRunMode != RUN_IDLE || run.IsBusy()) {
            unsigned msg = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cond.wait(lock, [&] { return !m_posted.empty(); });
                msg = m_posted.front();
                m_posted.pop_front();
            }
            if (msg == WM_USER) run.OnCompressEvents();
            if (msg == WM_RESTORE_EVENTS) run.OnRestoreEvents();
        }
    }

    CFileList list;

private:
    std::string m_root;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<unsigned> m_posted;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: worker_commit_loop <root> <temp folder> <cross: 0|1>\n");
        return 2;
    }
    const std::string root = argv[1];
    compress_worker_testing::SetTempFolder(argv[2]);
    // The user's private records (the backups the program made) stay with the test.
    settings_trust_testing::SetStoreFolder((root + "/userdata").c_str());
    safe_file_ops_testing::ForceCrossDevice(std::atoi(argv[3]) != 0);

    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::directory_iterator(root + "/files"))
        if (e.path().extension() == ".js" && e.path().filename().string()[0] != '.') paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());

    LoopFrame frame(root);
    for (const std::string& path : paths) frame.list.Add(path.c_str());
    CRunController run(frame);
    for (;;) {
        WriteReplacing(root + "/phase", "run");
        run.OnCompressStart();
        frame.Pump(run);
        for (int i = 0; i < frame.list.GetCount(); ++i)
            if (!frame.list.GetAt(i)->m_bProcessed) return 1;
        WriteReplacing(root + "/phase", "restore");
        run.OnRestoreAll();
        frame.Pump(run);
        for (int i = 0; i < frame.list.GetCount(); ++i)
            if (frame.list.GetAt(i)->m_bProcessed) return 1;
    }
}
