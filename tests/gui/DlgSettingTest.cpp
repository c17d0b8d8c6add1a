// The settings dialog on a fresh settings file per test: what it shows, what OK
// accepts and stores, what Cancel leaves alone, where its browse dialogs start, and a
// layout that leaves no text clipped. Message boxes and file dialogs are answered by
// hooks.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/DlgSetting.h"
#include "filelist/Setting.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "tests/gui/support/FrameTestSupport.h"

namespace {

// The one message expected for every refused folder, whatever the reason for the refusal.
const char* const kUnusable = "指定したフォルダは使用できません。別のフォルダを指定して下さい。";

}  // namespace

// Qt Test runs init and cleanup around every data row, so no row sees the files, messages or
// answers of another. A function ending in _data fills the table from which the function of the
// same name fetches its columns. A test calls Open first, since Child looks in the dialog that
// Open creates.
class DlgSettingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensWithSavedValues_data();
    void opensWithSavedValues();
    void desktopDefaultShownAsSuch_data();
    void desktopDefaultShownAsSuch();
    void okRefusesUnusableFolder_data();
    void okRefusesUnusableFolder();
    void okAcceptsFolder_data();
    void okAcceptsFolder();
    void okStoresEveryValue_data();
    void okStoresEveryValue();
    void outputSettings_data();
    void outputSettings();
    void radiosSwitchProgramBox();
    void editBoxesTakeNoLineBreak();
    void cancelChangesNothing();
    void backupBrowseStartsAtSavedFolder_data();
    void backupBrowseStartsAtSavedFolder();
    void programBrowse();
    void layoutClipsNoText();

