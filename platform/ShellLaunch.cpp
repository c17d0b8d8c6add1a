// Launching through Qt: the desktop services (the freedesktop opener on this
// platform) for the default application, a detached process for a chosen program.
#include "platform/ShellLaunch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/QtText.h"

namespace {

ShellLaunchHook s_hook;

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
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(PathToQt(request.path)).absoluteFilePath()));
    else
        QProcess::startDetached(PathToQt(request.program), QStringList{PathToQt(request.path)});
}

}  // namespace

void ShellOpenFile(const CString& path) { Dispatch({ShellLaunchRequest::OpenWithDefault, CString(), path}); }

void ShellOpenWith(const CString& program, const CString& path) {
    if (!CanStart(PathToQt(program))) {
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
