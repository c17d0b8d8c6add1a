// Runs that meet files they cannot process, driven through the real frame as an
// ordinary user (the program drops from root to nobody before anything else, since
// root passes every permission check): a file in a folder the user may not write, a
// missing file, a file that is no regular file. Each failing file gets its row with
// the true cause, the run goes on with the next file, and the window is usable
// afterwards.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "app/UlvaroView.h"
#include "platform/MessageBox.h"
#include "tests/gui/support/FrameTestSupport.h"
#include "util/FileHelpers.h"

namespace {

constexpr uid_t kNobody = 65534;

// The user the tests run as: nobody when started as root.
bool g_ordinaryUser = false;

void DropToOrdinaryUser() {
    if (::geteuid() != 0) {
        g_ordinaryUser = true;
        return;
    }
    g_ordinaryUser = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Gives a folder its write permission back when the test ends, so that the temporary
// folder can be removed whatever happened.
struct CWritableAgain {
    CString folder;
    ~CWritableAgain() { ::chmod(folder, 0755); }
};

// Message boxes that stay open, as a person's would, until the window has handled
// whatever arrives meanwhile (the workers' and the list saver's messages), and are
// then answered with OK. Their texts are recorded.
class CModalBoxes {
public:
    explicit CModalBoxes(CMainFrame& frame) {
        m_previous = SetMessageBoxHook([this, &frame](const CString& text, unsigned type) {
            m_texts << ToQt(text);
            m_types.push_back(type);
            [[maybe_unused]] const bool idle =
                QTest::qWaitFor([&] { return !frame.m_workspace.m_run.IsBusy(); }, 60000);
            return IDOK;
        });
    }
    ~CModalBoxes() { SetMessageBoxHook(m_previous); }
    QStringList Take() {
        QStringList texts = m_texts;
        m_texts.clear();
        return texts;
    }
    // The icon of the last box (MB_ICONINFORMATION, MB_ICONEXCLAMATION, ...).
    unsigned LastIcon() const { return m_types.empty() ? 0 : (m_types.back() & 0xF0); }

private:
    MessageBoxHook m_previous;
    QStringList m_texts;
    std::vector<unsigned> m_types;
};

}  // namespace

class FailuresTest : public QObject {
    Q_OBJECT
private slots:
    void readOnlyFolderNeitherStopsTheRunNorLocksTheWindow();
    void runGoesOnPastFilesItCannotRead();
    void helpAndVersionNeedNoDisplay();
};

void FailuresTest::readOnlyFolderNeitherStopsTheRunNorLocksTheWindow() {
    if (!g_ordinaryUser) QSKIP("cannot run as an ordinary user (no user nobody)");
    CFrameTestEnv env;
    env.MakeFolder("ro");
    const CString ok = env.MakeFile("ok.js", kScript), locked = env.MakeFile("ro/locked.js", kScript),
                  after = env.MakeFile("z.js", kScript);
    QVERIFY(::chmod(env.Path("ro"), 0555) == 0);
    const CWritableAgain again{env.Path("ro")};
    auto frame = MakeFrame(env, {ok, locked, after});
    QVERIFY(frame);
    CModalBoxes boxes(*frame);

    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(Row(*frame, 1), U("未処理（ｴﾗｰ：ﾌｧｲﾙのﾌｫﾙﾀﾞに書き込む権限がありません。）"));
    QVERIFY(frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed != 0);
    QVERIFY(frame->m_workspace.m_fileList.GetAt(1)->m_bProcessed == 0);
    QVERIFY(frame->m_workspace.m_fileList.GetAt(2)->m_bProcessed != 0);
    QCOMPARE(ReadAll(locked), kScript);
    QCOMPARE(boxes.Take().size(), 1);

    // Idle again: every command that an idle window with these rows offers is on.
    for (const unsigned id : {ID_COMPRESS_START, ID_RESTORE_ALL, ID_LIST_CLEAR, ID_FILE_ADD})
        QVERIFY2(frame->IsCommandEnabled(id), qPrintable(QString::number(id)));
    frame->GetActiveView()->SelectRow(0);
    QVERIFY(frame->IsCommandEnabled(ID_RESTORE_FILE));
    QVERIFY(frame->IsCommandEnabled(ID_LIST_DELETE));
    frame->OnCommand(ID_RESTORE_FILE);
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(ReadAll(ok), kScript);
    QCOMPARE(Row(*frame, 0), U("未処理"));
}

// Missing, unreadable and not regular files in the middle of a run: each row tells
// its cause, the files after them are processed, and a second run does the same.
void FailuresTest::runGoesOnPastFilesItCannotRead() {
    if (!g_ordinaryUser) QSKIP("cannot run as an ordinary user (no user nobody)");
    CFrameTestEnv env;
    const CString first = env.MakeFile("first.js", kScript), gone = env.MakeFile("gone.js", kScript),
                  closed = env.MakeFile("closed.js", kScript), fifo = env.MakeFile("fifo.js", kScript),
                  last = env.MakeFile("last.js", kScript);
    auto frame = MakeFrame(env, {first, gone, closed, fifo, last});
    QVERIFY(frame);
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 5);
    ::unlink(gone);
    QVERIFY(::chmod(closed, 0) == 0);
    ::unlink(fifo);
    QVERIFY(::mkfifo(fifo, 0644) == 0);
    CModalBoxes boxes(*frame);

