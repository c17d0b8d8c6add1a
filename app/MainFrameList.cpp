// The frame's work on the list: the first fill with its check, adding and removing
// files, and the timer that re-checks the rows while a file has a problem.
#include "app/DlgBackupHistory.h"
#include "app/MainFrame.h"
#include "app/UlvaroView.h"
#include "filelist/FileStateCheck.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "util/FileHelpers.h"

// The rows of the list with the state of each file; the timer watches the problems
// that may go away by themselves.
void CMainFrame::ShowFileList() {
    if (m_workspace.ShowAll()) SetTimer(RECHECK_TIMER_ID, RECHECK_TIMER_PERIOD_MS);
}

BOOL CMainFrame::AddFile(const CString& path) { return m_workspace.AddFile(path); }

void CMainFrame::OnAddFiles() {
    const CString pattern = m_workspace.m_setting.GetExt();
    FileDialogRequest request;
    request.kind = FileDialogRequest::OpenFiles;
    CString javascript;
    javascript.Format("JavaScriptファイル (%s)", pattern.GetString());
    // "*.*" names only files with a dot; "*" lists every file of the folder.
    request.filters = {javascript, "すべてのファイル (*.*)", "すべてのファイル (*)"};
    const CString before = m_workspace.m_setting.GetOpenedBefore();
    if (!before.IsEmpty() && PathExists(before)) request.startFolder = before;

    const std::vector<CString> chosen = RunFileDialog(request);
    if (chosen.empty()) return;
    for (const CString& path : chosen) {
        AddFile(path);
        m_workspace.m_setting.SetOpenedBefore(GetFolderOfPath(path));
    }
    m_workspace.m_setting.Save();
}

void CMainFrame::OnDropFiles(const std::vector<CString>& names) {
    AddPaths(names);
    UpdateCommandUI();
}

void CMainFrame::OnAddFolder() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Folder;
    request.caption = "フォルダを追加";
    const CString before = m_workspace.m_setting.GetOpenedBefore();
    if (!before.IsEmpty() && PathExists(before)) request.startFolder = before;
    const std::vector<CString> chosen = RunFileDialog(request);
    if (chosen.empty()) return;
    AddPaths(chosen);
    m_workspace.m_setting.SetOpenedBefore(JoinPath(chosen.front(), ""));
    m_workspace.m_setting.Save();
}

// A folder stands for its scripts (.js, .mjs, .cjs), found in its sub-folders too,
// without the names the settings leave out (node_modules, .git, *.min.js).
void CMainFrame::AddPaths(const std::vector<CString>& paths) {
    int added = 0;
    int listed = 0;
    const BOOL anyFolder = m_workspace.AddPaths(paths, added, listed);
    if (!anyFolder && listed == 0 && added <= 1) return;
    CString text;
    text.Format("%d 件のファイルを追加しました（既にリストにあるファイル：%d 件）", added, listed);
    SetMessageText(text);
}

void CMainFrame::OnClearList() { m_workspace.RemoveAll(); }

void CMainFrame::OnDeleteRow() {
    const std::vector<CFileEntry*> entries = m_pView->GetSelectedEntries();
    if (entries.empty()) {
        AfxMessageBox("行を選択して下さい。", MB_OK);
        return;
    }
    std::vector<unsigned> ids;
    ids.reserve(entries.size());
    for (const CFileEntry* entry : entries) ids.push_back(entry->m_nId);
    if (!m_workspace.RemoveEntries(ids)) return;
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
    if (!m_workspace.Recheck()) KillTimer(RECHECK_TIMER_ID);
}

void CMainFrame::OnBackupHistory() {
    CDlgBackupHistory dialog(this, m_workspace.m_setting.GetBackupFolder());
    dialog.exec();
    // Files put back or runs deleted there change what the list's entries are: each is
    // checked again (a file restored there is no longer processed) and the list saved.
    if (m_workspace.RecheckAfterOutsideChanges()) SetTimer(RECHECK_TIMER_ID, RECHECK_TIMER_PERIOD_MS);
    m_workspace.SaveFileList();
    UpdateCommandUI();
}
