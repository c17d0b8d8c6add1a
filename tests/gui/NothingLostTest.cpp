// Nothing the user wrote is lost, through the real frame and worker: the list on disk
// follows every commit and restore (and a settings file that cannot be written is
// reported once); a file edited while it is being minified is kept; a restore over a
// file edited since its commit asks first and keeps the edit; a backup that is a FIFO
// cannot block the window; names that are not valid UTF-8 reach the list from a drop
// and from the command line (also handed to the running instance).
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <fstream>
#include <future>
#include <iterator>

#include "app/SingleInstance.h"
#include "app/UlvaroView.h"
#include "filelist/OwnBackups.h"
#include "jobs/CompressWorker.h"
#include "platform/MessageBox.h"
#include "tests/gui/support/FrameTestSupport.h"
#include "util/FileHelpers.h"

extern char** environ;

namespace {

void Append(const CString& path, const char* text) { std::ofstream(path.GetString(), std::ios::app) << text; }

// Records every message and answers questions with the given answer.
struct Answers {
    QStringList texts;
    int answer = IDYES;
    Answers() {
        SetMessageBoxHook([this](const CString& text, unsigned type) {
            texts << ToQt(text);
            return (type & 0x0F) == MB_YESNO ? answer : IDOK;
        });
    }
    QStringList Take() {
        QStringList t = texts;
        texts.clear();
        return t;
    }
};

// Starts the program with raw byte arguments in folder; returns its exit code.
int RunProgram(const QByteArray& folder, const std::vector<QByteArray>& args, pid_t* keep = nullptr) {
    const QByteArray program = ULVARO_BINARY_DIR "/ulvaro";
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : args) argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const QByteArray old = QDir::currentPath().toUtf8();
    if (::chdir(folder.constData()) != 0) return -1;
    const int rc = ::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv.data(), environ);
    [[maybe_unused]] const int back = ::chdir(old.constData());
    if (rc != 0) return -1;
    if (keep != nullptr) {
        *keep = pid;
        return 0;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

class NothingLostTest : public QObject {
    Q_OBJECT
private slots:
    void listOnDiskFollowsCommitsAndRestores();
    void unwritableSettingsFileIsReportedOnce();
    void fileEditedDuringItsRunIsKept();
    void restoreOverAnEditAsksAndKeepsIt();
    void fifoBackupCannotBlockTheWindow();
    void namesThatAreNotUtf8FromADrop();
    void namesThatAreNotUtf8FromTheCommandLine();
};

void NothingLostTest::listOnDiskFollowsCommitsAndRestores() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", kScript, 5000), b = env.MakeFile("b.js", kScript + "var b;\n", 5000);
    auto frame = MakeFrame(env, {a, b});
    QVERIFY(frame);
    frame->OnCompressStart();
    QVERIFY(WaitIdle(*frame));
    // Without closing the window, the file on disk names both backups.
    QByteArray ini = env.ReadIni();
    QCOMPARE(IniValue(ini, "save", "Count"), QStringLiteral("2"));
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i);
        QCOMPARE(IniValue(ini, "save", "flg" + n), QStringLiteral("1"));
        QCOMPARE(IniValue(ini, "save", "bck" + n), ToQt(frame->m_workspace.m_fileList.GetAt(i)->m_strBackupPath));
        QCOMPARE(IniValue(ini, "save", "sdt" + n),
                 ToQt(GetFileTimeStamp(frame->m_workspace.m_fileList.GetAt(i)->m_strPath)));
    }
    frame->GetActiveView()->SelectRow(1);
    frame->OnRestoreSelected();
    QVERIFY(WaitIdle(*frame));
    ini = env.ReadIni();
    QCOMPARE(IniValue(ini, "save", "flg0"), QStringLiteral("1"));
    QCOMPARE(IniValue(ini, "save", "flg1"), QStringLiteral("0"));
    frame->OnRestoreAll();
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(IniValue(env.ReadIni(), "save", "flg0"), QStringLiteral("0"));
    QCOMPARE(ReadAll(a), kScript);
    QVERIFY(env.TakeMessages().size() == 1);  // "処理を終了しました。" only
}

