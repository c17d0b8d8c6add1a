// The backup history window on the real frame: a run that no list names any more is
// found from its catalog and put back; deleting a run frees its space after a question.
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

#include "app/DlgBackupHistory.h"
#include "app/MainFrame.h"
#include "platform/MessageBox.h"
#include "tests/gui/support/FrameTestSupport.h"
#include "util/FileHelpers.h"

class BackupHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void forgottenRunIsFoundAndRestored();
    void deletingARunFreesItsSpace();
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
    const CString a = env.MakeFile("a.js", kScript);
    auto frame = MakeFrame(env, {a});
    QVERIFY(frame);
    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(WaitIdle(*frame));
    const std::string run = frame->m_workspace.m_run.m_strRunBackupFolder.Str();
    QVERIFY(std::filesystem::exists(run));
    QStringList asked;
    int answer = IDNO;
    const MessageBoxHook old = SetMessageBoxHook([&](const CString& text, unsigned type) {
        asked << ToQt(text);
        return (type & MB_YESNO) != 0 ? answer : IDOK;
    });
    CDlgBackupHistory dialog(frame.get(), frame->m_workspace.m_setting.GetBackupFolder());
    auto* runs = dialog.findChild<QTreeWidget*>("runs");
    const QString size = runs->topLevelItem(0)->text(2);
    QVERIFY(size.endsWith(" byte") && size.split(' ')[0].toLongLong() > kScript.size());
    dialog.findChild<QPushButton*>("deleteRun")->click();  // "no": nothing goes
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].contains(size.split(' ')[0] + U(" byte が空きます。")));
    QVERIFY(asked[0].contains(U("縮小済みのままのファイルが1件")));
    QVERIFY(std::filesystem::exists(run));
    answer = IDYES;
    dialog.findChild<QPushButton*>("deleteRun")->click();
    QVERIFY(!std::filesystem::exists(run));
    QCOMPARE(runs->topLevelItemCount(), 0);
    QVERIFY(PathExists(frame->m_workspace.m_setting.GetBackupFolder()));
    SetMessageBoxHook(old);
}

QTEST_MAIN(BackupHistoryTest)
#include "BackupHistoryTest.moc"
