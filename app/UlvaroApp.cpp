// Start-up: command line, single instance, settings file, frame.
#include "app/UlvaroApp.h"

#include "Version.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSocketNotifier>
#include <csignal>

#include "app/MainFrame.h"
#include "app/ProgramIcon.h"
#include "app/SingleInstance.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "util/UserFolders.h"

namespace {

int s_signalPipe[2] = {-1, -1};

// How long a later start waits for an instance that does not answer to go away.
constexpr int kWaitForInstanceMs = 10000;

const char* const kMessageStartsAlone =
    "[ %s ]\n他のアカウントのもの、または他のアカウントが書き込めるものがあるため、"
    "起動中の Ulvaro につなぐことができません。\nこの Ulvaro は単独で起動します。";

void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &byte, 1);
}

// The program's arguments exactly as the system passed them: names are bytes, and one
// that is not valid UTF-8 would not survive a trip through a Qt string.
QByteArrayList RawArguments() {
    QByteArrayList arguments;
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly)) return arguments;
    QByteArray all = cmdline.readAll();
    if (all.endsWith('\0')) all.chop(1);
    arguments = all.split('\0');
    return arguments;
}

// path made absolute against the current folder, with "." and ".." steps and doubled
// separators taken out, byte for byte.
QByteArray AbsoluteBytes(const QByteArray& path) {
    QByteArray full = path;
    if (!full.startsWith('/')) full = QFile::encodeName(QDir::currentPath()) + '/' + full;
    QByteArrayList parts;
    for (const QByteArray& part : full.split('/')) {
        if (part.isEmpty() || part == ".") continue;
        if (part == "..") {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << part;
    }
    return '/' + parts.join('/');
}

// The paths named on the command line, absolute, as byte strings. The parser has
// checked the options; the names themselves are taken from the raw arguments (every
// argument after the program's name that is no option, all of them after "--").
QByteArrayList CommandLineFiles(const QStringList& positional) {
    QByteArrayList raw;
    const QByteArrayList arguments = RawArguments();
    bool optionsEnd = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        if (!optionsEnd && argument == "--") {
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && argument.size() > 1 && argument.startsWith('-')) continue;
        raw << argument;
    }
    QByteArrayList files;
    if (raw.size() == positional.size()) {
        for (const QByteArray& argument : raw) files << AbsoluteBytes(argument);
    } else {
        // Arguments that cannot be read back (no /proc): the parser's view of them.
        for (const QString& argument : positional) files << QFile::encodeName(QFileInfo(argument).absoluteFilePath());
    }
    return files;
}

std::vector<CString> ToPaths(const QByteArrayList& files) {
    std::vector<CString> paths;
    for (const QByteArray& file : files) paths.emplace_back(file.constData(), static_cast<int>(file.size()));
    return paths;
}

// What --help shows before the options: where the program keeps its files.
const char* const s_description =
    "Compresses JavaScript files in place and keeps a backup of each.\n"
    "\n"
    "Settings and the list of files: Ulvaro.ini in the current folder, or with\n"
    "--user-settings $XDG_CONFIG_HOME/ulvaro/Ulvaro.ini (default ~/.config/ulvaro).\n"
    "Backups (folder \"backup\", unless the settings name another) and the folder\n"
    "\"temp\" of the file in progress: beside the program when the user may write there,\n"
    "else in $XDG_DATA_HOME/ulvaro (default ~/.local/share/ulvaro).";

// The settings file: in the current folder (a list per working folder), or with
// --user-settings in the user's configuration folder.
CString SettingsFileName(bool userSettings) {
    if (userSettings) {
        const CString folder = GetUserConfigFolder();
        if (!folder.IsEmpty()) return folder + "Ulvaro.ini";
    }
    return CString(QFile::encodeName(QDir::currentPath() + QStringLiteral("/Ulvaro.ini")).constData());
}

}  // namespace

CUlvaroApp::CUlvaroApp() = default;

CUlvaroApp::~CUlvaroApp() {
    // The frame goes first: its worker finishes, then its settings are written.
    m_pFrame.reset();
    m_instance.reset();
}

bool CUlvaroApp::AsksForHelpOrVersion(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--") return false;
        for (const char* option : {"-h", "--help", "--help-all", "-?", "-v", "--version"})
            if (argument == option) return true;
    }
    return false;
}

