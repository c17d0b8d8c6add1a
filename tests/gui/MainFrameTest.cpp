// The main frame as the user meets it: first start, menus, toolbar, status bar,
// the list view's look, the enabling of every command, the View toggles, the about
// box, activation and closing.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "app/AboutDlg.h"
#include "app/UlvaroView.h"
#include "platform/MessageBox.h"
#include "tests/gui/support/FrameTestSupport.h"
#include "util/FileHelpers.h"

namespace {

// The ids that enablingTable looks at in each situation. A data row names only the commands it
// expects enabled, so an id listed here and absent from the row is checked to be disabled. An id
// missing here would go unchecked, even if a row named it.
const unsigned s_tenCommands[] = {ID_FILE_ADD,          ID_LIST_CLEAR,    ID_LIST_DELETE, ID_COMPRESS_START,
                                  ID_COMPRESS_SELECTED, ID_COMPRESS_STOP, ID_SETTING,     ID_FILE_VIEW,
                                  ID_RESTORE_ALL,       ID_RESTORE_FILE};

// Separators become "-", so one string list comparison covers the texts, their order and the
// places of the separators.
QStringList ActionTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

}  // namespace

// Each test makes its own CFrameTestEnv first and the frame after it, so the frame is destroyed
// before the environment it works in. The tests drive the frame through its actions, key presses
// and events, then read back the widgets, the settings file and the collected messages. Where a
// run matters, m_nRunMode is set by hand in place of starting one, which leaves the frame in that
// mode for as long as the test needs it.
class MainFrameTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartCreatesBackupFolderAndSettings();
    void takesOverExistingBackupFolderSilently();
    void backupFolderThatCannotBeMadeFailsCreation();
    void menuBarAndContextMenu();
    void promptsAndTooltips();
    void toolBarAndStatusBar();
    void listViewLook();
    // Qt Test calls the function with the _data ending first, then the function of the plain name
    // once for each row it added.
    void enablingTable_data();
    void enablingTable();
    void contextMenuOnRightClick_data();
    void contextMenuOnRightClick();
    void viewTogglesWorkDuringRun();
    void ctrlOAddsFilesAndRunKeysAreShown();
    void aboutBox();
    void activationFillsListOnce();
    void exitWritesListEvenWithoutAutoSave();
    void bringToFrontRestoresTheWindow();
};

// No settings file is written before the frame is made, unlike in the tests that begin with
// WriteIni or WriteIniWithList. What is read back afterwards therefore comes from the start
// itself.
void MainFrameTest::firstStartCreatesBackupFolderAndSettings() {
    CFrameTestEnv env;
    const CString backup = JoinPath(GetModuleFolder(), "backup");
    QDir().rmdir(ToQt(backup));  // only when empty: never throws a user's backups away
    // Taken after the attempt to remove the folder, so it is true only if a folder with something
    // in it was left standing. It serves the failure text below and decides no check.
    const bool existedBefore = PathExists(backup) != 0;

    auto frame = env.CreateFrame();
    QVERIFY(frame);
    QVERIFY(PathExists(backup));
    QVERIFY(IsFolderPath(backup));
    QVERIFY(env.TakeMessages().isEmpty());

    // The settings file is written at once, with all six settings.
    const QByteArray ini = env.ReadIni();
    QCOMPARE(IniValue(ini, "Folder", "Backup"), ToQt(backup));
    // Only a null string fails here. A key that is present with an empty value may pass, as no
    // particular value is expected.
    QVERIFY(!IniValue(ini, "Folder", "OpenedBefore").isNull());
    QCOMPARE(IniValue(ini, "Ext", "Default"), QStringLiteral("*.js"));
    QCOMPARE(IniValue(ini, "Open", "type"), QStringLiteral("1"));
    QCOMPARE(IniValue(ini, "Open", "Program"), QStringLiteral("notepad"));
    QCOMPARE(IniValue(ini, "save", "AutoSave"), QStringLiteral("1"));

    QCOMPARE(frame->windowTitle(), QStringLiteral("Ulvaro"));
    QCOMPARE(frame->size(), QSize(700, 400));
    // Centres of rectangles are whole pixels and get rounded, so the two may differ a little. The
    // distances across and down are added: 1 px each way gives 2 and passes, 2 px across and 1 px
    // down gives 3 and fails.
    const QPoint screenCentre = frame->screen()->availableGeometry().center();
    QVERIFY2((frame->frameGeometry().center() - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("window not centred (existed before: %1)").arg(existedBefore)));
    QCOMPARE(frame->GetActiveView()->GetItemCount(), 0);
    QVERIFY(!frame->IsTimerRunning(RECHECK_TIMER_ID));
    QVERIFY(frame->acceptDrops());
}

