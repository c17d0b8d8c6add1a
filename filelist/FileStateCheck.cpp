// The file state check and the processed text of a row.
#include "filelist/FileStateCheck.h"

#include <cstdint>

#include "filelist/BackupCatalog.h"
#include "util/FileHelpers.h"

namespace {

// TRUE when a processed file no longer holds its minified text. Where the run's catalog
// records that text, the file's bytes decide (a touch, a checkout or another time zone
// changes nothing); for a backup without a catalog the stamp does, in nanoseconds
// where the list kept them.
bool ChangedSinceProcessed(const CFileEntry& entry) {
    CCatalogRecord record;
    std::string run;
    if (!entry.m_strBackupPath.IsEmpty() && backup_catalog::FindByBackup(entry.m_strBackupPath.Str(), record, run))
        return backup_catalog::MatchFile(entry.m_strPath.Str(), record) != CatalogMatch::MINIFIED;
    if (entry.m_nStampNs >= 0) return GetFileIdentity(entry.m_strPath).mtimeNs != entry.m_nStampNs;
    return GetFileTimeStamp(entry.m_strPath) != entry.m_strStamp;
}

}  // namespace

int CheckFileState(CFileEntry& entry, CString& text) {
    if (!PathExists(entry.m_strPath)) {
        text = STATE_TEXT_NOT_FOUND;
        return FILESTATE_NOT_FOUND;
    }
    // Only a processed file can be "changed": someone edited its minified text since.
    if (entry.m_bProcessed != 0 && ChangedSinceProcessed(entry)) {
        entry.m_bProcessed = 0;
        text = STATE_TEXT_CHANGED;
        return FILESTATE_CHANGED;
    }
    if (IsFileInUse(entry.m_strPath)) {
        text = STATE_TEXT_IN_USE;
        return FILESTATE_IN_USE;
    }
    if (entry.m_bProcessed != 0) {
        if (!PathExists(entry.m_strBackupPath)) {
            text = STATE_TEXT_BACKUP_PROBLEM;
            return FILESTATE_BACKUP_NOT_FOUND;
        }
        if (IsFileInUse(entry.m_strBackupPath)) {
            text = STATE_TEXT_BACKUP_PROBLEM;
            return FILESTATE_BACKUP_IN_USE;
        }
    }
    return FILESTATE_OK;
}

int ReductionPercent(int before, int after) {
    // A size of 0 (an empty original) or -1 (unreadable backup) gives no meaningful
    // ratio; show 0 rather than dividing by it. 64 bits keep after * 100 exact for
    // files above 21 MB.
    if (before <= 0) return 0;
    const std::int64_t percent = 100 - (static_cast<std::int64_t>(after) * 100) / before;
    if (percent < INT32_MIN) return INT32_MIN;
    if (percent > INT32_MAX) return INT32_MAX;
    return static_cast<int>(percent);
}

CString FormatProcessedText(const CFileEntry& entry) {
    const int before = GetFileSizeOfPath(entry.m_strBackupPath);
    const int after = GetFileSizeOfPath(entry.m_strPath);
    CString text;
    text.Format(STATE_FORMAT_PROCESSED, before, after, ReductionPercent(before, after));
    return text;
}