void NothingLostTest::unwritableSettingsFileIsReportedOnce() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", kScript, 5000), b = env.MakeFile("b.js", kScript + "var b;\n", 5000);
    auto frame = MakeFrame(env, {a, b});
    QVERIFY(frame);
    // The settings file's place is taken by a folder: nothing can be written there.
    const QByteArray saved = env.ReadIni();
    QVERIFY(QFile::remove(env.IniPath()));
    QVERIFY(QDir().mkdir(env.IniPath()));
    frame->OnCompressStart();
    QVERIFY(WaitIdle(*frame));
    const QString expected = U("ファイルリストを保存できませんでした。\n") + env.IniPath();
    const QStringList messages = env.TakeMessages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0], expected);
    QCOMPARE(FirstLines({messages[1]}), QStringList({U("処理を終了しました。")}));
    // No list names the batch's backups: its files stay as they were.
    QCOMPARE(Row(*frame, 1), U("未処理"));
    QCOMPARE(ReadAll(a), kScript);
    QCOMPARE(ReadAll(b), kScript + "var b;\n");
    QVERIFY(frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed == 0);

    // Once the file can be written again, the next run saves the list ...
    QVERIFY(QDir().rmdir(env.IniPath()));
    frame->OnCompressStart();
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(FirstLines(env.TakeMessages()), QStringList({U("処理を終了しました。")}));
    frame->GetActiveView()->SelectRow(0);
    frame->OnRestoreSelected();
    QVERIFY(WaitIdle(*frame));
    QVERIFY(env.TakeMessages().isEmpty());
    QCOMPARE(IniValue(env.ReadIni(), "save", "flg1"), QStringLiteral("1"));
    QCOMPARE(IniValue(env.ReadIni(), "save", "flg0"), QStringLiteral("0"));
    // ... and a new failure is reported again.
    QVERIFY(QFile::remove(env.IniPath()));
    QVERIFY(QDir().mkdir(env.IniPath()));
    frame->OnRestoreAll();
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(env.TakeMessages(), QStringList({expected}));
    QVERIFY(QDir().rmdir(env.IniPath()));
    Q_UNUSED(saved);
}

void NothingLostTest::fileEditedDuringItsRunIsKept() {
    CFrameTestEnv env;
    QByteArray big;
    for (int i = 0; i < 20000; ++i)
        big += "function f" + QByteArray::number(i) + "(a, b) { var c = a + b; return c; }\n";
    const CString a = env.MakeFile("a.js", big, 5000);
    auto frame = MakeFrame(env, {a});
    QVERIFY(frame);
    frame->GetActiveView()->SelectRow(0);
    frame->OnCompressSelected();
    QVERIFY(frame->m_workspace.m_run.IsBusy());
    // The worker copies the file on its own thread, so the edit lands either before the
    // copy (and is minified with the rest) or after it (and the file is kept). Either
    // way the edit must survive in the user's file.
    Append(a, "var edited = 1;\n");
    QVERIFY(WaitIdle(*frame));
    const CFileEntry* entry = frame->m_workspace.m_fileList.GetAt(0);
    if (Row(*frame, 0) == U("未処理（ｴﾗｰ：処理中にﾌｧｲﾙが変更されました）")) {
        QCOMPARE(ReadAll(a), big + "var edited = 1;\n");
        QCOMPARE(entry->m_bProcessed, 0);
        QVERIFY(entry->m_strBackupPath.IsEmpty());
    } else {
        QVERIFY2(Row(*frame, 0).startsWith(U("処理済(")), qPrintable(Row(*frame, 0)));
        QVERIFY(ReadAll(a).contains("edited=1"));
        QCOMPARE(ReadAll(entry->m_strBackupPath), big + "var edited = 1;\n");
    }
}

void NothingLostTest::restoreOverAnEditAsksAndKeepsIt() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", kScript, 5000);
    auto frame = MakeFrame(env, {a});
    QVERIFY(frame);
    frame->OnCompressStart();
    QVERIFY(WaitIdle(*frame));
    env.TakeMessages();
    const CString backup = frame->m_workspace.m_fileList.GetAt(0)->m_strBackupPath;
    const QString question = "[ " + ToQt(a) + U(" ]\nファイルは処理後に変更されています。元に戻しますか？");
    Answers answers;
    frame->GetActiveView()->SelectRow(0);
    const QByteArray edited = ReadAll(a) + "var edited = 1;\n";
    Append(a, "var edited = 1;\n");

    struct Case {
        int answer;
        QByteArray file;  // afterwards
        int processed;
        bool keptBeside;  // the edit is kept beside the backup
    } cases[] = {{IDNO, edited, 1, false}, {IDYES, kScript, 0, true}};
    for (const Case& c : cases) {
        answers.answer = c.answer;
        frame->OnRestoreSelected();
        QVERIFY(WaitIdle(*frame));
        QCOMPARE(answers.Take(), QStringList({question}));
        QCOMPARE(ReadAll(a), c.file);
        QCOMPARE(frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed, c.processed);
        QCOMPARE(QFile::exists(ToQt(backup) + ".1"), c.keptBeside);
        // The status bar counts the file put back after the question, and no other.
        if (c.answer == IDYES) QCOMPARE(ToQt(frame->GetMessageText()), "[ " + ToQt(a) + U(" ] を圧縮前に戻しました。"));
    }
    QCOMPARE(ReadAll(backup + ".1"), edited);
    QCOMPARE(ReadAll(backup), kScript);

    // An unedited processed file is restored without a question.
    frame->OnCompressStart();
    QVERIFY(WaitIdle(*frame));
    answers.Take();
    frame->OnRestoreAll();
    QVERIFY(WaitIdle(*frame));
    QVERIFY(answers.Take().isEmpty());
    QCOMPARE(ReadAll(a), kScript);

    // Restore-all over an edit, answered yes: one file put back, none failed.
    frame->OnCompressStart();
    QVERIFY(WaitIdle(*frame));
    answers.Take();
    Append(a, "var edited = 2;\n");
    answers.answer = IDYES;
    frame->OnRestoreAll();
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(answers.Take(), QStringList({question}));
    QCOMPARE(ReadAll(a), kScript);
    QCOMPARE(ToQt(frame->GetMessageText()), U("圧縮前に戻しました：1 件（戻せなかったファイル：0 件）"));
}