private:
    // Writes the settings file, loads the record from it and opens a dialog on it.
    void Open(const QByteArray& ini);
    // Finds a control by its object name. A missing or wrongly typed control ends the run through
    // qFatal, so callers can use the result without a null check.
    template <class T>
    T* Child(const char* name) {
        T* w = m_dlg->findChild<T*>(QLatin1String(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    QString Path(const QString& name) const { return m_dir->filePath(name); }

    // Holds the settings file and every folder a test creates; replacing it in the next init
    // deletes the old directory with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
    std::unique_ptr<CSetting> m_setting;
    // Works on *m_setting, so it must go before the record does. Declaring it after m_setting
    // gives that order on destruction too.
    std::unique_ptr<CDlgSetting> m_dlg;
    // Texts of the message boxes in the order shown; an empty list means the dialog raised none.
    QStringList m_messages;
    // What the dialog asked of each file dialog, in order, so that a test can check the kind,
    // start folder and filters.
    std::vector<FileDialogRequest> m_requests;
    // What the next file dialog returns; empty, as init leaves it, means the user cancelled.
    std::vector<CString> m_answer;
};

// Prepares a directory with one folder, "saved", and one plain file, "a file.txt", which the data
// rows refer to by name. The settings file itself is not written until Open.
void DlgSettingTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir("saved"));
    QFile file(Path("a file.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    m_ini = Path("Ulvaro.ini");
    // Has to come before Open creates the CSetting, which reads its values from the file named
    // here.
    SetProfileFileName(Bytes(m_ini));
    m_messages.clear();
    m_requests.clear();
    m_answer.clear();
    // Answers at once with IDOK, so no real message box can block the run waiting for a user.
    SetMessageBoxHook([this](const CString& text, unsigned) {
        m_messages << QString::fromUtf8(text.GetString());
        return IDOK;
    });
    SetFileDialogHook([this](const FileDialogRequest& request) {
        m_requests.push_back(request);
        return m_answer;
    });
}

void DlgSettingTest::cleanup() {
    // The dialog goes first because it refers to the record.
    m_dlg.reset();
    m_setting.reset();
    // Both hooks capture this, so they are taken out before the test object can go away.
    SetMessageBoxHook(nullptr);
    SetFileDialogHook(nullptr);
}

// Opening with WriteOnly truncates the file, so it holds exactly the given text. It is closed
// before CSetting is built, because buffered text might otherwise not be on disk when the record
// reads it.
void DlgSettingTest::Open(const QByteArray& ini) {
    QFile file(m_ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();
    m_setting = std::make_unique<CSetting>();
    m_dlg = std::make_unique<CDlgSetting>(*m_setting);
    // The dialog is shown with show and not run modally, so the test calls OnInitDialog itself to
    // fill the controls. Control then stays in the test, which can click and check without a
    // timer.
    QVERIFY(m_dlg->OnInitDialog());
    m_dlg->show();
    QCOMPARE(m_dlg->windowTitle(), QString::fromUtf8("設定"));
}

void DlgSettingTest::opensWithSavedValues_data() {
    QTest::addColumn<QByteArray>("open");  // the [Open] and [save] lines
    QTest::addColumn<bool>("associated");
    QTest::addColumn<bool>("show");
    QTest::newRow("associated, show") << QByteArray("[Open]\ntype=0\nProgram=/usr/bin/gedit\n[save]\nAutoSave=1\n")
                                      << true << true;
    QTest::newRow("program, hide") << QByteArray("[Open]\ntype=1\nProgram=/usr/bin/gedit\n[save]\nAutoSave=0\n")
                                   << false << false;
    // With type=7 the program radio is chosen, so the value need not be 1. The row has no AutoSave
    // line and so also checks that the previous choice defaults to show.
    QTest::newRow("type 7 means program") << QByteArray("[Open]\ntype=7\nProgram=/usr/bin/gedit\n") << false << true;
    // Only the value 1 among those tried here shows as show; 2 appears as hide, just like 0.
    QTest::newRow("AutoSave 2 shows hide")
        << QByteArray("[Open]\ntype=1\nProgram=/usr/bin/gedit\n[save]\nAutoSave=2\n") << false << false;
}

void DlgSettingTest::opensWithSavedValues() {
    QFETCH(QByteArray, open);
    QFETCH(bool, associated);
    QFETCH(bool, show);
    // The folder has non-ASCII letters, so this also checks that UTF-8 text from the file reaches
    // the box unchanged.
    Open("[Folder]\nBackup=/srv/バックアップ\n" + open);

    QCOMPARE(Child<QLineEdit>("IDC_BACKUP_FOLDER")->text(), QString::fromUtf8("/srv/バックアップ"));
    // The program box shows the saved program also while it is disabled.
    QCOMPARE(Child<QLineEdit>("IDC_PROGRAM")->text(), QStringLiteral("/usr/bin/gedit"));
    QCOMPARE(Child<QRadioButton>("IDC_OPEN_ASSOCIATED")->isChecked(), associated);
    // The two radios of a group are compared with opposite values, so a state with both or neither
    // set fails.
    QCOMPARE(Child<QRadioButton>("IDC_OPEN_PROGRAM")->isChecked(), !associated);
    QCOMPARE(Child<QLineEdit>("IDC_PROGRAM")->isEnabled(), !associated);
    QCOMPARE(Child<QPushButton>("IDC_PROGRAM_BROWSE")->isEnabled(), !associated);
    QCOMPARE(Child<QRadioButton>("IDC_SHOW_PREVIOUS")->isChecked(), show);
    QCOMPARE(Child<QRadioButton>("IDC_HIDE_PREVIOUS")->isChecked(), !show);
}

void DlgSettingTest::desktopDefaultShownAsSuch_data() {
    QTest::addColumn<QByteArray>("open");  // the [Open] lines
    QTest::addColumn<bool>("associated");
    QTest::addColumn<QString>("box");
    // With nothing stored, the dialog falls back to the associated choice and an empty box.
    QTest::newRow("no [Open] section") << QByteArray() << true << "";
    QTest::newRow("notepad") << QByteArray("[Open]\ntype=1\nProgram=notepad\n") << true << "";
    // The bare name is matched without regard to case and with or without the .exe ending.
    QTest::newRow("NotePad.EXE") << QByteArray("[Open]\ntype=1\nProgram=NotePad.EXE\n") << true << "";
    QTest::newRow("empty program") << QByteArray("[Open]\ntype=1\nProgram=\n") << true << "";
    // The radio would be associated from type=0 alone; what this row adds is that the box is empty
    // although a program name is stored.
    QTest::newRow("type 0 and notepad") << QByteArray("[Open]\ntype=0\nProgram=notepad\n") << true << "";
    // Only the bare names stand for the default: these are programs of the user's own.
    QTest::newRow("notepad++") << QByteArray("[Open]\ntype=1\nProgram=notepad++\n") << false << "notepad++";
    QTest::newRow("a notepad by path") << QByteArray("[Open]\ntype=1\nProgram=/opt/bin/notepad\n") << false
                                       << "/opt/bin/notepad";
}

// The open controls show what viewing will do, while the record and the file keep the
// stored values until OK: Cancel leaves the file byte for byte, OK stores what is shown.
void DlgSettingTest::desktopDefaultShownAsSuch() {
    QFETCH(QByteArray, open);
    QFETCH(bool, associated);
    QFETCH(QString, box);
    Open("[Folder]\nBackup=" + QFile::encodeName(Path("saved")) + "\n" + open);
    m_setting->Save();  // writes the values the file lacks, as the program does at its start
    // Taken after Save, so the second Save below can only produce a difference if the record
    // itself was changed.
    const QByteArray before = ReadAll(m_ini);
    const int storedType = m_setting->GetOpenType();
    const CString storedProgram = m_setting->GetProgram();
    // Makes sure the file really holds the stored program, which matters most for the row without
    // an [Open] section: there Save had to add the line.
    QVERIFY(before.contains("\nProgram=" + QByteArray(storedProgram.GetString()) + "\n"));

    QCOMPARE(Child<QRadioButton>("IDC_OPEN_ASSOCIATED")->isChecked(), associated);
    QCOMPARE(Child<QRadioButton>("IDC_OPEN_PROGRAM")->isChecked(), !associated);
    QCOMPARE(Child<QLineEdit>("IDC_PROGRAM")->text(), box);
    QCOMPARE(Child<QLineEdit>("IDC_PROGRAM")->isEnabled(), !associated);

    Child<QPushButton>("IDCANCEL")->click();
    // Saving after Cancel would reveal a value that the dialog had slipped into the record while
    // it was only filling its controls.
    m_setting->Save();
    QCOMPARE(m_setting->GetOpenType(), storedType);
    QCOMPARE(m_setting->GetProgram(), storedProgram);
    QCOMPARE(ReadAll(m_ini), before);

    // The same dialog object is used again. OnInitDialog refills its controls from the unchanged
    // record, so OK is pressed without any edit by the user.
    QVERIFY(m_dlg->OnInitDialog());
    Child<QPushButton>("IDOK")->click();
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    // For the notepad row, type 1 and "notepad" become 0 and an empty program, while notepad++
    // stays type 1 with its name.
    QCOMPARE(m_setting->GetOpenType(), associated ? 0 : 1);
    QCOMPARE(m_setting->GetProgram(), Bytes(box));
}

void DlgSettingTest::okRefusesUnusableFolder_data() {
    QTest::addColumn<QString>("folder");  // "@" stands for the temporary folder
    QTest::newRow("empty") << "";
    // OK creates a missing folder only when its parent exists; here "missing" is absent as well,
    // so two levels would be needed.
    QTest::newRow("parent missing") << "@/missing/new";
    // The parent exists but is the plain file made by init, so no folder can be created below it.
    QTest::newRow("under a file") << "@/a file.txt/new";
    // A line break cannot be kept in the settings file.
    QTest::newRow("line break") << "@/new\nfolder";
}

void DlgSettingTest::okRefusesUnusableFolder() {
    QFETCH(QString, folder);
    folder.replace('@', m_dir->path());
    Open("[Folder]\nBackup=" + QFile::encodeName(Path("saved")) + "\n[Open]\ntype=0\n");
    Child<QLineEdit>("IDC_BACKUP_FOLDER")->setText(folder);
    // A valid change made next to the bad folder: the file says type=0, so a 1 in the record would
    // show that OK had stored part of the input.
    Child<QRadioButton>("IDC_OPEN_PROGRAM")->click();

    Child<QPushButton>("IDOK")->click();

    QCOMPARE(m_messages, QStringList{QString::fromUtf8(kUnusable)});
    // The result is 0 both before an answer and after a rejection, so visibility is what shows
    // that the dialog stayed open for a correction.
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), 0);
    // Nothing is stored, not even the values that were fine.
    QCOMPARE(m_setting->GetBackupFolder(), Bytes(Path("saved")));
    QCOMPARE(m_setting->GetOpenType(), 0);
    // A refusal must not leave a new folder behind.
    QVERIFY(!QFileInfo::exists(folder) || folder.isEmpty());
}

void DlgSettingTest::okAcceptsFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("created");
    QTest::newRow("existing folder") << "saved" << false;
    QTest::newRow("new folder in an existing one") << "新しい フォルダ" << true;
    // A path that already exists is accepted even if it is a plain file; it is stored as it stands
    // and no folder is created.
    QTest::newRow("existing file") << "a file.txt" << false;
}

