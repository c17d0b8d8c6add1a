// Handing a file to another program: which launch a program setting leads to, that a
// started program gets the path as its one argument whatever bytes it holds, and the
// frame's viewing command and double click, seen through the recording launcher hook.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "app/UlvaroView.h"
#include "platform/ShellLaunch.h"
#include "tests/gui/support/FrameTestSupport.h"

class ViewFileTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_launches.clear();
    }
    void cleanup() { SetShellLaunchHook(nullptr); }

    void launchKind_data();
    void launchKind();
    void programGetsOneArgument_data();
    void programGetsOneArgument();
    void viewSelectedFile_data();
    void viewSelectedFile();
    void noSelectionDoesNothing();
    void doubleClick_data();
    void doubleClick();

private:
    void Record() {
        SetShellLaunchHook([this](const ShellLaunchRequest& r) { m_launches.push_back(r); });
    }
    // An executable script in the temporary folder that writes its arguments, one per
    // line after their count, into out.
    QString RecorderScript() {
        const QString path = m_dir->filePath("rec order");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return QString();
        f.write(
            "#!/bin/sh\nout=\"$(dirname \"$0\")/out\"\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } "
            "> \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<ShellLaunchRequest> m_launches;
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
    Record();

    ShellOpenWith(Bytes(program), "/srv/site/a b.js");

    QCOMPARE(int(m_launches.size()), 1);
    QCOMPARE(m_launches[0].kind, started ? ShellLaunchRequest::StartProgram : ShellLaunchRequest::OpenWithDefault);
    QCOMPARE(m_launches[0].path, CString("/srv/site/a b.js"));
    if (started) QCOMPARE(m_launches[0].program, Bytes(program));

    ShellOpenFile("/srv/site/c.js");
    QCOMPARE(int(m_launches.size()), 2);
    QCOMPARE(m_launches[1].kind, ShellLaunchRequest::OpenWithDefault);
    QCOMPARE(m_launches[1].path, CString("/srv/site/c.js"));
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
    QTest::newRow("leading dash") << QByteArray("-rf.js") << QByteArray("./-rf.js");
    QTest::newRow("japanese") << QByteArray("/srv/サイト/ｶﾀｶﾅ.js") << QByteArray("/srv/サイト/ｶﾀｶﾅ.js");
}

void ViewFileTest::programGetsOneArgument() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, argument);
    const QString script = RecorderScript();
    QVERIFY(!script.isEmpty());
    const QString out = m_dir->filePath("out");

    ShellOpenWith(Bytes(script), CString(path.constData(), int(path.size())));

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), "1\n" + argument + "\n");
    QVERIFY(!QFile::exists("pwned"));
    QVERIFY(!QFile::exists(m_dir->filePath("pwned")));
}

void ViewFileTest::viewSelectedFile_data() {
    QTest::addColumn<QString>("open");  // the [Open] section's lines, "|" between them
    QTest::addColumn<QString>("src");   // the entry's path; "@" stands for the temporary folder and "/"
    QTest::addColumn<bool>("started");  // false: handed to the default application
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
    QTest::newRow("default notepad falls back") << ""
                                                << "@c.js" << false << "@c.js";
}

// Command 107 with a row selected hands that row's file over, once.
void ViewFileTest::viewSelectedFile() {
    QFETCH(QString, open);
    QFETCH(QString, src);
    QFETCH(bool, started);
    QFETCH(QString, argument);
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
    Record();

    frame->GetActiveView()->SelectRow(1);
    frame->OnCommand(ID_FILE_VIEW);

    QCOMPARE(int(m_launches.size()), 1);
    QCOMPARE(m_launches[0].kind, started ? ShellLaunchRequest::StartProgram : ShellLaunchRequest::OpenWithDefault);
    if (started) QCOMPARE(m_launches[0].program, CString("sh"));
    QCOMPARE(m_launches[0].path, Bytes(argument));
    QVERIFY(env.TakeMessages().isEmpty());
}

void ViewFileTest::noSelectionDoesNothing() {
    CFrameTestEnv env;
    env.WriteIniWithList({"Count=1", "src0=" + QDir::current().filePath("a.js"), "[Open]", "type=0"});
    env.MakeFile("a.js", "var a;\n");
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    Record();
    frame->GetActiveView()->SelectRow(-1);
    frame->OnViewFile();
    QVERIFY(frame->CallCommandHandler(ID_FILE_VIEW));
    QVERIFY(m_launches.empty());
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
    Record();

    const QRect second = view->visualRect(view->model()->index(1, 0));
    const QPoint at = onRow ? second.center() : QPoint(second.center().x(), second.bottom() + 3 * second.height());
    QVERIFY(view->viewport()->rect().contains(at));
    // What the window system delivers for a double click: a click, then the double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);

    QCOMPARE(int(m_launches.size()), launches);
    if (launches) QCOMPARE(m_launches[0].path, Bytes(root + "/b c.js"));
    frame->m_workspace.m_run.m_nRunMode = RUN_IDLE;
}

QTEST_MAIN(ViewFileTest)
#include "ViewFileTest.moc"
