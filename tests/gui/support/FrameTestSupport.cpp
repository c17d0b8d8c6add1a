/*
 * Runs the main window inside temporary folders, so that a test reads and writes its own settings
 * and sees each message box as text. The environment installs the hooks when it is built and
 * removes them when it goes, so a frame should be declared after it and end before it. Settings
 * are written first, then the frame is created, then driven, and at last the messages and the
 * settings file are read back. The free functions convert strings, wait for a run to end, hold a
 * file open from another process and pick values out of settings text.
 */
#include "tests/gui/support/FrameTestSupport.h"

#include <utime.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <iterator>

#include "app/UlvaroView.h"
#include "jobs/CompressWorker.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "util/OpenFiles.h"
#include "util/SettingsTrust.h"

const QByteArray kScript =
    "// utility\nfunction greet(name, times) {\n  var msg = \"Hello, \" + name;\n  return msg;\n}\nvar count = 2\n";

QString ToQt(const CString& s) { return QString::fromUtf8(s.GetString(), s.GetLength()); }

CString FromQt(const QString& s) {
    const QByteArray bytes = s.toUtf8();
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

// Uses the file system's name encoding where FromQt uses UTF-8, so this is the one for paths
// handed to system calls.
CString Bytes(const QString& s) {
    const QByteArray b = QFile::encodeName(s);
    return CString(b.constData(), static_cast<int>(b.size()));
}

QString U(const char* s) { return QString::fromUtf8(s); }

// Opened by the path's bytes, which need not be valid UTF-8.
QByteArray ReadAll(const CString& path) {
    std::ifstream in(path.GetString(), std::ios::binary);
    const std::string s{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Stream buffer iterators copy every byte, blanks and line ends included. A file that cannot
    // be opened gives an empty array, the same as an empty file.
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

QByteArray ReadAll(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return ReadAll(CString(bytes.constData(), static_cast<int>(bytes.size())));
}

CFrameTestEnv::CFrameTestEnv() {
    settings_trust_testing::SetStoreFolder(Bytes(m_userData.path()));
    m_oldCurrent = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    SetProfileFileName(FromQt(IniPath()));
    // Every box is answered with IDOK, whatever buttons it asked for, and its text waits for
    // TakeMessages.
    SetMessageBoxHook([this](const CString& text, unsigned) {
        m_messages << ToQt(text);
        return IDOK;
    });
    SetFileDialogHook([this](const FileDialogRequest& request) {
        m_requests.push_back(request);
        // Answers are used in the order they were queued; once they run out a dialog returns no
        // paths.
        if (m_answers.empty()) return std::vector<CString>();
        std::vector<CString> answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    });
}

CFrameTestEnv::~CFrameTestEnv() {
    settings_trust_testing::SetStoreFolder(CString());
    SetMessageBoxHook(nullptr);
    SetFileDialogHook(nullptr);
    // Done while m_dir still exists, since members are destroyed only after this body.
    QDir::setCurrent(m_oldCurrent);
}

CString CFrameTestEnv::Path(const QString& name) const { return FromQt(m_dir.filePath(name)); }

QString CFrameTestEnv::IniPath() const { return m_dir.filePath(QStringLiteral("Ulvaro.ini")); }

// Writes the settings without recording them, which is the whole difference from WriteIni.
void CFrameTestEnv::WriteForeignIni(const QByteArray& content) {
    QSaveFile file(IniPath());
    if (!file.open(QIODevice::WriteOnly)) QFAIL("cannot write Ulvaro.ini");
    file.write(content);
    file.commit();
}

void CFrameTestEnv::WriteIni(const QStringList& lines) {
    const QByteArray content = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    WriteForeignIni(content);
    // The record must hold exactly the bytes just written, so both calls share one content string.
    RecordSettingsWritten(Bytes(IniPath()), content.toStdString());
}

// The file has to be in its final state by now, since its present content is what gets recorded.
// The store folder is switched only for that one call and then put back.
void TrustSettingsFile(const QString& ini, const QString& dataHome) {
    const CString previous = settings_trust_testing::SetStoreFolder(Bytes(dataHome + QStringLiteral("/ulvaro")));
    QDir().mkpath(dataHome);
    RecordSettingsWritten(Bytes(ini), ReadAll(ini).toStdString());
    settings_trust_testing::SetStoreFolder(previous);
}

QByteArray CFrameTestEnv::ReadIni() const {
    QFile file(IniPath());
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

void CFrameTestEnv::WriteIniWithList(const QStringList& saveLines, int autoSave) {
    MakeFolder(QStringLiteral("backup"));
    QStringList lines = {QStringLiteral("[Folder]"), QStringLiteral("Backup=") + ToQt(Path(QStringLiteral("backup"))),
                         QStringLiteral("[save]"), QStringLiteral("AutoSave=%1").arg(autoSave)};
    // The caller's lines continue the [save] section, so "Count=1" belongs to it, until a line
    // such as "[Open]" starts another.
    lines << saveLines;
    WriteIni(lines);
}

CString CFrameTestEnv::MakeFile(const QString& name, const QByteArray& content, int ageSeconds) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return CString();
    file.write(content);
    file.close();
    // Set after closing, because a later write would renew the time. An age of 60 dates the file
    // one minute back; 0 leaves the time of writing.
    if (ageSeconds != 0) {
        const time_t when = QDateTime::currentSecsSinceEpoch() - ageSeconds;
        struct utimbuf times = {when, when};
        ::utime(QFile::encodeName(path).constData(), &times);
    }
    return FromQt(path);
}

CString CFrameTestEnv::MakeFolder(const QString& name) {
    QDir(m_dir.path()).mkpath(name);
    return FromQt(m_dir.filePath(name));
}

QStringList CFrameTestEnv::TakeMessages() {
    QStringList messages = m_messages;
    m_messages.clear();
    return messages;
}

void CFrameTestEnv::QueueDialogAnswer(std::vector<CString> paths) { m_answers.push_back(std::move(paths)); }

std::unique_ptr<CMainFrame> CFrameTestEnv::CreateFrame() {
    auto frame = std::make_unique<CMainFrame>();
    if (frame->OnCreate() != 0) return nullptr;
    frame->show();
    return frame;
}

std::unique_ptr<CMainFrame> MakeFrame(CFrameTestEnv& env, const std::vector<CString>& files) {
    env.WriteIniWithList({});
    compress_worker_testing::SetTempFolder(env.Path(QStringLiteral("temp")));
    auto frame = env.CreateFrame();
    if (frame) frame->OnDropFiles(files);
    return frame;
}

QString Row(CMainFrame& frame, int row) {
    return ToQt(frame.GetActiveView()->GetItemText(row, CFileListModel::COLUMN_STATE));
}

// Events are processed while waiting, for up to 60 seconds; false means the run had not ended by
// then.
bool WaitIdle(CMainFrame& frame) {
    return QTest::qWaitFor(
        [&] { return frame.m_workspace.m_run.m_nRunMode == RUN_IDLE && !frame.m_workspace.m_run.IsBusy(); }, 60000);
}

// Emits the timer's signal at once instead of waiting out its interval. False means that the frame
// has no such timer or that it is not running.
bool TickRecheckTimer(CMainFrame& frame) {
    auto* timer = frame.findChild<QTimer*>(QStringLiteral("recheckTimer"), Qt::FindDirectChildrenOnly);
    if (timer == nullptr || !timer->isActive()) return false;
    return QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

CFileHolder::CFileHolder(const CString& path) {
    m_process.start(QStringLiteral(ULVARO_TOOLS_DIR "/win_hold_file"), {ToQt(path)});
    if (!m_process.waitForStarted(60000)) return;
    // Output may arrive in pieces, so this waits for a whole line before reading it.
    while (m_process.canReadLine() == false)
        if (!m_process.waitForReadyRead(60000)) return;
    m_holding = m_process.readLine().trimmed() == "held";
    // The next check must see the new holder, not a list of open files taken before.
    open_files_testing::ForgetSnapshot();
}

CFileHolder::~CFileHolder() { Release(); }

void CFileHolder::Release() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.closeWriteChannel();
    // Closing the input asks the helper to end; if it has not done so in ten seconds it is killed,
    // and the second wait covers that. Calling Release again does nothing, as the process is no
    // longer running.
    if (!m_process.waitForFinished(10000)) m_process.kill();
    m_process.waitForFinished(10000);
    m_holding = false;
    open_files_testing::ForgetSnapshot();
}

QStringList FirstLines(const QStringList& messages) {
    QStringList lines;
    for (const QString& message : messages) lines << message.section(QLatin1Char('\n'), 0, 0);
    return lines;
}

QString IniValue(const QByteArray& ini, const QString& section, const QString& key) {
    QString current;
    for (const QByteArray& raw : ini.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || current.compare(section, Qt::CaseInsensitive) != 0) continue;
        // Only the first "=" separates, so "src0=/a=b.js" gives "/a=b.js". The first match wins,
        // and a missing key gives a null string, which compares equal to an empty value.
        if (line.left(equals).compare(key, Qt::CaseInsensitive) == 0) return line.mid(equals + 1);
    }
    return QString();
}