void DlgSettingTest::okAcceptsFolder() {
    QFETCH(QString, name);
    QFETCH(bool, created);
    Open("");
    const QString folder = Path(name);
    // Checks the row's own premise: a folder expected to be created must not be there yet, and the
    // others must be.
    QCOMPARE(QFileInfo::exists(folder), !created);
    Child<QLineEdit>("IDC_BACKUP_FOLDER")->setText(folder);

    Child<QPushButton>("IDOK")->click();

    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    // Accepting closes the dialog, in contrast to the refused folders, where it stays visible.
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(m_setting->GetBackupFolder(), Bytes(folder));
    if (created) QVERIFY(QFileInfo(folder).isDir());
}

void DlgSettingTest::okStoresEveryValue_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("clickOpen");
    QTest::addColumn<QString>("typedProgram");  // empty: leave the box alone
    QTest::addColumn<QString>("clickPrevious");
    QTest::addColumn<int>("openType");
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("autoSave");
    const QByteArray saved = "[Open]\ntype=1\nProgram=/opt/viewer\n[save]\nAutoSave=1\n";
    // Choosing the associated program changes only the type, from 1 to 0; /opt/viewer stays stored
    // although its box is disabled, so the user can switch back to it.
    QTest::newRow("associated keeps program text") << saved << "IDC_OPEN_ASSOCIATED"
                                                   << ""
                                                   << "IDC_HIDE_PREVIOUS" << 0 << "/opt/viewer" << 0;
    // The text typed last is stored even though the box is disabled by the time OK is pressed.
    QTest::newRow("program typed, then associated") << saved << "IDC_OPEN_ASSOCIATED"
                                                    << "/opt/other"
                                                    << "IDC_SHOW_PREVIOUS" << 0 << "/opt/other" << 1;
    // The program is not checked for existence, unlike the backup folder, which must be usable
    // before OK accepts it.
    QTest::newRow("missing program stored as typed") << saved << "IDC_OPEN_PROGRAM"
                                                     << "/no/such program"
                                                     << "IDC_SHOW_PREVIOUS" << 1 << "/no/such program" << 1;
    // The default program shows as the default choice with an empty box, and OK stores that.
    QTest::newRow("AutoSave 2 untouched becomes 0") << QByteArray("[save]\nAutoSave=2\n") << ""
                                                    << ""
                                                    << "" << 0 << "" << 0;
}

