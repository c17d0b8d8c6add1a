// Handing a file to another program: which launch a program setting leads to, that a
// started program gets the path as its one argument whatever bytes it holds, and the
// frame's viewing command and double click, seen through the recording launcher hook.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "platform/ShellLaunch.h"

namespace QTest {
template <>
inline char* toString(const CString& s) { return qstrdup(s.GetString()); }
}  // namespace QTest

namespace {

CString Bytes(const QString& s) {
    const QByteArray b = QFile::encodeName(s);
    return CString(b.constData(), static_cast<int>(b.size()));
}

}  // namespace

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
        f.write("#!/bin/sh\nout=\"$(dirname \"$0\")/out\"\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } "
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
    QTest::newRow("quotes and semicolons") << QByteArray("/srv/x\"; touch pwned; echo '.js")
                                           << QByteArray("/srv/x\"; touch pwned; echo '.js");
    QTest::newRow("dollar and backquote") << QByteArray("/srv/$(touch pwned)`id`.js")
                                          << QByteArray("/srv/$(touch pwned)`id`.js");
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

QTEST_MAIN(ViewFileTest)
#include "ViewFileTest.moc"
