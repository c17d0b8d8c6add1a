// Handing a file to another program: which launch a program setting leads to, that a
// started program and the desktop's opener get the path as their one argument
// whatever bytes it holds, that a failing or missing opener is told in a box, and the
// frame's viewing command and double click, seen through the launcher hook or through
// stand-in programs on the PATH.
#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <deque>
#include <vector>

#include "app/UlvaroView.h"
#include "platform/ShellLaunch.h"
#include "tests/gui/support/FrameTestSupport.h"

namespace {

// The launches the hook saw; each is answered with the next of answers, and with
// success once they are used up.
struct CAnsweringHook {
    std::vector<ShellLaunchRequest> launches;
    std::deque<ShellLaunchFailure> answers;
    void Install() {
        SetShellLaunchHook([this](const ShellLaunchRequest& r) {
            launches.push_back(r);
            if (answers.empty()) return std::optional<ShellLaunchFailure>();
            const ShellLaunchFailure failure = answers.front();
            answers.pop_front();
            return std::optional<ShellLaunchFailure>(failure);
        });
    }
};

}  // namespace

class ViewFileTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_hook = CAnsweringHook();
        m_path = qgetenv("PATH");
    }
    void cleanup() {
        SetShellLaunchHook(nullptr);
        qputenv("PATH", m_path);
    }

    void launchKind_data();
    void launchKind();
    void programGetsOneArgument_data();
    void programGetsOneArgument();
    void openerGetsOneAbsoluteArgument_data();
    void openerGetsOneAbsoluteArgument();
    void viewSelectedFile_data();
    void viewSelectedFile();
    void nothingCanOpenTheFile_data();
    void nothingCanOpenTheFile();
    void noOpenerOnThePath();
    void noSelectionDoesNothing();
    void startedProgramsGetNoDescriptors_data();
    void startedProgramsGetNoDescriptors();
    void doubleClick_data();
    void doubleClick();

