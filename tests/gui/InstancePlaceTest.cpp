// The lock and the socket that keep one instance per user: a folder, lock or socket
// that another account has made is never obeyed. The program starts on its own, says
// once why it cannot join a running instance, and hands nothing over. The other
// account is played by nobody: the test (as root) makes the files and gives them away;
// without root no file can belong to another account and the test is skipped.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QTest>

#include "app/MainFrame.h"
#include "app/SingleInstance.h"
#include "app/UlvaroApp.h"
#include "tests/gui/support/FrameTestSupport.h"

namespace {

// An environment variable for the life of the object.
class CEnvSet {
public:
    CEnvSet(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~CEnvSet() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    CEnvSet(const CEnvSet&) = delete;
    CEnvSet& operator=(const CEnvSet&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

bool GiveAway(const QString& path, uid_t uid, gid_t gid) {
    return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

CMainFrame* FindFrame() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<CMainFrame*>(widget)) return frame;
    return nullptr;
}

}  // namespace

class InstancePlaceTest : public QObject {
    Q_OBJECT
private slots:
    void anotherAccountsLockOrSocketIsNotObeyed_data();
    void anotherAccountsLockOrSocketIsNotObeyed();
};

void InstancePlaceTest::anotherAccountsLockOrSocketIsNotObeyed_data() {
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("named");  // the message names what was planted
    // Where the lock used to lie, in the shared temporary folder itself: no longer looked at.
    QTest::newRow("lock of the old name in the temporary folder") << QStringLiteral("old lock") << false;
    QTest::newRow("the user's folder made by another account") << QStringLiteral("folder") << true;
    QTest::newRow("a lock in the user's folder") << QStringLiteral("lock") << true;
    QTest::newRow("a listening socket in the user's folder") << QStringLiteral("socket") << true;
}

void InstancePlaceTest::anotherAccountsLockOrSocketIsNotObeyed() {
    QFETCH(QString, planted);
    QFETCH(bool, named);
    if (::geteuid() != 0) QSKIP("needs root: only root can make files that belong to another account");
    const passwd* other = ::getpwnam("nobody");
    if (other == nullptr || other->pw_uid == 0) QSKIP("no account nobody to play the other account");
    const uid_t uid = other->pw_uid;
    const gid_t gid = other->pw_gid;

    CFrameTestEnv env;
    QVERIFY(env.IsValid());
    env.WriteIniWithList({});
    const QString tmp = ToQt(env.MakeFolder(QStringLiteral("tmp")));
    CEnvSet tmpdir("TMPDIR", QFile::encodeName(tmp));
    CEnvSet runtime("XDG_RUNTIME_DIR", QByteArray());
    const QString folder = tmp + '/' + SingleInstanceTempFolderName();

    // A live lock: it names this process, so it is not taken for a stale one.
    std::unique_ptr<QLockFile> lock;
    QLocalServer server;
    if (planted == QStringLiteral("old lock")) {
        lock = std::make_unique<QLockFile>(tmp + '/' + SingleInstanceName() + QStringLiteral(".lock"));
        QVERIFY(lock->tryLock(0));
        QVERIFY(GiveAway(lock->fileName(), uid, gid));
    } else {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
        if (planted == QStringLiteral("folder")) QVERIFY(GiveAway(folder, uid, gid));
        if (planted == QStringLiteral("lock")) {
            lock = std::make_unique<QLockFile>(folder + QStringLiteral("/Ulvaro.lock"));
            QVERIFY(lock->tryLock(0));
            QVERIFY(GiveAway(lock->fileName(), uid, gid));
        }
        if (planted == QStringLiteral("socket")) {
            QVERIFY(server.listen(folder + '/' + SingleInstanceName()));
            QVERIFY(GiveAway(server.fullServerName(), uid, gid));
        }
    }
    const QString expected = planted == QStringLiteral("folder") ? folder
                             : planted == QStringLiteral("lock") ? folder + QStringLiteral("/Ulvaro.lock")
                                                                 : folder + '/' + SingleInstanceName();
    const CString script = env.MakeFile(QStringLiteral("a.js"), "var a = 1;\n");
    {
        CUlvaroApp app;
        QVERIFY(app.InitInstance({QStringLiteral("ulvaro"), ToQt(script)}));
        CMainFrame* frame = FindFrame();
        QVERIFY(frame != nullptr);
        QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 1);  // the file stayed with this start
        const QStringList messages = env.TakeMessages();
        if (named) {
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.front().contains(expected), qPrintable(messages.front()));
        } else {
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
        }
        QCoreApplication::processEvents();
        QVERIFY(!server.hasPendingConnections());
        frame->close();
    }
    QVERIFY(env.TakeMessages().isEmpty());  // said once only
}

QTEST_MAIN(InstancePlaceTest)
#include "InstancePlaceTest.moc"
