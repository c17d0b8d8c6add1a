#include "jobs/RunController.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/ShrinkOptions.h"
#include "filelist/FileStateCheck.h"
#include "filelist/StateTexts.h"
#include "jobs/BackupRoot.h"
#include "jobs/SafeFileOps.h"
#include "platform/CTime.h"
#include "util/FailureTexts.h"
#include "util/FileHelpers.h"

namespace {

const char* const kMessageBusy = "処理中です。\n処理を一旦停止してから、再度実行して下さい。";
const char* const kMessageNotRunning = "処理中ではありません。";
const char* const kMessagePreCheck = "[ %s ]\n処理に失敗しました。\n%s";
const char* const kMessageStartFailed = "処理開始時にエラーが発生しました。";
// The temporary folder took no copy of a file: the folder and the cause.
const char* const kMessageStartFailedIn = "処理開始時にエラーが発生しました。\n[ %s ]\n%s";
const char* const kMessageEngineFailed = "異常発生：%s";
const char* const kMessageEngineFailedGoOn = "異常発生：%s\n処理は続行します。";
const char* const kMessageFinished = "処理を終了しました。";
const char* const kMessageBackupRoot = "バックアップフォルダの作成に失敗しました。";
const char* const kMessageRestoreAllFailed = "[ %s ]\nファイルが圧縮前に戻せません。\n%s";
const char* const kMessageAskRestoreChanged = "[ %s ]\nファイルは処理後に変更されています。元に戻しますか？";
const char* const kMessageBackupDamaged =
    "[ %s ]\nバックアップファイルが壊れているか、見つかりません。ファイルはそのままにします。";
const char* const kMessageNotOurBackup =
    "[ %s ]\nこのファイルのバックアップは、このユーザーの Ulvaro が作ったものとして記録されていません。\n"
    "ファイルは元に戻しません。\nバックアップとされたファイル: %s";
const char* const kMessageSelectFile = "ファイルを選択して下さい。";
const char* const kMessageNotCompressed = "指定のファイルはサイズ圧縮されていません。";
const char* const kMessageRestoreFailed = "指定のファイルが圧縮前に戻せません。\n%s";

// Hands each of the worker's events to handle, until none is left (handling one may let
// the worker emit more).
template <class Worker, class Handler>
void TakeAllEvents(Worker& worker, Handler handle) {
    for (;;) {
        const auto events = worker.TakeEvents();
        if (events.empty()) return;
        for (const auto& event : events) handle(event);
    }
}

CString Formatted(const char* format, const CString& value) {
    CString text;
    text.Format(format, value.GetString());
    return text;
}

// A file that could not be put back, with the cause.
CString RestoreFailedText(int mode, int total, const CString& path, const CFailure& failure) {
    CString text;
    if (mode == RUN_RESTORE_SELECTED && total == 1)
        text.Format(kMessageRestoreFailed, FailureText(failure).GetString());
    else
        text.Format(kMessageRestoreAllFailed, path.GetString(), FailureText(failure).GetString());
    return text;
}

// Why a restore asked for by the user failed, found by looking: the backup cannot be
// read, or the file's folder takes no new file.
CFailure RestoreFailureNow(const CString& backup, const CString& path) {
    const CFailure source = FindReadFailure(backup, SUBJECT_BACKUP);
    if (source.IsFailure()) return source;
    const CString folder = GetFolderOfPath(path);
    if (::access(folder.IsEmpty() ? "." : folder.GetString(), W_OK) != 0)
        return FailureOfError(errno, folder, PLACE_FOLDER);
    return FailureOfError(EIO, path, PLACE_FILE);
}

// The worker could not start, or its temporary folder took no copy (with the cause).
CString StartFailedText(const CFailure& failure) {
    if (!failure.IsFailure()) return kMessageStartFailed;
    CString text;
    text.Format(kMessageStartFailedIn, CCompressWorker::GetTempFolder().GetString(), FailureText(failure).GetString());
    return text;
}

}  // namespace

CRunController::~CRunController() {
    // The window is going: only the threads are ended, nothing of it is touched.
    m_worker.Cancel();
    m_restorer.Cancel();
    m_worker.Close();
    m_restorer.Close();
}

