#include "jobs/CompressWorker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>

#include "jobs/SafeFileOps.h"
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
    if (m_pTargetWnd == nullptr) return FALSE;

    const CString folder = GetTempFolder();
    ::mkdir(folder, 0777);  // it may exist already
    CString name = GetFileNameOfPath(pEntry->m_strPath);
    if (name == kOutputName) name = kOutputNamedSourceCopy;
    m_strTempSource = JoinPath(folder, name);
    m_strTempOutput = JoinPath(folder, kOutputName);

    m_strSourcePath = CString(pEntry->m_strPath.Str());
    struct stat st {};
    m_nOutputMode = (::stat(m_strSourcePath, &st) == 0 ? (st.st_mode & 07777) : 0644) | S_IWUSR;
    if (!CopyFile(pEntry->m_strPath, m_strTempSource, FALSE, FALSE)) {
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

BOOL CCompressWorker::Commit() {
    // The thread has posted its result as its last act; collect it before its files.
    Stop();
    if (!m_bResultPending) return FALSE;
    BOOL result = FALSE;
    const CString path = m_pEntry->m_strPath;
    const CString runFolder = m_pTargetWnd->m_strRunBackupFolder;
    const bool madeRunFolder = !runFolder.IsEmpty() && ::mkdir(runFolder, 0777) == 0;
    if (madeRunFolder) FlushFolder(GetFolderOfPath(runFolder));
    const CString backup = JoinPath(runFolder, GetFileNameOfPath(path));

    struct stat st {};
    if (!runFolder.IsEmpty() && ::stat(path, &st) == 0 && MakeBackup(path, backup)) {
        // The minified file keeps the original's permission bits and is writable by
        // its owner, so whoever could read the original can read it.
        const unsigned mode = (st.st_mode & 07777) | S_IWUSR;
        if (ReplaceWithFile(m_strTempOutput, path, mode)) {
            result = TRUE;
        } else {
            // The original is still at its path: the backup of it is not needed.
            ::unlink(backup);
        }
    }
    if (!result && madeRunFolder) ::rmdir(runFolder);
    if (result) {
        m_pEntry->m_strBackupPath = backup;
        m_pEntry->m_bProcessed = TRUE;
        // Without the new stamp the state check would take the minified file for
        // an edited one and mark it unprocessed.
        m_pEntry->m_strStamp = GetFileTimeStamp(path);
    }
    RemoveTempFiles();
    m_bResultPending = false;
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
