// The frame's settings command and its viewing command (also reached by a double click
// on a row of the list view).
#include <iterator>

#include "app/DlgSetting.h"
#include "app/MainFrame.h"
#include "app/UlvaroView.h"
#include "app/ViewerChoice.h"
#include "platform/MessageBox.h"
#include "platform/ShellLaunch.h"

namespace {

const char* const kMessageCannotOpen =
    "[ %s ]\nこのファイルを開けませんでした。\n%s\n"
    "設定の「以下のプログラムで開く」で、ファイルを開くプログラムを指定することもできます。";
const char* const kOpenerMissing =
    "デスクトップの既定のアプリケーションで開くための %s が見つかりません（パッケージ xdg-utils に入っています）。";
const char* const kOpenerNotStarted = "%s を起動できませんでした（エラー番号 %d）。";
const char* const kOpenerSignal = "%s が異常終了しました（シグナル %d）。";
const char* const kOpenerExit = "%s が失敗しました（終了コード %d）。";
// What the opener's exit statuses say.
const char* const kOpenerExitTexts[] = {
    nullptr,
    "%s が引数を受け付けませんでした。",
    "%s がファイルを見つけられませんでした。",
    "この種類のファイルを開くアプリケーションが見つかりません。",
    "ファイルを開くアプリケーションが失敗しました。",
    "ファイルを読む権限がありません。",
};

CString CauseText(const ShellLaunchFailure& failure) {
    CString text;
    switch (failure.kind) {
    case ShellLaunchFailure::OpenerMissing: text.Format(kOpenerMissing, kDesktopOpener); break;
    case ShellLaunchFailure::OpenerNotStarted: text.Format(kOpenerNotStarted, kDesktopOpener, failure.code); break;
    case ShellLaunchFailure::OpenerFailed:
        if (failure.code < 0)
            text.Format(kOpenerSignal, kDesktopOpener, -failure.code);
        else if (failure.code > 0 && failure.code < int(std::size(kOpenerExitTexts)))
            text.Format(kOpenerExitTexts[failure.code], kDesktopOpener);
        else
            text.Format(kOpenerExit, kDesktopOpener, failure.code);
        break;
    }
    return text;
}

}  // namespace

// Runs the settings dialog on the frame's settings record; after OK the new values
// go to the settings file at once, after Cancel nothing is written.
void CMainFrame::OnSettings() {
    CDlgSetting dlg(m_workspace.m_setting, this);
    if (dlg.DoModal() == 1) m_workspace.m_setting.Save();
}

// Hands the selected row's file to the program for viewing: the desktop's default
// application unless the user chose a program. A box tells when nothing could open
// it; nothing happens when no row is selected.
void CMainFrame::OnViewFile() {
    const CUlvaroView* view = GetActiveView();
    if (!view) return;
    const int row = view->GetSelectedIndex();
    if (row < 0) return;
    const CFileEntry* entry = view->GetItemData(row);
    if (!entry) return;
    const CString path = entry->m_strPath;
    auto report = [path](const ShellLaunchFailure& failure) {
        CString text;
        text.Format(kMessageCannotOpen, path.GetString(), CauseText(failure).GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    };
    if (UsesDesktopDefault(m_workspace.m_setting.GetOpenType(), m_workspace.m_setting.GetProgram()))
        ShellOpenFile(path, this, report);
    else
        ShellOpenWith(m_workspace.m_setting.GetProgram(), path, this, report);
}