private:
    // An executable script in the temporary folder that writes its arguments, one per
    // line after their count, into out and ends with status.
    QString RecorderScript(const QString& name, int status = 0) {
        const QString path = m_dir->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return QString();
        f.write(
            "#!/bin/sh\nout=\"$(dirname \"$0\")/out\"\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } "
            "> \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\nexit " +
            QByteArray::number(status) + "\n");
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }
    // Puts the temporary folder first on the PATH: its scripts stand in for the
    // programs of that name.
    void PathFirst() { qputenv("PATH", QFile::encodeName(m_dir->path()) + ":" + m_path); }
    QByteArray Recorded() {
        QFile f(m_dir->filePath("out"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    CAnsweringHook m_hook;
    QByteArray m_path;
};

void ViewFileTest::launchKind_data() {
    QTest::addColumn<QString>("program");  // "@" stands for the temporary folder
    QTest::addColumn<bool>("started");     // false: handed to the default application
    QTest::newRow("on the PATH") << "sh" << true;
    QTest::newRow("absolute path") << "/bin/sh" << true;
    QTest::newRow("notepad is nowhere") << "notepad" << false;
    QTest::newRow("missing path") << "@/missing/viewer" << false;
    QTest::newRow("not executable") << "@/plain.txt" << false;
    QTest::newRow("a folder") << "@" << false;
    QTest::newRow("empty") << "" << false;
}

void ViewFileTest::launchKind() {
    QFETCH(QString, program);
    QFETCH(bool, started);
    program.replace('@', m_dir->path());
    QFile plain(m_dir->filePath("plain.txt"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    m_hook.Install();

    ShellOpenWith(Bytes(program), "/srv/site/a b.js", nullptr, nullptr);

    QCOMPARE(int(m_hook.launches.size()), 1);
    const ShellLaunchRequest& first = m_hook.launches[0];
    QCOMPARE(first.kind, started ? ShellLaunchRequest::StartProgram : ShellLaunchRequest::OpenWithDefault);
    QCOMPARE(first.path, CString("/srv/site/a b.js"));
    QCOMPARE(first.program, started ? Bytes(program) : CString(kDesktopOpener));

    // A chosen program that does not start after all: the desktop's opener instead.
    m_hook.answers = {ShellLaunchFailure{ShellLaunchFailure::OpenerNotStarted, ENOEXEC}};
    ShellOpenWith(Bytes(program), "/srv/site/c.js", nullptr, nullptr);
    QCOMPARE(int(m_hook.launches.size()), started ? 3 : 2);
    QCOMPARE(m_hook.launches.back().kind, ShellLaunchRequest::OpenWithDefault);
    QCOMPARE(m_hook.launches.back().program, CString(kDesktopOpener));
    QCOMPARE(m_hook.launches.back().path, CString("/srv/site/c.js"));
}

// A real program started without the hook: the path arrives as one argument, and
// nothing in it is run by a shell.
void ViewFileTest::programGetsOneArgument_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("argument");
    QTest::newRow("blanks") << QByteArray("/srv/my site/a b.js") << QByteArray("/srv/my site/a b.js");
    QTest::newRow("quotes and semicolons")
        << QByteArray("/srv/x\"; touch pwned; echo '.js") << QByteArray("/srv/x\"; touch pwned; echo '.js");
    QTest::newRow("dollar and backquote")
        << QByteArray("/srv/$(touch pwned)`id`.js") << QByteArray("/srv/$(touch pwned)`id`.js");
    // A bare "-rf.js" would look like options to the started program. The prefix "./" names the
    // same file and no longer begins with a dash.
    QTest::newRow("leading dash") << QByteArray("-rf.js") << QByteArray("./-rf.js");
    QTest::newRow("japanese") << QByteArray("/srv/サイト/ｶﾀｶﾅ.js") << QByteArray("/srv/サイト/ｶﾀｶﾅ.js");
}

void ViewFileTest::programGetsOneArgument() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, argument);
    const QString script = RecorderScript("rec order");
    QVERIFY(!script.isEmpty());

    ShellOpenWith(Bytes(script), CString(path.constData(), int(path.size())), nullptr, nullptr);

    QTRY_COMPARE_WITH_TIMEOUT(RunningShellLaunches(), 0, 60000);
    QCOMPARE(Recorded(), "1\n" + argument + "\n");
    QVERIFY(!QFile::exists("pwned"));
    QVERIFY(!QFile::exists(m_dir->filePath("pwned")));
}

// The desktop's opener, stood in for by a script of its name on the PATH: it gets
// the absolute path as its one argument (it takes no "--", and a path that starts
// with "/" is never an option to it), and its failure is reported once it has ended.
void ViewFileTest::openerGetsOneAbsoluteArgument_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("argument");  // "@" stands for the current folder
    QTest::addColumn<int>("status");           // the opener's exit status
    QTest::newRow("blanks") << QByteArray("/srv/my site/a b.js") << QByteArray("/srv/my site/a b.js") << 0;
    QTest::newRow("quotes and semicolons")
        << QByteArray("/srv/x\"; touch pwned; echo '.js") << QByteArray("/srv/x\"; touch pwned; echo '.js") << 0;
    QTest::newRow("dollar and backquote")
        << QByteArray("/srv/$(touch pwned)`id`.js") << QByteArray("/srv/$(touch pwned)`id`.js") << 0;
    QTest::newRow("leading dash, relative") << QByteArray("-rf.js") << QByteArray("@/-rf.js") << 0;
    QTest::newRow("looks like an option") << QByteArray("--help") << QByteArray("@/--help") << 0;
    QTest::newRow("japanese") << QByteArray("/srv/サイト/ｶﾀｶﾅ.js") << QByteArray("/srv/サイト/ｶﾀｶﾅ.js") << 0;
    QTest::newRow("no application for the type") << QByteArray("/srv/a.js") << QByteArray("/srv/a.js") << 3;
    QTest::newRow("the application failed") << QByteArray("/srv/a.js") << QByteArray("/srv/a.js") << 4;
}

