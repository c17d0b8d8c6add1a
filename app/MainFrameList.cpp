// The frame's work on the list: the first fill with its check, adding and removing
// files, and the timer that re-checks the rows while a file has a problem.
#include "app/DlgBackupHistory.h"
#include "app/MainFrame.h"
#include "app/UlvaroView.h"
#include "filelist/FileStateCheck.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "util/FailureTexts.h"
#include "util/FileHelpers.h"
#include "util/FolderScan.h"

int CMainFrame::CheckFileState(CFileEntry* entry, CString& text) { return ::CheckFileState(*entry, text); }

void CMainFrame::ShowFileList() {
    for (int i = 0; i < m_fileList.GetCount(); ++i) {
        CFileEntry* entry = m_fileList.GetAt(i);
        CString text;
        const int result = CheckFileState(entry, text);
        if (result != FILESTATE_OK) {
            m_pView->AddFileItem(entry, text);
            // A changed file is settled by the check itself; the other problems may
            // go away, and the timer watches for that.
            if (result != FILESTATE_CHANGED) SetTimer(RECHECK_TIMER_ID, RECHECK_TIMER_PERIOD_MS);
        } else {
            m_pView->AddFileItem(entry);
        }
    }
}

BOOL CMainFrame::AddFile(const CString& path) {
    if (!PathExists(path)) return FALSE;
    if (m_fileList.Contains(path)) return TRUE;
    // A line break in the name would break the settings file's lines apart.
    if (path.FindOneOf("\r\n") >= 0) {
        CString message;
        message.Format("[ %s ]\nファイル名に改行が含まれているため、リストに追加できません。", path.GetString());
        AfxMessageBox(message, MB_OK);
        return FALSE;
    }
    if (const CFailure failure = FindReadFailure(path); failure.IsFailure()) {
        CString message;
        message.Format("[ %s ]\nファイルが開けません。\n%s", path.GetString(), FailureText(failure).GetString());
        AfxMessageBox(message, MB_OK);
        return FALSE;
    }
    CFileEntry* entry = m_fileList.Add(path);
    if (entry == nullptr) {
        AfxMessageBox("メモリ不足です。処理ができません。", MB_OK);
        return FALSE;
    }
    if (!m_pView->AddFileItem(entry)) {
        // No half-made row stays, and no entry without its row either.
        m_fileList.RemoveAt(entry->m_nIndex);
        AfxMessageBox("リスト追加でエラー発生。", MB_OK);
        return FALSE;
    }
    return TRUE;
}

void CMainFrame::OnAddFiles() {
    const CString pattern = m_setting.GetExt();
    FileDialogRequest request;
    request.kind = FileDialogRequest::OpenFiles;
    CString javascript;
    javascript.Format("JavaScriptファイル (%s)", pattern.GetString());
    // "*.*" names only files with a dot; "*" lists every file of the folder.
    request.filters = {javascript, "すべてのファイル (*.*)", "すべてのファイル (*)"};
    const CString before = m_setting.GetOpenedBefore();
    if (!before.IsEmpty() && PathExists(before)) request.startFolder = before;

    const std::vector<CString> chosen = RunFileDialog(request);
    if (chosen.empty()) return;
    for (const CString& path : chosen) {
        AddFile(path);
        m_setting.SetOpenedBefore(GetFolderOfPath(path));
    }
    m_setting.Save();
}

void CMainFrame::OnDropFiles(const std::vector<CString>& names) {
    AddPaths(names);
    UpdateCommandUI();
}

void CMainFrame::OnAddFolder() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Folder;
    request.caption = "フォルダを追加";
    const CString before = m_setting.GetOpenedBefore();
    if (!before.IsEmpty() && PathExists(before)) request.startFolder = before;
    const std::vector<CString> chosen = RunFileDialog(request);
    if (chosen.empty()) return;
    AddPaths(chosen);
    m_setting.SetOpenedBefore(JoinPath(chosen.front(), ""));
    m_setting.Save();
}