CString CRunController::MakeRunBackupFolder() const {
    const CString stamp = CTime::GetCurrentTime().Format("%Y%m%d%H%M%S");
    CString candidate;
    for (int n = 0; n < 999; ++n) {
        CString name;
        name.Format("%s_%03d", stamp.GetString(), n);
        candidate = JoinPath(m_frame.GetBackupRoot(), name);
        if (!PathExists(candidate)) break;
    }
    return candidate;
}

// A backup root deleted since start-up is made again, as start-up makes it; one that
// others could tamper with is refused.
BOOL CRunController::EnsureBackupRoot() {
    const CString root = m_frame.GetBackupRoot();
    CString message;
    if (root.IsEmpty() || PrepareBackupRoot(root, message)) return TRUE;
    m_frame.ShowMessage(message);
    return FALSE;
}

// The row of an entry that is still in the list shows text.
void CRunController::SetText(unsigned id, const CString& text) {
    if (const CFileEntry* entry = Entry(id)) m_frame.SetEntryText(*entry, text);
}

// Hands a copy of the list to the saver's thread: the window goes on while it is
// written, and the outcome comes back with the saver's message. While a save is under
// way the next one waits for that message, so that changes that come together are
// written together.
void CRunController::SaveList() {
    m_bSaveNeeded = true;
    if (m_saver.IsWriting()) return;
    m_bSaveNeeded = false;
    const unsigned msg =
        m_nRunMode == RUN_RESTORE_ALL || m_nRunMode == RUN_RESTORE_SELECTED ? WM_RESTORE_EVENTS : WM_USER;
    m_saver.Save(m_frame.CopyListForSave(), m_frame.GetMessageTarget(), msg);
}

// Saves the list and waits until it is on disk: before the user is asked to wait for
// a message box, the list shows what was done.
void CRunController::SaveListNow() {
    m_saver.Wait();
    if (m_bSaveNeeded) {
        SaveList();
        m_saver.Wait();
    }
    TakeSaveResults();
}

// Tells the window what became of the saves since the last call, and says once when
// the settings file could not be written.
void CRunController::TakeSaveResults() {
    const std::vector<BOOL> results = m_saver.TakeResults();
    if (results.empty()) return;
    for (const BOOL ok : results) m_frame.ListSaveDone(ok);
    m_frame.ReportListSaveFailure();
}

// --- Runs ----------------------------------------------------------------------------

BOOL CRunController::OpenRun(int mode, int row) {
    if (!EnsureBackupRoot()) return FALSE;
    m_nCurrentItem = row;
    m_strRunBackupFolder = MakeRunBackupFolder();
    CShrinkOptions options;
    options.keepComments = m_frame.KeepsLicenseComments();
    options.encoding = m_frame.GetEncodingChoice();
    m_worker.SetOptions(options);
    if (!m_worker.Open(m_frame.GetMessageTarget(), m_strRunBackupFolder)) {
        m_frame.ShowMessage(StartFailedText(CFailure{}));
        return FALSE;
    }
    m_nRunMode = mode;
    m_nSelectedTotal = 0;
    m_nEngineRow = -1;
    m_slots.clear();
    m_batch.clear();
    m_prepared.clear();
    m_nInFlight = 0;
    m_nNextRow = row;
    m_nInitialRows = m_frame.GetFileList().GetCount();
    m_summary.Reset();
    m_bStopped = false;
    m_nDone = 0;
    m_nTotal = 0;
    return TRUE;
}

void CRunController::OnCompressStart() {
    if (m_nRunMode != RUN_IDLE || IsBusy()) return;
    const CFileList& list = m_frame.GetFileList();
    const int count = list.GetCount();
    for (int row = 0; row < count; ++row) {
        if (list.GetAt(row)->m_bProcessed != 0) continue;
        if (!OpenRun(RUN_ALL, row)) return;
        for (int r = row; r < count; ++r)
            if (list.GetAt(r)->m_bProcessed == 0) ++m_nTotal;
        TopUp();
        ShowProgress();
        EndIfDone();
        m_frame.RunStateChanged();
        ShowRunEnd();
        return;
    }
}