// The folder is there but the settings name none. The start has to use the existing folder without
// a message and write its path into the empty entry.
void MainFrameTest::takesOverExistingBackupFolderSilently() {
    CFrameTestEnv env;
    const CString backup = JoinPath(GetModuleFolder(), "backup");
    QDir().mkpath(ToQt(backup));
    env.WriteIni({"[Folder]", "Backup="});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    QVERIFY(env.TakeMessages().isEmpty());
    QCOMPARE(IniValue(env.ReadIni(), "Folder", "Backup"), ToQt(backup));
}

namespace {
// A frame whose program folder is somewhere the test chooses.
class CFrameWithBackupAt : public CMainFrame {
public:
    // The folder is only kept here and not created, so a test can hand over a path at which
    // creation must fail.
    explicit CFrameWithBackupAt(CString folder) : m_folder(std::move(folder)) {}

protected:
    // This takes effect only when the base class asks for the folder after construction, as
    // OnCreate does. A virtual call from the base class constructor would not reach this override.
    CString DefaultBackupFolder() const override { return m_folder; }

private:
    CString m_folder;
};
}  // namespace

// A start without a usable backup folder has to end in OnCreate with -1, one message, and no
// folder recorded in the settings.
void MainFrameTest::backupFolderThatCannotBeMadeFailsCreation() {
    CFrameTestEnv env;
    // A dangling link: nothing exists at the path, and no folder can be made there.
    const CString backup = env.Path("backup");
    // The first argument is the target, the second the link that is made. Creating a folder at a
    // path taken by a link fails whatever the link points to, and it fails for root too, whom a
    // write-protected parent folder would not stop.
    QVERIFY(QFile::link(ToQt(env.Path("nowhere/at/all")), ToQt(backup)));
    CFrameWithBackupAt frame(backup);
    // OnCreate is called directly on a frame the test built itself, so its return value can be
    // compared.
    QCOMPARE(frame.OnCreate(), -1);
    QCOMPARE(env.TakeMessages(), QStringList({QString::fromUtf8("バックアップフォルダの作成に失敗しました。")}));
    // Both a missing key and an empty value pass. What must not appear is the path that could not
    // be made.
    QVERIFY(IniValue(env.ReadIni(), "Folder", "Backup").isEmpty());
}

void MainFrameTest::menuBarAndContextMenu() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);

    // The outer order is the order in the menu bar; each pair holds a menu's title and its
    // entries, with "-" for a separator. The texts keep the & before the access key, so a changed
    // key letter fails the test as well.
    const QList<QPair<QString, QStringList>> expected = {
        {"ファイル(&F)",
         {"JavaScriptファイル追加(&O)", "フォルダを追加(&F)...", "リストを全削除(&A)", "選択行をリストから削除(&D)",
          "-", "アプリケーションの終了(&X)"}},
        {"サイズ圧縮(&C)",
         {"サイズ圧縮開始(&C)", "圧縮を強制停止(&P)", "-", "全ファイルを圧縮前に戻す。(&B)",
          "バックアップ履歴(&H)..."}},
        {"設定(&S)", {"設定(&S)"}},
        {"表示(&V)", {"ツール バー(&T)", "ステータス バー(&S)"}},
        {"ヘルプ(&H)", {"バージョン情報 Ulvaro(&A)..."}},
    };
    const QList<QAction*> popups = frame->menuBar()->actions();
    // A failed QCOMPARE leaves the function, so this also keeps the loop below from reading past
    // the end of the expected list.
    QCOMPARE(popups.size(), expected.size());
    for (int i = 0; i < popups.size(); ++i) {
        QCOMPARE(popups[i]->text(), expected[i].first);
        QCOMPARE(ActionTexts(popups[i]->menu()->actions()), expected[i].second);
    }

    auto* popup = frame->findChild<QMenu*>("IDR_LIST_POPUP");
    QVERIFY(popup);
    QCOMPARE(ActionTexts(popup->actions()), QStringList({"このファイルをリストから削除", "ファイル内容表示",
                                                         "このファイルのみサイズ圧縮", "このファイルを圧縮前に戻す"}));
    const unsigned popupIds[] = {ID_LIST_DELETE, ID_FILE_VIEW, ID_COMPRESS_SELECTED, ID_RESTORE_FILE};
    // Pointers are compared here: the menu must hold the very actions that FindPopupAction
    // returns, since those are the ones the other tests trigger and check. The text comparison
    // above has already shown that there are four entries to index.
    for (int i = 0; i < 4; ++i) QCOMPARE(popup->actions()[i], frame->FindPopupAction(popupIds[i]));
}

