#include "jobs/RestoreWorker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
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
// Threads that copy the backups of a batch beside their files.
constexpr size_t kPrepareThreads = 4;
// Threads that swap the files of different folders at once.
constexpr size_t kReplaceThreads = 16;
// Threads that remove the replaced files. Where the file system discards freed blocks
// at once, each removal waits for the disk, and the waits overlap.
constexpr size_t kRemoveThreads = 16;

// Puts the complete, flushed copy in the place of path in one step. The file that was
// at path is swapped to the copy's hidden name and left there in old, for the caller
// to remove outside the batch's critical path; where swapping is not possible it is a
// rename and old stays empty.
bool ReplaceByCopy(const std::string& copy, const std::string& path, std::string& old) {
    if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat st {};
        if (::lstat(copy.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            old = copy;
            return true;
        }
        // Something else than a file took the path meanwhile: it gets its place back.
        ::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
        return false;
    }
    return ::rename(copy.c_str(), path.c_str()) == 0;
}

// Runs work(i) for every i below count on up to `threads` threads, this one among them.
// A helper that cannot be started leaves its share to the others.
template <class Work>
void ForEachParallel(size_t count, size_t threads, const Work& work) {
    std::atomic<size_t> next{0};
    const auto some = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;) work(i);
    };
    std::vector<std::thread> helpers;
    for (size_t n = 1; n < std::min(threads, count); ++n) {
        std::thread helper;
        if (!StartThread(helper, some)) break;
        helpers.push_back(std::move(helper));
    }
    some();
    for (std::thread& helper : helpers) helper.join();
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

