// The command table, the menus, the toolbar, the status bar and the enabling rules.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStatusBar>
#include <QToolBar>

#include "app/AboutDlg.h"
#include "app/MainFrame.h"
#include "app/StatusPane.h"
#include "app/UlvaroView.h"
#include "platform/KeyLocks.h"
#include "platform/QtText.h"

// Every command of the frame. A null handler keeps the command disabled until the
// code that handles it exists.
const CMainFrame::CommandEntry CMainFrame::s_commands[] = {
    {ID_FILE_ADD, "ID_FILE_ADD", "リストにファイル追加\nリストにファイル追加", &CMainFrame::OnAddFiles},
    {ID_FOLDER_ADD, "ID_FOLDER_ADD", "フォルダ内のJavaScriptファイルをリストに追加\nフォルダを追加",
     &CMainFrame::OnAddFolder},
    {ID_LIST_CLEAR, "ID_LIST_CLEAR", "リストをクリアする\nリストをクリアする", &CMainFrame::OnClearList},
    {ID_LIST_DELETE, "ID_LIST_DELETE", "選択行をリストから削除\n選択行をリストから削除", &CMainFrame::OnDeleteRow},
    {ID_COMPRESS_START, "ID_COMPRESS_START", "サイズ圧縮開始\nサイズ圧縮開始", &CMainFrame::OnCompressStart},
    {ID_COMPRESS_SELECTED, "ID_COMPRESS_SELECTED", "選択ファイルのみ圧縮\n選択ファイルのみ圧縮",
     &CMainFrame::OnCompressSelected},
    {ID_COMPRESS_STOP, "ID_COMPRESS_STOP", "圧縮を強制停止する\n圧縮を強制停止する", &CMainFrame::OnCompressStop},
    {ID_SETTING, "ID_SETTING", "設定\n設定", &CMainFrame::OnSettings},
    {ID_FILE_VIEW, "ID_FILE_VIEW", nullptr, &CMainFrame::OnViewFile},
    {ID_RESTORE_ALL, "ID_RESTORE_ALL", nullptr, &CMainFrame::OnRestoreAll},
    {ID_RESTORE_FILE, "ID_RESTORE_FILE", nullptr, &CMainFrame::OnRestoreSelected},
    {ID_BACKUP_HISTORY, "ID_BACKUP_HISTORY", "バックアップ履歴\nバックアップ履歴", &CMainFrame::OnBackupHistory},
    {ID_FILE_OPEN, "ID_FILE_OPEN", nullptr, nullptr},  // the framework's file-open: Ctrl+O adds files instead
    {ID_APP_ABOUT, "ID_APP_ABOUT", "プログラム情報、バージョン、著作権を表示します。\nバージョン情報",
     &CMainFrame::OnAppAbout},
    {ID_APP_EXIT, "ID_APP_EXIT", "アプリケーションを終了し、ファイルの保存を指示\n終了", &CMainFrame::OnAppExit},
    {ID_VIEW_TOOLBAR, "ID_VIEW_TOOLBAR", "ツール バーの 表示/非表示\nツール バーの表示切り替え",
     &CMainFrame::OnViewToolbar},
    {ID_VIEW_STATUS_BAR, "ID_VIEW_STATUS_BAR", "ステータス バーの 表示/非表示\nステータス バーの表示切り替え",
     &CMainFrame::OnViewStatusBar},
};

// The worker's result message.
const CMainFrame::MessageHandler CMainFrame::s_pfnWorkerDone = &CMainFrame::OnWorkerDone;

