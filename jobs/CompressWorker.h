// CCompressWorker: minifies one file at a time on the worker thread, through a copy in
// the temporary folder ("temp" beside the program, with the engine's output "cmp.js"),
// and reports by posting WM_USER (wParam 1: minified, 0: the engine failed) to the main
// window. Back on the user-interface thread the frame calls exactly one of Commit or
// Discard. Commit never leaves the user's path without a complete file: the original is
// kept as a backup (a hard link or a flushed copy) before the minified file is renamed
// over the path in one step.
#pragma once

#include "engine/ScriptShrinker.h"
#include "filelist/FileEntry.h"
#include "jobs/WorkerTarget.h"
#include "jobs/WorkerThread.h"
#include "platform/CString.h"

class CCompressWorker : public CWorkerThread {
public:
    CCompressWorker() = default;
    ~CCompressWorker() override;

    void OnThreadStart() override;
    // Runs the engine once over the temporary copy; always finished afterwards.
    int DoWork() override;
    // Hands the result over: the error text into the frame, then WM_USER.
    void OnThreadEnd() override;

    // Copies the entry's file into the temporary folder and starts the thread. FALSE
    // when the copy or the thread cannot be made, or an earlier result is pending.
    BOOL Begin(CFileEntry* pEntry);
    // Keeps the original in the run's backup folder and puts the minified file at the
    // entry's path; on success the entry is processed, with its backup path and the new
    // file's stamp. On failure the original stays at its path and no backup of it is
    // left (GetCommitError tells why). The temporary files go in either case. The file
    // list is saved through the target before the original leaves its place, and
    // again when the entry changed after that: PrepareCommit, SaveFileList,
    // FinishCommit.
    BOOL Commit();
    // Commit in two steps, for callers that save the list once for several files.
    // PrepareCommit checks that the file is still the one that was copied, makes the
    // backup and points the entry at it; FinishCommit puts the minified file in place,
    // or puts the entry back as it was. After a FALSE from PrepareCommit the result is
    // handled and FinishCommit is not called.
    BOOL PrepareCommit();
    BOOL FinishCommit();
    enum CommitError { COMMIT_OK, COMMIT_FAILED, COMMIT_FILE_CHANGED };
    // Why the last commit failed: COMMIT_FILE_CHANGED when the file was written, moved
    // or replaced after its copy was taken.
    CommitError GetCommitError() const { return m_nCommitError; }
    // Throws the result away; the entry and its file stay as they are. Always TRUE.
    BOOL Discard();

    // TRUE from a successful Begin until the result has been committed or discarded,
    // and while a thread of this worker is still running: no new file may start then.
    BOOL IsBusy() const;
    // The entry of the file in progress or of the last one; not owned.
    CFileEntry* GetEntry() const { return m_pEntry; }
    // The folder that holds the temporary copy and "cmp.js".
    static CString GetTempFolder();

private:
    void RemoveTempFiles();
    BOOL FinishFailed();

    CScriptShrinker m_engine;              // one engine, used by one thread at a time
    CWorkerTarget* m_pTargetWnd = nullptr;  // receives WM_USER and the error text
    CFileEntry* m_pEntry = nullptr;         // the entry in progress; not owned
    CString m_strSourcePath;                // the file the entry leads to (links followed)
    unsigned m_nOutputMode = 0;             // permission bits the minified file will get
    CString m_strTempSource;                // copy of the entry's file
    CString m_strTempOutput;                // the engine's output, "cmp.js"
    int m_nResult = 0;                      // nonzero: the engine succeeded
    CString m_strError;                     // the engine's error text
    bool m_bResultPending = false;          // Begin succeeded, no Commit/Discard yet
    CFileIdentity m_sourceIdentity;         // the file as its copy was taken
    CommitError m_nCommitError = COMMIT_OK;
    // Between PrepareCommit and FinishCommit: the backup made and the entry as it was.
    bool m_bPrepared = false;
    bool m_bMadeRunFolder = false;
    CString m_strBackup;
    CString m_strOldBackup;
    CString m_strOldStamp;
    int m_nOldProcessed = 0;
    CFileIdentity m_oldIdentity;
};

namespace compress_worker_testing {
// Puts the temporary folder somewhere else (empty: back beside the program), so that
// tests running side by side do not share one "temp".
void SetTempFolder(const CString& folder);
}  // namespace compress_worker_testing