void MainFrameTest::promptsAndTooltips() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    // A null tooltip means that it is not compared. An empty prompt is compared, and demands that
    // the action has no status tip.
    struct Row {
        unsigned id;
        const char* prompt;
        const char* tooltip;
    };
    const Row rows[] = {
        {ID_COMPRESS_START, "サイズ圧縮開始", "サイズ圧縮開始"},
        {ID_SETTING, "設定", "設定"},
        {ID_LIST_CLEAR, "リストをクリアする", "リストをクリアする"},
        {ID_LIST_DELETE, "選択行をリストから削除", "選択行をリストから削除"},
        {ID_COMPRESS_STOP, "圧縮を強制停止する", "圧縮を強制停止する"},
        {ID_FILE_ADD, "リストにファイル追加", "リストにファイル追加"},
        {ID_APP_ABOUT, "プログラム情報、バージョン、著作権を表示します。", "バージョン情報"},
        {ID_APP_EXIT, "アプリケーションを終了し、ファイルの保存を指示", "終了"},
        {ID_VIEW_TOOLBAR, "ツール バーの 表示/非表示", "ツール バーの表示切り替え"},
        {ID_VIEW_STATUS_BAR, "ステータス バーの 表示/非表示", "ステータス バーの表示切り替え"},
        {ID_RESTORE_ALL, "", nullptr},
    };
    for (const Row& row : rows) {
        QAction* action = frame->FindAction(row.id);
        QVERIFY2(action, row.prompt);
        QCOMPARE(action->statusTip(), QString::fromUtf8(row.prompt));
        // An action without a tooltip of its own reports one derived from its text, so the row for
        // ID_RESTORE_ALL leaves this check out.
        if (row.tooltip) QCOMPARE(action->toolTip(), QString::fromUtf8(row.tooltip));
    }
    QCOMPARE(frame->FindPopupAction(ID_COMPRESS_SELECTED)->statusTip(), QString::fromUtf8("選択ファイルのみ圧縮"));
    QCOMPARE(frame->FindPopupAction(ID_FILE_VIEW)->statusTip(), QString());

    // Hovering an item shows its prompt in the status bar; leaving brings back the idle text.
    QAction* add = frame->FindAction(ID_FILE_ADD);
    // This sends the frame the same status tip event that hovering over the item would, without
    // moving a mouse.
    add->showStatusText(frame.get());
    QCOMPARE(frame->statusBar()->currentMessage(), QString::fromUtf8("リストにファイル追加"));
    frame->statusBar()->clearMessage();
    // The idle text sits in a label of its own, while the prompt is a temporary message of the
    // status bar. Clearing the message must leave the label's text as it was.
    QCOMPARE(frame->findChild<QLabel*>("messagePane")->text(), QString::fromUtf8("レディ"));
}