namespace {

constexpr unsigned POPUP = 0;        // starts a pop-up of the menu bar
constexpr unsigned SEPARATOR = ~0u;  // a separator line

struct MenuItem {
    unsigned id;
    const char* text;
};

// Menu bar, in order.
const MenuItem s_menuBar[] = {
    {POPUP, "ファイル(&F)"},
    {ID_FILE_ADD, "JavaScriptファイル追加(&O)"},
    {ID_FOLDER_ADD, "フォルダを追加(&F)..."},
    {ID_LIST_CLEAR, "リストを全削除(&A)"},
    {ID_LIST_DELETE, "選択行をリストから削除(&D)"},
    {SEPARATOR, nullptr},
    {ID_APP_EXIT, "アプリケーションの終了(&X)"},
    {POPUP, "サイズ圧縮(&C)"},
    {ID_COMPRESS_START, "サイズ圧縮開始(&C)"},
    {ID_COMPRESS_STOP, "圧縮を強制停止(&P)"},
    {SEPARATOR, nullptr},
    {ID_RESTORE_ALL, "全ファイルを圧縮前に戻す。(&B)"},
    {ID_BACKUP_HISTORY, "バックアップ履歴(&H)..."},
    {POPUP, "設定(&S)"},
    {ID_SETTING, "設定(&S)"},
    {POPUP, "表示(&V)"},
    {ID_VIEW_TOOLBAR, "ツール バー(&T)"},
    {ID_VIEW_STATUS_BAR, "ステータス バー(&S)"},
    {POPUP, "ヘルプ(&H)"},
    {ID_APP_ABOUT, "バージョン情報 Ulvaro(&A)..."},
};

// Keys of the commands: adding files, starting and stopping a run.
const std::pair<unsigned, QKeyCombination> s_shortcuts[] = {
    {ID_FILE_ADD, Qt::CTRL | Qt::Key_O},
    {ID_COMPRESS_START, QKeyCombination(Qt::Key_F5)},
    {ID_COMPRESS_STOP, Qt::SHIFT | Qt::Key_F5},
};

// The list's context menu.
const MenuItem s_listPopup[] = {
    {ID_LIST_DELETE, "このファイルをリストから削除"},
    {ID_FILE_VIEW, "ファイル内容表示"},
    {ID_COMPRESS_SELECTED, "このファイルのみサイズ圧縮"},
    {ID_RESTORE_FILE, "このファイルを圧縮前に戻す"},
};

// Toolbar buttons: the desktop theme's picture where it has one, ours otherwise.
struct ToolButton {
    unsigned id;
    const char* themeIcon;
    const char* ownIcon;
};
const ToolButton s_toolBar[] = {
    {ID_FILE_ADD, "list-add", ":/icons/add.png"},
    {ID_LIST_CLEAR, "edit-clear", ":/icons/clear.png"},
    {SEPARATOR, nullptr, nullptr},
    {ID_COMPRESS_START, "media-playback-start", ":/icons/compress-all.png"},
    {ID_COMPRESS_STOP, "process-stop", ":/icons/stop.png"},
    {SEPARATOR, nullptr, nullptr},
    {ID_SETTING, "preferences-system", ":/icons/settings.png"},
};

// Status-bar indicators after the message pane, in the order of LockKey.
const char* const s_lockPaneTexts[3] = {"CAP", "NUM", "SCRL"};

const char* const s_idleText = "レディ";

QString Utf8(const char* s) { return QString::fromUtf8(s); }

// Alt pressed and released alone takes the focus to the menu bar, whatever the
// desktop's style would do.
class CMenuBarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

const CMainFrame::CommandEntry* CMainFrame::FindCommand(unsigned id) {
    for (const CommandEntry& command : s_commands)
        if (command.id == id) return &command;
    return nullptr;
}

QAction* CMainFrame::MakeAction(unsigned id, const char* text) {
    auto* action = new QAction(Utf8(text), this);
    const CommandEntry* command = FindCommand(id);
    if (command != nullptr) {
        action->setObjectName(Utf8(command->name));
        if (command->strings != nullptr) {
            const QString strings = Utf8(command->strings);
            const qsizetype newline = strings.indexOf(QLatin1Char('\n'));
            action->setStatusTip(newline < 0 ? strings : strings.left(newline));
            if (newline >= 0) action->setToolTip(strings.mid(newline + 1));
        }
    }
    action->setIconVisibleInMenu(false);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return action;
}

void CMainFrame::CreateMenus() {
    QMenu* popup = nullptr;
    for (const MenuItem& item : s_menuBar) {
        if (item.id == POPUP) {
            popup = menuBar()->addMenu(Utf8(item.text));
            connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        } else if (popup == nullptr) {
            continue;  // the table starts with a pop-up
        } else if (item.id == SEPARATOR) {
            popup->addSeparator();
        } else {
            QAction* action = MakeAction(item.id, item.text);
            if (item.id == ID_VIEW_TOOLBAR || item.id == ID_VIEW_STATUS_BAR) action->setCheckable(true);
            popup->addAction(action);
            m_actions.emplace_back(item.id, action);
        }
    }

    m_pListPopup = new QMenu(this);
    m_pListPopup->setObjectName(QStringLiteral("IDR_LIST_POPUP"));
    connect(m_pListPopup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    for (const MenuItem& item : s_listPopup) {
        QAction* action = MakeAction(item.id, item.text);
        action->setObjectName(action->objectName() + QStringLiteral("_POPUP"));
        m_pListPopup->addAction(action);
        m_popupActions.emplace_back(item.id, action);
    }

    // The framework's file-open command has no key: Ctrl+O adds files, as the menu shows.
    QAction* open = MakeAction(ID_FILE_OPEN, "");
    addAction(open);
    m_actions.emplace_back(ID_FILE_OPEN, open);
    // The usual keys of the commands, shown beside them in the menus.
    for (const auto& [id, key] : s_shortcuts) {
        QAction* action = FindAction(id);
        if (action == nullptr) continue;
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
    }

    // F10, like Alt alone, takes the focus to the menu bar with its first title lit.
    auto* style = new CMenuBarStyle;
    style->setParent(this);  // goes after the menu bar, which was made first
    menuBar()->setStyle(style);
    auto* focusMenuBar = new QAction(this);
    focusMenuBar->setObjectName(QStringLiteral("focusMenuBar"));
    focusMenuBar->setShortcut(QKeySequence(Qt::Key_F10));
    focusMenuBar->setShortcutContext(Qt::WindowShortcut);
    connect(focusMenuBar, &QAction::triggered, this, &CMainFrame::FocusMenuBar);
    addAction(focusMenuBar);
}

// The menu bar enters its keyboard mode when it sees Alt pressed and released alone;
// F10 hands it that same pair of events.
void CMainFrame::FocusMenuBar() {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != this) target = this;
    // Unaccepted, so that they travel up to the window, where the menu bar watches.
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    press.ignore();
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    release.ignore();
    QApplication::sendEvent(target, &release);
}

BOOL CMainFrame::CreateToolBar() {
    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("toolBar"));
    m_wndToolBar->setIconSize(QSize(16, 16));
    m_wndToolBar->setMovable(false);
    m_wndToolBar->setFloatable(false);
    m_wndToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_wndToolBar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    for (const ToolButton& button : s_toolBar) {
        if (button.id == SEPARATOR) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* action = FindAction(button.id);
        if (action == nullptr) return FALSE;
        action->setIcon(QIcon::fromTheme(Utf8(button.themeIcon), QIcon(Utf8(button.ownIcon))));
        m_wndToolBar->addAction(action);
    }
    return TRUE;
}

