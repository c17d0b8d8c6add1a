#include "jobs/CompressWorker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>

#include "engine/ScriptShrinker.h"
#include "filelist/OwnBackups.h"
#include "jobs/BatchFiles.h"
#include "jobs/SafeFileOps.h"
#include "jobs/Threads.h"
#include "platform/AtomicFile.h"
#include "util/FailureTexts.h"
#include "util/FileHash.h"
#include "util/FileHelpers.h"
#include "util/GzipSize.h"
#include "util/InstanceTemp.h"
#include "util/PrivateFolders.h"

using batch_files::FolderOf;
using batch_files::NameOf;

namespace {

// folder + "/" + name, built in one string.
std::string JoinPath(const std::string& folder, const std::string& name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder).append("/").append(name);
    return path;
}

std::mutex g_testingMutex;
CString g_tempFolderOverride;
compress_worker_testing::HoldHook g_holdHook;

void Hold(compress_worker_testing::Point point, const CCompressJob& job) {
    compress_worker_testing::HoldHook hook;
    {
        std::lock_guard<std::mutex> lock(g_testingMutex);
        hook = g_holdHook;
    }
    if (hook) hook(point, job);
}

// Most files committed in one batch: the list is saved once per batch, so a batch
// bounds what a crash can cost and how long the window waits for a row to change.
constexpr size_t kMaxBatch = 256;

CCompressWorker::Identity IdentityOf(const struct stat& st) {
    CCompressWorker::Identity id;
    id.valid = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

CCompressWorker::Identity IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return IdentityOf(st);
}

dev_t DeviceOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_dev : static_cast<dev_t>(-1);
}

// Copies of a batch keep the source's times and are flushed together with the batch.
const atomic_file::CopyOptions kBatchCopy{true, nullptr, false};

// A hidden copy of src beside `beside` with the given permission bits, flushed with
// its batch; empty when it cannot be made.
std::string CopyForBatch(const std::string& src, const std::string& beside, mode_t mode) {
    atomic_file::CopyOptions options = kBatchCopy;
    options.mode = &mode;
    return atomic_file::CopyBeside(src, beside, options);
}

