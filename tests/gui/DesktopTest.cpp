// Ulvaro as an installed desktop program: where it keeps its files when it may not
// write beside itself, the option that puts the settings in the user's folder, Qt's
// Japanese texts in the standard dialogs, the filters of both file dialogs, the
// keyboard's ways to the context menu and the menu bar, the selection after a
// delete, the shortened status text, and the frames and icons of dialogs.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/AboutDlg.h"
#include "app/DlgSetting.h"
#include "app/StatusPane.h"
#include "app/UlvaroApp.h"
#include "app/UlvaroView.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "tests/gui/support/FrameTestSupport.h"
#include "util/FileHelpers.h"
#include "util/SettingsTrust.h"

namespace {

// Sets an environment variable for the life of the object, then puts it back.
class CEnvOverride {
public:
    CEnvOverride(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~CEnvOverride() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    CEnvOverride(const CEnvOverride&) = delete;
    CEnvOverride& operator=(const CEnvOverride&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Runs action; the first widget that find returns while it runs is handed to check
// and then closed. Returns whether such a widget appeared.
bool WhileShown(const std::function<QWidget*()>& find, const std::function<void()>& action,
                const std::function<void(QWidget*)>& check) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* widget = find();
        if (widget == nullptr || seen) return;
        seen = true;
        poll.stop();
        check(widget);
        widget->close();
    });
    poll.start();
    action();
    return seen;
}

QWidget* ModalWidget() { return QApplication::activeModalWidget(); }
QWidget* PopupWidget() { return QApplication::activePopupWidget(); }

// Names the dialog's list shows for its folder, sorted, joined by commas.
QString ListedNames(const QFileDialog* dialog) {
    QStringList names;
    const auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (view == nullptr || view->model() == nullptr) return QString();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    names.sort();
    return names.join(QLatin1Char(','));
}

// Chooses a filter with the arrow keys in the dialog's list of filters, as a user can.
void ChooseFilter(QFileDialog* dialog, const QString& filter) {
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(combo != nullptr);
    const int index = combo->findText(filter);
    QVERIFY(index >= 0);
    while (combo->currentIndex() != index)
        QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
}

// A frame listing the files f0.js, f1.js, f2.js of the test folder.
std::unique_ptr<CMainFrame> FrameWithThreeFiles(CFrameTestEnv& env) {
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    if (!frame) return frame;
    for (int i = 0; i < 3; ++i) frame->AddFile(env.MakeFile(QStringLiteral("f%1.js").arg(i), "var a;\n"));
    return frame;
}

// No half of a surrogate pair stands alone.
bool WholeCharacters(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return false;
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

bool HasMinMaxButtons(const QWidget* widget) {
    return (widget->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) != 0;
}

// A user other than root to start the program as, or none.
bool FindOtherUser(uid_t& uid, gid_t& gid) {
    const passwd* user = ::getpwnam("nobody");
    if (user == nullptr || user->pw_uid == 0) return false;
    uid = user->pw_uid;
    gid = user->pw_gid;
    return true;
}

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void writableProgramFolderIsUsed();
    void unwritableProgramFolderAsAnotherUser();
    void settingsFileLocation_data();
    void settingsFileLocation();
    void standardDialogsAreJapanese();
    void programDialogListsExecutables();
    void keyboardContextMenuOpensAtTheRow_data();
    void keyboardContextMenuOpensAtTheRow();
    void keysTakeFocusToMenuBar_data();
    void keysTakeFocusToMenuBar();
    void nothingSelectedAfterDelete();
    void statusTextKeepsItsEnd_data();
    void statusTextKeepsItsEnd();
    void dialogsHaveNoMinMaxAndBoxesWarn();
};

// Where the user may write beside the program (a build tree), that is the program's
// folder, and no data folder is made for the user.
void DesktopTest::writableProgramFolderIsUsed() {
    QTemporaryDir data;
    QVERIFY(data.isValid());
    CEnvOverride xdg("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCOMPARE(ToQt(GetModuleFolder()), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    QVERIFY(!QFileInfo::exists(data.filePath(QStringLiteral("ulvaro"))));
}

// The program started as another user from a folder that user may not write to:
// backups go to that user's data folder, nothing is written beside the program, and
// the settings file in the working folder lists the file of the command line.
void DesktopTest::unwritableProgramFolderAsAnotherUser() {
    if (::geteuid() != 0) QSKIP("needs root to start the program as another user");
    uid_t uid = 0;
    gid_t gid = 0;
    if (!FindOtherUser(uid, gid)) QSKIP("no user other than root (nobody) on this system");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) QSKIP("setpriv is not installed");
    const QString program = QStringLiteral(ULVARO_BINARY_DIR "/ulvaro");
    if (!QFileInfo(program).isExecutable()) QSKIP("the program is not built");
    QFileInfo programFolder(QFileInfo(program).absolutePath());
    if (programFolder.permissions() & QFileDevice::WriteOther) QSKIP("the build folder is writable for every user");
    for (QDir up(programFolder.absoluteFilePath());;) {
        if (!(QFileInfo(up.absolutePath()).permissions() & QFileDevice::ExeOther))
            QSKIP("the build folder cannot be reached by other users");
        if (!up.cdUp()) break;
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/tmp")) && QDir().mkpath(work));
    const QString script = work + QStringLiteral("/a.js");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("function add(first, second) {\n    return first + second;\n}\n");
    file.close();
    for (const QString& path : {home, home + QStringLiteral("/tmp"), work, script})
        QVERIFY(::chown(QFile::encodeName(path).constData(), uid, gid) == 0);
    const QStringList beside = QDir(programFolder.absoluteFilePath()).entryList(QDir::AllEntries | QDir::Hidden);

    QProcess process;
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(setpriv, {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                            QStringLiteral("--clear-groups"), program, QStringLiteral("a.js")});
    QVERIFY(process.waitForStarted());
    // Up, with the file added, once it listens for later starts.
    const QString socket = home + QStringLiteral("/tmp/ulvaro-%1/Ulvaro-%1").arg(uid);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) || process.state() == QProcess::NotRunning, 60000);
    QVERIFY2(process.state() == QProcess::Running, process.readAll().constData());
    process.terminate();  // SIGTERM, as at a logout
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    const QString backup = home + QStringLiteral("/.local/share/ulvaro/backup");
    QVERIFY(QFileInfo(backup).isDir());
    QCOMPARE(QFileInfo(backup).ownerId(), uid);
    QCOMPARE(QDir(programFolder.absoluteFilePath()).entryList(QDir::AllEntries | QDir::Hidden), beside);
    QFile ini(work + QStringLiteral("/Ulvaro.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    QCOMPARE(IniValue(settings, QStringLiteral("Folder"), QStringLiteral("Backup")), backup);
    QVERIFY2(settings.contains(QFile::encodeName(QLatin1Char('=') + script + QLatin1Char('\n'))), settings.constData());
}

void DesktopTest::settingsFileLocation_data() {
    QTest::addColumn<bool>("userSettings");
    QTest::newRow("current folder") << false;
    QTest::newRow("--user-settings") << true;
}

// The program's own start-up with and without the option of the desktop entry: the
// settings file that it reads and that the list reaches at the end.
void DesktopTest::settingsFileLocation() {
    QFETCH(bool, userSettings);
    CFrameTestEnv env;
    QVERIFY(env.IsValid());
    const QString config = ToQt(env.Path(QStringLiteral("config")));
    CEnvOverride xdg("XDG_CONFIG_HOME", QFile::encodeName(config));
    CEnvOverride tmp("TMPDIR", QFile::encodeName(ToQt(env.MakeFolder(QStringLiteral("tmp")))));
    CEnvOverride runtime("XDG_RUNTIME_DIR", QByteArray());  // lock and socket in that folder too
    const QString userIni = config + QStringLiteral("/ulvaro/Ulvaro.ini");
    const QString cwdIni = env.IniPath();
    const QString backup = ToQt(env.MakeFolder(QStringLiteral("backup")));
    // The settings name a backup root, so nothing is made beside the test program.
    const QString chosenIni = userSettings ? userIni : cwdIni;
    QVERIFY(QDir().mkpath(QFileInfo(chosenIni).absolutePath()));
    QFile seed(chosenIni);
    QVERIFY(seed.open(QIODevice::WriteOnly));
    const QByteArray seeded = ("[Folder]\nBackup=" + backup + "\n").toUtf8();
    seed.write(seeded);
    seed.close();
    RecordSettingsWritten(Bytes(chosenIni), seeded.toStdString());  // the user's own file
    const CString script = env.MakeFile(QStringLiteral("a.js"), "var a = 1;\n");

    QStringList arguments = {QStringLiteral("ulvaro")};
    if (userSettings) arguments << QStringLiteral("--user-settings");
    arguments << ToQt(script);
    {
        CUlvaroApp app;
        QVERIFY(app.InitInstance(arguments));
        QCOMPARE(ToQt(GetProfileFileName()), chosenIni);
        CMainFrame* frame = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<CMainFrame*>(widget)) frame = found;
        QVERIFY(frame != nullptr);
        QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 1);
        frame->close();  // writes the list
    }
    QFile ini(chosenIni);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    QVERIFY2(settings.contains(QByteArray("=") + script.GetString() + "\n"), settings.constData());
    QCOMPARE(IniValue(settings, QStringLiteral("Folder"), QStringLiteral("Backup")), backup);
    if (userSettings)
        QVERIFY(!QFileInfo::exists(cwdIni));
    else
        QVERIFY(!QFileInfo::exists(userIni));
}