void DlgSettingTest::okStoresEveryValue() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, clickOpen);
    QFETCH(QString, typedProgram);
    QFETCH(QString, clickPrevious);
    QFETCH(int, openType);
    QFETCH(QString, program);
    QFETCH(int, autoSave);
    Open("[Folder]\nBackup=" + QFile::encodeName(Path("saved")) + "\n" + ini);
    // The text is set before the radios are clicked, as a user would have to do it: choosing the
    // associated program disables this box.
    if (!typedProgram.isEmpty()) Child<QLineEdit>("IDC_PROGRAM")->setText(typedProgram);
    if (!clickOpen.isEmpty()) Child<QRadioButton>(qPrintable(clickOpen))->click();
    if (!clickPrevious.isEmpty()) Child<QRadioButton>(qPrintable(clickPrevious))->click();

    Child<QPushButton>("IDOK")->click();

    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    QCOMPARE(m_setting->GetOpenType(), openType);
    QCOMPARE(m_setting->GetProgram(), Bytes(program));
    QCOMPARE(m_setting->GetAutoSave(), autoSave);
    // The folder was not edited, so OK must write back the same path while it stores the other
    // values.
    QCOMPARE(m_setting->GetBackupFolder(), Bytes(Path("saved")));
}

void DlgSettingTest::outputSettings_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("keepShown");
    QTest::addColumn<int>("encodingShown");
    QTest::addColumn<int>("encodingChosen");  // -1: leave the box alone
    QTest::addColumn<QByteArray>("saved");    // the [Shrink] lines after OK and Save
    // A missing KeepLicense shows as ticked. The test's click clears the box, so 0 is expected in
    // the file.
    QTest::newRow("defaults") << QByteArray() << true << 0 << -1 << QByteArray("[Shrink]\nKeepLicense=0\n");
    QTest::newRow("Shift_JIS, comments dropped") << QByteArray("[Shrink]\nKeepLicense=0\nEncoding=2\n") << false << 2
                                                 << 1 << QByteArray("[Shrink]\nKeepLicense=1\nEncoding=1\n");
    // Encoding 9 matches no entry, so the list shows entry 0, and OK then replaces the 9 in the
    // file with 0 although the list was not touched.
    QTest::newRow("unknown encoding shows automatic") << QByteArray("[Shrink]\nKeepLicense=1\nEncoding=9\n") << true
                                                      << 0 << -1 << QByteArray("[Shrink]\nKeepLicense=0\nEncoding=0\n");
}

