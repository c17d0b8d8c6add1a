// What the window tests share: a fresh temporary folder as the current folder with
// its own Ulvaro.ini, recorded message boxes and file dialogs answered by the test,
// files with chosen contents and stamps, a helper process that holds a file open,
// a main frame created the way the program creates it, and waiting for its runs.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "app/MainFrame.h"
#include "platform/CString.h"
#include "platform/FileDialogs.h"

// QCOMPARE shows a CString as its bytes.
namespace QTest {
template <>
inline char* toString(const CString& s) {
    return qstrdup(s.GetString());
}
}  // namespace QTest

QString ToQt(const CString& s);
CString FromQt(const QString& s);
// A path as the program holds it: the file-name bytes of s.
CString Bytes(const QString& s);
// A UTF-8 literal as a QString.
QString U(const char* s);

// A small script with comments, a function and a global, which the engine minifies.
extern const QByteArray kScript;

// The bytes of a file; empty when it cannot be read.
QByteArray ReadAll(const QString& path);
QByteArray ReadAll(const CString& path);

class CFrameTestEnv {
public:
    CFrameTestEnv();
    ~CFrameTestEnv();
    CFrameTestEnv(const CFrameTestEnv&) = delete;
    CFrameTestEnv& operator=(const CFrameTestEnv&) = delete;

    bool IsValid() const { return m_dir.isValid(); }
    // Full path of name inside the temporary folder.
    CString Path(const QString& name) const;
    QString IniPath() const;
    // Replaces Ulvaro.ini with these lines, as the user's own program would write them.
    void WriteIni(const QStringList& lines);
    // ... as a folder from elsewhere brings them: not written by the program.
    void WriteForeignIni(const QByteArray& content);
    QByteArray ReadIni() const;
    // Settings with the backup folder inside the temporary folder, so nothing is made
    // beside the program; extra lines go into the "save" section.
    void WriteIniWithList(const QStringList& saveLines, int autoSave = 1);
    // Writes a file with the given content; a nonzero age sets its last-write time
    // that many seconds into the past.
    CString MakeFile(const QString& name, const QByteArray& content, int ageSeconds = 0);
    CString MakeFolder(const QString& name);

    // Message boxes shown since the last TakeMessages.
    QStringList TakeMessages();
    // Answers of the next file dialogs, in order; each request is recorded.
    void QueueDialogAnswer(std::vector<CString> paths);
    const std::vector<FileDialogRequest>& DialogRequests() const { return m_requests; }

    // A frame made as the program makes it, shown (so the list view is filled).
    std::unique_ptr<CMainFrame> CreateFrame();

    // Where the program keeps its record of the settings files it wrote.
    QString UserDataPath() const { return m_userData.path(); }

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_userData;
    QString m_oldCurrent;
    QStringList m_messages;
    std::vector<std::vector<CString>> m_answers;
    std::vector<FileDialogRequest> m_requests;
};

// A frame with settings whose backup folder lies in env's folder, the worker's
// temporary folder there too, and files dropped on it.
std::unique_ptr<CMainFrame> MakeFrame(CFrameTestEnv& env, const std::vector<CString>& files);
// The state text of a row.
QString Row(CMainFrame& frame, int row);
// Handles events until no run or restore is in progress and the workers are done;
// false after a minute.
bool WaitIdle(CMainFrame& frame);
// Gives the frame's re-check timer one tick at once, through the timer's own signal,
// as if its period had passed; false when the timer is not running.
bool TickRecheckTimer(CMainFrame& frame);

// Another process holding a file open for reading until Release.
class CFileHolder {
public:
    explicit CFileHolder(const CString& path);
    ~CFileHolder();
    bool IsHolding() const { return m_holding; }
    void Release();

private:
    QProcess m_process;
    bool m_holding = false;
};

// The first line of each message: the run's summary box starts with "処理を終了しました。"
// and goes on with its figures.
QStringList FirstLines(const QStringList& messages);
// Records the settings file's content as written by the user's program, in the data
// folder $XDG_DATA_HOME/ulvaro of dataHome, where a program started with
// XDG_DATA_HOME=dataHome looks for it.
void TrustSettingsFile(const QString& ini, const QString& dataHome);

// The value of key in section of an INI text, or a null QString when it is missing.
QString IniValue(const QByteArray& ini, const QString& section, const QString& key);
