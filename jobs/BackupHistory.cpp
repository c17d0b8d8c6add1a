/*
 * Reads the runs with their sizes, restores single files and deletes run folders, keeping no state
 * between calls. A restore checks the backup, then the file at the recorded path, and writes only
 * when neither rules it out. Deleting checks the path before it removes anything.
 */
#include "jobs/BackupHistory.h"

#include <sys/stat.h>

#include <filesystem>

#include "jobs/SafeFileOps.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace backup_history {

std::vector<CHistoryRun> Read(const std::string& root) {
    std::vector<CHistoryRun> runs;
    for (CCatalogRun& run : backup_catalog::ReadAll(root)) {
        CHistoryRun entry;
        // Measured before the move below, which may leave run.folder empty.
        entry.bytes = FolderBytes(run.folder);
        entry.run = std::move(run);
        runs.push_back(std::move(entry));
    }
    return runs;
}

std::string RunDate(const std::string& name) {
    // Only the first 14 characters count: "20240301093015_2" gives "2024/03/01 09:30:15" and the
    // rest is dropped.
    if (name.size() < 14) return name;
    for (size_t i = 0; i < 14; ++i)
        if (name[i] < '0' || name[i] > '9') return name;
    return name.substr(0, 4) + "/" + name.substr(4, 2) + "/" + name.substr(6, 2) + " " + name.substr(8, 2) + ":" +
           name.substr(10, 2) + ":" + name.substr(12, 2);
}

long long FolderBytes(const std::string& folder) {
    long long bytes = 0;
    std::error_code ec;
    // An error ends the walk, so the sum then covers only what was reached; a missing folder gives
    // 0.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) bytes += static_cast<long long>(it->file_size(ec));
    }
    return bytes;
}

HistoryRestore RestoreFromRun(const std::string& runFolder, const CCatalogRecord& record, bool overwriteEdited) {
    if (!backup_catalog::VerifyBackup(runFolder, record)) return HistoryRestore::DAMAGED;
    const std::string backup = backup_catalog::BackupPath(runFolder, record);
    const CString path(record.path.c_str());
    switch (backup_catalog::MatchFile(record.path, record)) {
    case CatalogMatch::ORIGINAL: return HistoryRestore::UNCHANGED;
    case CatalogMatch::OTHER:
        if (!overwriteEdited) return HistoryRestore::EDITED;
        // The edited text is kept before it is overwritten; without that copy the restore stops
        // here.
        if (KeepFurtherBackup(path, CString(backup.c_str())).IsEmpty()) return HistoryRestore::FAILED;
        break;
    case CatalogMatch::MINIFIED:
    case CatalogMatch::MISSING: break;
    }
    return RestoreFromBackup(CString(backup.c_str()), path) ? HistoryRestore::RESTORED : HistoryRestore::FAILED;
}

bool DeleteRun(const std::string& root, const std::string& runFolder) {
    struct stat st {};
    if (runFolder.empty() || atomic_file::FolderOf(runFolder) != root) return false;
    // lstat does not follow links, so a link to a folder is refused.
    if (::lstat(runFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    std::error_code ec;
    fs::remove_all(runFolder, ec);
    return !ec && !fs::exists(runFolder, ec);
}

}  // namespace backup_history