    for (int run = 0; run < 2; ++run) {
        frame->OnCommand(ID_COMPRESS_START);
        QVERIFY(WaitIdle(*frame));
        // One box at the end, a warning, naming each failed file with its cause.
        const QStringList texts = boxes.Take();
        QCOMPARE(texts.size(), 1);
        QCOMPARE(boxes.LastIcon(), unsigned(MB_ICONEXCLAMATION));
        QVERIFY2(
            texts[0].contains(
                U("圧縮したファイル：%1 件\nそのままのファイル：0 件\n失敗したファイル：3 件").arg(run == 0 ? 2 : 0)),
            qPrintable(texts[0]));
        QVERIFY2(texts[0].contains(ToQt(closed) + U("\n　ﾌｧｲﾙへのｱｸｾｽ権限がありません。")), qPrintable(texts[0]));
        QCOMPARE(Row(*frame, 1), U("未処理（ｴﾗｰ：ﾌｧｲﾙが見つかりません。）"));
        QCOMPARE(Row(*frame, 2), U("未処理（ｴﾗｰ：ﾌｧｲﾙへのｱｸｾｽ権限がありません。）"));
        QCOMPARE(Row(*frame, 3), U("未処理（ｴﾗｰ：通常のﾌｧｲﾙではありません。）"));
        QVERIFY(frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed != 0);
        QVERIFY(frame->m_workspace.m_fileList.GetAt(4)->m_bProcessed != 0);
        QVERIFY(frame->IsCommandEnabled(ID_COMPRESS_START));
    }
    QVERIFY(ReadAll(last) != kScript);
}

// The window program answers --help and --version without any display to open.
void FailuresTest::helpAndVersionNeedNoDisplay() {
    const QString program = QStringLiteral(ULVARO_BINARY_DIR "/ulvaro");
    if (!QFileInfo(program).isExecutable()) QSKIP("the program is not built");
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
        QProcess process;
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), QDir::tempPath());
        process.setProcessEnvironment(env);  // no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM
        process.start(program, {option});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QByteArray out = process.readAllStandardOutput();
        QVERIFY2(out.contains(option == QStringLiteral("--help") ? "--user-settings" : "Ulvaro 2.0.0.1"),
                 out.constData());
    }
}

int main(int argc, char* argv[]) {
    DropToOrdinaryUser();
    QApplication app(argc, argv);
    FailuresTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FailuresTest.moc"
