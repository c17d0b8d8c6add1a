// The user's private record of the backups this user's program made: for each backup,
// the file it was made of and the SHA-256 and size of the original it holds. It lives in
// the user's private data folder ("backups.txt", 0600), where no folder from elsewhere
// can add to it, so a restore can tell a backup of the user's own from a file that a
// settings file names as one: only a recorded backup, holding the recorded original, is
// ever written over a user's file (or makes a missing one).
//
// One line per backup, appended and written to disk before the files of a batch are
// replaced: SHA-256 of the backup's real path, of the file's real path, the original's
// SHA-256 and size, tab-separated. A later line for the same backup replaces an earlier.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "filelist/BackupCatalog.h"
#include "platform/CString.h"

struct COwnBackup {
    std::string pathKey;
    std::string originalHash;
    long long originalSize = -1;
};

class COwnBackups {
public:
    // Reads the record as it is now.
    static COwnBackups Load();
    // The backup at backupPath, made of the file at path; false when it is not recorded
    // as this program's backup of that file.
    bool Find(const CString& backupPath, const CString& path, COwnBackup& backup) const;

private:
    std::unordered_map<std::string, COwnBackup> m_backups;  // by the backup's key
};

// Records the backups of a run folder's catalog records; false when the record could
// not be written to disk (the backups could then not be restored).
bool RecordOwnBackups(const std::string& runFolder, const std::vector<CCatalogRecord>& records);