void NothingLostTest::fifoBackupCannotBlockTheWindow() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", "var minified;", 5000);
    const CString fifo = env.Path("backup.fifo");
    QCOMPARE(::mkfifo(fifo, 0600), 0);
    env.WriteIniWithList({QStringLiteral("Count=1"), "src0=" + ToQt(a), "bck0=" + ToQt(fifo), QStringLiteral("flg0=1"),
                          "sdt0=" + ToQt(GetFileTimeStamp(a))});
    // Recorded as the program's own backup of a.js, so the restore tries to read it.
    CCatalogRecord own;
    own.path = a.Str();
    own.backupName = "backup.fifo";
    own.originalHash = std::string(64, '0');
    QVERIFY(RecordOwnBackups(ToQt(env.Path(QString())).toStdString(), {own}));
    compress_worker_testing::SetTempFolder(env.Path("temp"));
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    QCOMPARE(frame->GetActiveView()->GetItemCount(), 1);
    env.TakeMessages();
    // No writer ever opens the FIFO: a restore that opened it for reading would wait
    // for ever, on the window's thread (the test hangs) or on the worker's (the run
    // never ends).
    frame->OnRestoreAll();
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(
        env.TakeMessages(),
        QStringList({"[ " + ToQt(a) + U(" ]\nファイルが圧縮前に戻せません。\nﾊﾞｯｸｱｯﾌﾟが通常のﾌｧｲﾙではありません。")}));
    QCOMPARE(ReadAll(a), QByteArray("var minified;"));
}

void NothingLostTest::namesThatAreNotUtf8FromADrop() {
    CFrameTestEnv env;
    const QByteArray name = QByteArray(env.Path("x").GetString()).chopped(1) + "caf\xE9.js";  // Latin-1 bytes
    std::ofstream(name.constData()) << "var x;\n";
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    QMimeData data;
    data.setUrls({QUrl::fromEncoded("file://" + name.toPercentEncoding("/"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &drop);
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 1);
    QCOMPARE(QByteArray(frame->m_workspace.m_fileList.GetAt(0)->m_strPath.GetString()), name);
    QCOMPARE(ToQt(frame->GetActiveView()->GetItemText(0, 0)), U("caf\xEF\xBF\xBD.js"));
    QVERIFY(env.TakeMessages().isEmpty());
    ::unlink(name.constData());  // a name the temporary folder's removal cannot handle
}

void NothingLostTest::namesThatAreNotUtf8FromTheCommandLine() {
    QTemporaryDir root;
    const QByteArray dir = QFile::encodeName(root.path());
    QVERIFY(QDir(root.path()).mkpath("tmp"));
    QVERIFY(QDir(root.path()).mkpath("first"));
    QVERIFY(QDir(root.path()).mkpath("second"));
    const QByteArray first = dir + "/first", second = dir + "/second";
    std::ofstream((first + "/own\xFF.js").constData()) << "var o;\n";
    std::ofstream((second + "/handed\xFE.js").constData()) << "var h;\n";
    std::ofstream((first + "/Ulvaro.ini").constData())
        << "[Folder]\nBackup=" << dir.constData() << "\n[save]\nAutoSave=1\n";
    qputenv("TMPDIR", dir + "/tmp");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_DATA_HOME", dir + "/data");
    TrustSettingsFile(QFile::decodeName(first + "/Ulvaro.ini"), QFile::decodeName(dir + "/data"));
    qputenv("QT_QPA_PLATFORM", "offscreen");

    pid_t running = 0;
    QCOMPARE(RunProgram(first, {"own\xFF.js"}, &running), 0);
    const QString socket = SingleInstanceSocketPath();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 60000);
    // The later start ends once the running one has answered that the names are in;
    // the running one adds them before it writes its list at close.
    QCOMPARE(RunProgram(second, {"./handed\xFE.js"}), 0);
    ::kill(running, SIGTERM);
    int status = 0;
    ::waitpid(running, &status, 0);
    std::ifstream in((first + "/Ulvaro.ini").constData(), std::ios::binary);
    const std::string ini{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    QVERIFY2(ini.find("src0=" + first.toStdString() + "/own\xFF.js\n") != std::string::npos, ini.c_str());
    QVERIFY2(ini.find("src1=" + second.toStdString() + "/handed\xFE.js\n") != std::string::npos, ini.c_str());
    // Names the temporary folder's removal cannot handle.
    ::unlink((first + "/own\xFF.js").constData());
    ::unlink((second + "/handed\xFE.js").constData());
}

QTEST_MAIN(NothingLostTest)
#include "NothingLostTest.moc"
