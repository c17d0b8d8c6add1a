// The main frame's life: creation, activation, closing, posted messages and drops.
#include "app/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

#include "app/UlvaroView.h"
#include "jobs/BackupRoot.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Wnd.h"
#include "util/FileHelpers.h"

namespace {
const char* const kMessageSettingsLinkLeadsOut =
    "[ %s ]\n設定ファイルは、そのフォルダの外のファイルへのシンボリックリンクです。\n"
    "リンク先のファイルは変更しません。設定とファイルリストは保存されません。";
}  // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("CMainFrame"));
    m_recheckTimer.setObjectName(QStringLiteral("recheckTimer"));
    connect(&m_recheckTimer, &QTimer::timeout, this, [this] {
        OnTimer(RECHECK_TIMER_ID);
        UpdateCommandUI();
    });
    AfxSetMainWnd(this);
    RecordSettingsWrites();
}

CMainFrame::~CMainFrame() {
    m_recheckTimer.stop();
    m_lockTimer.stop();
    if (AfxGetMainWnd() == this) AfxSetMainWnd(nullptr);
}

int CMainFrame::OnCreate() {
    // The frame's contents: the list view.
    m_pView = new CUlvaroView(this);
    auto* model = new CFileListModel(m_workspace.m_fileList, m_pView);
    model->SetGzipRequest([this](unsigned id) { return m_workspace.CountGzipSizes(id); });
    m_pView->SetListModel(model);
    setCentralWidget(m_pView);
    m_pView->OnInitialUpdate();
    connect(m_pView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CMainFrame::UpdateCommandUI);

    CreateMenus();
    if (!CreateToolBar()) return -1;
    if (!CreateStatusBar()) return -1;
    setWindowTitle(QStringLiteral("Ulvaro"));

    ReportSettingsLinkLeadingOut();
    // The list is read first: the question about a settings file from elsewhere names
    // its files outside its folder, and nothing may be written before it is answered.
    // A list the settings keep hidden at start is still read, so that it is written back.
    m_workspace.m_setting.LoadList(m_workspace.m_setting.GetAutoSave() != 0 ? m_workspace.m_fileList
                                                                            : m_workspace.m_hiddenList);
    ApplySettingsTrust();
    if (m_workspace.m_setting.GetBackupFolder().IsEmpty() && !SetUpBackupFolder()) return -1;

    PlaceWindow();
    setAcceptDrops(true);
    UpdateCommandUI();
    return 0;
}

// Without a configured backup folder the folder "backup" beside the program is used,
// created if needed and saved at once.
CString CMainFrame::DefaultBackupFolder() const { return JoinPath(GetModuleFolder(), "backup"); }

BOOL CMainFrame::SetUpBackupFolder() {
    const CString folder = DefaultBackupFolder();
    CString message;
    if (!PrepareBackupRoot(folder, message)) {
        AfxMessageBox(message, MB_OK);
        return FALSE;
    }
    m_workspace.m_setting.SetBackupFolder(folder);
    m_workspace.m_setting.Save();
    return TRUE;
}

// A settings file that links to a file outside its folder is used as it reads, but
// never written (the profile functions refuse): the user is told once at start.
void CMainFrame::ReportSettingsLinkLeadingOut() {
    if (!IsProfileLinkLeadingOut()) return;
    CString text;
    text.Format(kMessageSettingsLinkLeadsOut, GetProfileFileName().GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::CenterOnScreen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

BOOL CMainFrame::PostMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
    const bool queued = QMetaObject::invokeMethod(
        this, [this, msg, wParam, lParam] { DispatchMessage(msg, wParam, lParam); }, Qt::QueuedConnection);
    return queued ? TRUE : FALSE;
}

void CMainFrame::DispatchMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER && s_pfnWorkerDone != nullptr) (this->*s_pfnWorkerDone)(wParam, lParam);
    if (msg == WM_RESTORE_EVENTS) OnRestoreDone(wParam, lParam);
    if (msg == WM_GZIP_SIZES) m_workspace.OnGzipSizes();
    UpdateCommandUI();
}

// The list view is filled at the first activation of any kind. Showing the window
// counts as one: without a window manager (a bare X server) or on the offscreen
// platform a window may never be activated, and the rows must appear anyway.
void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Placed once more now that the window's frame has its real size.
    if (!m_bListShown) m_bPlacementRestored ? KeepOnScreen() : CenterOnScreen();
    OnActivate();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) OnActivate();
}

void CMainFrame::OnActivate() {
    if (m_bListShown || m_pView == nullptr) return;
    ShowFileList();
    m_bListShown = TRUE;
    UpdateCommandUI();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A run or a restore under way is stopped only when the user agrees.
    if (m_workspace.m_run.m_nRunMode != RUN_IDLE && !Question("処理中です。処理を中止して終了しますか？")) {
        event->ignore();
        return;
    }
    emit closing();
    OnClose();
    emit listSaved();
    event->accept();
}

// The list is written at every close, whatever the settings say and whether or not
// a run is in progress; a run is ended first (the file in the engine is finished and
// thrown away, the temporary files go), so the list shows what is on disk.
void CMainFrame::OnClose() {
    m_workspace.m_run.Shutdown();
    SaveFileList();
    SaveWindowPlacement();
    m_workspace.ReportListSaveFailure();
}

namespace {

// The local files and folders of a drop from a file manager, as byte paths. The path
// is decoded from the URL's percent-encoded form, so a name that is not valid UTF-8
// keeps its bytes.
std::vector<CString> DroppedPaths(const QMimeData* data) {
    std::vector<CString> paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (bytes.isEmpty()) continue;
        paths.emplace_back(bytes.constData(), static_cast<int>(bytes.size()));
    }
    return paths;
}

}  // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const std::vector<CString> paths = DroppedPaths(event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    OnDropFiles(paths);
    UpdateCommandUI();
}

void CMainFrame::OpenFiles(const std::vector<CString>& paths) {
    OnActivate();
    OnDropFiles(paths);
    UpdateCommandUI();
}

void CMainFrame::BringToFront() {
    if (isMinimized() || isMaximized()) showNormal();
    show();
    raise();
    activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}