void CRunController::OnCompressSelected() {
    // After a force stop the stopped files are still with the worker until their
    // results have been handled: that counts as a run in progress.
    if (m_nRunMode != RUN_IDLE || IsBusy()) {
        m_frame.ShowMessage(kMessageBusy);
        return;
    }
    // A processed file would be minified twice and its backup path would then name
    // the minified text: the original would be out of reach. Those are left out.
    std::vector<int> rows;
    for (const CFileEntry* entry : m_frame.GetSelectedEntries())
        if (entry->m_bProcessed == 0) rows.push_back(entry->m_nIndex);
    if (rows.empty()) return;
    std::sort(rows.begin(), rows.end());
    if (!OpenRun(RUN_SELECTED, rows.front())) return;
    m_nTotal = static_cast<int>(rows.size());
    m_nSelectedTotal = m_nTotal;
    m_nNextRow = rows.back() + 1;
    for (const int row : rows) QueueRow(row);
    ShowProgress();
    EndIfDone();
    m_frame.RunStateChanged();
    ShowRunEnd();
}

void CRunController::OnCompressStop() {
    if (m_nRunMode == RUN_IDLE) {
        m_frame.ShowMessage(kMessageNotRunning);
        return;
    }
    const int mode = m_nRunMode;
    m_nRunMode = RUN_IDLE;
    m_bStopped = true;
    // The file in the engine is finished and thrown away with every other result not
    // yet in place; their rows show "未処理" when the worker gives them back.
    if (mode == RUN_ALL || mode == RUN_SELECTED) {
        m_worker.Cancel();
    } else {
        m_restorer.Cancel();
    }
    m_frame.RunStateChanged();
}

// Hands the next unprocessed rows to the worker, up to kWindow files ahead. Rows
// appended during the run are found too.
void CRunController::TopUp() {
    if (m_nRunMode != RUN_ALL) return;
    while (m_nInFlight < kWindow) {
        const CFileList& list = m_frame.GetFileList();
        const int count = list.GetCount();
        int row = m_nNextRow;
        while (row < count && list.GetAt(row)->m_bProcessed != 0) ++row;
        m_nNextRow = row >= count ? count : row + 1;
        if (row >= count) return;
        if (row >= m_nInitialRows) ++m_nTotal;
        QueueRow(row);
    }
}

void CRunController::QueueRow(int row) {
    const CFileEntry* entry = m_frame.GetFileList().GetAt(row);
    CCompressJob job;
    job.nId = entry->m_nId;
    job.nRow = row;
    job.strPath = entry->m_strPath;
    // The file must be there, readable and free when its turn comes; when it is not,
    // it fails alone (with its cause) and the run goes on with the next file.
    job.preCheck = FindReadFailure(job.strPath);
    // "処理中" comes when the engine takes the file (STARTED).
    if (!job.preCheck.IsFailure()) m_frame.SetEntryText(*entry, STATE_TEXT_WAITING);
    m_nCurrentItem = row;
    if (!m_worker.Queue(job)) return;
    m_slots.push_back(Slot{row, job.nId, job.strPath, false});
    ++m_nInFlight;
}

CRunController::Slot* CRunController::FindSlot(int row) {
    auto it =
        std::lower_bound(m_slots.begin(), m_slots.end(), row, [](const Slot& slot, int r) { return slot.row < r; });
    return it != m_slots.end() && it->row == row ? &*it : nullptr;
}

void CRunController::FinishSlot(int row) {
    Slot* slot = FindSlot(row);
    if (slot == nullptr || slot->done) return;
    slot->done = true;
    --m_nInFlight;
    ++m_nDone;
    while (!m_slots.empty() && m_slots.front().done) m_slots.pop_front();
}

void CRunController::OnCompressEvents() {
    // A message box shown by a handler lets further messages in; the outer call takes
    // their events after the box is closed, so events are handled in order.
    if (m_bDraining) return;
    m_bDraining = true;
    TakeSaveResults();
    TakeAllEvents(m_worker, [this](const CCompressEvent& event) { Handle(event); });
    if (m_bSaveNeeded) SaveList();
    TakeSaveResults();
    TopUp();
    ShowProgress();
    EndIfDone();
    m_bDraining = false;
    m_frame.RunStateChanged();
    ShowRunEnd();
}