void MainFrameTest::toolBarAndStatusBar() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    auto* toolBar = frame->findChild<QToolBar*>("toolBar");
    QVERIFY(toolBar);
    QCOMPARE(toolBar->iconSize(), QSize(16, 16));
    QCOMPARE(frame->toolBarArea(toolBar), Qt::TopToolBarArea);
    QVERIFY(!toolBar->isMovable());
    const QList<QAction*> buttons = toolBar->actions();
    // A 0 stands for a separator. The seven entries are five commands in two places divided: two
    // for the list, two for the run, one for the settings.
    const unsigned order[] = {ID_FILE_ADD, ID_LIST_CLEAR, 0, ID_COMPRESS_START, ID_COMPRESS_STOP, 0, ID_SETTING};
    QCOMPARE(buttons.size(), 7);
    for (int i = 0; i < 7; ++i) {
        if (order[i] == 0) {
            QVERIFY(buttons[i]->isSeparator());
            continue;
        }
        // The button is the same action object that FindAction returns, so one change of its
        // enabled state shows wherever that action is used.
        QCOMPARE(buttons[i], frame->FindAction(order[i]));
        QVERIFY2(!buttons[i]->icon().isNull(), qPrintable(buttons[i]->objectName()));
    }

    // Only labels placed directly in the status bar are collected. isHidden tells whether a label
    // itself was hidden, and so does not depend on the window being on the screen.
    QStringList panes;
    // The progress pane shows only during a run or a restore of all files.
    for (QLabel* label : frame->statusBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (!label->isHidden()) panes << label->text();
    QCOMPARE(panes, QStringList({"レディ", "CAP", "NUM", "SCRL"}));
}

void MainFrameTest::listViewLook() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    CUlvaroView* view = frame->GetActiveView();
    QStringList headings;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        headings << view->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headings, QStringList({U("ファイル"), U("フォルダ"), U("状態"), U("gzip 後")}));
    // The widths are measured with the view's own font, so the expected values follow whichever
    // font is installed.
    const QFontMetrics metrics(view->font());
    const int twenty = metrics.horizontalAdvance(QStringLiteral("12345678901234567890"));
    const int two = metrics.horizontalAdvance(QStringLiteral("12"));
    // The column fits twenty digits or its heading, whichever is wider, plus two digits as a
    // margin. With digits 10 px wide and a heading of 64 px this is 200 + 20 = 220 px; a heading
    // of 230 px would give 250.
    QCOMPARE(view->columnWidth(0), std::max(twenty, metrics.horizontalAdvance(QString::fromUtf8("ファイル"))) + two);
    const int sixty =
        metrics.horizontalAdvance(QStringLiteral("123456789012345678901234567890123456789012345678901234567890"));
    // The folder column is as wide as the name's, the state column as its measure; the
    // gzip column, last, stretches with the window.
    QCOMPARE(view->columnWidth(CFileListModel::COLUMN_FOLDER), view->columnWidth(0));
    // The width on the screen may be larger than sixty digits and the margin, so only a lower
    // bound is checked; with digits of 10 px that is 620 px. The measured width itself is compared
    // exactly further down.
    QVERIFY(view->columnWidth(CFileListModel::COLUMN_STATE) >= sixty + two);
    QVERIFY(view->columnWidth(3) >= view->MeasuredColumnWidth(3));
    QVERIFY(view->horizontalHeader()->stretchLastSection());
    QCOMPARE(view->MeasuredColumnWidth(CFileListModel::COLUMN_STATE), sixty + two);
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(view->showGrid());
    QVERIFY(!view->horizontalHeader()->sectionsClickable());
    QVERIFY(!view->isSortingEnabled());
    // pointSize gives -1 for a font whose size was set in pixels, so this also requires the size
    // to be set in points.
    QCOMPARE(view->font().pointSize(), 12);
    // The face stands for an installed Japanese gothic font: its letters have glyphs.
    QVERIFY2(metrics.inFontUcs4(U'フ') && metrics.inFontUcs4(U'状'), qPrintable(QFontInfo(view->font()).family()));
}

