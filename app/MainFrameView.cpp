// The frame's settings command and its viewing command (also reached by a double click
// on a row of the list view).
#include "app/DlgSetting.h"
#include "app/MainFrame.h"
#include "app/UlvaroView.h"
#include "platform/ShellLaunch.h"

// Runs the settings dialog on the frame's settings record; after OK the new values
// go to the settings file at once, after Cancel nothing is written.
void CMainFrame::OnSettings() {
    CDlgSetting dlg(m_workspace.m_setting, this);
    if (dlg.DoModal() == 1) m_workspace.m_setting.Save();
}

// Hands the selected row's file to the program for viewing: the desktop's default
// application for type 0, the configured program otherwise. Nothing is reported when
// no row is selected or the program cannot be started.
void CMainFrame::OnViewFile() {
    const CUlvaroView* view = GetActiveView();
    if (!view) return;
    const int row = view->GetSelectedIndex();
    if (row < 0) return;
    const CFileEntry* entry = view->GetItemData(row);
    if (!entry) return;
    if (m_workspace.m_setting.GetOpenType() == 0)
        ShellOpenFile(entry->m_strPath);
    else
        ShellOpenWith(m_workspace.m_setting.GetProgram(), entry->m_strPath);
}