int CUlvaroApp::PrintHelpOrVersion(const QStringList& arguments) {
    QCoreApplication::setApplicationName(QStringLiteral("Ulvaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ULVARO_VERSION));
    bool userSettings = false;
    ParseCommandLine(arguments, userSettings);  // prints and ends the program
    return 0;
}

bool CUlvaroApp::InitInstance(QApplication& app) { return InitInstance(app.arguments()); }

bool CUlvaroApp::InitInstance(const QStringList& arguments) {
    QApplication::setApplicationName(QStringLiteral("Ulvaro"));
    QApplication::setApplicationVersion(QStringLiteral(ULVARO_VERSION));
    QApplication::setWindowIcon(ProgramIcon());

    bool userSettings = false;
    const QByteArrayList files = ParseCommandLine(arguments, userSettings);

    m_instance = std::make_unique<CSingleInstance>();
    // A lock or socket that another account made is not obeyed: this start runs on its
    // own, says why once its window is up, and answers no later start.
    const QString untrusted = WhyInstancePlaceUntrusted();
    // Another instance runs: it raises its window and takes the files. One that is
    // closing no longer answers; this start waits until it has gone and becomes the
    // instance itself. One that never answers (still starting up) is given up on.
    if (untrusted.isEmpty() && !m_instance->TryLock() &&
        m_instance->HandOverOrLock(files, kWaitForInstanceMs) != CSingleInstance::LOCKED) {
        m_nExitCode = 0;
        return false;
    }

    // The program's texts are Japanese whatever the locale; Qt's dialogs follow them.
    LoadStandardDialogTexts();
    SetProfileFileName(SettingsFileName(userSettings));

    m_pFrame = std::make_unique<CMainFrame>();
    if (m_pFrame->OnCreate() == -1) {
        AfxMessageBox("Failed to create empty document.", MB_OK);
        m_pFrame.reset();
        m_nExitCode = 1;
        return false;
    }
    m_pFrame->show();
    if (!untrusted.isEmpty()) {
        CString text;
        text.Format(kMessageStartsAlone, QFile::encodeName(untrusted).constData());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    m_pFrame->OpenFiles(ToPaths(files));
    ConnectInstance(untrusted.isEmpty());
    return true;
}

// The options of the command line (--help and --version end the program here) and the
// files it names; userSettings tells whether the settings go to the user's folder.
QByteArrayList CUlvaroApp::ParseCommandLine(const QStringList& arguments, bool& userSettings) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(s_description));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption userSettingsOption(
        QStringLiteral("user-settings"),
        QStringLiteral(
            "Keep the settings and the list in $XDG_CONFIG_HOME/ulvaro/Ulvaro.ini instead of the current folder."));
    parser.addOption(userSettingsOption);
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("JavaScript files to add to the list."),
                                 QStringLiteral("[files...]"));
    parser.process(arguments);
    userSettings = parser.isSet(userSettingsOption);
    return CommandLineFiles(parser.positionalArguments());
}

// The window and the one instance: what later starts hand over reaches the window
// (only when this start owns the instance's place: `listen`), and closing the window
// releases the place.
void CUlvaroApp::ConnectInstance(bool listen) {
    CMainFrame* frame = m_pFrame.get();
    // A closing window takes no files any more; once its list is written the lock
    // goes, so that a later start can become the instance.
    CSingleInstance* instance = m_instance.get();
    QObject::connect(frame, &CMainFrame::closing, instance, [instance] { instance->StopListening(); });
    QObject::connect(frame, &CMainFrame::listSaved, instance, [instance] { instance->Unlock(); });
    // The handlers come first: a later start (or a test) takes the listening socket as
    // the sign that this instance is up, and may end it at once.
    InstallSignalHandlers();
    if (!listen) return;
    m_instance->Listen([frame](const QByteArrayList& handed) {
        frame->BringToFront();
        frame->OpenFiles(ToPaths(handed));
    });
}

// A termination request (logout, kill) closes the window as the user would, so the
// list is written.
void CUlvaroApp::InstallSignalHandlers() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, m_pFrame.get());
    CMainFrame* frame = m_pFrame.get();
    QObject::connect(notifier, &QSocketNotifier::activated, frame, [frame] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(s_signalPipe[0], &byte, 1);
        frame->close();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
