// The real program started twice: the second start hands its files to the first
// and ends at once; a start that finds the first still starting ends silently; a
// termination request closes the window as the user would, saving the list.
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/SingleInstance.h"
#include "tests/gui/support/FrameTestSupport.h"

namespace {

const QString s_program = QStringLiteral(ULVARO_BINARY_DIR "/ulvaro");

// Both starts share a private temporary folder (lock and socket live there) and
// run on the offscreen platform, each in its own current folder.
struct Starts {
    QTemporaryDir root;
    QString Folder(const QString& name) const {
        QDir(root.path()).mkpath(name);
        return root.filePath(name);
    }
    void Prepare(QProcess& process, const QString& current) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), Folder(QStringLiteral("tmp")));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(current);
    }
    // The user's data folder, with the record of the settings files the program wrote.
    QString DataHome() const { return Folder(QStringLiteral("data")); }
    // Lock and socket: in the user's own folder inside the temporary folder.
    QString InstanceFolder() const { return Folder(QStringLiteral("tmp")) + '/' + SingleInstanceTempFolderName(); }
    QString SocketPath() const { return InstanceFolder() + '/' + SingleInstanceName(); }
};

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartHandsItsFileToTheFirst();
    void startWhileFirstCannotAnswerEndsSilently();
    void secondStartDuringClosingEndsWithItsFilesInAList();
    void lockAndSocketInTheRuntimeFolder();
    void versionOption();
};