void ViewFileTest::openerGetsOneAbsoluteArgument() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, argument);
    QFETCH(int, status);
    QVERIFY(!RecorderScript(kDesktopOpener, status).isEmpty());
    PathFirst();
    argument.replace('@', QFile::encodeName(QDir::currentPath()));
    QObject owner;
    std::vector<ShellLaunchFailure> reports;

    ShellOpenFile(CString(path.constData(), int(path.size())), &owner,
                  [&](const ShellLaunchFailure& failure) { reports.push_back(failure); });

    QTRY_COMPARE_WITH_TIMEOUT(RunningShellLaunches(), 0, 60000);
    QCOMPARE(Recorded(), "1\n" + argument + "\n");
    QVERIFY(!QFile::exists("pwned"));
    QCOMPARE(int(reports.size()), status == 0 ? 0 : 1);
    if (status != 0) {
        QCOMPARE(reports[0].kind, ShellLaunchFailure::OpenerFailed);
        QCOMPARE(reports[0].code, status);
    }

    // An owner that has gone hears nothing.
    if (status == 0) return;
    reports.clear();
    {
        QObject gone;
        ShellOpenFile("/srv/a.js", &gone, [&](const ShellLaunchFailure& failure) { reports.push_back(failure); });
    }
    QTRY_COMPARE_WITH_TIMEOUT(RunningShellLaunches(), 0, 60000);
    QVERIFY(reports.empty());
}

void ViewFileTest::startedProgramsGetNoDescriptors_data() {
    QTest::addColumn<bool>("opener");
    QTest::newRow("the desktop's opener") << true;
    QTest::newRow("a chosen program") << false;
}

// A program started for viewing holds none of this process's files open (a lock, a
// socket, the settings file), also those opened without close-on-exec.
void ViewFileTest::startedProgramsGetNoDescriptors() {
    QFETCH(bool, opener);
    const QString script = m_dir->filePath(opener ? kDesktopOpener : "viewer");
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        "#!/bin/sh\nls /proc/$$/fd > \"$(dirname \"$0\")/fds.tmp\" && mv \"$(dirname \"$0\")/fds.tmp\" "
        "\"$(dirname \"$0\")/fds\"\n");
    f.close();
    QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
    PathFirst();
    const int kept = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC
    QVERIFY(kept >= 0);
    QVERIFY(::dup2(kept, 77) == 77);

    if (opener)
        ShellOpenFile("/srv/a.js", nullptr, nullptr);
    else
        ShellOpenWith(Bytes(script), "/srv/a.js", nullptr, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(RunningShellLaunches(), 0, 60000);
    ::close(77);
    ::close(kept);

    QFile fds(m_dir->filePath("fds"));
    QVERIFY(fds.open(QIODevice::ReadOnly));
    const QList<QByteArray> listed = fds.readAll().split('\n');
    QVERIFY2(listed.contains("0") && listed.contains("2"), fds.fileName().toUtf8());
    QVERIFY(!listed.contains("77"));
    QVERIFY(!listed.contains(QByteArray::number(kept)));
}

void ViewFileTest::viewSelectedFile_data() {
    QTest::addColumn<QString>("open");  // the [Open] section's lines, "|" between them
    QTest::addColumn<QString>("src");   // the entry's path; "@" stands for the temporary folder and "/"
    QTest::addColumn<bool>("started");  // false: handed to the desktop's opener
    QTest::addColumn<QString>("argument");
    QTest::newRow("type 0") << "type=0|Program=sh"
                            << "@my site/a b.js" << false << "@my site/a b.js";
    QTest::newRow("type 1, program on the PATH") << "type=1|Program=sh"
                                                 << "@my site/a b.js" << true << "@my site/a b.js";
    QTest::newRow("type 5 counts as a program") << "type=5|Program=sh"
                                                << "@c.js" << true << "@c.js";
    // A relative entry is taken from the settings file's folder: the program gets the
    // whole path, which cannot pass for an option.
    QTest::newRow("type 1, leading dash") << "type=1|Program=sh"
                                          << "-lead.js" << true << "@-lead.js";
    QTest::newRow("type 0, leading dash") << "type=0"
                                          << "-lead.js" << false << "@-lead.js";
    // No program of the user's own: a settings file written for Windows names its
    // text editor, which means the desktop's default here even where a program of
    // that name is on the PATH.
    QTest::newRow("default settings") << ""
                                      << "@c.js" << false << "@c.js";
    QTest::newRow("notepad on the PATH") << "type=1|Program=notepad"
                                         << "@c.js" << false << "@c.js";
    QTest::newRow("Notepad.exe") << "type=1|Program=Notepad.exe"
                                 << "@c.js" << false << "@c.js";
    QTest::newRow("no program") << "type=1|Program="
                                << "@c.js" << false << "@c.js";
}

