// The real main frame killed (SIGKILL) at points of runs and restores, started again,
// killed again, many times in a row: after every kill each file holds either its
// original or the minified original, and every entry that the saved list calls
// processed names a backup holding the file's true original. At the end a restore of
// everything gives back every original, and every backup the list names is one.
// The frame is driven by tests/tools/frame_run_loop, which waits at each point it
// reaches until the test lets it go on. Each kill picks a point and how many times it
// must be reached, and lands there (while the program waits at it) or just after it
// (at once after letting it go on). ULVARO_KILLS sets the number of
// kills (default 30); a big run needs QTEST_FUNCTION_TIMEOUT raised as well. Each
// start runs in another time zone, the minified files are touched now and then, and
// every backup that a run's catalog names must hold its file's true original.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <iterator>

#include "engine/ScriptShrinker.h"
#include "filelist/BackupCatalog.h"
#include "tests/gui/support/FrameTestSupport.h"
#include "util/FileHash.h"

namespace {

const QString s_tool = QStringLiteral(ULVARO_TOOLS_DIR "/frame_run_loop");

bool WriteAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// A script of about size bytes with functions whose locals get shortened.
QByteArray Script(int seed, int size) {
    QByteArray s = "// file " + QByteArray::number(seed) + "\n";
    for (int i = 0; s.size() < size; ++i) {
        s += "function f" + QByteArray::number(i) + "(alpha, beta) {\n  var gamma = alpha + beta * " +
             QByteArray::number(seed + i) + "; /* sum */\n  return gamma;\n}\n";
    }
    return s;
}

}  // namespace

class CrashRestartTest : public QObject {
    Q_OBJECT
private slots:
    void killedAnywhereLosesNothing();

private:
    // What the saved list says of each file: (path, backup, flag).
    struct Entry {
        QString path, backup;
        bool processed;
    };
    QList<Entry> SavedList() const;
    // Checks the files and the saved list against the originals; an empty text when
    // everything holds.
    QString Check(bool finished) const;
    void TouchMinified(int minutes) const;
    // Lets the loop pass points until it has reached `point` the `times`-th time, and
    // holds it there; returns the point, empty when the loop ended or never came to it.
    static QByteArray RunToPoint(QProcess& loop, const QByteArray& point, int times);

    QTemporaryDir m_root;
    QMap<QString, QByteArray> m_original;  // path -> original text
    QMap<QString, QByteArray> m_minified;  // path -> minified original
};

QList<CrashRestartTest::Entry> CrashRestartTest::SavedList() const {
    const QByteArray ini = ReadAll(m_root.filePath("Ulvaro.ini"));
    QList<Entry> entries;
    const int count = IniValue(ini, "save", "Count").toInt();
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        entries.append({IniValue(ini, "save", "src" + n), IniValue(ini, "save", "bck" + n),
                        IniValue(ini, "save", "flg" + n).toInt() != 0});
    }
    return entries;
}

QString CrashRestartTest::Check(bool finished) const {
    const QList<Entry> entries = SavedList();
    if (entries.size() != m_original.size()) return QStringLiteral("the list holds %1 entries").arg(entries.size());
    for (const Entry& e : entries) {
        if (!m_original.contains(e.path)) return "unknown entry " + e.path;
        const QByteArray now = ReadAll(e.path);
        if (finished ? now != m_original[e.path] : (now != m_original[e.path] && now != m_minified[e.path]))
            return "file " + e.path + " holds neither its original nor the minified original";
        // An unprocessed entry may name a backup that a failed commit removed again.
        const bool mustHold = e.processed || (finished && QFile::exists(e.backup));
        if (mustHold && !e.backup.isEmpty() && ReadAll(e.backup) != m_original[e.path])
            return "entry " + e.path + " names backup " + e.backup + ", which is not its original";
        if (e.processed && e.backup.isEmpty()) return "processed entry " + e.path + " without backup";
    }
    // Every backup a run's catalog names is complete, with the digest of the true original.
    for (const CCatalogRun& run : backup_catalog::ReadAll(QFile::encodeName(m_root.filePath("backup")).toStdString())) {
        for (const CCatalogRecord& r : run.records) {
            const QString path = QFile::decodeName(r.path.c_str());
            if (!m_original.contains(path)) return "catalog names unknown file " + path;
            if (!backup_catalog::VerifyBackup(run.folder, r))
                return "catalog names an incomplete backup " + QFile::decodeName(r.backupName.c_str());
            const QByteArray& original = m_original[path];
            if (r.originalHash != Sha256Hex(original.constData(), static_cast<size_t>(original.size())))
                return "catalog names a backup of " + path + " that is not its original";
        }
    }
    return QString();
}

// Touches every file that holds its minified text, as a checkout or a copy tool would:
// a new modification time, the same bytes.
void CrashRestartTest::TouchMinified(int minutes) const {
    for (auto it = m_minified.begin(); it != m_minified.end(); ++it) {
        if (ReadAll(it.key()) != it.value()) continue;
        QFile file(it.key());
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QDateTime::currentDateTime().addSecs(60 * minutes), QFileDevice::FileModificationTime);
    }
}

