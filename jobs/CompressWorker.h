// CCompressWorker: minifies the files of a run on its own thread, one after another
// through copies in the temporary folder ("temp" beside the program), while a second
// thread commits the earlier results in batches. The window hands it files in list
// order (Queue) and learns what became of each from events, taken in that order after
// the worker posts WM_USER to the target it was given.
//
// A batch is committed in an order that makes a crash harmless: the minified files of
// the batch and the originals are written to disk, the backups are made and their
// folder is written to disk, the batch is reported (BATCH_READY) so that the window can
// save the list naming the new backups, and only after Proceed are the minified files
// renamed over the originals, whose folders are then written to disk. A file is
// therefore replaced only after its backup and its new content are durable.
#pragma once

#include "util/FailureTexts.h"
#include "util/FileIdentity.h"

#include <sys/types.h>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "filelist/BackupCatalog.h"
#include "filelist/FileEntry.h"
#include "jobs/WorkQueue.h"
#include "jobs/WorkerThread.h"
#include "platform/CString.h"
#include "platform/Wnd.h"

// One file handed to the worker.
struct CCompressJob {
    unsigned nId = 0;   // the entry's id in the list (CFileEntry::m_nId)
    int nRow = -1;      // its place in the list when it was handed over
    CString strPath;    // the entry's path
    CFailure preCheck;  // why the file cannot be read: the worker only reports it
};

// What became of a file, or of a batch.
struct CCompressEvent {
    enum Kind {
        PRECHECK_FAILED,     // the file cannot be read (failure): nothing was done to it
        START_FAILED,        // the temporary folder cannot take its copy (failure): the run ends
        ENGINE_FAILED,       // strText: the engine's error text
        PREPARED,            // backup made (strText) and durable; strStamp: the new file's stamp
        BATCH_READY,         // every PREPARED of the batch has been sent: save, then Proceed
        COMMITTED,           // the minified file is in place; strStamp: its stamp
        COMMIT_FAILED,       // the original stays (after PREPARED: its backup is gone again); failure
        FILE_CHANGED,        // the file was written during processing; it stays as it is
        DISCARDED,           // thrown away after a stop; bEngineFailed when the engine failed
        BACKUP_ROOT_FAILED,  // the backup root is missing and cannot be made: the run ends
        NOT_SMALLER,         // the minified text would not be smaller: the file stays as it is
        OWN_OUTPUT,          // the file already holds a minified text of a run; strText: its backup
        SAME_FILE,           // another entry of the run is the same file: this one stays as it is
        STARTED,             // the engine takes the file now; its outcome follows
    };
    Kind kind = DISCARDED;
    CCompressJob job;
    CString strText;
    CString strStamp;
    long long nStampNs = -1;  // the same stamp in nanoseconds since the epoch
    bool bEngineFailed = false;
    CFailure failure;  // why a file failed
    // COMMITTED: the sizes in bytes before and after, and after gzip (-1 unknown).
    long long nSizeBefore = 0, nSizeAfter = 0, nGzipBefore = -1, nGzipAfter = -1;
    CString strEncoding;  // COMMITTED: the encoding the file was read in, empty for UTF-8
};

class CScriptShrinker;
struct CShrinkOptions;

class CCompressWorker : public CWorkerThread {
public:
    CCompressWorker();
    ~CCompressWorker() override;

    // Starts the threads for a run whose backups go into runBackupFolder (made when
    // the first file is committed, with the backup root when that is missing). Events
    // are announced by posting WM_USER to target. FALSE when a run is still open or
    // no thread can be made.
    BOOL Open(CWnd* target, const CString& runBackupFolder);
    // The engine's options for the runs opened after it; only while no run is open.
    void SetOptions(const CShrinkOptions& options);
    // Hands over the next file of the run.
    BOOL Queue(const CCompressJob& job);
    // The window has begun to save the list after BATCH_READY: the batch is put in
    // place once Proceed comes, also when Cancel comes before it.
    void WillProceed();
    // The window has saved the list after BATCH_READY: the batch may be put in place.
    // Any thread may call it.
    void Proceed();
    // The window could not save the list after BATCH_READY: the batch is undone and its
    // files stay as they were (DISCARDED). Any thread may call it.
    void Refuse();
    // Force stop: files not yet committed are thrown away (DISCARDED); the file the
    // engine is working on is finished first. A batch waiting for Proceed is undone.
    void Cancel();
    // Ends the run: waits for both threads and removes the temporary files. After
    // Cancel or when nothing is in flight it returns as soon as the engine is done.
    void Close();
    // The events since the last call, in order.
    std::deque<CCompressEvent> TakeEvents();

    // TRUE from Open until Close.
    BOOL IsBusy() const { return m_bOpen ? TRUE : FALSE; }
    // The folder that holds the temporary copies and the engine's outputs: this
    // instance's own folder under "temp" beside the program.
    static CString GetTempFolder();

    // CWorkerThread: the minifying thread.
    int DoWork() override;
    // Tells the committing thread that no more results come.
    void OnThreadEnd() override;