// Counts a file's outcome for the run's summary.
void CRunController::Account(const CCompressEvent& event) {
    switch (event.kind) {
    case CCompressEvent::COMMITTED:
        m_summary.Minified(event.nSizeBefore, event.nSizeAfter, event.nGzipBefore, event.nGzipAfter);
        break;
    case CCompressEvent::ENGINE_FAILED:
    case CCompressEvent::NOT_SMALLER:
    case CCompressEvent::SAME_FILE:
    case CCompressEvent::OWN_OUTPUT: m_summary.LeftAsItWas(); break;
    case CCompressEvent::PRECHECK_FAILED:
    case CCompressEvent::START_FAILED:
    case CCompressEvent::COMMIT_FAILED: m_summary.Failed(event.job.strPath, FailureText(event.failure)); break;
    case CCompressEvent::FILE_CHANGED:
        m_summary.Failed(event.job.strPath, FailureText(CFailure{FAILURE_CHANGED, SUBJECT_FILE, 0}));
        break;
    default: break;
    }
}

void CRunController::Handle(const CCompressEvent& event) {
    const CCompressJob& job = event.job;
    Account(event);
    switch (event.kind) {
    case CCompressEvent::PRECHECK_FAILED: {
        FinishSlot(job.nRow);
        SetText(job.nId, FailureRowText(event.failure));
        m_frame.SetStatusText("");
        // A run over all files tells its failures at its end.
        if (m_nRunMode == RUN_SELECTED) {
            CString text;
            text.Format(kMessagePreCheck, job.strPath.GetString(), FailureText(event.failure).GetString());
            m_frame.ShowMessage(text);
        }
        break;
    }
    case CCompressEvent::START_FAILED:
        FinishSlot(job.nRow);
        m_nRunMode = RUN_IDLE;
        m_frame.ShowMessage(StartFailedText(event.failure));
        m_frame.SetStatusText("");
        SetText(job.nId, STATE_TEXT_UNPROCESSED);
        break;
    case CCompressEvent::ENGINE_FAILED: HandleEngineFailed(event); break;
    case CCompressEvent::PREPARED: m_batch.push_back(event); break;
    case CCompressEvent::BATCH_READY: ApplyBatch(); break;
    case CCompressEvent::COMMITTED:
    case CCompressEvent::COMMIT_FAILED:
    case CCompressEvent::FILE_CHANGED:
    case CCompressEvent::DISCARDED:
    case CCompressEvent::NOT_SMALLER:
    case CCompressEvent::SAME_FILE: HandleFileDone(event); break;
    case CCompressEvent::OWN_OUTPUT: OwnOutput(event); break;
    case CCompressEvent::STARTED: EngineTakes(job); break;
    case CCompressEvent::BACKUP_ROOT_FAILED:
        // The files of the batch come back as DISCARDED.
        m_nRunMode = RUN_IDLE;
        m_frame.ShowMessage(kMessageBackupRoot);
        m_frame.SetStatusText("");
        break;
    }
}

// The engine takes one file at a time: the file it had before is out of it, waiting
// for its commit, and says so again. Also after a force stop: the engine finishes the
// file before it is thrown away.
void CRunController::EngineTakes(const CCompressJob& job) {
    if (const Slot* before = FindSlot(m_nEngineRow); before != nullptr && !before->done)
        SetText(before->id, STATE_TEXT_WAITING);
    m_nEngineRow = job.nRow;
    if (const Slot* slot = FindSlot(job.nRow); slot != nullptr && !slot->done) SetText(job.nId, STATE_TEXT_IN_PROGRESS);
}

