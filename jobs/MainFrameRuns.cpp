// The main frame's runs and restores: a run over all unprocessed rows (command 101)
// or over the selected row (102), the force stop (106), the worker's result (WM_USER),
// and putting files back from their backups (110, 111). One file is in progress at a
// time; the worker minifies it on its thread and the frame commits or discards the
// result when the worker's message arrives.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "app/MainFrame.h"
#include "app/UlvaroView.h"
#include "jobs/SafeFileOps.h"
#include "platform/CTime.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/AtomicFile.h"
#include "util/FileHelpers.h"

namespace {

const char* const kStateUnprocessed = "未処理";
const char* const kStateInProgress = "処理中";
const char* const kStateEngineFailed = "未処理（異常発生のため）";
const char* const kStateCommitFailed = "未処理（ｴﾗｰ：ﾌｧｲﾙを他で開いていませんか？）";
const char* const kStateChangedWhileProcessing = "未処理（ｴﾗｰ：処理中にﾌｧｲﾙが変更されました）";
const char* const kListNotSaved = "ファイルリストを保存できませんでした。\n%s";
const char* const kAskRestoreChanged = "[ %s ]\nファイルは処理後に変更されています。元に戻しますか？";

enum RestoreOutcome { RESTORED, RESTORE_FAILED, RESTORE_DECLINED };

// Saves of the list while files are restored: at once for one file; during a restore
// of many at most every kSaveIntervalMs, before every message that waits for the user,
// and at the end, so that the file on disk is never more than a fraction of a second
// behind and a long list is not written once per file. An entry restored but not yet
// saved is still processed on disk with its commit's stamp, which the restored file no
// longer has: the next start counts it as unprocessed.
class CListSaver {
public:
    static constexpr int kSaveIntervalMs = 250;
    explicit CListSaver(CMainFrame& frame) : m_frame(frame), m_last(std::chrono::steady_clock::now()) {}
    ~CListSaver() { Now(); }
    void Changed() {
        m_dirty = true;
        if (std::chrono::steady_clock::now() - m_last >= std::chrono::milliseconds(kSaveIntervalMs)) Now();
    }
    void Now() {
        if (!m_dirty) return;
        m_dirty = false;
        m_frame.SaveFileList();
        m_last = std::chrono::steady_clock::now();
        m_frame.ReportListSaveFailure();
    }

private:
    CMainFrame& m_frame;
    bool m_dirty = false;
    std::chrono::steady_clock::time_point m_last;
};

// TRUE when the file at the entry's path is no longer what the last commit left there.
// Within the run of the program that committed it the file's identity, size and
// modification time tell; after a restart the stamp that the list kept.
bool ChangedSinceCommit(const CFileEntry& entry) {
    const CFileIdentity now = GetFileIdentity(entry.m_strPath);
    if (!now.valid) return false;  // nothing there to lose: the restore creates it
    if (entry.m_committed.valid) return !(now == entry.m_committed);
    return GetFileTimeStamp(entry.m_strPath) != entry.m_strStamp;
}

// Puts the row's file back from its backup; the entry becomes unprocessed. A file
// changed since its commit is restored only when the user agrees, and is then kept
// as a further backup first.
RestoreOutcome RestoreRow(CMainFrame& frame, int row, CListSaver& saver) {
    CUlvaroView* view = frame.GetActiveView();
    CFileEntry* entry = view->GetItemData(row);
    // Only a regular file is ever read as a backup: nothing may wait on a FIFO.
    struct stat st {};
    const int fd = atomic_file::OpenRegularForRead(entry->m_strBackupPath.Str(), &st);
    if (fd < 0) return RESTORE_FAILED;
    ::close(fd);
    if (ChangedSinceCommit(*entry)) {
        CString question;
        question.Format(kAskRestoreChanged, entry->m_strPath.GetString());
        saver.Now();
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return RESTORE_DECLINED;
        if (KeepFurtherBackup(entry->m_strPath, entry->m_strBackupPath).IsEmpty()) return RESTORE_FAILED;
    }
    if (!RestoreFromBackup(entry->m_strBackupPath, entry->m_strPath)) return RESTORE_FAILED;
    entry->m_bProcessed = FALSE;
    entry->m_committed = CFileIdentity();
    saver.Changed();
    frame.SetMessageText("");
    view->SetItemText(row, 1, kStateUnprocessed);
    return RESTORED;
}

}  // namespace

