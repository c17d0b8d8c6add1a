// The file state check and the processed text of a row.
#include "filelist/FileStateCheck.h"

#include <cstdint>

#include "util/FileHelpers.h"

int CheckFileState(CFileEntry& entry, CString& text) {
    if (!PathExists(entry.m_strPath)) {
        text = STATE_TEXT_NOT_FOUND;
        return FILESTATE_NOT_FOUND;
    }
    // Only a processed file can be "changed": its minified text is what the stamp
    // recorded, so any other stamp means someone edited it since.
    if (entry.m_bProcessed != 0 && GetFileTimeStamp(entry.m_strPath) != entry.m_strStamp) {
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
