// The backup history window on the real frame: a run that no list names any more is
// found from its catalog and put back; deleting a run frees its space after a question.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>

#include "app/DlgBackupHistory.h"
#include "app/MainFrame.h"
#include "platform/MessageBox.h"
#include "tests/gui/support/FrameTestSupport.h"
#include "util/FileHelpers.h"
#include "util/NumberText.h"

class BackupHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void forgottenRunIsFoundAndRestored();
    void deletingARunFreesItsSpace();
    void restoreThereShowsInTheList();
};

void BackupHistoryTest::forgottenRunIsFoundAndRestored() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", kScript), b = env.MakeFile("b.js", kScript + "var b = 1;\n");
    auto frame = MakeFrame(env, {a, b});
    QVERIFY(frame);
    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(WaitIdle(*frame));
    env.TakeMessages();
    QVERIFY(ReadAll(a) != kScript);
    // The list forgets the run: cleared after its question was answered yes.
    QStringList asked;
    const MessageBoxHook old = SetMessageBoxHook([&](const CString& text, unsigned type) {
        asked << ToQt(text);
        return (type & MB_YESNO) != 0 ? IDYES : IDOK;
    });
    frame->FindAction(ID_LIST_CLEAR)->trigger();
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 0);
    QVERIFY(frame->IsCommandEnabled(ID_BACKUP_HISTORY));

    CDlgBackupHistory dialog(frame.get(), frame->m_workspace.m_setting.GetBackupFolder());
    QCOMPARE(dialog.windowTitle(), U("バックアップ履歴"));
    auto* runs = dialog.findChild<QTreeWidget*>("runs");
    auto* files = dialog.findChild<QTreeWidget*>("files");
    QVERIFY(runs && files);
    QCOMPARE(runs->topLevelItemCount(), 1);
    QCOMPARE(runs->topLevelItem(0)->text(1), QStringLiteral("2"));
    QCOMPARE(files->topLevelItemCount(), 2);
    QCOMPARE(files->topLevelItem(0)->text(0), ToQt(a));
    QCOMPARE(files->topLevelItem(0)->text(1), U("縮小済み"));
    // One file edited since: the run's restore asks about it and keeps the edit.
    {
        QFile edited(ToQt(b));
        QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
        edited.write("edited\n");
    }
    dialog.findChild<QPushButton*>("restoreRun")->click();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.back(), U("[ ") + ToQt(b) + U(" ]\nファイルは処理後に変更されています。元に戻しますか？"));
    QCOMPARE(ReadAll(a), kScript);
    QCOMPARE(ReadAll(b), kScript + "var b = 1;\n");
    QCOMPARE(files->topLevelItem(0)->text(1), U("元に戻し済み"));
    SetMessageBoxHook(old);
}

void BackupHistoryTest::deletingARunFreesItsSpace() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", kScript.repeated(20));  // over 1,000 bytes
    auto frame = MakeFrame(env, {a});
    QVERIFY(frame);
    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(WaitIdle(*frame));
    const std::string run = frame->m_workspace.m_run.m_strRunBackupFolder.Str();
    QVERIFY(std::filesystem::exists(run));
    QStringList asked;
    int answer = IDNO;
    unsigned askedType = 0;
    const MessageBoxHook old = SetMessageBoxHook([&](const CString& text, unsigned type) {
        asked << ToQt(text);
        askedType = type;
        return (type & MB_YESNO) != 0 ? answer : IDOK;
    });
    CDlgBackupHistory dialog(frame.get(), frame->m_workspace.m_setting.GetBackupFolder());
    auto* runs = dialog.findChild<QTreeWidget*>("runs");
    // The size with thousands separators, as everywhere else in the program.
    const QString size = runs->topLevelItem(0)->text(2);
    const long long bytes = QString(size.split(' ')[0]).remove(',').toLongLong();
    QVERIFY(bytes > kScript.size());
    QCOMPARE(size, ToQt(WithThousands(bytes)) + " byte");
    // The run's date is shown whole, not cut off by its column.
    QVERIFY(runs->columnWidth(0) >= runs->fontMetrics().horizontalAdvance(runs->topLevelItem(0)->text(0)));
    dialog.findChild<QPushButton*>("deleteRun")->click();  // "no": nothing goes
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].contains(size.split(' ')[0] + U(" byte が空きます。")));
    QVERIFY(asked[0].contains(U("縮小済みのままのファイルが1件")));
    QVERIFY((askedType & MB_DEFBUTTON2) != 0);  // "いいえ" is what Enter answers
    QVERIFY(std::filesystem::exists(run));
    answer = IDYES;
    dialog.findChild<QPushButton*>("deleteRun")->click();
    QVERIFY(!std::filesystem::exists(run));
    QCOMPARE(runs->topLevelItemCount(), 0);
    QVERIFY(PathExists(frame->m_workspace.m_setting.GetBackupFolder()));
    SetMessageBoxHook(old);
}

// A file the list names, put back from the history window opened through the menu: once
// the window is closed its row is no longer processed, in the list and in Ulvaro.ini,
// so that restore-all does not offer it again.
void BackupHistoryTest::restoreThereShowsInTheList() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", kScript), b = env.MakeFile("b.js", kScript + "var b = 1;\n");
    auto frame = MakeFrame(env, {a, b});
    QVERIFY(frame);
    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(WaitIdle(*frame));
    env.TakeMessages();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CDlgBackupHistory*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        dialog->findChild<QPushButton*>("restoreFile")->click();  // the first file: a.js
        dialog->findChild<QPushButton*>("close")->click();
    });
    frame->FindAction(ID_BACKUP_HISTORY)->trigger();
    QCOMPARE(ReadAll(a), kScript);
    QCOMPARE(frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed, 0);
    QVERIFY(!Row(*frame, 0).startsWith(U("処理済")));
    QVERIFY(frame->m_workspace.m_fileList.GetAt(1)->m_bProcessed != 0);
    QCOMPARE(IniValue(env.ReadIni(), "save", "flg0"), QStringLiteral("0"));
    QCOMPARE(IniValue(env.ReadIni(), "save", "flg1"), QStringLiteral("1"));
}

QTEST_MAIN(BackupHistoryTest)
#include "BackupHistoryTest.moc"