// The add-files dialog, Qt's own, speaks Japanese: its buttons and labels carry no
// English text; it offers every file besides the pattern and "*.*".
void DesktopTest::standardDialogsAreJapanese() {
    QVERIFY2(LoadStandardDialogTexts(), "Qt's Japanese translations (qt6-translations-l10n) are not installed");
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    const FileDialogHook hook = SetFileDialogHook(nullptr);
    QStringList texts;
    QStringList filters;
    bool minMax = true;
    const bool shown =
        WhileShown([] { return qobject_cast<QFileDialog*>(ModalWidget()); }, [&] { frame->OnAddFiles(); },
                   [&](QWidget* widget) {
                       auto* dialog = static_cast<QFileDialog*>(widget);
                       filters = dialog->nameFilters();
                       minMax = HasMinMaxButtons(dialog);
                       const auto* buttons = dialog->findChild<QDialogButtonBox*>();
                       QVERIFY(buttons != nullptr);
                       for (const QAbstractButton* button : buttons->buttons()) texts << button->text();
                       for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
                           const auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
                           QVERIFY2(label != nullptr, name);
                           texts << label->text();
                       }
                   });
    SetFileDialogHook(hook);
    QVERIFY(shown);
    QCOMPARE(texts.size(), 5);
    for (const QString& text : texts) {
        QVERIFY2(
            !text.contains(QRegularExpression(QStringLiteral("\\b(Open|Cancel|Look in|File name|Files of type)\\b"))),
            qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"))),
                 qPrintable(text));
    }
    QCOMPARE(filters,
             QStringList({U("JavaScriptファイル (*.js)"), U("すべてのファイル (*.*)"), U("すべてのファイル (*)")}));
    QVERIFY(!minMax);
}