QByteArray CrashRestartTest::RunToPoint(QProcess& loop, const QByteArray& point, int times) {
    // The bounds only keep a broken loop (or one that never comes to the point) from
    // holding the test for ever.
    for (int passed = 0; passed < 100000; ++passed) {
        while (!loop.canReadLine())
            if (!loop.waitForReadyRead(120000)) return QByteArray();
        const QByteArray reached = loop.readLine().trimmed();
        if (reached == point && --times == 0) return reached;
        loop.write("g", 1);
        if (!loop.waitForBytesWritten(120000)) return QByteArray();
    }
    return QByteArray();
}

void CrashRestartTest::killedAnywhereLosesNothing() {
    QVERIFY(m_root.isValid());
    QVERIFY(QDir(m_root.path()).mkpath("files"));
    QVERIFY(QDir(m_root.path()).mkpath("backup"));
    QVERIFY(WriteAll(m_root.filePath("Ulvaro.ini"),
                     ("[Folder]\nBackup=" + m_root.filePath("backup") + "\n[save]\nAutoSave=1\n").toUtf8()));
    const int sizes[] = {300, 4000, 60000, 250000, 300000, 2000, 120000, 700};
    for (int i = 0; i < 8; ++i) {
        const QString path = m_root.filePath(QStringLiteral("files/s%1.js").arg(i));
        m_original[path] = Script(i, sizes[i]);
        QVERIFY(WriteAll(path, m_original[path]));
        // An old time stamp, so no original shares its second with a minified file.
        QFile(path).setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime);
        const QString out = m_root.filePath(QStringLiteral("ref%1.js").arg(i));
        CScriptShrinker engine;
        CString error;
        QVERIFY(engine.ShrinkFile(QFile::encodeName(path).constData(), QFile::encodeName(out).constData(), error));
        m_minified[path] = ReadAll(out);
        QVERIFY(QFile::remove(out));
    }

    const int kills = qEnvironmentVariableIsSet("ULVARO_KILLS") ? qEnvironmentVariableIntValue("ULVARO_KILLS") : 30;
    // The points of the loop, with how often each comes in one round at most.
    const struct {
        QByteArray name;
        int perRound;
        bool restore;  // a point of a restore
    } points[] = {
        {"run", 1, false},    {"engine", 8, false},         {"replace", 2, false},
        {"restore", 1, true}, {"restore-replace", 8, true},
    };
    int duringRun = 0, duringRestore = 0;
    for (int k = 0; k < kills; ++k) {
        QProcess loop;
        loop.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each start in another time zone, and now and then the minified files touched.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), k % 2 == 0 ? QStringLiteral("UTC") : QStringLiteral("Asia/Tokyo"));
        loop.setProcessEnvironment(environment);
        if (k % 3 == 2) TouchMinified(k);
        loop.start(s_tool, {m_root.path(), QStringLiteral("loop")});
        QVERIFY(loop.waitForStarted(120000));
        while (!loop.canReadLine()) QVERIFY2(loop.waitForReadyRead(120000), "the loop did not start");
        QCOMPARE(loop.readLine().trimmed(), QByteArray("ready"));
        // Every point in turn; reached once or more, in this round or a later one.
        const auto& target = points[k % std::size(points)];
        const int times = 1 + static_cast<int>(QRandomGenerator::global()->bounded(2 * target.perRound));
        const QByteArray reached = RunToPoint(loop, target.name, times);
        QVERIFY2(!reached.isEmpty(), qPrintable("the loop ended before point " + target.name));
        // Half the kills find the program waiting at the point, half find it just past it.
        if (QRandomGenerator::global()->bounded(2) == 1) {
            loop.write("g", 1);
            QVERIFY(loop.waitForBytesWritten(120000));
        }
        loop.kill();
        QVERIFY(loop.waitForFinished(120000));
        (target.restore ? duringRestore : duringRun) += 1;
        const QString problem = Check(false);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("after kill %1: %2").arg(k + 1).arg(problem)));
    }

    TouchMinified(kills + 1);
    QProcess finish;
    finish.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("America/New_York"));
    finish.setProcessEnvironment(environment);
    finish.start(s_tool, {m_root.path(), QStringLiteral("finish")});
    QVERIFY(finish.waitForFinished(600000));
    QCOMPARE(finish.exitCode(), 0);
    const QString problem = Check(true);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (const Entry& e : SavedList()) QVERIFY2(!e.processed, qPrintable(e.path));
    qInfo("%d kills (%d in runs, %d in restores), %lld run folders", kills, duringRun, duringRestore,
          static_cast<long long>(QDir(m_root.filePath("backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()));
}

QTEST_MAIN(CrashRestartTest)
#include "CrashRestartTest.moc"
