/*
 * Appends one line per backup and reads the lines back into a map for lookup. Writing and looking
 * up both pass paths through Key, so they meet on the same hash, and a tab or newline in a path
 * cannot break the line format. Load takes a snapshot: lines appended later are seen only by a new
 * Load.
 */
#include "filelist/OwnBackups.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <sstream>

#include "platform/AtomicFile.h"
#include "util/FileHash.h"
#include "util/FileHelpers.h"
#include "util/PrivateFolders.h"
#include "util/ResolvedPaths.h"
#include "util/SettingsTrust.h"

namespace {

std::mutex g_mutex;  // one append at a time in this process

std::string RecordFile() {
    const CString folder = PrivateRecordFolder();
    return folder.IsEmpty() ? std::string() : JoinPath(folder, "backups.txt").Str();
}

std::string Key(const std::string& path) {
    const std::string real = RealPathOf(CString(path)).Str();
    return Sha256Hex(real.data(), real.size());
}

}  // namespace

COwnBackups COwnBackups::Load() {
    COwnBackups own;
    const std::string file = RecordFile();
    if (file.empty()) return own;
    std::string text;
    // A record that cannot be read names no backup: restores refuse rather than trust
    // a part of it.
    if (!atomic_file::ReadRegularFile(file, text)) return own;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string backupKey, size;
        COwnBackup backup;
        if (!std::getline(fields, backupKey, '\t') || !std::getline(fields, backup.pathKey, '\t') ||
            !std::getline(fields, backup.originalHash, '\t') || !std::getline(fields, size) ||
            backup.originalHash.size() != 64 || size.empty())
            continue;  // a line cut short by a crash
        backup.originalSize = std::atoll(size.c_str());
        own.m_backups[backupKey] = backup;
    }
    return own;
}

bool COwnBackups::Find(const CString& backupPath, const CString& path, COwnBackup& backup) const {
    if (backupPath.IsEmpty() || path.IsEmpty()) return false;
    const auto found = m_backups.find(Key(backupPath.Str()));
    // A backup recorded for a.js is refused for b.js; the result is filled in only when both keys
    // match.
    if (found == m_backups.end() || found->second.pathKey != Key(path.Str())) return false;
    backup = found->second;
    return true;
}

bool RecordOwnBackups(const std::string& runFolder, const std::vector<CCatalogRecord>& records) {
    // Nothing to record counts as success, and no file is created for it.
    if (records.empty()) return true;
    std::string text;
    for (const CCatalogRecord& record : records)
        text += Key(backup_catalog::BackupPath(runFolder, record)) + '\t' + Key(record.path) + '\t' +
                record.originalHash + '\t' + std::to_string(record.originalSize) + '\n';
    // Held until the folder is synced, so batches from two threads follow one another; the paths
    // are hashed before it is taken.
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string file = RecordFile();
    if (file.empty()) return false;
    // O_APPEND puts the batch after the earlier lines, and O_NOFOLLOW makes the open fail when the
    // record itself is a symbolic link.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
    if (fd < 0) return false;
    const bool ok = atomic_file::WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // A newly created record also needs its folder entry on disk to outlast a crash.
    return ok && atomic_file::SyncFolder(atomic_file::FolderOf(file));
}