// The settings' program dialog opens on the files the user may run (and folders);
// the quoted filters and every file remain to choose.
void DesktopTest::programDialogListsExecutables() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    const CString runnable = env.MakeFile(QStringLiteral("viewer"), "#!/bin/sh\n");
    QVERIFY(::chmod(runnable, 0755) == 0);
    env.MakeFile(QStringLiteral("notes.txt"), "text\n");
    env.MakeFile(QStringLiteral("README"), "text\n");
    env.MakeFolder(QStringLiteral("bin"));
    const QString folder = QFileInfo(ToQt(runnable)).absolutePath();
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    CSetting& setting = frame->m_workspace.m_setting;
    CDlgSetting dlg(setting, frame.get());
    dlg.show();
    dlg.findChild<QRadioButton*>(QStringLiteral("IDC_OPEN_PROGRAM"))->click();

    const FileDialogHook hook = SetFileDialogHook(nullptr);
    QString firstFilter;
    QString onOpen, allFiles, dotted;
    const bool shown = WhileShown(
        [&] {
            QWidget* modal = ModalWidget();
            return modal != &dlg ? qobject_cast<QFileDialog*>(modal) : nullptr;
        },
        [&] { dlg.findChild<QPushButton*>(QStringLiteral("IDC_PROGRAM_BROWSE"))->click(); },
        [&](QWidget* widget) {
            auto* dialog = static_cast<QFileDialog*>(widget);
            firstFilter = dialog->selectedNameFilter();
            dialog->setDirectory(folder);
            // The dialog's model reads the folder on a thread of its own.
            QTRY_COMPARE_WITH_TIMEOUT(ListedNames(dialog), QStringLiteral("backup,bin,viewer"), 60000);
            onOpen = ListedNames(dialog);
            ChooseFilter(dialog, U("すべてのファイル (*)"));
            QTRY_COMPARE_WITH_TIMEOUT(ListedNames(dialog),
                                      QStringLiteral("README,Ulvaro.ini,backup,bin,notes.txt,viewer"), 60000);
            allFiles = ListedNames(dialog);
            ChooseFilter(dialog, U("すべてのファイル (*.*)"));
            QTRY_VERIFY_WITH_TIMEOUT(!ListedNames(dialog).contains(QStringLiteral("README")), 60000);
            dotted = ListedNames(dialog);
        });
    SetFileDialogHook(hook);
    QVERIFY(shown);
    QCOMPARE(firstFilter, U("実行可能ファイル (*)"));
    QCOMPARE(onOpen, QStringLiteral("backup,bin,viewer"));
    QCOMPARE(allFiles, QStringLiteral("README,Ulvaro.ini,backup,bin,notes.txt,viewer"));
    QVERIFY2(dotted.contains(QStringLiteral("notes.txt")) && !dotted.contains(QStringLiteral("viewer")),
             qPrintable(dotted));
}