// A file's last event: the entry takes the outcome (saved with the list when it
// changed), and its row says what became of the file.
void CRunController::HandleFileDone(const CCompressEvent& event) {
    const CCompressJob& job = event.job;
    FinishSlot(job.nRow);
    const bool unchanged = event.kind == CCompressEvent::NOT_SMALLER || event.kind == CCompressEvent::SAME_FILE;
    if (!unchanged && ApplyOutcome(event)) m_bSaveNeeded = true;
    switch (event.kind) {
    case CCompressEvent::COMMITTED:
        if (const CFileEntry* entry = Entry(job.nId)) {
            // A file read in another encoding than UTF-8 says which.
            CString text = FormatProcessedText(*entry);
            if (!event.strEncoding.IsEmpty()) text += CString(" ") + event.strEncoding;
            SetText(job.nId, text);
        }
        break;
    case CCompressEvent::COMMIT_FAILED: SetText(job.nId, FailureRowText(event.failure)); break;
    case CCompressEvent::FILE_CHANGED: SetText(job.nId, STATE_TEXT_CHANGED_DURING_RUN); break;
    case CCompressEvent::DISCARDED:
        SetText(job.nId, event.bEngineFailed ? STATE_TEXT_ENGINE_FAILED : STATE_TEXT_UNPROCESSED);
        break;
    case CCompressEvent::NOT_SMALLER: SetText(job.nId, STATE_TEXT_NOT_SMALLER); break;
    default: SetText(job.nId, STATE_TEXT_UNPROCESSED); break;
    }
    m_frame.SetStatusText("");
}

// The engine refused a file: its text is kept (cut to 255 bytes) and shown; a run over
// the selected file ends, a run over all files goes on.
void CRunController::HandleEngineFailed(const CCompressEvent& event) {
    FinishSlot(event.job.nRow);
    const size_t len = std::min(sizeof m_szWorkerError - 1, static_cast<size_t>(event.strText.GetLength()));
    std::memcpy(m_szWorkerError, event.strText.GetString(), len);
    m_szWorkerError[len] = '\0';
    // The box names the file, since the run has gone on to others meanwhile.
    const CString error = "[ " + event.job.strPath + " ]\n" + EngineErrorText(CString(m_szWorkerError));
    if (m_nRunMode == RUN_SELECTED && m_nSelectedTotal <= 1) {
        m_nRunMode = RUN_IDLE;
        m_frame.ShowMessage(Formatted(kMessageEngineFailed, error));
    } else if (m_nRunMode == RUN_ALL || m_nRunMode == RUN_SELECTED) {
        m_frame.ShowMessage(Formatted(kMessageEngineFailedGoOn, error));
    }
    SetText(event.job.nId, STATE_TEXT_ENGINE_FAILED);
    m_frame.SetStatusText("");
}

// What a file's commit outcome does to its entry, whether the window still listens or
// is closing: a committed file's entry takes the minified file's stamp (without it the
// state check would take the minified file for an edited one) and identity (a restore
// asks before it overwrites anything else); after a failure an entry whose new backup
// the list already named is what it was before, since that backup is gone again.
// TRUE when the entry changed and the list must be saved again.
bool CRunController::ApplyOutcome(const CCompressEvent& event) {
    const auto before = m_prepared.find(event.job.nId);
    CFileEntry* entry = Entry(event.job.nId);
    bool changed = false;
    if (event.kind == CCompressEvent::COMMITTED && entry != nullptr) {
        changed = entry->m_strStamp != event.strStamp || entry->m_nStampNs != event.nStampNs;
        entry->m_strStamp = event.strStamp;
        entry->m_nStampNs = event.nStampNs;
        entry->m_committed = GetFileIdentity(entry->m_strPath);
        entry->m_nGzipBefore = event.nGzipBefore;
        entry->m_nGzipAfter = event.nGzipAfter;
    } else if (event.kind != CCompressEvent::COMMITTED && before != m_prepared.end() && entry != nullptr) {
        entry->m_strBackupPath = before->second.backup;
        entry->m_strStamp = before->second.stamp;
        entry->m_nStampNs = before->second.stampNs;
        entry->m_bProcessed = before->second.processed;
        entry->m_committed = before->second.committed;
        entry->ForgetGzipSizes();
        changed = true;
    }
    if (before != m_prepared.end()) m_prepared.erase(before);
    return changed;
}

// A restored file's entry is unprocessed, and nothing of its last commit is left.
void CRunController::MarkRestored(CFileEntry& entry) {
    entry.m_bProcessed = FALSE;
    entry.m_committed = CFileIdentity();
    entry.ForgetGzipSizes();
}