CString CMainFrame::MakeRunBackupFolder() {
    const CString stamp = CTime::GetCurrentTime().Format("%Y%m%d%H%M%S");
    CString candidate;
    for (int n = 0; n < 999; ++n) {
        CString name;
        name.Format("%s_%03d", stamp.GetString(), n);
        candidate = JoinPath(m_setting.GetBackupFolder(), name);
        if (!PathExists(candidate)) break;
    }
    return candidate;
}

void CMainFrame::OnCompressStart() {
    if (m_nRunMode != RUN_IDLE || m_worker.IsBusy()) return;
    CUlvaroView* view = GetActiveView();
    const int count = view->GetItemCount();
    for (int row = 0; row < count; ++row) {
        const CFileEntry* entry = view->GetItemData(row);
        if (entry == nullptr || entry->m_bProcessed != 0) continue;
        m_nCurrentItem = row;
        m_strRunBackupFolder = MakeRunBackupFolder();
        m_nRunMode = RUN_ALL;
        CompressEntry();
        return;
    }
}

void CMainFrame::OnCompressSelected() {
    // After a force stop the stopped file is still with the worker until its result
    // has been handled: that counts as a run in progress.
    if (m_nRunMode != RUN_IDLE || m_worker.IsBusy()) {
        AfxMessageBox("処理中です。\n処理を一旦停止してから、再度実行して下さい。", MB_OK);
        return;
    }
    CUlvaroView* view = GetActiveView();
    const int row = view->GetSelectedIndex();
    if (row == -1) return;
    // A processed file would be minified twice and its backup path would then name
    // the minified text: the original would be out of reach.
    const CFileEntry* entry = view->GetItemData(row);
    if (entry == nullptr || entry->m_bProcessed != 0) return;
    m_nCurrentItem = row;
    m_strRunBackupFolder = MakeRunBackupFolder();
    m_nRunMode = RUN_SELECTED;
    CompressEntry();
}

void CMainFrame::OnCompressStop() {
    if (m_nRunMode == RUN_IDLE) {
        AfxMessageBox("処理中ではありません。", MB_OK);
        return;
    }
    // The file in progress is minified to the end; OnWorkerDone throws its result away.
    m_nRunMode = RUN_IDLE;
}

void CMainFrame::CompressEntry() {
    CUlvaroView* view = GetActiveView();
    CFileEntry* entry = view->GetItemData(m_nCurrentItem);
    const CString path = entry->m_strPath;
    if (!PathExists(path) || IsFileInUse(path)) {
        CString text;
        text.Format("[ %s ]\n処理に失敗しました。他のプログラムでファイルを開いていませんか？", path.GetString());
        AfxMessageBox(text, MB_OK);
        m_nRunMode = RUN_IDLE;
        return;
    }
    CString status;
    status.Format("%s を処理中", path.GetString());
    SetMessageText(status);
    view->SetItemText(m_nCurrentItem, 1, kStateInProgress);
    if (!m_worker.Begin(entry)) {
        AfxMessageBox("処理開始時にエラーが発生しました。\nディスク容量不足/ファイル権限が無い/メモリ不足などが考えられます。",
                      MB_OK);
        SetMessageText("");
        view->SetItemText(m_nCurrentItem, 1, kStateUnprocessed);
        m_nRunMode = RUN_IDLE;
    }
}

void CMainFrame::CompressNextEntry() {
    CUlvaroView* view = GetActiveView();
    // Rows dropped onto the list during the run count too.
    const int count = view->GetItemCount();
    for (int row = m_nCurrentItem + 1; row < count; ++row) {
        const CFileEntry* entry = view->GetItemData(row);
        if (entry == nullptr || entry->m_bProcessed != 0) continue;
        m_nCurrentItem = row;
        CompressEntry();
        return;
    }
    m_nRunMode = RUN_IDLE;
    AfxMessageBox("処理を終了しました。", MB_OK);
}

