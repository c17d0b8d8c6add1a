#include "jobs/CompressWorker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>

#include "jobs/SafeFileOps.h"
#include "platform/AtomicFile.h"
#include "util/FileHelpers.h"

namespace {

std::mutex g_tempFolderMutex;
CString g_tempFolderOverride;

constexpr const char* kOutputName = "cmp.js";
// Name of the copy of a source that is itself called "cmp.js", so that the engine
// never reads and writes one file.
constexpr const char* kOutputNamedSourceCopy = "cmp.src.js";

}  // namespace

namespace compress_worker_testing {
void SetTempFolder(const CString& folder) {
    std::lock_guard<std::mutex> lock(g_tempFolderMutex);
    g_tempFolderOverride = folder;
}
}  // namespace compress_worker_testing

CString CCompressWorker::GetTempFolder() {
    {
        std::lock_guard<std::mutex> lock(g_tempFolderMutex);
        if (!g_tempFolderOverride.IsEmpty()) return g_tempFolderOverride;
    }
    return JoinPath(GetModuleFolder(), "temp");
}

CCompressWorker::~CCompressWorker() {
    // The thread uses the engine and the strings: it must end before they go.
    Stop();
}

void CCompressWorker::OnThreadStart() {}

int CCompressWorker::DoWork() {
    try {
        // Copies of the paths, so the engine shares no string with another thread.
        m_nResult = m_engine.ShrinkFile(CString(m_strTempSource), CString(m_strTempOutput), m_strError);
    } catch (...) {
        // An exception must not end the process from a background thread.
        m_nResult = 0;
        m_strError = "UNKNOWN\tWHAT A RETARD";
    }
    if (m_nResult != 0) {
        // The slow part of a safe commit, writing both texts to disk, is done here,
        // away from the user-interface thread; Commit then finds them clean.
        ::chmod(m_strTempOutput, m_nOutputMode);
        FlushFile(m_strTempOutput);
        FlushFile(m_strSourcePath);
    }
    return 1;
}

void CCompressWorker::OnThreadEnd() {
    if (m_nResult != 0) {
        m_pTargetWnd->PostMessage(WM_USER, 1, 0);
        return;
    }
    char* dst = m_pTargetWnd->m_szWorkerError;
    const size_t cap = sizeof m_pTargetWnd->m_szWorkerError - 1;
    const size_t len = std::min(cap, static_cast<size_t>(m_strError.GetLength()));
    std::memcpy(dst, m_strError.GetString(), len);
    dst[len] = '\0';
    m_pTargetWnd->PostMessage(WM_USER, 0, 0);
}

BOOL CCompressWorker::Begin(CFileEntry* pEntry) {
    if (IsBusy() || pEntry == nullptr) return FALSE;
    m_pTargetWnd = dynamic_cast<CWorkerTarget*>(AfxGetMainWnd());
    m_pEntry = pEntry;
    m_nCommitError = COMMIT_FAILED;
    if (m_pTargetWnd == nullptr) return FALSE;

    // A symbolic link in the list stands for the file it leads to: that file is
    // minified and backed up, and the link stays as it is.
    m_strSourcePath = CString(atomic_file::ResolveLinks(pEntry->m_strPath.Str()));
    if (m_strSourcePath.IsEmpty()) return FALSE;

    const CString folder = GetTempFolder();
    ::mkdir(folder, 0777);  // it may exist already
    CString name = GetFileNameOfPath(pEntry->m_strPath);
    if (name == kOutputName) name = kOutputNamedSourceCopy;
    m_strTempSource = JoinPath(folder, name);
    m_strTempOutput = JoinPath(folder, kOutputName);

    struct stat st {};
    m_nOutputMode = (::stat(m_strSourcePath, &st) == 0 ? (st.st_mode & 07777) : 0644) | S_IWUSR;
    // What the file is as its copy is taken; Commit keeps the file when it differs then.
    m_sourceIdentity = GetFileIdentity(m_strSourcePath);
    if (!m_sourceIdentity.valid || !CopyFile(m_strSourcePath, m_strTempSource, FALSE, FALSE)) {
        ForceDeleteFile(m_strTempSource);
        ::rmdir(folder);
        return FALSE;
    }
    ForceDeleteFile(m_strTempOutput);  // no stale output from an earlier file
    m_nResult = 1;
    m_strError.Empty();
    m_bResultPending = true;
    if (!Start()) {
        m_bResultPending = false;
        RemoveTempFiles();
        return FALSE;
    }
    return TRUE;
}

