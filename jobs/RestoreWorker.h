// CRestoreWorker: puts files back from their backups on its own thread, in batches:
// the backups of a batch are copied beside their files under hidden names, written to
// disk together, then renamed over the files one by one, and the files' folders are
// written to disk. Every file is therefore either restored or untouched, also when the
// work is stopped in the middle (Cancel) or the process dies. The window hands it the
// files (Queue, then NoMoreJobs) and takes the events after WM_USER + 1.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "filelist/FileEntry.h"
#include "jobs/WorkQueue.h"
#include "platform/CString.h"
#include "platform/Wnd.h"
#include "util/FailureTexts.h"
#include "util/FileIdentity.h"

class COwnBackups;

constexpr unsigned WM_RESTORE_EVENTS = WM_USER + 1;

struct CRestoreJob {
    unsigned nId = 0;   // the entry's id in the list (CFileEntry::m_nId)
    CString strPath;    // the file to put back
    CString strBackup;  // its backup
    // What the file was when its commit left it (not valid after a restart) and the
    // stamp the list kept: a file that differs has been changed since.
    CFileIdentity committed;
    CString strStamp;
};

struct CRestoreEvent {
    enum Kind {
        RESTORED,    // the file holds the backup's bytes, permission bits and time again
        FAILED,      // the file is untouched
        DISCARDED,   // stopped before its turn: untouched
        CHANGED,     // the file was changed after its commit: untouched, the user decides
        BATCH_DONE,  // the restores of a batch are on disk: save the list
        DAMAGED,     // the backup is missing or not what its catalog recorded: untouched
        NOT_OURS,    // no backup of this file in the user's record of the program's own: untouched
    };
    Kind kind = DISCARDED;
    CRestoreJob job;
    CFailure failure;  // FAILED: why
};

class CRestoreWorker {
public:
    CRestoreWorker() = default;
    ~CRestoreWorker();
    CRestoreWorker(const CRestoreWorker&) = delete;
    CRestoreWorker& operator=(const CRestoreWorker&) = delete;

    // Starts the thread; events are announced by posting WM_RESTORE_EVENTS to target.
    BOOL Open(CWnd* target);
    BOOL Queue(const CRestoreJob& job);
    // Every file has been queued: the thread ends when they are done.
    void NoMoreJobs();
    // Stops after the file being renamed; the rest are DISCARDED.
    void Cancel();
    // Waits for the thread.
    void Close();
    std::deque<CRestoreEvent> TakeEvents() { return m_queue.TakeEvents(); }
    BOOL IsBusy() const { return m_bOpen ? TRUE : FALSE; }

private:
    struct Item;
    void Loop();
    void RestoreBatch(std::vector<Item>& batch, const COwnBackups& own);
    static void Prepare(Item& item, const COwnBackups& own);
    void EmitBatch(const std::vector<Item>& batch);
    bool IsLastBatch();
    void ReplaceFiles(std::vector<Item>& batch, bool durable);

    bool m_bOpen = false;
    CWorkQueue<CRestoreJob, CRestoreEvent> m_queue;
    std::thread m_thread;
};

namespace restore_worker_testing {
// Called on the restore thread once the copies of a batch's backups are on disk and
// before any file of the batch is replaced, with the batch's first file; it may block
// to hold the thread there, so that a test acts at that moment. An empty function (the
// default) does nothing.
using HoldHook = std::function<void(const CRestoreJob&)>;
void SetHoldHook(HoldHook hook);
}  // namespace restore_worker_testing