void DesktopTest::keyboardContextMenuOpensAtTheRow_data() {
    QTest::addColumn<bool>("shiftF10");
    QTest::newRow("Shift+F10") << true;
    QTest::newRow("Menu key") << false;
}

// From the keyboard the context menu opens at the selected row, not at the mouse,
// and offers the commands for that row.
void DesktopTest::keyboardContextMenuOpensAtTheRow() {
    QFETCH(bool, shiftF10);
    CFrameTestEnv env;
    auto frame = FrameWithThreeFiles(env);
    QVERIFY(frame);
    CUlvaroView* view = frame->GetActiveView();
    QCOMPARE(view->GetItemCount(), 3);
    view->SelectRow(2);
    view->setFocus();
    const QRect cell = view->visualRect(view->model()->index(2, 0));
    const QRect row(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    // The mouse rests far from the row.
    const QPoint mouse = view->viewport()->mapToGlobal(QPoint(view->viewport()->width() - 5, 2));
    QCursor::setPos(mouse);

    QRect menu;
    bool deleteEnabled = false;
    const bool shown = WhileShown([] { return qobject_cast<QMenu*>(PopupWidget()); },
                                  [&] {
                                      if (shiftF10) {
                                          QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
                                      } else {
                                          QContextMenuEvent event(QContextMenuEvent::Keyboard,
                                                                  view->viewport()->mapFromGlobal(mouse), mouse);
                                          QApplication::sendEvent(view->viewport(), &event);
                                      }
                                  },
                                  [&](QWidget* widget) {
                                      menu = widget->geometry();
                                      deleteEnabled = frame->FindPopupAction(ID_LIST_DELETE)->isEnabled();
                                  });
    QVERIFY(shown);
    QVERIFY2(menu.top() >= row.top() && menu.top() <= row.bottom(), "the menu does not open at the selected row");
    QVERIFY(!menu.contains(mouse));
    QVERIFY(deleteEnabled);
}

void DesktopTest::keysTakeFocusToMenuBar_data() {
    QTest::addColumn<bool>("f10");
    QTest::newRow("F10") << true;
    QTest::newRow("Alt alone") << false;
}

// F10, and Alt pressed and released alone, light the first title of the menu bar and
// give it the focus, without opening a menu; Escape gives the focus back.
void DesktopTest::keysTakeFocusToMenuBar() {
    QFETCH(bool, f10);
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    CUlvaroView* view = frame->GetActiveView();
    view->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view));
    if (f10) {
        QTest::keyClick(view, Qt::Key_F10);
    } else {
        QTest::keyPress(view, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(view, Qt::Key_Alt, Qt::NoModifier);
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frame->menuBar()));
    QVERIFY(frame->menuBar()->activeAction() != nullptr);
    QCOMPARE(frame->menuBar()->activeAction()->text(), U("ファイル(&F)"));
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    QTest::keyClick(frame->menuBar(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view));
}

// After a delete no row is selected, so a second delete removes nothing the user
// did not choose.
void DesktopTest::nothingSelectedAfterDelete() {
    CFrameTestEnv env;
    auto frame = FrameWithThreeFiles(env);
    QVERIFY(frame);
    CUlvaroView* view = frame->GetActiveView();
    QCOMPARE(view->GetItemCount(), 3);
    view->setFocus();
    view->SelectRow(1);
    frame->OnCommand(ID_LIST_DELETE);
    QCOMPARE(view->GetItemCount(), 2);
    QCOMPARE(view->GetSelectedIndex(), -1);
    QVERIFY(!frame->IsCommandEnabled(ID_LIST_DELETE));
    frame->OnCommand(ID_LIST_DELETE);
    QCOMPARE(view->GetItemCount(), 2);
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 2);
    // Nor is a row current: the arrow keys start again from the top, not from the
    // deleted row's neighbour.
    QVERIFY(!view->currentIndex().isValid());
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->GetSelectedIndex(), 0);
    QVERIFY(env.TakeMessages().isEmpty());
}