BOOL CCompressWorker::PrepareCommit() {
    // The thread has posted its result as its last act; collect it before its files.
    Stop();
    m_bPrepared = false;
    m_nCommitError = COMMIT_FAILED;
    if (!m_bResultPending) return FALSE;
    const CString& path = m_strSourcePath;
    const CString runFolder = m_pTargetWnd->m_strRunBackupFolder;
    m_strBackup = JoinPath(runFolder, GetFileNameOfPath(m_pEntry->m_strPath));
    m_bMadeRunFolder = false;

    struct stat st {};
    if (runFolder.IsEmpty() || ::stat(path, &st) != 0) return FinishFailed();
    if (!(GetFileIdentity(path) == m_sourceIdentity)) {
        m_nCommitError = COMMIT_FILE_CHANGED;
        return FinishFailed();
    }
    m_bMadeRunFolder = ::mkdir(runFolder, 0777) == 0;
    if (m_bMadeRunFolder) FlushFolder(GetFolderOfPath(runFolder));
    if (!MakeBackup(path, m_strBackup)) return FinishFailed();
    // Written while the backup was being made: the backup may hold a mix.
    if (!(GetFileIdentity(path) == m_sourceIdentity)) {
        ::unlink(m_strBackup);
        m_nCommitError = COMMIT_FILE_CHANGED;
        return FinishFailed();
    }
    // The minified file keeps the original's permission bits and is writable by its
    // owner, so whoever could read the original can read it.
    m_nOutputMode = (st.st_mode & 07777) | S_IWUSR;

    // From here the entry names the backup of the original, with the stamp that the
    // minified file will carry, so that a list saved now stays right whether or not
    // the minified file reaches its place: an original still in place differs from
    // the stamp and counts as unprocessed at the next start.
    m_strOldBackup = m_pEntry->m_strBackupPath;
    m_strOldStamp = m_pEntry->m_strStamp;
    m_nOldProcessed = m_pEntry->m_bProcessed;
    m_oldIdentity = m_pEntry->m_committed;
    m_pEntry->m_strBackupPath = m_strBackup;
    m_pEntry->m_bProcessed = TRUE;
    m_pEntry->m_strStamp = GetFileTimeStamp(m_strTempOutput);
    m_bPrepared = true;
    return TRUE;
}

BOOL CCompressWorker::FinishCommit() {
    if (!m_bPrepared) return FALSE;
    m_bPrepared = false;
    const CString& path = m_strSourcePath;
    BOOL result = FALSE;
    // The last look before the minified file takes the original's place.
    if (!(GetFileIdentity(path) == m_sourceIdentity)) {
        m_nCommitError = COMMIT_FILE_CHANGED;
    } else if (ReplaceWithFile(m_strTempOutput, path, m_nOutputMode)) {
        result = TRUE;
    }
    if (!result) {
        // The original is still at its path: the backup of it is not needed, and the
        // entry is what it was.
        ::unlink(m_strBackup);
        m_pEntry->m_strBackupPath = m_strOldBackup;
        m_pEntry->m_strStamp = m_strOldStamp;
        m_pEntry->m_bProcessed = m_nOldProcessed;
        m_pEntry->m_committed = m_oldIdentity;
        return FinishFailed();
    }
    m_nCommitError = COMMIT_OK;
    m_pEntry->m_bProcessed = TRUE;
    m_pEntry->m_strBackupPath = m_strBackup;
    // Without the new stamp the state check would take the minified file for an
    // edited one and mark it unprocessed.
    m_pEntry->m_strStamp = GetFileTimeStamp(path);
    m_pEntry->m_committed = GetFileIdentity(path);
    RemoveTempFiles();
    m_bResultPending = false;
    return TRUE;
}

BOOL CCompressWorker::FinishFailed() {
    if (m_bMadeRunFolder) ::rmdir(m_pTargetWnd->m_strRunBackupFolder);
    m_bMadeRunFolder = false;
    RemoveTempFiles();
    m_bResultPending = false;
    return FALSE;
}

BOOL CCompressWorker::Commit() {
    if (!PrepareCommit()) return FALSE;
    // The list on disk names the backup before the original leaves its place.
    m_pTargetWnd->SaveFileList();
    const CString stamp = m_pEntry->m_strStamp;
    const BOOL result = FinishCommit();
    if (!result || m_pEntry->m_strStamp != stamp) m_pTargetWnd->SaveFileList();
    return result;
}

BOOL CCompressWorker::Discard() {
    Stop();
    RemoveTempFiles();
    m_bResultPending = false;
    return TRUE;
}

BOOL CCompressWorker::IsBusy() const { return (m_bResultPending || IsThreadAlive()) ? TRUE : FALSE; }

void CCompressWorker::RemoveTempFiles() {
    ForceDeleteFile(m_strTempSource);
    ForceDeleteFile(m_strTempOutput);
    ::rmdir(GetFolderOfPath(m_strTempOutput));
}
