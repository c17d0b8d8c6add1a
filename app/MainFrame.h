// CMainFrame: the tool's one main window. It owns the file list, the settings, the
// toolbar and status bar, the run state and the worker, receives every command of
// the menu bar, the toolbar and the list's context menu, and decides which of them
// are enabled.
//
// How commands reach their handlers: s_commands (MainFrameCommands.cpp) is the one
// table of commands: number, name, status-bar prompt and tooltip, and the handler,
// a member function of CMainFrame. The frame builds every QAction of the menus, the
// toolbar and the context menu from it and calls the handler when one triggers. A
// command whose handler is still null stays disabled everywhere, as a command
// without a handler does. To plug in a handler: declare it below (in the block for
// its owner) and put &CMainFrame::OnXxx into its row of s_commands. The worker's
// result message WM_USER goes to s_pfnWorkerDone in the same file, null until the
// run handlers exist. Whether an enabled command may run now is IsCommandEnabled;
// UpdateCommandUI applies it to every action and runs after each command, each
// posted message, each timer tick, each change of the selection and before a menu
// opens. Handlers that change the state from elsewhere call UpdateCommandUI.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "app/CommandIds.h"
#include "filelist/FileList.h"
#include "filelist/Setting.h"
#include "jobs/CompressWorker.h"
#include "jobs/WorkerTarget.h"
#include "platform/CString.h"
#include "platform/Types.h"

class QAction;
class QLabel;
class CStatusPane;
class QMenu;
class QStatusBar;
class QToolBar;
class CUlvaroView;

using LRESULT = std::intptr_t;

class CMainFrame : public QMainWindow, public CWorkerTarget {
    Q_OBJECT
public:
    using CommandHandler = void (CMainFrame::*)();
    using MessageHandler = LRESULT (CMainFrame::*)(WPARAM, LPARAM);
    struct CommandEntry {
        unsigned id;
        const char* name;     // object name of the command's actions
        const char* strings;  // "prompt\ntooltip", or null for a command without a string
        CommandHandler handler;
    };
    static const CommandEntry s_commands[];
    static const MessageHandler s_pfnWorkerDone;

    // Reads the settings (m_setting); the window itself is made by OnCreate.
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Creates the list view, toolbar and status bar, sets up the backup folder and
    // loads the saved list. -1 when the frame cannot be made (after its message).
    int OnCreate();

    // CWnd: queues the message for the user-interface thread (any thread may post).
    BOOL PostMessage(unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0) override;

    // Commands and their enabling.
    BOOL IsCommandEnabled(unsigned id) const;
    // TRUE when the command's handler exists (is plugged into s_commands).
    static BOOL HasCommandHandler(unsigned id);
    void UpdateCommandUI();
    // Runs the command as if chosen from a menu: nothing when it is disabled.
    void OnCommand(unsigned id);
    // Calls the command's handler whatever the enabling says; FALSE without handler.
    BOOL CallCommandHandler(unsigned id);
    // The menu-bar/toolbar action of a command, and the context menu's one.
    QAction* FindAction(unsigned id) const;
    QAction* FindPopupAction(unsigned id) const;
    // Shows the list's context menu at a screen point.
    void TrackListPopup(const QPoint& screenPoint);

    // The list view, the status bar's message pane.
    CUlvaroView* GetActiveView() const { return m_pView; }
    void SetMessageText(const CString& text);
    CString GetMessageText() const;

    // The file state check and the first fill of the list view.
    int CheckFileState(CFileEntry* entry, CString& text);
    void ShowFileList();
    BOOL IsListShown() const { return m_bListShown; }

    // Adding and removing files.
    BOOL AddFile(const CString& path);
    void OnAddFiles();
    void OnDropFiles(const std::vector<CString>& names);
    void OnClearList();
    void OnDeleteRow();
    // Files named on a command line (this start's or a later one's): added as if
    // dropped, after the saved list has its rows.
    void OpenFiles(const std::vector<CString>& paths);
    // Restores and raises the window, with an open modal dialog in front of it.
    void BringToFront();

    // The re-check timer.
    void SetTimer(unsigned id, int periodMs);
    void KillTimer(unsigned id);
    BOOL IsTimerRunning(unsigned id) const;
    void OnTimer(unsigned id);

    // Framework commands.
    void OnAppExit();
    void OnAppAbout();
    void OnViewToolbar();
    void OnViewStatusBar();

    // Runs and restore (jobs/MainFrameRuns.cpp).
    void OnCompressStart();
    void OnCompressSelected();
    void OnCompressStop();
    LRESULT OnWorkerDone(WPARAM wParam, LPARAM lParam);
    CString MakeRunBackupFolder();
    void CompressEntry();
    void CompressNextEntry();
    void OnRestoreAll();
    void OnRestoreSelected();
    // Writes the file list to the settings file now (after every commit and restore);
    // FALSE when it could not be written. Shows nothing: ReportListSaveFailure does.
    BOOL SaveFileList() override;
    // Says once that the list could not be saved, after a failed save; a later save
    // that works makes the next failure say so again.
    void ReportListSaveFailure();

    // Settings and viewing (app/MainFrameView.cpp).
    void OnSettings();
    void OnViewFile();

    CFileList m_fileList;
    CSetting m_setting;
    QStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    int m_nRunMode = RUN_IDLE;
    int m_nCurrentItem = -1;
    // The worker; declared after the list and the settings, so that it is destroyed
    // (waiting for a file in progress) before m_setting writes the settings.
    CCompressWorker m_worker;
    BOOL m_bListShown = FALSE;
    BOOL m_bListSaveFailed = FALSE;    // the last save of the list failed
    BOOL m_bListSaveReported = FALSE;  // ... and the user has been told
    // m_szWorkerError and m_strRunBackupFolder are those of CWorkerTarget.

protected:
    // Where the backups go when no folder is configured: "backup" beside the program.
    virtual CString DefaultBackupFolder() const;

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnActivate();
    void OnClose();
    void DispatchMessage(unsigned msg, WPARAM wParam, LPARAM lParam);
    static const CommandEntry* FindCommand(unsigned id);
    QAction* MakeAction(unsigned id, const char* text);
    void CreateMenus();
    void FocusMenuBar();
    BOOL CreateToolBar();
    BOOL CreateStatusBar();
    BOOL SetUpBackupFolder();
    void CenterOnScreen();
    void UpdateLockPanes();

    CUlvaroView* m_pView = nullptr;
    QMenu* m_pListPopup = nullptr;
    CStatusPane* m_pMessagePane = nullptr;
    QLabel* m_pLockPanes[3] = {};
    QTimer m_recheckTimer;
    QTimer m_lockTimer;
    std::vector<std::pair<unsigned, QAction*>> m_actions;       // menu bar and toolbar
    std::vector<std::pair<unsigned, QAction*>> m_popupActions;  // context menu
};