// The engine's private copy of a file in the temporary folder: readable by its owner
// only, never flushed (it is gone before anything depends on it).
bool CopyUnflushed(const std::string& src, const std::string& dst) {
    static const mode_t kPrivate = 0600;
    return atomic_file::CopyFileAtomic(src, dst, true, atomic_file::CopyOptions{false, &kPrivate, false});
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Unlink(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

// A new empty file that only the user may read and write; false when path is taken.
bool MakePrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The permission bits of a backup: the original's bits for its owner only. The bits of
// group and others stay on the minified file, from which a restore takes them back.
mode_t BackupMode(const struct stat& original) { return original.st_mode & 0700; }

}  // namespace

namespace compress_worker_testing {
void SetTempFolder(const CString& folder) {
    std::lock_guard<std::mutex> lock(g_testingMutex);
    g_tempFolderOverride = folder;
}

void SetHoldHook(HoldHook hook) {
    std::lock_guard<std::mutex> lock(g_testingMutex);
    g_holdHook = std::move(hook);
}
}  // namespace compress_worker_testing

CString CCompressWorker::GetTempFolder() {
    {
        std::lock_guard<std::mutex> lock(g_testingMutex);
        if (!g_tempFolderOverride.IsEmpty()) return g_tempFolderOverride;
    }
    // A folder of this instance's own under "temp" beside the program, made once and
    // removed when the program ends.
    static const CInstanceTempFolder instance(JoinPath(GetModuleFolder(), "temp").Str());
    if (instance.Path().empty()) return JoinPath(GetModuleFolder(), "temp");
    return CString(instance.Path().c_str());
}

CCompressWorker::CCompressWorker() : m_engine(std::make_unique<CScriptShrinker>()) {}

void CCompressWorker::SetOptions(const CShrinkOptions& options) {
    if (!m_bOpen) m_engine->SetOptions(options);
}

CCompressWorker::~CCompressWorker() {
    // The threads use the engine and the queues: they end before those go.
    Cancel();
    Close();
}

BOOL CCompressWorker::Open(CWnd* target, const CString& runBackupFolder) {
    if (m_bOpen || target == nullptr) return FALSE;
    m_strRunFolder = runBackupFolder;
    m_strTempFolder = GetTempFolder();
    m_queue.Open(target, WM_USER);
    {
        auto lock = m_queue.Hold();
        m_ready.clear();
        m_bProceed = m_bRefused = m_bWillProceed = m_bMinifyDone = false;
    }
    m_bRunFolderMade = false;
    m_knownRuns = backup_catalog::ReadAll(FolderOf(m_strRunFolder.Str()));
    m_seenFiles.clear();
    if (!Start()) return FALSE;
    if (!StartThread(m_commitThread, [this] { CommitLoop(); })) {
        m_queue.NoMoreJobs();
        Stop();
        return FALSE;
    }
    m_bOpen = true;
    return TRUE;
}

BOOL CCompressWorker::Queue(const CCompressJob& job) { return m_bOpen && m_queue.Queue(job) ? TRUE : FALSE; }

void CCompressWorker::WillProceed() {
    auto lock = m_queue.Hold();
    m_bWillProceed = true;
}

void CCompressWorker::Proceed() {
    {
        auto lock = m_queue.Hold();
        m_bProceed = true;
    }
    m_queue.Notify();
}

void CCompressWorker::Refuse() {
    {
        auto lock = m_queue.Hold();
        m_bRefused = true;
    }
    m_queue.Notify();
}

void CCompressWorker::Cancel() { m_queue.Cancel(); }

void CCompressWorker::Close() {
    m_queue.NoMoreJobs();
    Stop();
    if (m_commitThread.joinable()) m_commitThread.join();
    if (m_bOpen) ::rmdir(m_strTempFolder);  // only when nothing is left in it
    m_bOpen = false;
}

std::deque<CCompressEvent> CCompressWorker::TakeEvents() { return m_queue.TakeEvents(); }

void CCompressWorker::Emit(CCompressEvent event) { m_queue.Emit(std::move(event)); }

void CCompressWorker::EmitDiscarded(const Item& item) {
    CCompressEvent event;
    event.kind = CCompressEvent::DISCARDED;
    event.job = item.job;
    event.bEngineFailed = item.state == Item::ENGINE_FAILED;
    Emit(std::move(event));
}

void CCompressWorker::RemoveItemFiles(Item& item) {
    Unlink(item.output);
    if (item.placeFrom != item.output) Unlink(item.placeFrom);
    Unlink(item.backupCopy);
    item.output.clear();
    item.placeFrom.clear();
    item.backupCopy.clear();
}

void CCompressWorker::MinifyingDone() {
    {
        auto lock = m_queue.Hold();
        m_bMinifyDone = true;
    }
    m_queue.Notify();
}

int CCompressWorker::DoWork() {
    bool cancelled = false;
    const std::deque<CCompressJob> jobs = m_queue.Take(1, cancelled);
    if (cancelled) {
        // Files that never reached the engine: thrown away at once.
        for (const CCompressJob& job : jobs) {
            Item item;
            item.job = job;
            EmitDiscarded(item);
        }
        auto lock = m_queue.Hold();
        m_queue.Wait(lock, [&] { return m_queue.NoMoreHeld(); });
        lock.unlock();
        MinifyingDone();
        return 1;
    }
    if (jobs.empty()) {
        MinifyingDone();
        return 1;
    }
    Item item = Minify(jobs.front());
    auto lock = m_queue.Hold();
    if (m_queue.CancelledHeld()) {
        lock.unlock();
        RemoveItemFiles(item);
        EmitDiscarded(item);
        return 0;
    }
    m_ready.push_back(std::move(item));
    lock.unlock();
    m_queue.Notify();
    return 0;
}

// The engine's work on one file: a private copy of the file in the temporary folder
// is minified into a private output file beside it.
CCompressWorker::Item CCompressWorker::Minify(const CCompressJob& job) {
    // The window shows which file is in the engine and which are still waiting.
    if (!job.preCheck.IsFailure()) {
        CCompressEvent started;
        started.kind = CCompressEvent::STARTED;
        started.job = job;
        Emit(std::move(started));
    }
    Hold(compress_worker_testing::Point::BEFORE_ENGINE, job);
    Item item;
    item.job = job;
    if (job.preCheck.IsFailure()) {
        item.state = Item::PRECHECK_FAILED;
        item.cause = job.preCheck;
        return item;
    }
    // A symbolic link in the list stands for the file it leads to: that file is
    // minified and backed up, and the link stays as it is.
    item.source = atomic_file::ResolveLinks(job.strPath.Str());
    const std::string folder = m_strTempFolder.Str();
    const std::string stem = folder + "/" + std::to_string(++m_nSequence);
    const std::string copy = stem + "_" + NameOf(item.source);
    item.output = stem + "~cmp.js";
    item.identity = IdentityOf(item.source);
    // The copies are the user's alone: the folder is private (and refused when
    // another account made it), and the engine writes into a file made private.
    if (item.source.empty() || !item.identity.valid || !MakePrivateFolder(m_strTempFolder) ||
        !CopyUnflushed(item.source, copy) || !MakePrivateFile(item.output)) {
        const int err = errno;
        Unlink(copy);
        item.output.clear();
        // A file gone or shut since its check fails alone; a temporary folder that
        // takes no copy would fail every file, and ends the run.
        item.cause = FindReadFailure(job.strPath);
        item.state = item.cause.IsFailure() ? Item::PRECHECK_FAILED : Item::START_FAILED;
        if (!item.cause.IsFailure()) item.cause = FailureOfError(err, CString(copy.c_str()), PLACE_FOLDER);
        return item;
    }
    MinifyCopy(item, copy);
    return item;
}

// Minifies the copy of the item's file into its output, unless the file is one this
// run already took (through another name) or a minified text that a run wrote. A text
// that would not get smaller is not used.
void CCompressWorker::MinifyCopy(Item& item, const std::string& copy) {
    const auto drop = [&](Item::State state) {
        Unlink(copy);
        Unlink(item.output);
        item.output.clear();
        item.state = state;
    };
    if (!m_seenFiles.insert({item.identity.dev, item.identity.ino}).second) return drop(Item::SAME_FILE);
    // The copies in the temporary folder that cannot be read back: that folder fails.
    const auto unreadable = [&](const std::string& path) {
        item.cause = FailureOfError(errno, CString(path.c_str()), PLACE_FILE);
        drop(Item::START_FAILED);
    };
    if (!Sha256OfFile(copy, item.originalHash, item.originalSize)) return unreadable(copy);
    if (KnownOutput(item)) return drop(Item::OWN_OUTPUT);
    int result = 0;
    CString error;
    try {
        // Copies of the paths, so the engine shares no string with another thread.
        result = m_engine->ShrinkFile(CString(copy.c_str()), CString(item.output.c_str()), error);
    } catch (const std::bad_alloc&) {
        // An exception must not end the process from a background thread.
        result = 0;
        error = OutOfMemoryText();
    } catch (...) {
        result = 0;
        error = InternalErrorText(nullptr);
    }
    if (m_engine->LastEncoding() != TextEncoding::Encoding::Utf8)
        item.encoding = TextEncoding::Name(m_engine->LastEncoding());
    if (result == 0) {
        item.error = error;
        return drop(Item::ENGINE_FAILED);
    }
    if (!Sha256OfFile(item.output, item.minifiedHash, item.minifiedSize)) return unreadable(item.output);
    if (item.minifiedSize >= item.originalSize) return drop(Item::NOT_SMALLER);
    item.originalGzip = GzipSizeOfFile(copy);
    item.minifiedGzip = GzipSizeOfFile(item.output);
    Unlink(copy);
}

// TRUE when the item's file holds a minified text that a catalog under the backup root
// records: minifying it again would back up the minified text as an original. The
// item's error text receives the backup of its original.
bool CCompressWorker::KnownOutput(Item& item) {
    CCatalogRecord record;
    std::string runFolder;
    if (!backup_catalog::FindByMinifiedHash(m_knownRuns, item.originalHash, record, runFolder)) return false;
    item.error = backup_catalog::BackupPath(runFolder, record).c_str();
    return true;
}

void CCompressWorker::OnThreadEnd() { MinifyingDone(); }

void CCompressWorker::CommitLoop() {
    for (;;) {
        std::vector<Item> batch;
        {
            auto lock = m_queue.Hold();
            m_queue.Wait(lock, [&] { return !m_ready.empty() || m_bMinifyDone || m_queue.CancelledHeld(); });
            if (m_queue.CancelledHeld()) {
                while (!m_ready.empty()) {
                    Item item = std::move(m_ready.front());
                    m_ready.pop_front();
                    lock.unlock();
                    RemoveItemFiles(item);
                    EmitDiscarded(item);
                    lock.lock();
                }
                if (m_bMinifyDone) return;
                m_queue.Wait(lock, [&] { return !m_ready.empty() || m_bMinifyDone; });
                continue;
            }
            if (m_ready.empty()) return;  // the minifying thread has ended
            // Minified files go together, up to kMaxBatch; any other result alone.
            const bool minified = m_ready.front().state == Item::MINIFIED;
            do {
                batch.push_back(std::move(m_ready.front()));
                m_ready.pop_front();
            } while (minified && !m_ready.empty() && m_ready.front().state == Item::MINIFIED &&
                     batch.size() < kMaxBatch);
        }
        if (batch.front().state == Item::MINIFIED) {
            CommitBatch(batch);
        } else {
            ReportUnminified(batch.front());
        }
    }
}

// A file that was not minified (refused, not smaller, already a run's output, the same
// file as another, a file that cannot be read) goes on to the window; one whose copy
// the temporary folder did not take ends the run.
void CCompressWorker::ReportUnminified(const Item& item) {
    CCompressEvent event;
    event.job = item.job;
    if (item.state == Item::ENGINE_FAILED || item.state == Item::OWN_OUTPUT) {
        event.kind = item.state == Item::ENGINE_FAILED ? CCompressEvent::ENGINE_FAILED : CCompressEvent::OWN_OUTPUT;
        event.strText = item.error;
        Emit(std::move(event));
        return;
    }
    if (item.state == Item::NOT_SMALLER || item.state == Item::SAME_FILE) {
        event.kind = item.state == Item::NOT_SMALLER ? CCompressEvent::NOT_SMALLER : CCompressEvent::SAME_FILE;
        Emit(std::move(event));
        return;
    }
    // A file that cannot be read fails alone; a temporary folder that takes no copy
    // ends the run.
    event.failure = item.cause;
    if (item.state == Item::PRECHECK_FAILED) {
        event.kind = CCompressEvent::PRECHECK_FAILED;
        Emit(std::move(event));
        return;
    }
    event.kind = CCompressEvent::START_FAILED;
    Emit(std::move(event));
    Cancel();
}

// The run folder, made once per run; a missing backup root is made again first.
bool CCompressWorker::MakeRunFolder(CCompressEvent::Kind& failure, CFailure& cause) {
    const std::string run = m_strRunFolder.Str();
    // Checked at every batch: the folders may be deleted while the run goes on.
    struct stat st {};
    if (m_bRunFolderMade && ::stat(run.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    failure = CCompressEvent::COMMIT_FAILED;
    cause = CFailure{FAILURE_INTERNAL, SUBJECT_BACKUP, 0};
    if (run.empty()) return false;
    std::vector<std::string> flush;
    if (::mkdir(run.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        cause = FailureOfError(errno, CString(run.c_str()), PLACE_FOLDER, SUBJECT_BACKUP);
        // Without its backup root (deleted, or its name taken by something else) the
        // root is made again as at start-up; when that fails the run cannot go on.
        const std::string root = FolderOf(run);
        if (IsFolder(root)) return false;
        if (::mkdir(root.c_str(), kPrivateFolderMode) != 0 && !IsFolder(root)) {
            failure = CCompressEvent::BACKUP_ROOT_FAILED;
            return false;
        }
        flush.push_back(FolderOf(root));
        if (::mkdir(run.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
            cause = FailureOfError(errno, CString(run.c_str()), PLACE_FOLDER, SUBJECT_BACKUP);
            return false;
        }
    }
    // A run folder that someone else made in the meantime is not used.
    if (!IsPrivateFolder(m_strRunFolder)) return false;
    flush.push_back(FolderOf(run));
    batch_files::SyncAll({}, flush);
    m_bRunFolderMade = true;
    return true;
}

// The item stays as it was, for the cause of errno met at place on path.
void CCompressWorker::FailItem(Item& item, int err, const std::string& path, FailurePlace place,
                               FailureSubject subject) {
    item.failure = CCompressEvent::COMMIT_FAILED;
    item.cause = FailureOfError(err, CString(path.c_str()), place, subject);
}

// A copy of the original that failed: the original could not be read, or the backup
// folder could not take the copy.
void CCompressWorker::FailBackupCopy(Item& item, int err) {
    const CFailure source = FindReadFailure(CString(item.source.c_str()));
    if (source.IsFailure()) {
        item.failure = CCompressEvent::COMMIT_FAILED;
        item.cause = source;
        return;
    }
    FailItem(item, err, item.backup, PLACE_FOLDER, SUBJECT_BACKUP);
}

// Commits a batch of minified files in the order that makes a crash harmless at any
// moment, so that a file is replaced only once its backup and its new content are on
// disk and the saved list names that backup:
//   1. write the minified files and the copies that become backups beside their places;
//   2. flush them (and the originals that get a second name as their backup);
//   3. give the backups their names in the run folder, flush that folder, and record
//      them in the run's catalog;
//   4. have the window save the list naming the new backups, and wait for it;
//   5. rename the minified files over the originals;
//   6. flush the originals' folders, and only then report the files as committed.
void CCompressWorker::CommitBatch(std::vector<Item>& batch) {
    if (!OpenRunFolder(batch)) return;
    std::vector<std::string> runFolders{m_strRunFolder.Str()};  // and the sub-folders in use
    const std::vector<std::string> written = WriteOutputsAndBackups(batch, runFolders);
    const bool durable = batch_files::SyncAll(written, {});
    const bool anyBackup = NameBackups(batch, durable, runFolders);
    ReportPrepared(batch);
    if (!anyBackup || !AwaitListSave(batch)) return;
    if (CommitCatalog(batch)) batch_files::SyncAll({}, ReplaceOriginals(batch));
    ReportReplaced(batch);
}

// FALSE when the run cannot go on because its backup root cannot be made again: the
// batch is then thrown away. Without a run folder every file of the batch fails.
bool CCompressWorker::OpenRunFolder(std::vector<Item>& batch) {
    CCompressEvent::Kind folderFailure = CCompressEvent::COMMIT_FAILED;
    CFailure folderCause;
    if (MakeRunFolder(folderFailure, folderCause)) return true;
    if (folderFailure != CCompressEvent::BACKUP_ROOT_FAILED) {
        for (Item& item : batch) {
            item.failure = CCompressEvent::COMMIT_FAILED;
            item.cause = folderCause;
        }
        return true;
    }
    CCompressEvent event;
    event.kind = CCompressEvent::BACKUP_ROOT_FAILED;
    event.job = batch.front().job;
    Emit(std::move(event));
    Cancel();
    for (Item& item : batch) {
        RemoveItemFiles(item);
        EmitDiscarded(item);
    }
    return false;
}

// Step 1: what the batch needs on disk before any backup may name it. Returns the
// files to flush: the originals that get a second name, the copies that become
// backups, the minified files.
std::vector<std::string> CCompressWorker::WriteOutputsAndBackups(std::vector<Item>& batch,
                                                                 std::vector<std::string>& runFolders) {
    const dev_t runDevice = DeviceOf(m_strRunFolder.Str());
    std::vector<std::string> files;
    std::vector<std::string> usedNames;
    for (Item& item : batch) {
        if (item.failure != CCompressEvent::COMMITTED) continue;
        item.failure = WriteItem(item, runDevice, usedNames, runFolders, files);
    }
    return files;
}

// Step 1 for one file: COMMITTED when its output and backup are written; otherwise
// the item's cause says why.
CCompressEvent::Kind CCompressWorker::WriteItem(Item& item, dev_t runDevice, std::vector<std::string>& usedNames,
                                                std::vector<std::string>& runFolders, std::vector<std::string>& files) {
    const bool forcedApart = safe_file_ops_testing::IsCrossDeviceForced();
    struct stat st {};
    if (::stat(item.source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        item.cause = FindReadFailure(CString(item.source.c_str()));
        if (!item.cause.IsFailure()) item.cause = CFailure{FAILURE_CHANGED};
        return CCompressEvent::COMMIT_FAILED;
    }
    if (!(IdentityOf(st) == item.identity)) return CCompressEvent::FILE_CHANGED;
    if (!ChooseBackupName(item, usedNames, runFolders)) {
        FailItem(item, errno, item.backup.empty() ? m_strRunFolder.Str() : item.backup, PLACE_FOLDER, SUBJECT_BACKUP);
        return item.failure;
    }
    // The minified file keeps the original's permission bits: whoever could read
    // the original can read it, and a read-only file stays read-only.
    item.mode = st.st_mode & 07777;
    item.backupMode = BackupMode(st);
    // A second name shares the bytes; a file that has other names already is
    // copied, so that writing through those names never changes its backup.
    item.linkBackup = st.st_nlink == 1 && st.st_dev == runDevice && !forcedApart;
    if (item.linkBackup) {
        files.push_back(item.source);
    } else {
        item.backupCopy = CopyForBatch(item.source, item.backup, item.backupMode);
        if (item.backupCopy.empty()) {
            FailBackupCopy(item, errno);
            return item.failure;
        }
        files.push_back(item.backupCopy);
    }
    if (DeviceOf(item.output) == st.st_dev && !forcedApart) {
        if (::chmod(item.output.c_str(), item.mode) != 0) {
            FailItem(item, errno, item.output, PLACE_FILE, SUBJECT_FILE);
            return item.failure;
        }
        item.placeFrom = item.output;
    } else {
        item.placeFrom = CopyForBatch(item.output, item.source, item.mode);
        if (item.placeFrom.empty()) {
            FailItem(item, errno, item.source, PLACE_FOLDER, SUBJECT_FILE);
            return item.failure;
        }
    }
    files.push_back(item.placeFrom);
    return CCompressEvent::COMMITTED;
}

// Step 3: the backups get their names; then the run folders go to disk, and the
// catalog names the backups. TRUE when at least one backup is in place.
bool CCompressWorker::NameBackups(std::vector<Item>& batch, bool durable, const std::vector<std::string>& runFolders) {
    bool anyBackup = false;
    for (Item& item : batch) {
        if (item.failure != CCompressEvent::COMMITTED) continue;
        if (!durable) {
            item.failure = CCompressEvent::COMMIT_FAILED;
            item.cause = CFailure{FAILURE_IO_ERROR};
            continue;
        }
        int err = 0;
        if (item.linkBackup) {
            item.backupMade = ::link(item.source.c_str(), item.backup.c_str()) == 0;
            err = errno;
        } else {
            err = atomic_file::MoveNoReplace(item.backupCopy, item.backup);
            item.backupMade = err == 0;
            if (item.backupMade) item.backupCopy.clear();
        }
        if (!item.backupMade) {
            FailItem(item, err, item.backup, PLACE_FOLDER, SUBJECT_BACKUP);
            continue;
        }
        // Written while its backup was being made: the backup may hold a mix.
        if (!(IdentityOf(item.source) == item.identity)) {
            Unlink(item.backup);
            item.backupMade = false;
            item.failure = CCompressEvent::FILE_CHANGED;
            continue;
        }
        anyBackup = true;
    }
    if (!anyBackup || (batch_files::SyncAll({}, runFolders) && WriteCatalog(batch))) return anyBackup;
    for (Item& item : batch) {
        if (item.failure != CCompressEvent::COMMITTED) continue;
        Unlink(item.backup);
        item.backupMade = false;
        item.failure = CCompressEvent::COMMIT_FAILED;
        item.cause = CFailure{FAILURE_IO_ERROR, SUBJECT_BACKUP, 0};
    }
    return false;
}

// The window learns of the backups (or of each file's failure so far).
void CCompressWorker::ReportPrepared(std::vector<Item>& batch) {
    for (Item& item : batch) {
        CCompressEvent event;
        event.job = item.job;
        if (item.failure != CCompressEvent::COMMITTED) {
            RemoveItemFiles(item);
            event.kind = item.failure;
            event.failure = item.cause;
        } else {
            event.kind = CCompressEvent::PREPARED;
            event.strText = item.backup.c_str();
            event.strStamp = GetFileTimeStamp(CString(item.placeFrom.c_str()));
            event.nStampNs = IdentityOf(item.placeFrom).mtimeNs;
        }
        Emit(std::move(event));
    }
}

// Step 4: the window saves its list naming the backups before any file changes. FALSE
// when the run was stopped before that save began: nothing of the batch stays.
bool CCompressWorker::AwaitListSave(std::vector<Item>& batch) {
    CCompressEvent ready;
    ready.kind = CCompressEvent::BATCH_READY;
    Emit(std::move(ready));
    bool proceed = false;
    {
        auto lock = m_queue.Hold();
        m_queue.Wait(lock, [&] { return m_bProceed || m_bRefused || (m_queue.CancelledHeld() && !m_bWillProceed); });
        proceed = m_bProceed && !m_bRefused;
        m_bProceed = m_bWillProceed = m_bRefused = false;
    }
    if (proceed) return true;
    // Stopped, or refused, before the list named the backups: nothing of the batch
    // stays, and its catalog records, never committed, never count.
    for (Item& item : batch) {
        if (item.failure != CCompressEvent::COMMITTED) continue;
        Unlink(item.backup);
        RemoveItemFiles(item);
        EmitDiscarded(item);
    }
    return false;
}

// Step 5: the minified files take the originals' places. Returns the folders to flush.
std::vector<std::string> CCompressWorker::ReplaceOriginals(std::vector<Item>& batch) {
    Hold(compress_worker_testing::Point::BEFORE_REPLACE, batch.front().job);
    std::vector<std::string> folders;
    std::vector<Item*> unused;
    for (Item& item : batch) {
        if (item.failure != CCompressEvent::COMMITTED) continue;
        // The last look before the minified file takes the original's place.
        if (!(IdentityOf(item.source) == item.identity)) {
            item.failure = CCompressEvent::FILE_CHANGED;
        } else if (::rename(item.placeFrom.c_str(), item.source.c_str()) != 0) {
            const int err = errno;
            FailItem(item, err, item.source, PLACE_FOLDER, SUBJECT_FILE);
            struct stat placed {};
            if (err == ENOENT && ::lstat(item.placeFrom.c_str(), &placed) != 0)
                item.cause.cause = FAILURE_WORK_FILE_GONE;
        } else {
            // A backup that is a second name of the original is the original's only
            // name now: it becomes the user's alone like a copied one.
            if (item.linkBackup) ::chmod(item.backup.c_str(), item.backupMode);
            if (item.placeFrom == item.output) item.output.clear();
            item.placeFrom.clear();
            folders.push_back(FolderOf(item.source));
            continue;
        }
        unused.push_back(&item);
    }
    // The originals still at their paths: their backups are not needed.
    DropBackups(unused);
    for (Item* item : unused) Unlink(item->backup);
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    return folders;
}

// Step 6, once the folders are on disk: each file's outcome.
void CCompressWorker::ReportReplaced(std::vector<Item>& batch) {
    for (Item& item : batch) {
        if (!item.backupMade) continue;
        RemoveItemFiles(item);
        CCompressEvent event;
        event.job = item.job;
        event.kind = item.failure;
        event.failure = item.cause;
        event.nSizeBefore = item.originalSize;
        event.nSizeAfter = item.minifiedSize;
        event.nGzipBefore = item.originalGzip;
        event.nGzipAfter = item.minifiedGzip;
        if (item.failure == CCompressEvent::COMMITTED) {
            event.strStamp = GetFileTimeStamp(CString(item.source.c_str()));
            event.strEncoding = item.encoding;
            event.nStampNs = IdentityOf(item.source).mtimeNs;
        }
        Emit(std::move(event));
    }
}

// The backup's name in the run folder: the file's own name, or the same name in the
// sub-folder "2", "3", ... when the run folder holds that name already, so files of the
// same name in one run are kept apart. The catalog's own name is never used.
bool CCompressWorker::ChooseBackupName(Item& item, std::vector<std::string>& usedNames,
                                       std::vector<std::string>& folders) {
    const std::string run = m_strRunFolder.Str();
    const std::string name = NameOf(item.job.strPath.Str());
    for (int n = 1; n < 100000; ++n) {
        const std::string sub = n == 1 ? std::string() : std::to_string(n);
        const std::string relative = sub.empty() ? name : JoinPath(sub, name);
        if (relative == backup_catalog::kFileName) continue;
        if (std::find(usedNames.begin(), usedNames.end(), relative) != usedNames.end()) continue;
        struct stat st {};
        if (::lstat(JoinPath(run, relative).c_str(), &st) == 0) continue;
        if (!sub.empty()) {
            const std::string folder = JoinPath(run, sub);
            if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return false;
            if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        }
        usedNames.push_back(relative);
        item.backupName = relative;
        item.backup = JoinPath(run, relative);
        return true;
    }
    return false;
}

// Appends the batch's backups to the run's catalog and writes it to disk.
bool CCompressWorker::WriteCatalog(std::vector<Item>& batch) {
    std::vector<CCatalogRecord> records;
    for (const Item& item : batch) {
        if (item.failure != CCompressEvent::COMMITTED || !item.backupMade) continue;
        CCatalogRecord record;
        record.path = item.job.strPath.Str();
        record.backupName = item.backupName;
        record.originalSize = item.originalSize;
        record.minifiedSize = item.minifiedSize;
        record.originalHash = item.originalHash;
        record.minifiedHash = item.minifiedHash;
        record.mode = item.mode;
        record.originalMtimeNs = item.identity.mtimeNs;
        record.minifiedMtimeNs = IdentityOf(item.placeFrom).mtimeNs;
        records.push_back(std::move(record));
    }
    // The records count only once the batch is committed, right before its files are
    // replaced: a batch undone before that, or cut short, never counts.
    m_strBatchTag = backup_catalog::Stage(m_strRunFolder.Str(), records);
    if (m_strBatchTag.empty()) return false;
    // Only a backup in the user's private record is ever put back: without the record
    // the batch is not committed.
    if (!RecordOwnBackups(m_strRunFolder.Str(), records)) return false;
    for (Item& item : batch)
        if (item.failure == CCompressEvent::COMMITTED && item.backupMade) item.cataloged = true;
    return true;
}

// The batch's records come into force: written to disk before any file is replaced.
// When that fails no file of the batch is replaced, and its backups go again (the
// catalog may or may not count them: they are withdrawn as well, as far as it can be
// written).
bool CCompressWorker::CommitCatalog(std::vector<Item>& batch) {
    if (backup_catalog::Commit(m_strRunFolder.Str(), m_strBatchTag)) return true;
    std::vector<Item*> undone;
    for (Item& item : batch) {
        if (item.failure != CCompressEvent::COMMITTED) continue;
        item.failure = CCompressEvent::COMMIT_FAILED;
        item.cause = CFailure{FAILURE_IO_ERROR, SUBJECT_BACKUP, 0};
        undone.push_back(&item);
    }
    DropBackups(undone);
    for (Item* item : undone) Unlink(item->backup);
    return false;
}

// Withdraws from the catalog the backups of a committed batch that are removed again
// (their originals stayed in place); written before they go, so the catalog never
// names a backup that is not there.
void CCompressWorker::DropBackups(const std::vector<Item*>& items) {
    std::vector<std::string> names;
    for (const Item* item : items)
        if (item->cataloged) names.push_back(item->backupName);
    if (!names.empty()) backup_catalog::Drop(m_strRunFolder.Str(), names);
}
