// Commits and restores files over and over until it is killed, so that a test can
// kill it at any moment and look at what is left on disk.
//   worker_commit_loop <root> <temp folder> <cross: 0 or 1>
// <root>/files/*.js are the files; each round minifies them all into the run folder
// <root>/backup/<round>, appends "<path>\t<backup>" to <root>/list.txt for each commit
// (the backups a saved list could name), then restores them all from their backups.
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "jobs/CompressWorker.h"
#include "jobs/SafeFileOps.h"

namespace {

class WaitingTarget : public CWorkerTarget {
public:
    BOOL PostMessage(unsigned, WPARAM wParam, LPARAM) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_result = static_cast<int>(wParam);
        m_cond.notify_all();
        return TRUE;
    }
    int Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait(lock, [&] { return m_result >= 0; });
        const int r = m_result;
        m_result = -1;
        return r;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_result = -1;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: worker_commit_loop <root> <temp folder> <cross: 0|1>\n");
        return 2;
    }
    const std::string root = argv[1];
    compress_worker_testing::SetTempFolder(argv[2]);
    safe_file_ops_testing::ForceCrossDevice(std::atoi(argv[3]) != 0);

    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::directory_iterator(root + "/files"))
        if (e.path().extension() == ".js" && e.path().filename().string()[0] != '.') paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());

    WaitingTarget target;
    AfxSetMainWnd(&target);
    CCompressWorker worker;
    FILE* list = std::fopen((root + "/list.txt").c_str(), "a");
    if (list == nullptr) return 1;

    for (int round = 0;; ++round) {
        target.m_strRunBackupFolder = (root + "/backup/" + std::to_string(round)).c_str();
        std::vector<CFileEntry> entries(paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            entries[i].m_strPath = paths[i].c_str();
            if (!worker.Begin(&entries[i])) return 1;
            if (target.Wait() != 1 || !worker.Commit()) return 1;
            std::fprintf(list, "%s\t%s\n", entries[i].m_strPath.GetString(), entries[i].m_strBackupPath.GetString());
            std::fflush(list);
        }
        for (const auto& entry : entries)
            if (!RestoreFromBackup(entry.m_strBackupPath, entry.m_strPath)) return 1;
    }
}
