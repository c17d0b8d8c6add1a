// The main frame's runs and restores: commands 101, 102, 106, 110 and 111 and the
// workers' messages go to the run controller, which reports back through the
// CRunFrame functions below.
#include <QLabel>

#include "app/MainFrame.h"
#include "app/UlvaroView.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <memory>

void CMainFrame::OnCompressStart() { m_run.OnCompressStart(); }
void CMainFrame::OnCompressSelected() { m_run.OnCompressSelected(); }
void CMainFrame::OnCompressStop() { m_run.OnCompressStop(); }
void CMainFrame::OnRestoreAll() { m_run.OnRestoreAll(); }
void CMainFrame::OnRestoreSelected() { m_run.OnRestoreSelected(); }
CString CMainFrame::MakeRunBackupFolder() { return m_run.MakeRunBackupFolder(); }

LRESULT CMainFrame::OnWorkerDone(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    m_run.OnCompressEvents();
    return 0;
}

LRESULT CMainFrame::OnRestoreDone(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    m_run.OnRestoreEvents();
    return 0;
}

CFileEntry* CMainFrame::GetSelectedEntry() const {
    const int row = m_pView != nullptr ? m_pView->GetSelectedIndex() : -1;
    return row >= 0 ? m_pView->GetItemData(row) : nullptr;
}

std::vector<CFileEntry*> CMainFrame::GetSelectedEntries() const {
    return m_pView != nullptr ? m_pView->GetSelectedEntries() : std::vector<CFileEntry*>();
}

void CMainFrame::SetEntryText(const CFileEntry& entry, const CString& text) {
    const int row = m_pView != nullptr ? m_pView->FindRow(&entry) : -1;
    if (row >= 0) m_pView->SetItemText(row, CFileListModel::COLUMN_STATE, text);
}

void CMainFrame::SetStatusText(const CString& text) { SetMessageText(text); }

void CMainFrame::SetProgress(int done, int total) {
    if (m_pProgressPane == nullptr) return;
    if (total < 0) {
        m_pProgressPane->clear();
        m_pProgressPane->hide();
        return;
    }
    m_pProgressPane->setText(QStringLiteral("%1 / %2").arg(done).arg(total));
    m_pProgressPane->show();
}

CString CMainFrame::GetProgressText() const {
    if (m_pProgressPane == nullptr || m_pProgressPane->isHidden()) return CString();
    const QByteArray bytes = m_pProgressPane->text().toUtf8();
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

void CMainFrame::ShowMessage(const CString& text) { AfxMessageBox(text, MB_OK); }

void CMainFrame::ShowRunSummary(const CRunSummary& summary) {
    AfxMessageBox(summary.Text(), MB_OK | (summary.FailedCount() > 0 ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
}

CString CMainFrame::GetBackupRoot() const { return m_setting.GetBackupFolder(); }

bool CMainFrame::KeepsLicenseComments() const { return m_setting.GetKeepComments() != 0; }

TextEncoding::Choice CMainFrame::GetEncodingChoice() const {
    // Values the settings dialog does not offer read as "自動".
    const int encoding = m_setting.GetEncoding();
    return encoding == 1   ? TextEncoding::Choice::Utf8
           : encoding == 2 ? TextEncoding::Choice::ShiftJis
                           : TextEncoding::Choice::Auto;
}

BOOL CMainFrame::SaveFileList() {
    BOOL ok = FALSE;
    if (m_hiddenList.GetCount() == 0) {
        ok = m_setting.SaveList(m_fileList);
    } else {
        CFileList all;
        ok = AppendCopies(all, m_fileList) && AppendCopies(all, m_hiddenList) && m_setting.SaveList(all);
    }
    ListSaveDone(ok);
    return ok;
}

std::function<BOOL()> CMainFrame::CopyListForSave() {
    auto copy = std::make_shared<CFileList>();
    if (!AppendCopies(*copy, m_fileList) || !AppendCopies(*copy, m_hiddenList)) return [] { return FALSE; };
    // Writing the list reads nothing of the settings record but the list it is given.
    CSetting* setting = &m_setting;
    return [setting, copy] { return setting->SaveList(*copy); };
}

void CMainFrame::ListSaveDone(BOOL ok) {
    m_bListSaveFailed = ok ? FALSE : TRUE;
    if (ok) m_bListSaveReported = FALSE;
}

void CMainFrame::ReportListSaveFailure() {
    if (!m_bListSaveFailed || m_bListSaveReported) return;
    m_bListSaveReported = TRUE;
    CString text;
    text.Format("ファイルリストを保存できませんでした。\n%s", GetProfileFileName().GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CMainFrame::AskYesNo(const CString& text) { return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES; }

void CMainFrame::RunStateChanged() { UpdateCommandUI(); }