// A folder stands for its scripts (.js, .mjs, .cjs), found in its sub-folders too,
// without the names the settings leave out (node_modules, .git, *.min.js).
void CMainFrame::AddPaths(const std::vector<CString>& paths) {
    int added = 0;
    int listed = 0;
    bool anyFolder = false;
    const std::vector<std::string> skip = SplitPatterns(m_setting.GetSkipPatterns());
    for (const CString& path : paths) {
        std::vector<CString> files{path};
        if (IsFolderPath(path) != 0) {
            anyFolder = true;
            files = FindScripts(path, skip);
        }
        for (const CString& file : files) {
            if (m_fileList.Contains(file)) {
                ++listed;
            } else if (AddFile(file)) {
                ++added;
            }
        }
    }
    if (!anyFolder && listed == 0 && added <= 1) return;
    CString text;
    text.Format("%d 件のファイルを追加しました（既にリストにあるファイル：%d 件）", added, listed);
    SetMessageText(text);
}

// The list is the only place that names the backups of its minified files: removing
// them is asked first, with the reassurance that the originals stay where they are.
BOOL CMainFrame::ConfirmForget(int processed) {
    if (processed == 0) return TRUE;
    CString text;
    text.Format(
        "縮小済みのファイルが%d件あります。\nリストから削除しても、元のファイルはバックアップフォルダに残ります。\n"
        "削除しますか？",
        processed);
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES ? TRUE : FALSE;
}

void CMainFrame::OnClearList() {
    int processed = 0;
    for (int i = 0; i < m_fileList.GetCount(); ++i)
        if (m_fileList.GetAt(i)->m_bProcessed != 0) ++processed;
    if (!ConfirmForget(processed)) return;
    m_pView->DeleteAllItems();
    m_fileList.RemoveAll();
}

void CMainFrame::OnDeleteRow() {
    const std::vector<CFileEntry*> entries = m_pView->GetSelectedEntries();
    if (entries.empty()) {
        AfxMessageBox("行を選択して下さい。", MB_OK);
        return;
    }
    int processed = 0;
    for (const CFileEntry* entry : entries)
        if (entry->m_bProcessed != 0) ++processed;
    if (!ConfirmForget(processed)) return;
    // By id: each removal moves the rows and places behind it.
    std::vector<unsigned> ids;
    for (const CFileEntry* entry : entries) ids.push_back(entry->m_nId);
    for (const unsigned id : ids) {
        if (CFileEntry* entry = m_fileList.Find(id)) {
            m_pView->GetListModel()->Remove(id);
            m_fileList.RemoveAt(entry->m_nIndex);
        }
    }
    // No other row takes over the selection: a second delete must not remove a file
    // the user never chose.
    m_pView->SelectRow(-1);
}

void CMainFrame::SetTimer(unsigned id, int periodMs) {
    if (id == RECHECK_TIMER_ID) m_recheckTimer.start(periodMs);
}

void CMainFrame::KillTimer(unsigned id) {
    if (id == RECHECK_TIMER_ID) m_recheckTimer.stop();
}

BOOL CMainFrame::IsTimerRunning(unsigned id) const { return id == RECHECK_TIMER_ID && m_recheckTimer.isActive(); }

void CMainFrame::OnTimer(unsigned id) {
    if (id != RECHECK_TIMER_ID) return;
    BOOL problem = FALSE;
    const int rows = m_pView->GetItemCount();
    for (int row = 0; row < rows; ++row) {
        CFileEntry* entry = m_pView->GetItemData(row);
        if (entry == nullptr) continue;
        CString text;
        switch (CheckFileState(entry, text)) {
        case FILESTATE_OK:
            m_pView->SetItemText(
                row, CFileListModel::COLUMN_STATE,
                entry->m_bProcessed != 0 ? m_pView->FormatProcessedText(entry) : CString(STATE_TEXT_UNPROCESSED));
            break;
        case FILESTATE_CHANGED:
            // The check has made the entry unprocessed; the next tick shows it.
            break;
        default:
            m_pView->SetItemText(row, CFileListModel::COLUMN_STATE, text);
            problem = TRUE;
            break;
        }
    }
    if (!problem) KillTimer(RECHECK_TIMER_ID);
}

void CMainFrame::OnBackupHistory() {
    CDlgBackupHistory dialog(this, m_setting.GetBackupFolder());
    dialog.exec();
}
