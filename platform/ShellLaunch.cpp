// Launching with posix_spawn: the program is started directly (no shell), in a
// session of its own, with no descriptor of this process but the standard ones. Its
// end is awaited on the event loop, through a process descriptor where the kernel
// has them (else by looking every half second), so that the opener's failure can be
// told and no ended program stays a zombie.
#include "platform/ShellLaunch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <string>

#include "platform/QtText.h"

extern char** environ;

const char* const kDesktopOpener = "xdg-open";

namespace {

ShellLaunchHook s_hook;
int s_running = 0;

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

// path from the current folder, as bytes (a name that is not UTF-8 keeps them).
CString AbsolutePath(const CString& path) {
    if (!path.IsEmpty() && path[0] == '/') return path;
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd == nullptr) return path;
    CString absolute(cwd);
    ::free(cwd);
    if (absolute.IsEmpty() || absolute[absolute.GetLength() - 1] != '/') absolute += "/";
    return absolute + path;
}

// Starts program (searched on the PATH when it has no "/") with one argument, in a
// new session, with the signal mask and the handling of SIGPIPE a new program
// expects. 0 with the child's id, or the error number.
int Spawn(const CString& program, const CString& argument, pid_t& pid) {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    if (posix_spawnattr_init(&attr) != 0) return ENOMEM;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        posix_spawnattr_destroy(&attr);
        return ENOMEM;
    }
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string name(program.GetString()), arg(argument.GetString());
    char* argv[] = {name.data(), arg.data(), nullptr};
    const int rc = ::posix_spawnp(&pid, program, &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc;
}

// Awaits the end of one started program and, for the opener, reports its failure to
// the owner while the owner lives. Lives under the application object, so that a
// program still running when its owner goes is reaped all the same.
class CLaunchWatch : public QObject {
public:
    CLaunchWatch(pid_t pid, QObject* owner, ShellLaunchReport report)
        : QObject(QCoreApplication::instance()),
          m_pid(pid),
          m_bOwned(owner != nullptr),
          m_owner(owner),
          m_report(std::move(report)) {
        ++s_running;
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (fd >= 0) {
            m_pidfd = fd;
            m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &CLaunchWatch::Look);
        } else {
            m_timer = new QTimer(this);
            connect(m_timer, &QTimer::timeout, this, &CLaunchWatch::Look);
            m_timer->start(500);
        }
    }
    ~CLaunchWatch() override {
        if (m_pidfd >= 0) ::close(m_pidfd);
        --s_running;
    }

private:
    // Reaps the program once it has ended; the watch stops before the report, which
    // may show a box and so handle events.
    void Look() {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == 0) return;
        if (m_notifier) m_notifier->setEnabled(false);
        if (m_timer) m_timer->stop();
        deleteLater();
        // done < 0: someone else reaped it; nothing more can be known.
        const bool failed = done == m_pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ShellLaunchReport report = std::move(m_report);
        m_report = nullptr;
        if (failed && report && (!m_bOwned || m_owner))
            report({ShellLaunchFailure::OpenerFailed, WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status)});
    }

    pid_t m_pid;
    int m_pidfd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_timer = nullptr;
    bool m_bOwned;
    QPointer<QObject> m_owner;
    ShellLaunchReport m_report;  // empty for a program the user chose
};

// Starts the request's program; TRUE when it started. A failure to start is
// reported for the opener.
bool Start(const ShellLaunchRequest& request, QObject* owner, const ShellLaunchReport& report) {
    const bool opener = request.kind == ShellLaunchRequest::OpenWithDefault;
    if (s_hook) {
        const std::optional<ShellLaunchFailure> failure = s_hook(request);
        if (failure && opener && report) report(*failure);
        return !failure;
    }
    pid_t pid = 0;
    const int rc = Spawn(request.program, request.path, pid);
    if (rc != 0) {
        if (opener && report)
            report({rc == ENOENT ? ShellLaunchFailure::OpenerMissing : ShellLaunchFailure::OpenerNotStarted, rc});
        return false;
    }
    if (QCoreApplication::instance() != nullptr) new CLaunchWatch(pid, owner, opener ? report : nullptr);
    return true;
}

}  // namespace

void ShellOpenFile(const CString& path, QObject* owner, const ShellLaunchReport& report) {
    Start({ShellLaunchRequest::OpenWithDefault, kDesktopOpener, AbsolutePath(path)}, owner, report);
}

void ShellOpenWith(const CString& program, const CString& path, QObject* owner, const ShellLaunchReport& report) {
    if (CanStart(PathToQt(program)) && Start({ShellLaunchRequest::StartProgram, program, AsArgument(path)}, owner, {}))
        return;
    ShellOpenFile(path, owner, report);
}

int RunningShellLaunches() { return s_running; }

ShellLaunchHook SetShellLaunchHook(ShellLaunchHook hook) {
    ShellLaunchHook previous = std::move(s_hook);
    s_hook = std::move(hook);
    return previous;
}