// Which of the ten commands each situation enables (as the menu, the toolbar and the
// context menu show it); every one of them has its handler.
void MainFrameTest::enablingTable_data() {
    // The columns are the run mode, the entries of the list, the selected row and the commands
    // expected enabled. The letters of the list set the processed flags in row order, so "up" with
    // row 1 selected means that the processed entry is selected.
    QTest::addColumn<int>("runMode");
    QTest::addColumn<QString>("list");     // one letter per entry: u unprocessed, p processed
    QTest::addColumn<int>("selectedRow");  // -1: none
    QTest::addColumn<QList<unsigned>>("enabled");
    QTest::newRow("idle, empty list") << RUN_IDLE << "" << -1 << QList<unsigned>{ID_FILE_ADD, ID_SETTING};
    QTest::newRow("idle, unprocessed, nothing selected")
        << RUN_IDLE << "u" << -1 << QList<unsigned>{ID_FILE_ADD, ID_LIST_CLEAR, ID_COMPRESS_START, ID_SETTING};
    // The start command is enabled although no entry is unprocessed: a list with entries is enough
    // for it. One processed entry is what adds the command that restores all files.
    QTest::newRow("idle, only processed")
        << RUN_IDLE << "p" << -1
        << QList<unsigned>{ID_FILE_ADD, ID_LIST_CLEAR, ID_COMPRESS_START, ID_SETTING, ID_RESTORE_ALL};
    // The selected row decides between the two commands for selected files: unprocessed allows
    // compressing, processed allows restoring. ID_RESTORE_ALL is in both rows because it looks at
    // the whole list, in which entry 1 is processed.
    QTest::newRow("idle, unprocessed row selected")
        << RUN_IDLE << "up" << 0
        << QList<unsigned>{ID_FILE_ADD,          ID_LIST_CLEAR, ID_LIST_DELETE, ID_COMPRESS_START,
                           ID_COMPRESS_SELECTED, ID_SETTING,    ID_FILE_VIEW,   ID_RESTORE_ALL};
    QTest::newRow("idle, processed row selected")
        << RUN_IDLE << "up" << 1 << QList<unsigned>{ID_FILE_ADD, ID_LIST_CLEAR, ID_LIST_DELETE, ID_COMPRESS_START,
                                                    ID_SETTING,  ID_FILE_VIEW,  ID_RESTORE_ALL, ID_RESTORE_FILE};
    // During a run neither the selection nor the processed entries count. The stop command alone
    // is enabled, even with an empty list as in the last row.
    QTest::newRow("run over all files") << RUN_ALL << "up" << 0 << QList<unsigned>{ID_COMPRESS_STOP};
    QTest::newRow("run over the selected file") << RUN_SELECTED << "up" << 1 << QList<unsigned>{ID_COMPRESS_STOP};
    QTest::newRow("run, empty list") << RUN_ALL << "" << -1 << QList<unsigned>{ID_COMPRESS_STOP};
}

void MainFrameTest::enablingTable() {
    QFETCH(int, runMode);
    QFETCH(QString, list);
    QFETCH(int, selectedRow);
    QFETCH(QList<unsigned>, enabled);

    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    for (int i = 0; i < list.size(); ++i) {
        const CString path = env.MakeFile(QStringLiteral("f%1.js").arg(i), "x");
        QVERIFY(frame->AddFile(path));
        // The flag is set directly, so no file is minified and no backup exists. That is enough
        // here because only the enabling is looked at. Index i is the entry just added, as the
        // files go in one by one.
        frame->m_workspace.m_fileList.GetAt(i)->m_bProcessed = list[i] == QLatin1Char('p') ? 1 : 0;
    }
    frame->GetActiveView()->SelectRow(selectedRow);
    frame->m_workspace.m_run.m_nRunMode = runMode;
    // Flags and run mode were changed behind the frame's back, so the actions have to be brought
    // up to date before they are read.
    frame->UpdateCommandUI();

    for (unsigned id : s_tenCommands) {
        const bool expected = enabled.contains(id);
        const QByteArray what = QByteArray::number(id);
        // The frame's own answer and the actions in the menus must agree. A command need not have
        // an action in both places, so a null one is passed over below.
        QCOMPARE(bool(frame->IsCommandEnabled(id)), expected);
        if (QAction* action = frame->FindAction(id)) QVERIFY2(action->isEnabled() == expected, what);
        if (QAction* action = frame->FindPopupAction(id)) QVERIFY2(action->isEnabled() == expected, what);
    }
    // The framework's commands stay available in every situation.
    for (unsigned id : {ID_APP_EXIT, ID_APP_ABOUT, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR})
        QVERIFY(frame->FindAction(id)->isEnabled());
}