BOOL CMainFrame::CreateStatusBar() {
    m_wndStatusBar = statusBar();
    m_wndStatusBar->setObjectName(QStringLiteral("statusBar"));
    m_pMessagePane = new CStatusPane(Utf8(s_idleText), m_wndStatusBar);
    m_pMessagePane->setObjectName(QStringLiteral("messagePane"));
    m_wndStatusBar->addWidget(m_pMessagePane, 1);
    // How far a run or a restore of all files is, beside the message; hidden otherwise.
    m_pProgressPane = new QLabel(m_wndStatusBar);
    m_pProgressPane->setObjectName(QStringLiteral("progressPane"));
    m_pProgressPane->hide();
    m_wndStatusBar->addPermanentWidget(m_pProgressPane);
    for (int i = 0; i < 3; ++i) {
        m_pLockPanes[i] = new QLabel(Utf8(s_lockPaneTexts[i]), m_wndStatusBar);
        m_pLockPanes[i]->setObjectName(Utf8(s_lockPaneTexts[i]));
        m_pLockPanes[i]->setFrameShape(QFrame::Panel);
        m_pLockPanes[i]->setFrameShadow(QFrame::Sunken);
        m_pLockPanes[i]->setAlignment(Qt::AlignCenter);
        m_pLockPanes[i]->setMinimumWidth(m_pLockPanes[i]->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
        m_wndStatusBar->addPermanentWidget(m_pLockPanes[i]);
    }
    UpdateLockPanes();
    // The lock keys light their panes only where the system tells their state.
    BOOL on[3];
    if (ReadLockKeyStates(on)) {
        connect(&m_lockTimer, &QTimer::timeout, this, &CMainFrame::UpdateLockPanes);
        m_lockTimer.start(300);
    }
    return TRUE;
}

void CMainFrame::UpdateLockPanes() {
    BOOL on[3];
    ReadLockKeyStates(on);
    for (int i = 0; i < 3; ++i)
        if (m_pLockPanes[i] != nullptr) m_pLockPanes[i]->setEnabled(on[i] != 0);
}

// An empty message gives the pane back its idle text, as after start.
void CMainFrame::SetMessageText(const CString& text) {
    if (m_pMessagePane == nullptr) return;
    m_pMessagePane->SetFullText(text.IsEmpty() ? Utf8(s_idleText) : TextToQt(text));
}

CString CMainFrame::GetMessageText() const {
    if (m_pMessagePane == nullptr) return CString();
    return TextFromQt(m_pMessagePane->FullText());
}

QAction* CMainFrame::FindAction(unsigned id) const {
    for (const auto& [actionId, action] : m_actions)
        if (actionId == id) return action;
    return nullptr;
}

QAction* CMainFrame::FindPopupAction(unsigned id) const {
    for (const auto& [actionId, action] : m_popupActions)
        if (actionId == id) return action;
    return nullptr;
}

BOOL CMainFrame::IsCommandEnabled(unsigned id) const {
    const CommandEntry* command = FindCommand(id);
    if (command == nullptr || command->handler == nullptr) return FALSE;
    const BOOL idle = m_workspace.m_run.m_nRunMode == RUN_IDLE;
    const BOOL busy = m_workspace.m_run.IsBusy();
    const int row = m_pView ? m_pView->GetSelectedIndex() : -1;
    // Commands on the selected rows need one row they apply to.
    BOOL anyUnprocessed = FALSE, anyProcessed = FALSE;
    if (m_pView != nullptr) {
        for (const CFileEntry* entry : m_pView->GetSelectedEntries()) {
            if (entry->m_bProcessed != 0)
                anyProcessed = TRUE;
            else
                anyUnprocessed = TRUE;
        }
    }
    const BOOL hasEntries = m_workspace.m_fileList.GetCount() > 0;
    switch (id) {
    case ID_FILE_ADD: return idle;
    case ID_FOLDER_ADD: return idle;
    // No row goes, and no run starts, while a worker still holds files or results,
    // as it does for a while after a force stop.
    case ID_LIST_CLEAR: return idle && !busy && hasEntries;
    case ID_LIST_DELETE: return idle && !busy && row >= 0;
    case ID_COMPRESS_START: return idle && !busy && hasEntries;
    case ID_COMPRESS_SELECTED: return idle && !busy && anyUnprocessed;
    case ID_COMPRESS_STOP: return !idle;
    case ID_SETTING: return idle;
    case ID_FILE_VIEW: return idle && row >= 0;
    case ID_RESTORE_ALL: return idle && !busy && m_workspace.m_fileList.HasProcessed();
    case ID_RESTORE_FILE: return idle && !busy && anyProcessed;
    case ID_BACKUP_HISTORY: return idle && !busy;
    default: return TRUE;  // the framework's commands: always available
    }
}

void CMainFrame::UpdateCommandUI() {
    for (const auto& [id, action] : m_actions) action->setEnabled(IsCommandEnabled(id));
    for (const auto& [id, action] : m_popupActions) action->setEnabled(IsCommandEnabled(id));
    if (QAction* toolbar = FindAction(ID_VIEW_TOOLBAR); toolbar && m_wndToolBar)
        toolbar->setChecked(!m_wndToolBar->isHidden());
    if (QAction* status = FindAction(ID_VIEW_STATUS_BAR); status && m_wndStatusBar)
        status->setChecked(!m_wndStatusBar->isHidden());
}

void CMainFrame::OnCommand(unsigned id) {
    if (IsCommandEnabled(id)) CallCommandHandler(id);
    UpdateCommandUI();
}

BOOL CMainFrame::CallCommandHandler(unsigned id) {
    const CommandEntry* command = FindCommand(id);
    if (command == nullptr || command->handler == nullptr) return FALSE;
    (this->*(command->handler))();
    return TRUE;
}

void CMainFrame::TrackListPopup(const QPoint& screenPoint) {
    UpdateCommandUI();
    m_pListPopup->exec(screenPoint);
}

void CMainFrame::OnAppExit() { close(); }

void CMainFrame::OnAppAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CMainFrame::OnViewToolbar() { m_wndToolBar->setHidden(!m_wndToolBar->isHidden()); }

void CMainFrame::OnViewStatusBar() { m_wndStatusBar->setHidden(!m_wndStatusBar->isHidden()); }