    // What tells one state of a file from another (device, inode, size, mtime in ns).
    using Identity = CFileIdentity;

private:
    // A file on its way through the worker.
    struct Item {
        enum State { MINIFIED, ENGINE_FAILED, START_FAILED, PRECHECK_FAILED, NOT_SMALLER, OWN_OUTPUT, SAME_FILE };
        CCompressJob job;
        State state = MINIFIED;
        std::string source;        // the file that is minified and replaced
        Identity identity;         // the source as its copy was taken
        std::string output;        // the engine's output in the temporary folder
        CString error;             // the engine's error text; for OWN_OUTPUT the backup of that text
        CString encoding;          // the encoding the engine read the file in, empty for UTF-8
        std::string originalHash;  // SHA-256 of the copy the engine read
        std::string minifiedHash;  // SHA-256 of the engine's output
        long long originalSize = 0;
        long long minifiedSize = 0;
        long long originalGzip = -1;  // gzip -9 sizes of both texts
        long long minifiedGzip = -1;
        CFailure cause;  // why the file failed its check, its copy or its commit
        // Set while the item is committed.
        mode_t mode = 0644;        // permission bits of the minified file
        mode_t backupMode = 0600;  // ... and of its backup: the original's, for its owner only
        std::string backup;        // its path in the run folder
        std::string backupName;    // that path relative to the run folder
        std::string backupCopy;    // a hidden copy that becomes the backup
        bool linkBackup = false;   // the backup is a second name of the original
        bool backupMade = false;
        bool cataloged = false;                                    // the run's catalog names the backup
        std::string placeFrom;                                     // the file that is renamed over the source
        CCompressEvent::Kind failure = CCompressEvent::COMMITTED;  // COMMITTED: no failure
    };
    void Emit(CCompressEvent event);
    void EmitDiscarded(const Item& item);
    void MinifyingDone();
    Item Minify(const CCompressJob& job);
    void MinifyCopy(Item& item, const std::string& copy);
    bool KnownOutput(Item& item);
    void CommitLoop();
    void ReportUnminified(const Item& item);
    bool MakeRunFolder(CCompressEvent::Kind& failure, CFailure& cause);
    static void FailItem(Item& item, int err, const std::string& path, FailurePlace place, FailureSubject subject);
    static void FailBackupCopy(Item& item, int err);
    void RemoveItemFiles(Item& item);
    // The steps of a commit, in the order CommitBatch calls them.
    void CommitBatch(std::vector<Item>& batch);
    bool OpenRunFolder(std::vector<Item>& batch);
    std::vector<std::string> WriteOutputsAndBackups(std::vector<Item>& batch, std::vector<std::string>& runFolders);
    CCompressEvent::Kind WriteItem(Item& item, dev_t runDevice, std::vector<std::string>& usedNames,
                                   std::vector<std::string>& runFolders, std::vector<std::string>& files);
    bool ChooseBackupName(Item& item, std::vector<std::string>& usedNames, std::vector<std::string>& folders);
    bool NameBackups(std::vector<Item>& batch, bool durable, const std::vector<std::string>& runFolders);
    bool WriteCatalog(std::vector<Item>& batch);
    bool CommitCatalog(std::vector<Item>& batch);
    void DropBackups(const std::vector<Item*>& items);
    void ReportPrepared(std::vector<Item>& batch);
    bool AwaitListSave(std::vector<Item>& batch);
    std::vector<std::string> ReplaceOriginals(std::vector<Item>& batch);
    void ReportReplaced(std::vector<Item>& batch);

    std::unique_ptr<CScriptShrinker> m_engine;  // used by the minifying thread only
    CString m_strRunFolder;
    std::string m_strBatchTag;  // the catalog's tag of the batch being committed
    CString m_strTempFolder;
    bool m_bOpen = false;
    unsigned m_nSequence = 0;       // numbers the temporary files of a run
    bool m_bRunFolderMade = false;  // used by the committing thread only
    // The minified texts that the runs under the backup root wrote, by digest, and the
    // files this run took, by device and inode (used by the minifying thread).
    std::vector<CCatalogRun> m_knownRuns;
    std::set<std::pair<dev_t, ino_t>> m_seenFiles;

    // Files waiting for the engine, and the events for the window. Its lock also
    // guards the hand-over below between the two threads and the window.
    CWorkQueue<CCompressJob, CCompressEvent> m_queue;
    std::deque<Item> m_ready;     // minified (or failed), waiting for a commit
    bool m_bProceed = false;      // the window has saved the list
    bool m_bRefused = false;      // the window could not save the list
    bool m_bWillProceed = false;  // the window is saving the list: Proceed comes
    bool m_bMinifyDone = false;   // the minifying thread has ended its loop
    std::thread m_commitThread;
};

namespace compress_worker_testing {
// Puts the temporary folder somewhere else (empty: back beside the program), so that
// tests running side by side do not share one "temp".
void SetTempFolder(const CString& folder);

// Points where a test may hold the worker's threads to act at a known moment.
enum class Point {
    BEFORE_ENGINE,   // the minifying thread is about to copy and minify the job's file
    BEFORE_REPLACE,  // the list names the batch's backups; its files are not yet replaced
};
// Called on the worker's threads at each point, with the file (BEFORE_ENGINE) or the
// first file of the batch (BEFORE_REPLACE); it may block to hold the thread there.
// An empty function (the default) does nothing.
using HoldHook = std::function<void(Point, const CCompressJob&)>;
void SetHoldHook(HoldHook hook);
}  // namespace compress_worker_testing