void DesktopTest::statusTextKeepsItsEnd_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("ascii") << QStringLiteral(
        "/home/user/projects/website/static/javascript/vendor/libraries/"
        "some-long-library-name/dist/library.min.js");
    QTest::newRow("japanese") << U(
        "/home/user/ドキュメント/ウェブサイト/スクリプト/ライブラリ/共通部品/"
        "画面表示用の部品/𠮷野家の𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷とても長いファイル名のスクリプト.js");
    QTest::newRow("half-width katakana and spaces")
        << U("/srv/ｳｪﾌﾞ ｻｲﾄ/公開 用/ｽｸﾘﾌﾟﾄ 置き場/ｻﾌﾞ ﾌｫﾙﾀﾞ/"
             "もっと 深い ﾌｫﾙﾀﾞ/main script file.js");
}

// A status text too long for the pane loses the middle of its path, never a part of
// a character and never its last word "を処理中"; the whole text stays readable
// from the frame and in the tooltip.
void DesktopTest::statusTextKeepsItsEnd() {
    QFETCH(QString, path);
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    frame->resize(400, 300);
    auto* pane = frame->findChild<CStatusPane*>(QStringLiteral("messagePane"));
    QVERIFY(pane != nullptr);
    const QString full = path + U(" を処理中");
    frame->SetMessageText(FromQt(full));
    QTRY_VERIFY(pane->width() < pane->fontMetrics().horizontalAdvance(full));
    const QString shown = pane->text();
    QVERIFY2(shown.endsWith(U(" を処理中")), qPrintable(shown));
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY(shown.startsWith(path.left(2)));
    QVERIFY(!shown.contains(QChar::ReplacementCharacter));
    QVERIFY(WholeCharacters(shown));
    QVERIFY(pane->fontMetrics().horizontalAdvance(shown) <= pane->contentsRect().width());
    QCOMPARE(ToQt(frame->GetMessageText()), full);
    QCOMPARE(pane->toolTip(), full);

    // Given room again, the whole text shows.
    frame->resize(1600, 300);
    QTRY_COMPARE(pane->text(), full);
    // An empty message shows the idle text again.
    frame->SetMessageText("");
    QCOMPARE(pane->text(), QString::fromUtf8("レディ"));
}

// Message boxes warn with the warning sign; no dialog or message box offers
// minimise or maximise.
void DesktopTest::dialogsHaveNoMinMaxAndBoxesWarn() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    const MessageBoxHook hook = SetMessageBoxHook(nullptr);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    bool boxMinMax = true;
    // Delete without a selected row asks for one in a box with only OK.
    const bool shown =
        WhileShown([] { return qobject_cast<QMessageBox*>(ModalWidget()); }, [&] { frame->OnDeleteRow(); },
                   [&](QWidget* widget) {
                       auto* box = static_cast<QMessageBox*>(widget);
                       icon = box->icon();
                       caption = box->windowTitle();
                       boxMinMax = HasMinMaxButtons(box);
                   });
    QVERIFY(shown);
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(caption, QStringLiteral("Ulvaro"));
    QVERIFY(!boxMinMax);

    // A box that offers a choice asks with the question sign and Yes/No; closing it
    // without an answer is a No.
    int answer = -1;
    QMessageBox::StandardButtons choices;
    const bool asked = WhileShown([] { return qobject_cast<QMessageBox*>(ModalWidget()); },
                                  [&] { answer = AfxMessageBox("[ a.js ]\nfile changed", MB_YESNO); },
                                  [&](QWidget* widget) {
                                      auto* box = static_cast<QMessageBox*>(widget);
                                      icon = box->icon();
                                      choices = box->standardButtons();
                                  });
    SetMessageBoxHook(hook);
    QVERIFY(asked);
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(choices, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(answer, IDNO);

    CDlgSetting settings(frame->m_workspace.m_setting, frame.get());
    QVERIFY(!HasMinMaxButtons(&settings));
    CAboutDlg about(frame.get());
    QVERIFY(!HasMinMaxButtons(&about));
}

QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