// The file holds a minified text that a run wrote and its catalog records: it is
// processed, and its backup is the original that text was made from.
void CRunController::OwnOutput(const CCompressEvent& event) {
    FinishSlot(event.job.nRow);
    m_frame.SetStatusText("");
    CFileEntry* entry = Entry(event.job.nId);
    if (entry == nullptr) return;
    entry->m_strBackupPath = event.strText;
    entry->m_bProcessed = TRUE;
    entry->ForgetGzipSizes();
    entry->m_strStamp = GetFileTimeStamp(entry->m_strPath);
    entry->m_committed = GetFileIdentity(entry->m_strPath);
    entry->m_nStampNs = entry->m_committed.valid ? entry->m_committed.mtimeNs : -1;
    m_bSaveNeeded = true;
    SetText(event.job.nId, FormatProcessedText(*entry));
}

// The backups of a batch are on disk: the entries name them and the list is saved
// before the worker puts any minified file in place. After a force stop the worker
// undoes the batch instead.
void CRunController::ApplyBatch() {
    std::deque<CCompressEvent> batch;
    batch.swap(m_batch);
    if (m_nRunMode == RUN_IDLE) return;
    for (const CCompressEvent& event : batch) {
        CFileEntry* entry = Entry(event.job.nId);
        if (entry == nullptr) continue;
        m_prepared[event.job.nId] = Before{entry->m_strBackupPath, entry->m_strStamp, entry->m_nStampNs,
                                           entry->m_bProcessed, entry->m_committed};
        entry->m_strBackupPath = event.strText;
        entry->m_bProcessed = TRUE;
        entry->ForgetGzipSizes();
        // The stamp the minified file will carry: an original still in place after a
        // crash differs from it and counts as unprocessed.
        entry->m_strStamp = event.strStamp;
        entry->m_nStampNs = event.nStampNs;
    }
    // From here on the batch goes in place, also after a force stop: the list that is
    // being written names its backups.
    m_worker.WillProceed();
    m_bSaveNeeded = false;
    // A list that could not be written does not name the backups: nothing of the batch
    // may replace a file then.
    const auto then = [this](BOOL ok) {
        if (ok) {
            m_worker.Proceed();
        } else {
            m_worker.Refuse();
        }
    };
    if (!m_saver.Save(m_frame.CopyListForSave(), m_frame.GetMessageTarget(), WM_USER, then)) {
        TakeSaveResults();
    }
}

void CRunController::ShowProgress() {
    if (m_nRunMode == RUN_IDLE && !IsBusy()) {
        m_frame.SetProgress(0, -1);
        return;
    }
    m_frame.SetProgress(m_nDone, std::max(m_nTotal, m_nDone));
    // The oldest file not yet done is the one in progress.
    if (m_nRunMode == RUN_ALL || m_nRunMode == RUN_SELECTED) {
        for (const Slot& slot : m_slots) {
            if (slot.done) continue;
            m_frame.SetStatusText(Formatted(STATUS_FORMAT_IN_PROGRESS, slot.path));
            break;
        }
    }
}

void CRunController::EndIfDone() {
    if (!m_worker.IsBusy() || m_nInFlight > 0) return;
    const bool finished = m_nRunMode == RUN_ALL;
    m_worker.Close();
    if (m_nRunMode == RUN_ALL || m_nRunMode == RUN_SELECTED) m_nRunMode = RUN_IDLE;
    CString report;
    if (m_bStopped) {
        report.Format("処理を中止しました（圧縮したファイル：%d 件、失敗したファイル：%d 件）",
                      m_summary.MinifiedCount(), m_summary.FailedCount());
    } else if (!finished && m_summary.MinifiedCount() > 0) {
        report = "サイズ圧縮しました：" + WithThousands(m_summary.BytesBefore()) + " byte → " +
                 WithThousands(m_summary.BytesAfter()) + " byte";
    }
    m_frame.SetStatusText(report);
    m_frame.SetProgress(0, -1);
    m_frame.RunStateChanged();
    if (finished) m_bEndToShow = true;
}

