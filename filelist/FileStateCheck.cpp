// The file state check and the processed text of a row.
#include "filelist/FileStateCheck.h"

#include <sys/stat.h>

#include <cstdint>

#include "filelist/BackupCatalog.h"
#include "util/FailureTexts.h"
#include "util/FileHelpers.h"
#include "util/NumberText.h"

namespace {

CString FileProblemText(const CFailure& failure) { return "ｴﾗｰ：" + FailureText(failure); }
CString BackupProblemText(const CFailure& failure) { return "処理済（ｴﾗｰ：" + FailureText(failure) + "）"; }
bool IsMissing(const CFailure& failure) {
    return failure.cause == FAILURE_NOT_FOUND || failure.cause == FAILURE_FOLDER_NOT_FOUND;
}

// Why the status of path cannot be read (missing, or a folder of its path shut),
// FAILURE_NONE when it can.
CFailure StatusFailure(const CString& path, FailureSubject subject) {
    struct stat st {};
    if (!path.IsEmpty() && ::stat(path.GetString(), &st) == 0) return CFailure{};
    const CFailure failure = path.IsEmpty() ? CFailure{} : FindReadFailure(path, subject);
    return failure.IsFailure() ? failure : CFailure{FAILURE_NOT_FOUND, subject, 0};
}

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

// Each problem is told by its cause: a missing file or folder, a file this user may
// not read, one that is no regular file, or one another process holds open.
int CheckFileState(CFileEntry& entry, CString& text) {
    if (const CFailure failure = StatusFailure(entry.m_strPath, SUBJECT_FILE); failure.IsFailure()) {
        text = FileProblemText(failure);
        return IsMissing(failure) ? FILESTATE_NOT_FOUND : FILESTATE_IN_USE;
    }
    // Only a processed file can be "changed": someone edited its minified text since.
    if (entry.m_bProcessed != 0 && ChangedSinceProcessed(entry)) {
        entry.m_bProcessed = 0;
        entry.ForgetGzipSizes();
        text = STATE_TEXT_CHANGED;
        return FILESTATE_CHANGED;
    }
    if (const CFailure failure = FindReadFailure(entry.m_strPath); failure.IsFailure()) {
        text = FileProblemText(failure);
        return IsMissing(failure) ? FILESTATE_NOT_FOUND : FILESTATE_IN_USE;
    }
    if (entry.m_bProcessed != 0) {
        CFailure failure = StatusFailure(entry.m_strBackupPath, SUBJECT_BACKUP);
        if (!failure.IsFailure()) failure = FindReadFailure(entry.m_strBackupPath, SUBJECT_BACKUP);
        if (failure.IsFailure()) {
            text = BackupProblemText(failure);
            return IsMissing(failure) ? FILESTATE_BACKUP_NOT_FOUND : FILESTATE_BACKUP_IN_USE;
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
    text.Format(STATE_FORMAT_PROCESSED, WithThousands(before).GetString(), WithThousands(after).GetString(),
                ReductionPercent(before, after));
    return text;
}
