// The settings command of the main window: OK writes the settings file at once,
// Cancel leaves it byte for byte as it was.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/DlgSetting.h"
#include "tests/gui/support/FrameTestSupport.h"

namespace {

// Runs fill on the settings dialog once it is open modally, then presses the button.
void AnswerDialog(const std::function<void(CDlgSetting*)>& fill, const char* button) {
    // The timer fires only when an event loop runs, which is the loop of the modal dialog inside
    // OnCommand. So AnswerDialog has to be called before the command, and [=] keeps a copy of fill
    // because this function has returned by then.
    QTimer::singleShot(0, [=] {
        CDlgSetting* dlg = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CDlgSetting*>(w); d && d->isVisible()) dlg = d;
        if (!dlg) return;  // the test then fails on its own checks
        fill(dlg);
        dlg->findChild<QPushButton*>(QLatin1String(button))->click();
    });
}

// Both tests share these edits, so Cancel is tried against the same changes that OK is shown to
// store. The program text can be set after the associated radio is clicked, because setText also
// works on a disabled box.
void ChangeEverything(CDlgSetting* dlg, const QString& folder) {
    dlg->findChild<QLineEdit*>("IDC_BACKUP_FOLDER")->setText(folder);
    dlg->findChild<QRadioButton*>("IDC_OPEN_ASSOCIATED")->click();
    dlg->findChild<QLineEdit*>("IDC_PROGRAM")->setText("/usr/bin/less");
    dlg->findChild<QRadioButton*>("IDC_HIDE_PREVIOUS")->click();
}

}  // namespace

class DlgSettingFrameTest : public QObject {
    Q_OBJECT
private slots:
    void okSavesAtOnce();
    void cancelLeavesFileAlone();
};

void DlgSettingFrameTest::okSavesAtOnce() {
    CFrameTestEnv env;
    env.WriteIniWithList({"Count=0", "[Open]", "type=1", "Program=vi"});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    const QString folder = QDir::current().filePath("新しいバックアップ");
    // Capturing by reference works here because folder outlives the nested event loop: OnCommand
    // runs it within this function.
    AnswerDialog([&](CDlgSetting* dlg) { ChangeEverything(dlg, folder); }, "IDOK");

    frame->OnCommand(ID_SETTING);

    const QByteArray ini = env.ReadIni();
    // Each expected value differs from the starting file: type goes from 1 to 0 and Program from
    // vi to /usr/bin/less, while AutoSave 0 comes from the hide radio.
    QCOMPARE(IniValue(ini, "Folder", "Backup"), folder);
    QCOMPARE(IniValue(ini, "Open", "type"), QStringLiteral("0"));
    QCOMPARE(IniValue(ini, "Open", "Program"), QStringLiteral("/usr/bin/less"));
    QCOMPARE(IniValue(ini, "save", "AutoSave"), QStringLiteral("0"));
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(env.TakeMessages().isEmpty());
}

void DlgSettingFrameTest::cancelLeavesFileAlone() {
    CFrameTestEnv env;
    env.WriteIniWithList({"Count=0", "[Open]", "type=1", "Program=vi"});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    // Taken after CreateFrame, so whatever the start of the program writes is already part of the
    // snapshot.
    const QByteArray before = env.ReadIni();
    const QString folder = QDir::current().filePath("cancelled");
    bool shown = false;
    AnswerDialog(
        [&](CDlgSetting* dlg) {
            shown = true;
            ChangeEverything(dlg, folder);
        },
        "IDCANCEL");

    frame->OnCommand(ID_SETTING);

    // Without this check the test would also pass if the command opened no dialog at all.
    QVERIFY(shown);
    QCOMPARE(env.ReadIni(), before);
    // The record in memory must be unchanged too, or a later save would bring the cancelled values
    // into the file.
    QCOMPARE(frame->m_workspace.m_setting.GetProgram(), CString("vi"));
    QCOMPARE(frame->m_workspace.m_setting.GetOpenType(), 1);
    QVERIFY(!QFileInfo::exists(folder));
}

QTEST_MAIN(DlgSettingFrameTest)
#include "DlgSettingFrameTest.moc"