// The check box and the list show the saved values; OK stores the box turned over and
// the chosen encoding, and Save writes them.
void DlgSettingTest::outputSettings() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, keepShown);
    QFETCH(int, encodingShown);
    QFETCH(int, encodingChosen);
    QFETCH(QByteArray, saved);
    Open("[Folder]\nBackup=" + QFile::encodeName(Path("saved")) + "\n" + ini);
    auto* keep = Child<QCheckBox>("IDC_KEEP_LICENSE");
    auto* encoding = Child<QComboBox>("IDC_ENCODING");
    QCOMPARE(keep->isChecked(), keepShown);
    // The list index is the stored number itself: Encoding=2 selects entry 2. Reordering the
    // entries would therefore change the meaning of existing settings files.
    QCOMPARE(encoding->currentIndex(), encodingShown);
    QCOMPARE(encoding->count(), 3);
    QCOMPARE(encoding->itemText(0), QString::fromUtf8("自動"));
    // Clicked in every row, so the stored value has to differ from the one shown at the start.
    keep->click();
    if (encodingChosen >= 0) encoding->setCurrentIndex(encodingChosen);

    Child<QPushButton>("IDOK")->click();
    m_setting->Save();

    // A box shown ticked has been cleared by the click and gives 0; one shown clear gives 1.
    QCOMPARE(m_setting->GetKeepComments(), keepShown ? 0 : 1);
    QFile file(m_ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll().contains(saved), qPrintable(QString::fromUtf8(saved)));
}

void DlgSettingTest::radiosSwitchProgramBox() {
    // Starts with the program choice, so the first click below has to disable the box and its
    // browse button, and the second has to enable them again.
    Open("[Open]\ntype=1\n");
    auto* edit = Child<QLineEdit>("IDC_PROGRAM");
    auto* browse = Child<QPushButton>("IDC_PROGRAM_BROWSE");
    Child<QRadioButton>("IDC_OPEN_ASSOCIATED")->click();
    QVERIFY(!edit->isEnabled() && !browse->isEnabled());
    QVERIFY(!Child<QRadioButton>("IDC_OPEN_PROGRAM")->isChecked());
    // The other group is not touched by the first one.
    QVERIFY(Child<QRadioButton>("IDC_SHOW_PREVIOUS")->isChecked());
    Child<QRadioButton>("IDC_OPEN_PROGRAM")->click();
    QVERIFY(edit->isEnabled() && browse->isEnabled());
    QVERIFY(!Child<QRadioButton>("IDC_OPEN_ASSOCIATED")->isChecked());
}

// Pasting a text with a line break into either edit box changes nothing.
void DlgSettingTest::editBoxesTakeNoLineBreak() {
    Open("[Folder]\nBackup=/b\n[Open]\ntype=1\nProgram=vi\n");
    for (const char* name : {"IDC_BACKUP_FOLDER", "IDC_PROGRAM"}) {
        auto* edit = Child<QLineEdit>(name);
        const QString before = edit->text();
        // With the cursor at the end and nothing selected, paste appends, so the expected text is
        // simply the old one plus the clipboard.
        edit->setCursorPosition(static_cast<int>(before.size()));
        // The whole paste is refused; the part before the line break must not get in either.
        QApplication::clipboard()->setText("/x\ntouch y");
        edit->paste();
        QCOMPARE(edit->text(), before);
        // The counterpart without a line break shows that pasting works at all and that spaces are
        // allowed: "vi" becomes "vi/x y".
        QApplication::clipboard()->setText("/x y");
        edit->paste();
        QCOMPARE(edit->text(), before + "/x y");
    }
}