// TRUE when the backup is gone: the file, or the run folder that held it.
bool BackupMissing(const CString& backup) {
    struct stat st {};
    return ::stat(backup.GetString(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// TRUE when the backup holds the original that the user's record names.
bool HoldsOriginal(const CString& backup, const COwnBackup& own) {
    std::string hex;
    long long size = 0;
    return Sha256OfFile(backup.Str(), hex, size) && size == own.originalSize && hex == own.originalHash;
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
    std::string old;   // after the swap: what was at path, under the copy's hidden name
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
    // The files that a batch replaced are removed while the next batch is prepared.
    std::thread removing;
    for (;;) {
        bool cancelled = false;
        std::deque<CRestoreJob> jobs = m_queue.Take(kMaxBatch, cancelled);
        if (jobs.empty()) break;
        if (cancelled) {
            for (const CRestoreJob& job : jobs) m_queue.Emit(CRestoreEvent{CRestoreEvent::DISCARDED, job, {}});
            continue;
        }
        std::vector<Item> batch;
        batch.reserve(jobs.size());
        for (CRestoreJob& job : jobs)
            batch.push_back(Item{std::move(job), {}, {}, {}, false, {}, false, false, false, false});
        RestoreBatch(batch, own);
        std::vector<std::string> replaced;
        for (Item& item : batch)
            if (!item.old.empty()) replaced.push_back(std::move(item.old));
        if (removing.joinable()) removing.join();
        const auto remove = [files = std::move(replaced)] {
            ForEachParallel(files.size(), kRemoveThreads, [&](size_t i) { ::unlink(files[i].c_str()); });
        };
        // After the last batch the window closes the worker, which waits for this
        // thread: the removal is done before the window hears of the end.
        if (IsLastBatch() || !StartThread(removing, remove)) remove();
        EmitBatch(batch);
    }
    if (removing.joinable()) removing.join();
}

bool CRestoreWorker::IsLastBatch() {
    const auto lock = m_queue.Hold();
    return m_queue.CancelledHeld() || (m_queue.NoMoreHeld() && !m_queue.HasJobsHeld());
}

// One file of a batch up to the moment it could be put in place: the checks, then the
// backup's bytes beside the file, their digest taken as they are copied. The copy is
// kept only when it holds the original that the user's record names.
void CRestoreWorker::Prepare(Item& item, const COwnBackups& own) {
    // A symbolic link in the list: the file it leads to is put back, the link stays.
    item.path = atomic_file::ResolveLinks(item.job.strPath.Str());
    if (item.path.empty()) {
        item.cause = CFailure{FAILURE_LINK_LOOP};
        return;
    }
    // A backup named by a settings file is no proof of anything: only one in the
    // user's own record of what the program backed up is written over a file.
    COwnBackup ownBackup;
    if (!own.Find(item.job.strBackup, item.job.strPath, ownBackup)) {
        item.notOurs = true;
        return;
    }
    // A backup that is gone is named like a damaged one: nothing could bring it back.
    if (BackupMissing(item.job.strBackup)) {
        item.damaged = true;
        return;
    }
    CCatalogRecord record;
    std::string run;
    const bool cataloged = backup_catalog::FindByBackup(item.job.strBackup.Str(), record, run);
    const Check check = cataloged ? CheckByCatalog(item.path, record) : CheckByStamp(item.job, item.path);
    // The user is asked about an edited file only when its backup could restore it.
    if (check == Check::CHANGED && !HoldsOriginal(item.job.strBackup, ownBackup)) {
        item.damaged = true;
        return;
    }
    item.changed = check == Check::CHANGED;
    if (check == Check::REFUSED) item.cause = ProtectionFailure(item.path);
    if (check != Check::GO) return;
    // Flushed with the whole batch.
    const mode_t mode = RestoredMode(item.job.strBackup, CString(item.path));
    CSha256 digest;
    long long size = 0;
    const auto seen = [&](const char* data, size_t n) {
        digest.Add(data, n);
        size += static_cast<long long>(n);
    };
    item.copy = atomic_file::CopyBeside(item.job.strBackup.Str(), item.path,
                                        atomic_file::CopyOptions{true, &mode, false}, seen);
    if (item.copy.empty()) {
        // A backup that could not be copied at all (unreadable, in use) is a failure of
        // its own, with its cause.
        item.cause = CopyFailure(errno, item.job.strBackup, item.path);
        return;
    }
    if (size != ownBackup.originalSize || digest.Finish() != ownBackup.originalHash) {
        ::unlink(item.copy.c_str());
        item.copy.clear();
        item.damaged = true;
    }
}

// A batch in the order that leaves every file whole: the backups' bytes beside their
// files, all of them to disk at once, each file replaced in one step, the folders to
// disk; only then are the restores reported.
void CRestoreWorker::RestoreBatch(std::vector<Item>& batch, const COwnBackups& own) {
    // The files are independent up to the flush, and copying many small files waits on
    // the file system more than on the processor: several threads overlap the waits.
    ForEachParallel(batch.size(), kPrepareThreads, [&](size_t i) { Prepare(batch[i], own); });
    std::vector<std::string> copies;
    for (const Item& item : batch)
        if (!item.copy.empty()) copies.push_back(item.copy);
    const bool durable = batch_files::SyncAll(copies, {});
    HoldBeforeReplace(batch.front().job);
    ReplaceFiles(batch, durable);
    std::vector<std::string> folders;
    for (const Item& item : batch)
        if (item.ok) folders.push_back(batch_files::FolderOf(item.path));
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    batch_files::SyncAll({}, folders);
}

// The batch's restores are on disk: the window hears of each, then saves the list.
void CRestoreWorker::EmitBatch(const std::vector<Item>& batch) {
    for (const Item& item : batch) {
        CRestoreEvent::Kind kind = item.ok ? CRestoreEvent::RESTORED : CRestoreEvent::FAILED;
        if (item.changed) kind = CRestoreEvent::CHANGED;
        if (item.damaged) kind = CRestoreEvent::DAMAGED;
        if (item.notOurs) kind = CRestoreEvent::NOT_OURS;
        if (item.stopped) kind = CRestoreEvent::DISCARDED;
        m_queue.Emit(CRestoreEvent{kind, item.job, item.cause});
    }
    m_queue.Emit(CRestoreEvent{CRestoreEvent::BATCH_DONE, {}, {}});
}

// Each file is replaced in one step; a stop leaves the rest untouched. A folder takes
// one change at a time, so the files of one folder are swapped by one thread (more
// would only wait for each other); different folders are swapped side by side.
void CRestoreWorker::ReplaceFiles(std::vector<Item>& batch, bool durable) {
    std::map<std::string, std::vector<Item*>> byFolder;
    for (Item& item : batch)
        if (!item.copy.empty()) byFolder[batch_files::FolderOf(item.path)].push_back(&item);
    std::vector<std::vector<Item*>*> groups;
    groups.reserve(byFolder.size());
    for (auto& [folder, items] : byFolder) groups.push_back(&items);
    ForEachParallel(groups.size(), kReplaceThreads, [&](size_t g) {
        for (Item* item : *groups[g]) {
            const bool stop = m_queue.IsCancelled();
            item->stopped = stop;
            if (!stop && durable && ReplaceByCopy(item->copy, item->path, item->old)) {
                item->ok = true;
            } else {
                item->cause = durable ? FailureOfError(errno, CString(item->path.c_str()), PLACE_FOLDER)
                                      : CFailure{FAILURE_IO_ERROR};
                ::unlink(item->copy.c_str());
            }
        }
    });
}
