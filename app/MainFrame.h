// CMainFrame: the tool's one main window. It owns the file list, the settings, the
// toolbar and status bar, the run state and the worker, receives every command of
// the menu bar, the toolbar and the list's context menu, and decides which of them
// are enabled.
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
#include "filelist/FileList.h"
#include "filelist/Setting.h"
#include "jobs/RunController.h"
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

class CMainFrame : public QMainWindow, public CWnd, public CRunFrame {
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
    // Asks before entries of which `processed` are minified leave the list.
    BOOL ConfirmForget(int processed);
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

    // Runs and restore (jobs/MainFrameRuns.cpp): forwarded to m_run.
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

    // CRunFrame: what the run controller sees of the window.
    CFileList& GetFileList() override { return m_fileList; }
    CFileEntry* GetSelectedEntry() const override;
    std::vector<CFileEntry*> GetSelectedEntries() const override;
    void SetEntryText(const CFileEntry& entry, const CString& text) override;
    void SetStatusText(const CString& text) override;
    void SetProgress(int done, int total) override;
    void ShowMessage(const CString& text) override;
    // Information when every file went well, a warning when some failed.
    void ShowRunSummary(const CRunSummary& summary) override;
    CString GetBackupRoot() const override;
    bool KeepsLicenseComments() const override;
    TextEncoding::Choice GetEncodingChoice() const override;
    // Writes the file list to the settings file now; FALSE when it could not be
    // written. Shows nothing: ReportListSaveFailure does.
    BOOL SaveFileList();
    // Runs and restores save the list after every commit and restore from a copy,
    // written on another thread.
    std::function<BOOL()> CopyListForSave() override;
    void ListSaveDone(BOOL ok) override;
    void RunStateChanged() override;
    CWnd* GetMessageTarget() override { return this; }
    // Says once that the list could not be saved, after a failed save; a later save
    // that works makes the next failure say so again.
    void ReportListSaveFailure() override;
    BOOL AskYesNo(const CString& text) override;

    // Settings and viewing (app/MainFrameView.cpp).
    void OnSettings();
    void OnViewFile();

    CFileList m_fileList;
    // The saved list while the settings hide it at start: not shown, but written back
    // behind the shown list, so that no backup it names is forgotten.
    CFileList m_hiddenList;
    CSetting m_setting;
    QStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    // The runs and restores with their workers; declared after the list and the
    // settings, so that it is destroyed (waiting for a file in progress) before
    // m_setting writes the settings.
    CRunController m_run{*this};
    // The run state (mode, file in progress, run folder, the engine's last text) lives
    // in m_run alone.
    BOOL m_bListShown = FALSE;
    BOOL m_bListSaveFailed = FALSE;    // the last save of the list failed
    BOOL m_bListSaveReported = FALSE;  // ... and the user has been told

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
    void UpdateLockPanes();
    // Adds the paths (files, and folders with their scripts) and says in the status
    // bar how many were added and how many were already listed.
    void AddPaths(const std::vector<CString>& paths);

    CUlvaroView* m_pView = nullptr;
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
