// CMainFrame: the tool's one main window. It owns the workspace (the file list, the
// settings, the runs and restores: jobs/Workspace.h), the list view with its model,
// the toolbar and the status bar; it receives every command of the menu bar, the
// toolbar and the list's context menu, forwards it to the workspace, decides which
// commands are enabled, and shows what the workspace tells it.
//
// How commands reach their handlers: s_commands (MainFrameCommands.cpp) is the one
// table of commands: number, name, status-bar prompt and tooltip, and the handler,
// a member function of CMainFrame. The frame builds every QAction of the menus, the
// toolbar and the context menu from it and calls the handler when one triggers. A
// command without a handler (Ctrl+O) stays disabled everywhere. To plug in a handler:
// declare it below (in the block for its owner) and put &CMainFrame::OnXxx into its
// row of s_commands. The worker's result message WM_USER goes to s_pfnWorkerDone in
// the same file. Whether an enabled command may run now is IsCommandEnabled;
// UpdateCommandUI applies it to every action and runs after each command, each
// posted message, each timer tick, each change of the selection and before a menu
// opens. Handlers that change the state from elsewhere call UpdateCommandUI.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/CommandIds.h"
#include "jobs/Workspace.h"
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

class CMainFrame : public QMainWindow, public CWnd, public CWorkspaceListener {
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

    // Reads the settings (m_workspace); the window itself is made by OnCreate.
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Creates the list view, toolbar and status bar, sets up the backup folder and
    // loads the saved list. -1 when the frame cannot be made (after its message).
    int OnCreate();

    // CWnd: queues the message for the user-interface thread (any thread may post).
    BOOL PostMessage(unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0) override;

    // Commands and their enabling.
    BOOL IsCommandEnabled(unsigned id) const;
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

    // The first fill of the list view, each file with its checked state.
    void ShowFileList();

    // Adding and removing files.
    BOOL AddFile(const CString& path);
    void OnAddFiles();
    void OnDropFiles(const std::vector<CString>& names);
    // "フォルダを追加": the JavaScript files of a chosen folder and its sub-folders.
    void OnAddFolder();
    void OnClearList();
    void OnDeleteRow();
    // The backup history window, modal (app/DlgBackupHistory.h).
    void OnBackupHistory();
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

    // Runs and restore (app/MainFrameRuns.cpp): forwarded to the workspace's run controller.
    void OnCompressStart();
    void OnCompressSelected();
    void OnCompressStop();
    LRESULT OnWorkerDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnRestoreDone(WPARAM wParam, LPARAM lParam);
    CString MakeRunBackupFolder();
    void OnRestoreAll();
    void OnRestoreSelected();
    // The progress pane's text ("123 / 3000"), empty while it is hidden.
    CString GetProgressText() const;

    // CWorkspaceListener: what the workspace tells the window.
    BOOL EntryAdded(const CFileEntry& entry, const CString& state) override;
    void EntryRemoved(unsigned id) override;
    void EntryChanged(const CFileEntry& entry, const CString& text) override;
    void EntryGzipSizesChanged(const CFileEntry& entry) override;
    void StatusChanged(const CString& text) override { SetMessageText(text); }
    void ProgressChanged(int done, int total) override;
    void Message(const CString& text, unsigned type) override;
    BOOL Question(const CString& text) override;
    void RunStateChanged() override { UpdateCommandUI(); }
    // Writes the file list to the settings file now (m_workspace.SaveFileList).
    BOOL SaveFileList() { return m_workspace.SaveFileList(); }
    // The workspace's commands on the selected files act on the view's selection.
    void PassSelection();

    // Settings and viewing (app/MainFrameView.cpp).
    void OnSettings();
    void OnViewFile();

    // The list, the settings, the runs and restores: the window shows them and
    // forwards its commands (jobs/Workspace.h has who owns what and which thread runs
    // what). The workers post their messages to this window.
    CWorkspace m_workspace{*this, *this};
    QStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    BOOL m_bListShown = FALSE;

signals:
    // The window starts closing: nothing may be handed to it any more.
    void closing();
    // Closing has ended the run and written the list.
    void listSaved();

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
    void ReportSettingsLinkLeadingOut();
    // Asks before settings from a file the program did not write are used
    // (app/MainFrameTrust.cpp).
    static void RecordSettingsWrites();
    void ApplySettingsTrust();
    void WriteOverDeclined(const CString& ini, bool program, bool backup, bool outside);
    void CenterOnScreen();
    // The window's place and size kept in the settings file (app/WindowPlacement.cpp).
    void PlaceWindow();
    void KeepOnScreen();
    BOOL SaveWindowPlacement();
    void UpdateLockPanes();
    // Adds the paths (files, and folders with their scripts) and says in the status
    // bar how many were added and how many were already listed.
    void AddPaths(const std::vector<CString>& paths);

    CUlvaroView* m_pView = nullptr;
    bool m_bPlacementRestored = false;
    QMenu* m_pListPopup = nullptr;
    CStatusPane* m_pMessagePane = nullptr;
    QLabel* m_pProgressPane = nullptr;
    QLabel* m_pLockPanes[3] = {};
    // A child of the window (object name "recheckTimer"), so that tests can find it
    // and give it a tick.
    QTimer m_recheckTimer{this};
    QTimer m_lockTimer;
    std::vector<std::pair<unsigned, QAction*>> m_actions;       // menu bar and toolbar
    std::vector<std::pair<unsigned, QAction*>> m_popupActions;  // context menu
};
