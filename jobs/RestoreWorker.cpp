#include "jobs/RestoreWorker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "filelist/BackupCatalog.h"
#include "filelist/OwnBackups.h"
#include "jobs/BatchFiles.h"
#include "jobs/SafeFileOps.h"
#include "jobs/Threads.h"
#include "platform/AtomicFile.h"
#include "util/FileHash.h"
#include "util/FileHelpers.h"

namespace {

std::mutex g_testingMutex;
restore_worker_testing::HoldHook g_holdHook;

void HoldBeforeReplace(const CRestoreJob& job) {
    restore_worker_testing::HoldHook hook;
    {
        std::lock_guard<std::mutex> lock(g_testingMutex);
        hook = g_holdHook;
    }
    if (hook) hook(job);
}

// Most files put back before the list is saved once.
constexpr size_t kMaxBatch = 256;
// Threads that put the files of a batch in place together.
constexpr size_t kReplaceThreads = 16;

// Puts the complete, flushed copy in the place of path in one step. The file that was
// at path is swapped to the copy's hidden name and removed there, so its blocks are
// freed outside the folder's lock; where swapping is not possible it is a rename.
bool ReplaceByCopy(const std::string& copy, const std::string& path) {
    if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat st {};
        if (::lstat(copy.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            ::unlink(copy.c_str());
            return true;
        }
        // Something else than a file took the path meanwhile: it gets its place back.
        ::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
        return false;
    }
    return ::rename(copy.c_str(), path.c_str()) == 0;
}

// TRUE when something is at path that must not be overwritten: no regular file, or
// one that its owner (or this process) may not write. A missing path may be created.
bool IsProtected(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno != ENOENT;
    if (!S_ISREG(st.st_mode)) return true;
    if ((st.st_mode & S_IWUSR) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0;
}

// TRUE when the file is no longer what its commit left there: within the run of the
// program that committed it its identity, size and modification time tell; after a
// restart the stamp that the list kept. A missing file has nothing to lose.
bool ChangedSinceCommit(const CRestoreJob& job) {
    const CFileIdentity now = GetFileIdentity(job.strPath);
    if (!now.valid) return false;
    if (job.committed.valid) return !(now == job.committed);
    return GetFileTimeStamp(job.strPath) != job.strStamp;
}

enum class Check { GO, CHANGED, REFUSED };

// Why a file is protected from being overwritten (IsProtected).
CFailure ProtectionFailure(const std::string& path) {
    const CString name(path.c_str());
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return FailureOfError(errno, name, PLACE_FILE);
    if (!S_ISREG(st.st_mode)) return CFailure{FAILURE_NOT_REGULAR};
    if ((st.st_mode & S_IWUSR) == 0) return CFailure{FAILURE_READ_ONLY_FILE};
    if (::access(path.c_str(), W_OK) != 0) return FailureOfError(errno, name, PLACE_FILE);
    return CFailure{FAILURE_CHANGED};
}

// Why the backup could not be copied beside the file: the backup cannot be read, or
// the file's folder takes no new file.
CFailure CopyFailure(int err, const CString& backup, const std::string& path) {
    const CFailure source = FindReadFailure(backup, SUBJECT_BACKUP);
    return source.IsFailure() ? source : FailureOfError(err, CString(path.c_str()), PLACE_FOLDER);
}

// A file whose run has a catalog is told by its bytes: the minified text the catalog
// recorded is put back whatever its time stamp; any other content was edited since,
// and the user decides.
Check CheckByCatalog(const std::string& path, const CCatalogRecord& record) {
    switch (backup_catalog::MatchFile(path, record)) {
    case CatalogMatch::MINIFIED: {
        // Read-only as the commit left it: the original was read-only. A file made
        // read-only since is not overwritten.
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Check::REFUSED;
        return (st.st_mode & 07777) == record.mode || !IsProtected(path) ? Check::GO : Check::REFUSED;
    }
    case CatalogMatch::OTHER: return IsProtected(path) ? Check::REFUSED : Check::CHANGED;
    case CatalogMatch::ORIGINAL:
    case CatalogMatch::MISSING: break;
    }
    return IsProtected(path) ? Check::REFUSED : Check::GO;
}

// A backup made before runs kept catalogs: the commit's identity or the list's stamp.
Check CheckByStamp(const CRestoreJob& job, const std::string& path) {
    if (IsProtected(path)) return Check::REFUSED;
    return ChangedSinceCommit(job) ? Check::CHANGED : Check::GO;
}

// TRUE when the copy about to be put in place holds the original the record names.
// A backup that could not be copied at all (missing, unreadable) is a failure of its
// own, with the message that asks whether it is open.
bool CopyIsOriginal(const std::string& copy, const COwnBackup& backup) {
    if (copy.empty()) return true;
    std::string hex;
    long long size = 0;
    return Sha256OfFile(copy, hex, size) && size == backup.originalSize && hex == backup.originalHash;
}

}  // namespace

namespace restore_worker_testing {
void SetHoldHook(HoldHook hook) {
    std::lock_guard<std::mutex> lock(g_testingMutex);
    g_holdHook = std::move(hook);
}
}  // namespace restore_worker_testing

struct CRestoreWorker::Item {
    CRestoreJob job;
    std::string path;
    std::string copy;  // the backup's bytes beside the file, hidden
    bool ok = false;
    CFailure cause;  // why it failed
    bool changed = false;
    bool damaged = false;  // the backup is not the original its catalog recorded
    bool stopped = false;  // a stop came before its turn: untouched
    bool notOurs = false;  // no backup that this user's program made of the file
};

CRestoreWorker::~CRestoreWorker() {
    Cancel();
    Close();
}

BOOL CRestoreWorker::Open(CWnd* target) {
    if (m_bOpen || target == nullptr) return FALSE;
    m_queue.Open(target, WM_RESTORE_EVENTS);
    if (!StartThread(m_thread, [this] { Loop(); })) return FALSE;
    m_bOpen = true;
    return TRUE;
}

BOOL CRestoreWorker::Queue(const CRestoreJob& job) { return m_bOpen && m_queue.Queue(job) ? TRUE : FALSE; }

void CRestoreWorker::NoMoreJobs() { m_queue.NoMoreJobs(); }

void CRestoreWorker::Cancel() { m_queue.Cancel(); }

void CRestoreWorker::Close() {
    NoMoreJobs();
    if (m_thread.joinable()) m_thread.join();
    m_bOpen = false;
}

void CRestoreWorker::Loop() {
    // Restores make no backups: the record is read once for all of them.
    const COwnBackups own = COwnBackups::Load();
    for (;;) {
        bool cancelled = false;
        std::deque<CRestoreJob> jobs = m_queue.Take(kMaxBatch, cancelled);
        if (jobs.empty()) return;
        if (cancelled) {
            for (const CRestoreJob& job : jobs) m_queue.Emit(CRestoreEvent{CRestoreEvent::DISCARDED, job, {}});
            continue;
        }
        std::vector<Item> batch;
        for (const CRestoreJob& job : jobs) batch.push_back(Item{job, {}, {}, false, {}, false, false, false});
        RestoreBatch(batch, own);
    }
}

// A batch in the order that leaves every file whole: the backups' bytes beside their
// files, all of them to disk at once, each file replaced in one step, the folders to
// disk; only then are the restores reported.
void CRestoreWorker::RestoreBatch(std::vector<Item>& batch, const COwnBackups& own) {
    std::vector<std::string> copies;
    for (Item& item : batch) {
        // A symbolic link in the list: the file it leads to is put back, the link stays.
        item.path = atomic_file::ResolveLinks(item.job.strPath.Str());
        if (item.path.empty()) {
            item.cause = CFailure{FAILURE_LINK_LOOP};
            continue;
        }
        // A backup named by a settings file is no proof of anything: only one in the
        // user's own record of what the program backed up is written over a file.
        COwnBackup ownBackup;
        if (!own.Find(item.job.strBackup, item.job.strPath, ownBackup)) {
            item.notOurs = true;
            continue;
        }
        CCatalogRecord record;
        std::string run;
        const bool cataloged = backup_catalog::FindByBackup(item.job.strBackup.Str(), record, run);
        const Check check = cataloged ? CheckByCatalog(item.path, record) : CheckByStamp(item.job, item.path);
        item.changed = check == Check::CHANGED;
        if (check == Check::REFUSED) item.cause = ProtectionFailure(item.path);
        if (check != Check::GO) continue;
        // Flushed with the whole batch below.
        const mode_t mode = RestoredMode(item.job.strBackup, CString(item.path));
        item.copy =
            atomic_file::CopyBeside(item.job.strBackup.Str(), item.path, atomic_file::CopyOptions{true, &mode, false});
        if (item.copy.empty()) item.cause = CopyFailure(errno, item.job.strBackup, item.path);
        if (!CopyIsOriginal(item.copy, ownBackup)) {
            if (!item.copy.empty()) ::unlink(item.copy.c_str());
            item.copy.clear();
            item.damaged = true;
        }
        if (!item.copy.empty()) copies.push_back(item.copy);
    }
    const bool durable = batch_files::SyncAll(copies, {});
    HoldBeforeReplace(batch.front().job);
    ReplaceFiles(batch, copies.size(), durable);
    std::vector<std::string> folders;
    for (const Item& item : batch)
        if (item.ok) folders.push_back(batch_files::FolderOf(item.path));
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    batch_files::SyncAll({}, folders);
    for (Item& item : batch) {
        CRestoreEvent::Kind kind = item.ok ? CRestoreEvent::RESTORED : CRestoreEvent::FAILED;
        if (item.changed) kind = CRestoreEvent::CHANGED;
        if (item.damaged) kind = CRestoreEvent::DAMAGED;
        if (item.notOurs) kind = CRestoreEvent::NOT_OURS;
        if (item.stopped) kind = CRestoreEvent::DISCARDED;
        m_queue.Emit(CRestoreEvent{kind, item.job, item.cause});
    }
    m_queue.Emit(CRestoreEvent{CRestoreEvent::BATCH_DONE, {}, {}});
}

// Each file is replaced in one step; a stop leaves the rest untouched. The replaced
// files are freed by several threads at once: on file systems that discard freed blocks
// each free waits for the disk, and the waits overlap.
void CRestoreWorker::ReplaceFiles(std::vector<Item>& batch, size_t copies, bool durable) {
    std::atomic<size_t> next{0};
    const auto replaceSome = [&] {
        for (;;) {
            const size_t i = next.fetch_add(1);
            if (i >= batch.size()) return;
            Item& item = batch[i];
            if (item.copy.empty()) continue;
            const bool stop = m_queue.IsCancelled();
            item.stopped = stop;
            if (!stop && durable && ReplaceByCopy(item.copy, item.path)) {
                item.ok = true;
            } else {
                item.cause = durable ? FailureOfError(errno, CString(item.path.c_str()), PLACE_FOLDER)
                                     : CFailure{FAILURE_IO_ERROR};
                ::unlink(item.copy.c_str());
            }
        }
    };
    std::vector<std::thread> helpers;
    const size_t helperCount = std::min(kReplaceThreads, copies) - (copies == 0 ? 0 : 1);
    for (size_t n = 0; n < helperCount; ++n) {
        std::thread helper;
        if (!StartThread(helper, replaceSome)) break;  // fewer helpers: the work is the same
        helpers.push_back(std::move(helper));
    }
    replaceSome();
    for (std::thread& helper : helpers) helper.join();
}