void MainFrameTest::contextMenuOnRightClick_data() {
    QTest::addColumn<int>("runMode");
    QTest::addColumn<bool>("anyEnabled");
    // Outside a run the selected row makes some entries usable. During a run only the stop command
    // is enabled, and the context menu does not contain it, so all four of its entries must be
    // disabled.
    QTest::newRow("idle") << RUN_IDLE << true;
    QTest::newRow("during a run") << RUN_ALL << false;
}

// A right click over the list opens the context menu with the frame's enabling.
void MainFrameTest::contextMenuOnRightClick() {
    QFETCH(int, runMode);
    QFETCH(bool, anyEnabled);
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    frame->OnDropFiles({env.MakeFile("a.js", "a")});
    CUlvaroView* view = frame->GetActiveView();
    view->SelectRow(0);
    // UpdateCommandUI is not called after this, on purpose of the check: the menu has to refresh
    // its entries when it opens, or it would show the state from before the change.
    frame->m_workspace.m_run.m_nRunMode = runMode;

    QString shown;
    QList<bool> enabled;
    // The open menu runs an event loop of its own, and sendEvent below returns only when the menu
    // closes. The timer is therefore set beforehand and fires inside that loop. If no menu is open
    // then, the name stays empty and the comparison below fails.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        shown = menu->objectName();
        for (const QAction* action : menu->actions()) enabled << action->isEnabled();
        // Closing the menu ends its event loop and lets sendEvent return. The entries have to be
        // read before this.
        menu->close();
    });
    // The event goes to the viewport, so the point is in the viewport's coordinates, as visualRect
    // gives it; the global position is derived from the same point.
    const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);

    QCOMPARE(shown, QStringLiteral("IDR_LIST_POPUP"));
    // Checked before enabled[0] is read, as the list is empty if the menu never opened.
    QCOMPARE(enabled.size(), 4);
    QCOMPARE(enabled.contains(true), anyEnabled);  // idle: at least the delete command
    if (anyEnabled) QVERIFY(enabled[0]);
}

void MainFrameTest::viewTogglesWorkDuringRun() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    // The mode alone is set, so the toggles are tested under the enabling of a run while no worker
    // is at work.
    frame->m_workspace.m_run.m_nRunMode = RUN_ALL;
    frame->UpdateCommandUI();
    struct Toggle {
        unsigned id;
        QWidget* bar;
    };
    for (const Toggle& toggle : {Toggle{ID_VIEW_TOOLBAR, frame->findChild<QToolBar*>("toolBar")},
                                 Toggle{ID_VIEW_STATUS_BAR, frame->statusBar()}}) {
        // Both bars start out shown. Triggering twice hides the bar and brings it back, with the
        // check mark following each time, so the next bar starts from the same state.
        QAction* action = frame->FindAction(toggle.id);
        QVERIFY(action->isCheckable() && action->isChecked());
        action->trigger();
        QVERIFY(toggle.bar->isHidden());
        QVERIFY(!action->isChecked());
        action->trigger();
        QVERIFY(!toggle.bar->isHidden());
        QVERIFY(action->isChecked());
    }
}

// Ctrl+O adds files, F5 starts a run and Shift+F5 stops it; the menus show the keys.
void MainFrameTest::ctrlOAddsFilesAndRunKeysAreShown() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    QCOMPARE(frame->FindAction(ID_FILE_ADD)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(frame->FindAction(ID_COMPRESS_START)->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(frame->FindAction(ID_COMPRESS_STOP)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F5));
    frame->activateWindow();
    // Shortcuts are handled only in the active window, and activation is asynchronous. A key sent
    // before it is complete could be lost.
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
    // The size is compared as size_t because QCOMPARE wants the same type on both sides.
    QTRY_COMPARE(env.DialogRequests().size(), size_t(1));
    QCOMPARE(env.DialogRequests().front().kind, FileDialogRequest::OpenFiles);
    QVERIFY(env.TakeMessages().isEmpty());
}