// The end of a run is told once the window has taken every event: while the box is
// open, the messages that arrive (the list saver's last outcome) are handled as usual.
void CRunController::ShowRunEnd() {
    if (!m_bEndToShow || m_bDraining) return;
    m_bEndToShow = false;
    m_frame.ShowRunSummary(m_summary);
}

// --- Restores --------------------------------------------------------------------------

CRestoreJob CRunController::RestoreJobOf(const CFileEntry& entry) {
    return CRestoreJob{entry.m_nId, entry.m_strPath, entry.m_strBackupPath, entry.m_committed, entry.m_strStamp};
}

void CRunController::StartRestore(int mode, const std::deque<CRestoreJob>& jobs) {
    if (!m_restorer.Open(m_frame.GetMessageTarget())) return;
    m_nRunMode = mode;
    m_nDone = 0;
    m_nRestored = m_nRestoreFailed = 0;
    m_bStopped = false;
    m_nTotal = static_cast<int>(jobs.size());
    m_nInFlight = m_nTotal;
    for (const CRestoreJob& job : jobs) m_restorer.Queue(job);
    m_restorer.NoMoreJobs();
    if (mode == RUN_RESTORE_ALL) m_frame.SetProgress(0, m_nTotal);
    m_frame.RunStateChanged();
}

void CRunController::OnRestoreAll() {
    if (m_nRunMode != RUN_IDLE || IsBusy()) return;
    std::deque<CRestoreJob> jobs;
    const CFileList& list = m_frame.GetFileList();
    for (int row = 0; row < list.GetCount(); ++row) {
        const CFileEntry* entry = list.GetAt(row);
        if (entry->m_bProcessed != 0) jobs.push_back(RestoreJobOf(*entry));
    }
    if (!jobs.empty()) StartRestore(RUN_RESTORE_ALL, jobs);
}

void CRunController::OnRestoreSelected() {
    if (m_nRunMode != RUN_IDLE || IsBusy()) return;
    const std::vector<CFileEntry*> selected = m_frame.GetSelectedEntries();
    if (selected.empty()) {
        m_frame.ShowMessage(kMessageSelectFile);
        return;
    }
    std::deque<CRestoreJob> jobs;
    for (const CFileEntry* entry : selected)
        if (entry->m_bProcessed != 0) jobs.push_back(RestoreJobOf(*entry));
    if (jobs.empty()) {
        m_frame.ShowMessage(kMessageNotCompressed);
        return;
    }
    StartRestore(RUN_RESTORE_SELECTED, jobs);
}

void CRunController::OnRestoreEvents() {
    if (m_bDraining) return;
    m_bDraining = true;
    TakeSaveResults();
    TakeAllEvents(m_restorer, [this](const CRestoreEvent& event) { HandleRestore(event); });
    TakeSaveResults();
    if (m_bSaveNeeded) SaveList();
    if (m_nRunMode == RUN_RESTORE_ALL) m_frame.SetProgress(m_nDone, m_nTotal);
    if (m_restorer.IsBusy() && m_nInFlight <= 0) {
        m_restorer.Close();
        const int mode = m_nRunMode;
        if (m_nRunMode == RUN_RESTORE_ALL || m_nRunMode == RUN_RESTORE_SELECTED) m_nRunMode = RUN_IDLE;
        m_frame.SetProgress(0, -1);
        ReportRestoreEnd(mode);
    }
    m_bDraining = false;
    m_frame.RunStateChanged();
}

// The status bar tells what a restore did once it is over.
void CRunController::ReportRestoreEnd(int mode) {
    CString report;
    if (m_bStopped) {
        report.Format("圧縮前に戻す処理を中止しました（戻したファイル：%d 件）", m_nRestored);
    } else if (mode == RUN_RESTORE_SELECTED && m_nTotal == 1 && m_nRestored > 0) {
        report = "[ " + m_strRestoredPath + " ] を圧縮前に戻しました。";
    } else if (mode == RUN_RESTORE_ALL || mode == RUN_RESTORE_SELECTED) {
        report.Format("圧縮前に戻しました：%d 件（戻せなかったファイル：%d 件）", m_nRestored, m_nRestoreFailed);
    }
    m_frame.SetStatusText(report);
}