void DlgSettingTest::cancelChangesNothing() {
    Open("[Folder]\nBackup=" + QFile::encodeName(Path("saved")) + "\n[Open]\ntype=1\nProgram=vi\n");
    const QByteArray before = ReadAll(m_ini);
    // Each edit differs from the stored value, so any one that got through Cancel would fail a
    // check below.
    Child<QLineEdit>("IDC_BACKUP_FOLDER")->setText(Path("cancelled"));
    Child<QRadioButton>("IDC_OPEN_ASSOCIATED")->click();
    Child<QLineEdit>("IDC_PROGRAM")->setText("emacs");
    Child<QRadioButton>("IDC_HIDE_PREVIOUS")->click();

    Child<QPushButton>("IDCANCEL")->click();

    QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
    QCOMPARE(m_setting->GetBackupFolder(), Bytes(Path("saved")));
    QCOMPARE(m_setting->GetOpenType(), 1);
    QCOMPARE(m_setting->GetProgram(), CString("vi"));
    // The file has no AutoSave line, so 1 is the default; the hide radio would have stored 0.
    QCOMPARE(m_setting->GetAutoSave(), 1);
    // The typed folder is one that OK would have created, since its parent exists.
    QVERIFY(!QFileInfo::exists(Path("cancelled")));
    QCOMPARE(ReadAll(m_ini), before);
    QVERIFY(m_messages.isEmpty());
}

void DlgSettingTest::backupBrowseStartsAtSavedFolder_data() {
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("answer");  // empty: the user cancels
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<QString>("editAfter");  // "typed" for the text typed before
    QTest::newRow("chosen") << "saved"
                            << "/chosen" << true << "/chosen";
    QTest::newRow("cancelled") << "saved"
                               << "" << true << "typed";
    // When the saved folder no longer exists, the button opens no dialog. The prepared answer is
    // never asked for and the typed text stays.
    QTest::newRow("saved folder gone") << "gone"
                                       << "/chosen" << false << "typed";
}

void DlgSettingTest::backupBrowseStartsAtSavedFolder() {
    QFETCH(QString, saved);
    QFETCH(QString, answer);
    QFETCH(bool, dialogShown);
    QFETCH(QString, editAfter);
    Open("[Folder]\nBackup=" + QFile::encodeName(Path(saved)) + "\n");
    // Typed text that differs from the saved folder shows which of the two the browse dialog
    // starts from.
    const QString typed = Path("typed");
    Child<QLineEdit>("IDC_BACKUP_FOLDER")->setText(typed);
    // Left empty for the cancelled row, which the hook passes on as a dialog closed without a
    // choice.
    if (!answer.isEmpty()) m_answer = {Bytes(answer)};

    Child<QPushButton>("IDC_BACKUP_BROWSE")->click();

    QCOMPARE(int(m_requests.size()), dialogShown ? 1 : 0);
    if (dialogShown) {
        QCOMPARE(m_requests[0].kind, FileDialogRequest::Folder);
        // The start folder comes from the record and not from the edit box, which holds the typed
        // path at this point.
        QCOMPARE(m_requests[0].startFolder, Bytes(Path(saved)));
        QCOMPARE(m_requests[0].caption, CString("バックアップ先フォルダを指定して下さい。"));
    }
    QCOMPARE(Child<QLineEdit>("IDC_BACKUP_FOLDER")->text(), editAfter == "typed" ? typed : editAfter);
    // Browsing only fills the edit box; the record waits for OK.
    QCOMPARE(m_setting->GetBackupFolder(), Bytes(Path(saved)));
}