void MainFrameTest::aboutBox() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    QString title;
    QStringList texts;
    // The box is modal and holds the trigger call below until it is closed, so the timer that
    // reads it and presses its button must be set first.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (about == nullptr) return;
        title = about->windowTitle();
        // Labels without text, such as one that holds a picture, are left out of the comparison.
        for (const QLabel* label : about->findChildren<QLabel*>())
            if (!label->text().isEmpty()) texts << label->text();
        about->findChild<QAbstractButton*>("IDOK")->click();
    });
    frame->FindAction(ID_APP_ABOUT)->trigger();
    QCOMPARE(title, QString::fromUtf8("バージョン情報 Ulvaro"));
    QCOMPARE(texts, QStringList({"Ulvaro Version 2.0.0.1", "Copyright (C) 2026 Ulvaro developers"}));
}

void MainFrameTest::activationFillsListOnce() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", "aaa");
    env.WriteIniWithList({"Count=1", "src0=" + ToQt(a), "bck0=", "flg0=0", "sdt0="});
    // The frame is built and created step by step here, because the list must be looked at between
    // OnCreate and the first show.
    auto frame = std::make_unique<CMainFrame>();
    QCOMPARE(frame->OnCreate(), 0);
    QCOMPARE(frame->GetActiveView()->GetItemCount(), 0);  // rows come at the first activation
    frame->show();
    QCOMPARE(frame->GetActiveView()->GetItemCount(), 1);
    // Further activations, sent as events and caused by hiding and showing, must not add the saved
    // entry again. One more fill would make the count 2.
    for (int i = 0; i < 3; ++i) {
        QEvent change(QEvent::ActivationChange);
        QApplication::sendEvent(frame.get(), &change);
        frame->hide();
        frame->show();
    }
    QCOMPARE(frame->GetActiveView()->GetItemCount(), 1);
}

void MainFrameTest::exitWritesListEvenWithoutAutoSave() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", "aaa");
    const CString b = env.MakeFile("b.js", "bbb");
    // The settings file names a.js, while b.js is added to the window later. The two files let the
    // end of the test tell the hidden list from the shown one.
    env.WriteIniWithList({"Count=1", "src0=" + ToQt(a), "bck0=", "flg0=0", "sdt0="}, 0);
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    QCOMPARE(frame->GetActiveView()->GetItemCount(), 0);  // the saved list is not shown
    QVERIFY(frame->AddFile(b));
    frame->m_workspace.m_run.m_nRunMode = RUN_ALL;  // a run in progress does not keep the list from being saved
    // Closing during a run asks whether to stop it; the answer here is yes.
    const MessageBoxHook previous =
        SetMessageBoxHook([](const CString&, unsigned type) { return (type & MB_YESNO) != 0 ? IDYES : IDOK; });
    frame->FindAction(ID_APP_EXIT)->trigger();
    // The earlier hook is put back before the checks, because a failing check leaves the function
    // at once and the answering hook would stay in place for later tests.
    SetMessageBoxHook(previous);
    QVERIFY(!frame->isVisible());
    const QByteArray ini = env.ReadIni();
    // The shown list first, then the hidden one, which is never dropped.
    QCOMPARE(IniValue(ini, "save", "Count"), QStringLiteral("2"));
    // The one shown entry takes index 0 and the hidden one moves from index 0 to 1, which makes
    // the count 1 + 1 = 2.
    QCOMPARE(IniValue(ini, "save", "src0"), ToQt(b));
    QCOMPARE(IniValue(ini, "save", "bck0"), QString());
    QCOMPARE(IniValue(ini, "save", "flg0"), QStringLiteral("0"));
    QCOMPARE(IniValue(ini, "save", "sdt0"), ToQt(GetFileTimeStamp(b)));
    QCOMPARE(IniValue(ini, "save", "src1"), ToQt(a));
}

// What a later start asks of the running window: back to its normal size, in front.
void MainFrameTest::bringToFrontRestoresTheWindow() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    for (const Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
        frame->setWindowState(state);
        frame->BringToFront();
        // The mask drops the other state flags, such as the one for an active window, which
        // depends on the window system. Neither minimized nor maximized may be left, so the second
        // pass starts from a normal window again.
        QCOMPARE(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowStates());
        QVERIFY(frame->isVisible());
    }
}

// This makes the QApplication and runs the slots. The class with Q_OBJECT is defined in a source
// file, so the generated moc code has to be included after it.
QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
