// The main frame's runs and restores: commands 101, 102, 106, 110 and 111 and the
// workers' messages go to the workspace's run controller, which reports back through
// the workspace's listener functions below.
#include <QLabel>

#include "app/MainFrame.h"
#include "app/UlvaroView.h"
#include "platform/MessageBox.h"

// Carries the user's commands down to the workspace and its reports up to the list view and the
// progress pane. Entries cross between the two sides by id, not by row or pointer. The commands
// for selected rows must pass the selection before they start the run. Reports that find no view
// or pane do nothing, or return FALSE or an empty text.
void CMainFrame::PassSelection() {
    std::vector<unsigned> ids;
    if (m_pView != nullptr)
        for (const CFileEntry* entry : m_pView->GetSelectedEntries()) ids.push_back(entry->m_nId);
    // Passed on even when empty, so that having no selected row is reported too.
    m_workspace.SetSelection(std::move(ids));
}

void CMainFrame::OnCompressStart() { m_workspace.m_run.OnCompressStart(); }
void CMainFrame::OnCompressSelected() {
    PassSelection();
    m_workspace.m_run.OnCompressSelected();
}
void CMainFrame::OnCompressStop() { m_workspace.m_run.OnCompressStop(); }
void CMainFrame::OnRestoreAll() { m_workspace.m_run.OnRestoreAll(); }
void CMainFrame::OnRestoreSelected() {
    PassSelection();
    m_workspace.m_run.OnRestoreSelected();
}
CString CMainFrame::MakeRunBackupFolder() { return m_workspace.m_run.MakeRunBackupFolder(); }

LRESULT CMainFrame::OnWorkerDone(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    m_workspace.m_run.OnCompressEvents();
    return 0;
}

LRESULT CMainFrame::OnRestoreDone(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    m_workspace.m_run.OnRestoreEvents();
    return 0;
}

// The view takes a non-const entry, so it is looked up by id; the entry must already be in the
// file list, otherwise the result is FALSE.
BOOL CMainFrame::EntryAdded(const CFileEntry& entry, const CString& state) {
    CFileEntry* listed = m_workspace.m_fileList.Find(entry.m_nId);
    return m_pView != nullptr && listed != nullptr && m_pView->AddFileItem(listed, state);
}

void CMainFrame::EntryRemoved(unsigned id) {
    if (m_pView == nullptr) return;
    // Id 0 stands for the whole list, so it cannot name a single entry here.
    if (id == 0) {
        m_pView->DeleteAllItems();
    } else {
        m_pView->GetListModel()->Remove(id);
    }
}

void CMainFrame::EntryChanged(const CFileEntry& entry, const CString& text) {
    if (m_pView != nullptr) m_pView->GetListModel()->SetState(entry.m_nId, text);
}

void CMainFrame::EntryGzipSizesChanged(const CFileEntry& entry) {
    if (m_pView != nullptr) m_pView->GetListModel()->GzipSizesChanged(entry.m_nId);
}

void CMainFrame::ProgressChanged(int done, int total) {
    if (m_pProgressPane == nullptr) return;
    // A negative total ends the display; a total of 0 still shows, as "0 / 0".
    if (total < 0) {
        m_pProgressPane->clear();
        m_pProgressPane->hide();
        return;
    }
    m_pProgressPane->setText(QStringLiteral("%1 / %2").arg(done).arg(total));
    m_pProgressPane->show();
}

CString CMainFrame::GetProgressText() const {
    // isHidden() is the pane's own flag, so a window not yet shown does not empty the text.
    if (m_pProgressPane == nullptr || m_pProgressPane->isHidden()) return CString();
    const QByteArray bytes = m_pProgressPane->text().toUtf8();
    // The length is in UTF-8 bytes, not characters.
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

void CMainFrame::Message(const CString& text, unsigned type) { AfxMessageBox(text, MB_OK | type); }

// Any answer but Yes counts as no.
BOOL CMainFrame::Question(const CString& text) { return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES; }