// Command 107 with a row selected hands that row's file over, once.
void ViewFileTest::viewSelectedFile() {
    QFETCH(QString, open);
    QFETCH(QString, src);
    QFETCH(bool, started);
    QFETCH(QString, argument);
    QVERIFY(!RecorderScript("notepad").isEmpty());
    QVERIFY(!RecorderScript("notepad.exe").isEmpty());
    PathFirst();
    CFrameTestEnv env;
    QVERIFY(env.IsValid());
    QVERIFY(QDir().mkdir("my site"));
    const QString root = QDir::currentPath();
    env.MakeFile(QString(src).remove('@'), "var a = 1;\n");
    src.replace('@', root + '/');
    argument.replace('@', root + '/');
    env.MakeFile("other.js", "var b = 2;\n");
    QStringList lines = {"Count=2", "src0=" + root + "/other.js", "src1=" + src, "[Open]"};
    if (!open.isEmpty()) lines << open.split('|');
    env.WriteIniWithList(lines);
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    m_hook.Install();

    frame->GetActiveView()->SelectRow(1);
    frame->OnCommand(ID_FILE_VIEW);

    QCOMPARE(int(m_hook.launches.size()), 1);
    const ShellLaunchRequest& launch = m_hook.launches[0];
    QCOMPARE(launch.kind, started ? ShellLaunchRequest::StartProgram : ShellLaunchRequest::OpenWithDefault);
    QCOMPARE(launch.program, started ? CString("sh") : CString(kDesktopOpener));
    QCOMPARE(launch.path, Bytes(argument));
    QVERIFY(env.TakeMessages().isEmpty());
}

void ViewFileTest::nothingCanOpenTheFile_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("launches");  // the chosen program first, then the opener
    QTest::addColumn<QString>("cause");
    QTest::newRow("opener missing") << "type=0" << int(ShellLaunchFailure::OpenerMissing) << ENOENT << 1
                                    << U("xdg-open が見つかりません");
    QTest::newRow("opener not started") << "type=0" << int(ShellLaunchFailure::OpenerNotStarted) << EACCES << 1
                                        << U("xdg-open を起動できませんでした（エラー番号 13）");
    QTest::newRow("no application for the type") << "type=0" << int(ShellLaunchFailure::OpenerFailed) << 3 << 1
                                                 << U("この種類のファイルを開くアプリケーションが見つかりません。");
    QTest::newRow("the application failed") << "type=0" << int(ShellLaunchFailure::OpenerFailed) << 4 << 1
                                            << U("ファイルを開くアプリケーションが失敗しました。");
    QTest::newRow("file gone") << "type=0" << int(ShellLaunchFailure::OpenerFailed) << 2 << 1
                               << U("xdg-open がファイルを見つけられませんでした。");
    QTest::newRow("other status") << "type=0" << int(ShellLaunchFailure::OpenerFailed) << 9 << 1
                                  << U("xdg-open が失敗しました（終了コード 9）");
    QTest::newRow("killed") << "type=0" << int(ShellLaunchFailure::OpenerFailed) << -9 << 1
                            << U("xdg-open が異常終了しました（シグナル 9）");
    QTest::newRow("chosen program does not start, nor the opener")
        << "type=1|Program=sh" << int(ShellLaunchFailure::OpenerMissing) << ENOENT << 2
        << U("xdg-open が見つかりません");
}

