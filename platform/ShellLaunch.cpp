// Launching through Qt: the desktop services (the freedesktop opener on this
// platform) for the default application, a detached process for a chosen program.
#include "platform/ShellLaunch.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

ShellLaunchHook s_hook;

// The path as Qt's text, decoded the way the file system names are.
QString ToQt(const CString& s) { return QFile::decodeName(QByteArray(s.GetString(), s.GetLength())); }

// TRUE when program names something that can be started: a bare name found on the
// PATH, or a path (it has a "/") to an executable file.
bool CanStart(const QString& program) {
    if (program.isEmpty()) return false;
    if (!program.contains(QLatin1Char('/'))) return !QStandardPaths::findExecutable(program).isEmpty();
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}

// The path as the one argument of a program: a relative path that starts with "-"
// gets "./" in front, so that the program cannot take the file for an option.
CString AsArgument(const CString& path) {
    if (!path.IsEmpty() && path[0] == '-') return "./" + path;
    return path;
}

// Carries a request out, or hands it to the test hook.
void Dispatch(const ShellLaunchRequest& request) {
    if (s_hook) {
        s_hook(request);
        return;
    }
    if (request.kind == ShellLaunchRequest::OpenWithDefault)
        // An absolute file URL: the opener cannot read it as an option or another scheme.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(ToQt(request.path)).absoluteFilePath()));
    else
        QProcess::startDetached(ToQt(request.program), QStringList{ToQt(request.path)});
}

}  // namespace

void ShellOpenFile(const CString& path) {
    Dispatch({ShellLaunchRequest::OpenWithDefault, CString(), path});
}

void ShellOpenWith(const CString& program, const CString& path) {
    if (!CanStart(ToQt(program))) {
        ShellOpenFile(path);
        return;
    }
    Dispatch({ShellLaunchRequest::StartProgram, program, AsArgument(path)});
}

ShellLaunchHook SetShellLaunchHook(ShellLaunchHook hook) {
    ShellLaunchHook previous = std::move(s_hook);
    s_hook = std::move(hook);
    return previous;
}