void CRunController::HandleRestore(const CRestoreEvent& event) {
    const CRestoreJob& job = event.job;
    switch (event.kind) {
    case CRestoreEvent::RESTORED:
        --m_nInFlight;
        ++m_nDone;
        if (CFileEntry* entry = Entry(job.nId)) {
            MarkRestored(*entry);
            m_bSaveNeeded = true;
            m_frame.SetStatusText("");
            SetText(job.nId, STATE_TEXT_UNPROCESSED);
        }
        ++m_nRestored;
        m_strRestoredPath = job.strPath;
        break;
    case CRestoreEvent::CHANGED:
        --m_nInFlight;
        ++m_nDone;
        RestoreChanged(job);
        break;
    case CRestoreEvent::FAILED:
        --m_nInFlight;
        ++m_nDone;
        ++m_nRestoreFailed;
        // The list on disk shows what was restored before the user is asked to wait.
        SaveListNow();
        m_frame.ShowMessage(RestoreFailedText(m_nRunMode, m_nTotal, job.strPath, event.failure));
        break;
    case CRestoreEvent::DAMAGED:
        --m_nInFlight;
        ++m_nDone;
        ++m_nRestoreFailed;
        SaveListNow();
        m_frame.ShowMessage(Formatted(kMessageBackupDamaged, job.strBackup));
        break;
    case CRestoreEvent::NOT_OURS: {
        --m_nInFlight;
        ++m_nDone;
        ++m_nRestoreFailed;
        SaveListNow();
        CString text;
        text.Format(kMessageNotOurBackup, job.strPath.GetString(), job.strBackup.GetString());
        m_frame.ShowMessage(text);
        break;
    }
    case CRestoreEvent::DISCARDED:
        --m_nInFlight;
        ++m_nDone;
        break;
    case CRestoreEvent::BATCH_DONE:
        if (m_bSaveNeeded) SaveList();
        break;
    }
}

// A file edited since its commit is put back only when the user agrees; the edited
// file is then kept beside the backup first.
void CRunController::RestoreChanged(const CRestoreJob& job) {
    CFileEntry* entry = Entry(job.nId);
    if (entry == nullptr) return;
    SaveListNow();
    if (!m_frame.AskYesNo(Formatted(kMessageAskRestoreChanged, job.strPath))) return;
    if (KeepFurtherBackup(job.strPath, job.strBackup).IsEmpty() || !RestoreFromBackup(job.strBackup, job.strPath)) {
        ++m_nRestoreFailed;
        m_frame.ShowMessage(
            RestoreFailedText(m_nRunMode, m_nTotal, job.strPath, RestoreFailureNow(job.strBackup, job.strPath)));
        return;
    }
    // Counted like any other restore, so the status bar's figure is true.
    ++m_nRestored;
    m_strRestoredPath = job.strPath;
    MarkRestored(*entry);
    SaveList();
    m_frame.SetStatusText("");
    SetText(job.nId, STATE_TEXT_UNPROCESSED);
}

void CRunController::Shutdown() {
    m_worker.Cancel();
    m_restorer.Cancel();
    m_worker.Close();
    m_restorer.Close();
    // The window writes the list itself after this: no earlier copy may follow it.
    m_saver.Wait();
    m_bSaveNeeded = false;
    for (const BOOL ok : m_saver.TakeResults()) m_frame.ListSaveDone(ok);
    // What the workers finished after the window stopped listening still counts.
    for (const CCompressEvent& event : m_worker.TakeEvents()) {
        if (event.kind == CCompressEvent::COMMITTED || event.kind == CCompressEvent::COMMIT_FAILED ||
            event.kind == CCompressEvent::FILE_CHANGED || event.kind == CCompressEvent::DISCARDED)
            ApplyOutcome(event);
    }
    for (const CRestoreEvent& event : m_restorer.TakeEvents()) {
        if (event.kind != CRestoreEvent::RESTORED) continue;
        if (CFileEntry* entry = Entry(event.job.nId)) MarkRestored(*entry);
    }
    m_slots.clear();
    m_nInFlight = 0;
    m_nRunMode = RUN_IDLE;
}