// When nothing opens the file the box names it and says why, once.
void ViewFileTest::nothingCanOpenTheFile() {
    QFETCH(QString, open);
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(int, launches);
    QFETCH(QString, cause);
    CFrameTestEnv env;
    const QString file = QDir::current().filePath("a b.js");
    env.MakeFile("a b.js", "var a;\n");
    env.WriteIniWithList(QStringList{"Count=1", "src0=" + file, "[Open]"} + open.split('|'));
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    const ShellLaunchFailure failure{ShellLaunchFailure::Kind(kind), code};
    m_hook.answers.assign(launches, failure);
    m_hook.Install();

    frame->GetActiveView()->SelectRow(0);
    frame->OnCommand(ID_FILE_VIEW);

    QCOMPARE(int(m_hook.launches.size()), launches);
    QCOMPARE(m_hook.launches.back().kind, ShellLaunchRequest::OpenWithDefault);
    const QStringList messages = env.TakeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith("[ " + file + " ]\n" + U("このファイルを開けませんでした。")),
             qPrintable(messages[0]));
    QVERIFY2(messages[0].contains(cause), qPrintable(messages[0]));
}

// Without the hook and without an opener on the PATH the box comes at once.
void ViewFileTest::noOpenerOnThePath() {
    CFrameTestEnv env;
    const QString file = QDir::current().filePath("a.js");
    env.MakeFile("a.js", "var a;\n");
    env.WriteIniWithList({"Count=1", "src0=" + file});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    qputenv("PATH", QFile::encodeName(m_dir->path()));

    frame->GetActiveView()->SelectRow(0);
    frame->OnCommand(ID_FILE_VIEW);

    const QStringList messages = env.TakeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(U("xdg-open が見つかりません")), qPrintable(messages[0]));
    QCOMPARE(RunningShellLaunches(), 0);
}

void ViewFileTest::noSelectionDoesNothing() {
    CFrameTestEnv env;
    env.WriteIniWithList({"Count=1", "src0=" + QDir::current().filePath("a.js"), "[Open]", "type=0"});
    env.MakeFile("a.js", "var a;\n");
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    m_hook.Install();
    frame->GetActiveView()->SelectRow(-1);
    frame->OnViewFile();
    QVERIFY(frame->CallCommandHandler(ID_FILE_VIEW));
    QVERIFY(m_hook.launches.empty());
    QVERIFY(env.TakeMessages().isEmpty());
}

void ViewFileTest::doubleClick_data() {
    QTest::addColumn<int>("runMode");
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<bool>("onRow");
    QTest::addColumn<int>("launches");
    QTest::newRow("row, idle") << int(RUN_IDLE) << -1 << true << 1;
    QTest::newRow("row, during a run") << int(RUN_ALL) << -1 << true << 1;
    QTest::newRow("empty space") << int(RUN_IDLE) << -1 << false << 0;
    // Guards against opening the row that was selected earlier when the mouse is on no row at all.
    QTest::newRow("empty space, a row selected before") << int(RUN_IDLE) << 0 << false << 0;
}

// A double click opens the row under the mouse, also while a run is in progress;
// on the empty space below the rows it opens nothing.
void ViewFileTest::doubleClick() {
    QFETCH(int, runMode);
    QFETCH(int, selectedBefore);
    QFETCH(bool, onRow);
    QFETCH(int, launches);
    CFrameTestEnv env;
    const QString root = QDir::currentPath();
    env.MakeFile("a.js", "var a;\n");
    env.MakeFile("b c.js", "var b;\n");
    env.WriteIniWithList({"Count=2", "src0=" + root + "/a.js", "src1=" + root + "/b c.js", "[Open]", "type=0"});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    CUlvaroView* view = frame->GetActiveView();
    QCOMPARE(view->GetItemCount(), 2);
    view->SelectRow(selectedBefore);
    frame->m_workspace.m_run.m_nRunMode = runMode;
    frame->UpdateCommandUI();
    m_hook.Install();

    const QRect second = view->visualRect(view->model()->index(1, 0));
    const QPoint at = onRow ? second.center() : QPoint(second.center().x(), second.bottom() + 3 * second.height());
    QVERIFY(view->viewport()->rect().contains(at));
    // What the window system delivers for a double click: a click, then the double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);

    QCOMPARE(int(m_hook.launches.size()), launches);
    if (launches) QCOMPARE(m_hook.launches[0].path, Bytes(root + "/b c.js"));
    frame->m_workspace.m_run.m_nRunMode = RUN_IDLE;
}

QTEST_MAIN(ViewFileTest)
#include "ViewFileTest.moc"