LRESULT CMainFrame::OnWorkerDone(WPARAM wParam, LPARAM /*lParam*/) {
    if (!m_worker.IsBusy()) return 0;  // nothing of this worker is waiting for a result
    CUlvaroView* view = GetActiveView();
    CFileEntry* entry = m_worker.GetEntry();
    // After a force stop rows may have been removed: only the row that still shows
    // the stopped file gets its text back.
    const bool rowShowsEntry = m_nCurrentItem >= 0 && m_nCurrentItem < view->GetItemCount() &&
                               view->GetItemData(m_nCurrentItem) == entry;
    auto setRowText = [&](const CString& text) {
        if (rowShowsEntry) view->SetItemText(m_nCurrentItem, 1, text);
    };

    if (m_nRunMode == RUN_IDLE) {
        m_worker.Discard();
        setRowText(wParam == 1 ? kStateUnprocessed : kStateEngineFailed);
        SetMessageText("");
        return 0;
    }
    const int mode = m_nRunMode;
    if (wParam == 1) {
        if (m_worker.Commit()) {
            SetMessageText("");
            setRowText(view->FormatProcessedText(entry));
        } else {
            setRowText(m_worker.GetCommitError() == CCompressWorker::COMMIT_FILE_CHANGED ? kStateChangedWhileProcessing
                                                                                         : kStateCommitFailed);
            SetMessageText("");
        }
        ReportListSaveFailure();
        if (mode == RUN_SELECTED) {
            m_nRunMode = RUN_IDLE;
        } else {
            CompressNextEntry();
        }
        return 0;
    }
    m_worker.Discard();
    CString text;
    if (mode == RUN_SELECTED) {
        text.Format("異常発生：%s", m_szWorkerError);
        AfxMessageBox(text, MB_OK);
        m_nRunMode = RUN_IDLE;
        setRowText(kStateEngineFailed);
        SetMessageText("");
    } else {
        text.Format("異常発生：%s\n処理は続行します。", m_szWorkerError);
        AfxMessageBox(text, MB_OK);
        setRowText(kStateEngineFailed);
        SetMessageText("");
        CompressNextEntry();
    }
    return 0;
}

void CMainFrame::OnRestoreAll() {
    CUlvaroView* view = GetActiveView();
    const int count = view->GetItemCount();
    CListSaver saver(*this);
    for (int row = 0; row < count; ++row) {
        const CFileEntry* entry = view->GetItemData(row);
        if (entry == nullptr || entry->m_bProcessed == 0) continue;
        const RestoreOutcome outcome = RestoreRow(*this, row, saver);
        if (outcome == RESTORE_FAILED) {
            saver.Now();
            CString text;
            text.Format("[ %s ]\nファイルが圧縮前に戻せません。\nバックアップファイルや、現在のファイルが開かれていませんか？",
                        entry->m_strPath.GetString());
            AfxMessageBox(text, MB_OK);
        }
    }
}

void CMainFrame::OnRestoreSelected() {
    CUlvaroView* view = GetActiveView();
    const int row = view->GetSelectedIndex();
    if (row == -1) {
        AfxMessageBox("ファイルを選択して下さい。", MB_OK);
        return;
    }
    const CFileEntry* entry = view->GetItemData(row);
    if (entry == nullptr || entry->m_bProcessed == 0) {
        AfxMessageBox("指定のファイルはサイズ圧縮されていません。", MB_OK);
        return;
    }
    RestoreOutcome outcome = RESTORE_FAILED;
    {
        CListSaver saver(*this);
        outcome = RestoreRow(*this, row, saver);
        saver.Now();
    }
    if (outcome == RESTORE_FAILED) {
        AfxMessageBox("指定のファイルが圧縮前に戻せません。\nバックアップファイルや、現在のファイルが開かれていませんか？", MB_OK);
    }
}

BOOL CMainFrame::SaveFileList() {
    m_bListSaveFailed = !m_setting.SaveList(m_fileList);
    if (!m_bListSaveFailed) m_bListSaveReported = FALSE;
    return m_bListSaveFailed ? FALSE : TRUE;
}

void CMainFrame::ReportListSaveFailure() {
    if (!m_bListSaveFailed || m_bListSaveReported) return;
    m_bListSaveReported = TRUE;
    CString text;
    text.Format(kListNotSaved, GetProfileFileName().GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}