void SingleInstanceTest::secondStartHandsItsFileToTheFirst() {
    Starts starts;
    const QString first = starts.Folder("first"), second = starts.Folder("second");
    WriteFile(first + "/saved.js", "var s = 1;\n");
    WriteFile(first + "/own.js", "var o = 1;\n");
    WriteFile(second + "/handed.js", "var a = 1;\n");
    WriteFile(first + "/Ulvaro.ini",
              ("[Folder]\nBackup=" + starts.Folder("backup") + "\n[save]\nAutoSave=1\nCount=1\nsrc0=" + first +
               "/saved.js\nbck0=\nflg0=0\nsdt0=\n")
                  .toUtf8());
    TrustSettingsFile(first + "/Ulvaro.ini", starts.DataHome());

    // The first start adds its own file after the saved list.
    QProcess running;
    starts.Prepare(running, first);
    running.start(s_program, {QStringLiteral("own.js")});
    QVERIFY(running.waitForStarted(60000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(starts.SocketPath()), 60000);
    // Nobody else may enter the folder of lock and socket.
    struct stat folder {};
    QVERIFY(::lstat(QFile::encodeName(starts.InstanceFolder()).constData(), &folder) == 0);
    QCOMPARE(folder.st_uid, ::getuid());
    QCOMPARE(folder.st_mode & 07777, 0700u);

    QProcess again;
    starts.Prepare(again, second);
    again.start(s_program, {QStringLiteral("handed.js")});  // relative to the second start's folder
    QVERIFY(again.waitForFinished(60000));
    QCOMPARE(again.exitStatus(), QProcess::NormalExit);
    QCOMPARE(again.exitCode(), 0);
    QVERIFY(!QFile::exists(second + "/Ulvaro.ini"));  // it never made a frame of its own
    QCOMPARE(running.state(), QProcess::Running);

    // Closing the first writes its list, which now holds the handed file last.
    running.terminate();
    QVERIFY(running.waitForFinished(60000));
    QCOMPARE(running.exitCode(), 0);
    const QByteArray text = ReadAll(first + "/Ulvaro.ini");
    QVERIFY(!text.isEmpty());
    QCOMPARE(IniValue(text, "save", "Count"), QStringLiteral("3"));
    QCOMPARE(IniValue(text, "save", "src0"), first + "/saved.js");
    QCOMPARE(IniValue(text, "save", "src1"), first + "/own.js");
    QCOMPARE(IniValue(text, "save", "src2"), second + "/handed.js");
}

void SingleInstanceTest::startWhileFirstCannotAnswerEndsSilently() {
    Starts starts;
    const QString current = starts.Folder("current");
    // The first instance holds the lock but has no window yet to answer with.
    QVERIFY(QDir().mkpath(starts.InstanceFolder()));
    QVERIFY(::chmod(QFile::encodeName(starts.InstanceFolder()).constData(), 0700) == 0);
    QLockFile lock(starts.InstanceFolder() + "/Ulvaro.lock");
    QVERIFY(lock.tryLock(0));

    QProcess start;
    starts.Prepare(start, current);
    start.start(s_program, {});
    QVERIFY(start.waitForFinished(60000));
    QCOMPARE(start.exitStatus(), QProcess::NormalExit);
    QCOMPARE(start.exitCode(), 0);
    QVERIFY(!QFile::exists(current + "/Ulvaro.ini"));
}

void SingleInstanceTest::secondStartDuringClosingEndsWithItsFilesInAList() {
    Starts starts;
    const QString folder = starts.Folder("current");
    WriteFile(folder + "/handed.js", "var a = 1;\n");
    QByteArray big;
    for (int i = 0; i < 3000; ++i) big += "var v" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
    QStringList saved;
    for (int i = 0; i < 300; ++i) {
        WriteFile(folder + QStringLiteral("/s%1.js").arg(i), big);
        saved << QStringLiteral("src%1=%2/s%1.js").arg(i).arg(folder) << QStringLiteral("bck%1=").arg(i)
              << QStringLiteral("flg%1=0").arg(i) << QStringLiteral("sdt%1=").arg(i);
    }
    WriteFile(folder + "/Ulvaro.ini", ("[Folder]\nBackup=" + starts.Folder("backup") +
                                       "\n[save]\nAutoSave=1\nCount=300\n" + saved.join('\n') + "\n")
                                          .toUtf8());
    TrustSettingsFile(folder + "/Ulvaro.ini", starts.DataHome());

    QProcess first;
    starts.Prepare(first, folder);
    first.start(s_program, {});
    QVERIFY(first.waitForStarted(60000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(starts.SocketPath()), 60000);
    // The first is told to close; the second start comes while it is closing, and
    // either hands its file over before the list is written or waits and becomes
    // the instance itself: the file is in a list either way.
    first.terminate();
    QProcess second;
    starts.Prepare(second, folder);
    second.start(s_program, {QStringLiteral("handed.js")});
    QVERIFY(first.waitForFinished(60000));
    QVERIFY(second.waitForStarted(60000));
    // It ends after handing its file over, or it becomes the instance and listens.
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning || QFile::exists(starts.SocketPath()), 60000);
    if (second.state() != QProcess::NotRunning) {
        // It became the instance: closing it writes its list.
        second.terminate();
        QVERIFY(second.waitForFinished(60000));
    }
    QCOMPARE(second.exitCode(), 0);
    const QByteArray text = ReadAll(folder + "/Ulvaro.ini");
    QVERIFY(!text.isEmpty());
    QCOMPARE(IniValue(text, "save", "Count"), QStringLiteral("301"));
    QCOMPARE(IniValue(text, "save", "src300"), folder + "/handed.js");
}

// With $XDG_RUNTIME_DIR set (private to the user, as the session makes it) lock and
// socket live there and nothing is made in the temporary folder.
void SingleInstanceTest::lockAndSocketInTheRuntimeFolder() {
    Starts starts;
    const QString runtime = starts.Folder("runtime");
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
    QProcess running;
    starts.Prepare(running, starts.Folder("current"));
    QProcessEnvironment environment = running.processEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    running.setProcessEnvironment(environment);
    WriteFile(starts.Folder("current") + "/Ulvaro.ini",
              ("[Folder]\nBackup=" + starts.Folder("backup") + "\n").toUtf8());
    TrustSettingsFile(starts.Folder("current") + "/Ulvaro.ini", starts.DataHome());
    running.start(s_program, {});
    QVERIFY(running.waitForStarted(60000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime + '/' + SingleInstanceName()), 60000);
    QVERIFY(QFile::exists(runtime + "/Ulvaro.lock"));
    QVERIFY(!QFile::exists(starts.InstanceFolder()));
    running.terminate();
    QVERIFY(running.waitForFinished(60000));
    QCOMPARE(running.exitCode(), 0);
}

void SingleInstanceTest::versionOption() {
    Starts starts;
    QProcess start;
    starts.Prepare(start, starts.Folder("current"));
    start.start(s_program, {QStringLiteral("--version")});
    QVERIFY(start.waitForFinished(60000));
    QCOMPARE(start.exitCode(), 0);
    QVERIFY(start.readAllStandardOutput().contains("2.0.0.1"));
}

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