void DlgSettingTest::programBrowse() {
    Open("[Open]\ntype=1\nProgram=vi\n");
    // m_answer is still empty here, and a cancelled dialog must leave the program text alone.
    Child<QPushButton>("IDC_PROGRAM_BROWSE")->click();  // cancelled
    QCOMPARE(Child<QLineEdit>("IDC_PROGRAM")->text(), QStringLiteral("vi"));
    QCOMPARE(int(m_requests.size()), 1);
    QCOMPARE(m_requests[0].kind, FileDialogRequest::OpenFile);
    QCOMPARE(int(m_requests[0].filters.size()), 4);
    QCOMPARE(m_requests[0].filters[0], CString("実行可能ファイル (*)"));
    // An index into filters: entry 0 is the one that stands for executable files.
    QCOMPARE(m_requests[0].executablesFilter, 0);
    QCOMPARE(m_requests[0].filters[1], CString("exe (*.exe)"));
    QCOMPARE(m_requests[0].filters[2], CString("すべてのファイル (*.*)"));
    QCOMPARE(m_requests[0].filters[3], CString("すべてのファイル (*)"));

    // The path contains a space and must reach the box without quotes or cuts.
    m_answer = {CString("/opt/my viewer/bin/view")};
    Child<QPushButton>("IDC_PROGRAM_BROWSE")->click();
    QCOMPARE(Child<QLineEdit>("IDC_PROGRAM")->text(), QStringLiteral("/opt/my viewer/bin/view"));
    QCOMPARE(m_setting->GetProgram(), CString("vi"));
}

// At the normal font and at a doubled one, every text fits its control and every
// control lies inside the dialog; the doubled font gives a larger dialog. The tab
// order runs through the controls as listed.
void DlgSettingTest::layoutClipsNoText() {
    // Supplies the record for the dialogs built below, and also m_dlg, on which the tab order is
    // checked at the end.
    Open("");
    const QFont normal = QApplication::font();
    QFont doubled = normal;
    doubled.setPointSizeF(normal.pointSizeF() * 2);
    QList<QSize> sizes;
    for (const QFont& font : {normal, doubled}) {
        QApplication::setFont(font);
        // A new dialog is built after each font change, because its size and the places of its
        // controls are measured straight after construction.
        CDlgSetting dlg(*m_setting);
        const QRect inside(QPoint(0, 0), dlg.size());
        const QFontMetrics fm(dlg.font());
        // Only direct children are taken, since geometry is relative to the parent and can be
        // compared with the dialog's rectangle only for them.
        for (QWidget* w : dlg.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            QVERIFY2(inside.contains(w->geometry()), qPrintable(w->objectName()));
            QString text;
            // Labels, buttons (radios and check boxes included) and group boxes carry fixed text.
            // Other controls leave text empty, so only their position is checked.
            if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
            if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
            if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
            if (text.isEmpty()) continue;
            QVERIFY2(w->width() >= fm.horizontalAdvance(text), qPrintable(text));
            QVERIFY2(w->height() >= fm.height(), qPrintable(text));
        }
        sizes << dlg.size();
    }
    // The font belongs to the whole application, so it is put back before the rest of the test and
    // any later one.
    QApplication::setFont(normal);
    // Asks for more than one and a half times the size, not exactly double: a dialog 400 wide at
    // the normal font must be over 600 wide at the doubled one.
    QVERIFY(sizes[1].width() > sizes[0].width() * 3 / 2);
    QVERIFY(sizes[1].height() > sizes[0].height() * 3 / 2);

    const char* order[] = {"IDC_BACKUP_FOLDER",
                           "IDC_BACKUP_BROWSE",
                           "IDC_OPEN_ASSOCIATED",
                           "IDC_OPEN_PROGRAM",
                           "IDC_PROGRAM",
                           "IDC_PROGRAM_BROWSE",
                           "IDC_SHOW_PREVIOUS",
                           "IDC_HIDE_PREVIOUS",
                           "IDC_KEEP_LICENSE",
                           "IDC_ENCODING",
                           "IDOK",
                           "IDCANCEL"};
    QWidget* w = Child<QWidget>(order[0]);
    for (size_t i = 1; i < std::size(order); ++i) {
        // The focus chain also holds widgets that Tab does not stop at, such as labels, so those
        // are skipped. Only the focus policy is looked at, so the program box counts although the
        // default settings leave it disabled.
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        QCOMPARE(w->objectName(), QLatin1String(order[i]));
    }
}

QTEST_MAIN(DlgSettingTest)
#include "DlgSettingTest.moc"
