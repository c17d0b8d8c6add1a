// CUlvaroApp: starts the tool as one instance per user, points the settings at
// "Ulvaro.ini" in the current folder (or, with --user-settings, in the user's
// configuration folder), creates the main frame and shows it.
#pragma once

#include <QByteArrayList>
#include <QStringList>
#include <memory>

#include "platform/Types.h"

class CMainFrame;
class CSingleInstance;
class QApplication;

// Installs Qt's own Japanese texts for the standard dialogs and buttons, with the few
// they lack, and makes Japanese the language of the texts Qt takes from the locale
// (the file types of the file dialogs); FALSE when Qt's texts are not installed (the
// dialogs then stay mostly in English). app/StandardDialogTexts.cpp.
BOOL LoadStandardDialogTexts();

class CUlvaroApp {
public:
    CUlvaroApp();
    ~CUlvaroApp();
    CUlvaroApp(const CUlvaroApp&) = delete;
    CUlvaroApp& operator=(const CUlvaroApp&) = delete;

    // TRUE when the message loop should run; otherwise ExitCode says how to end.
    bool InitInstance(QApplication& app);
    // --help and --version need no display: main answers them before the window
    // system is opened, with a core application.
    static bool AsksForHelpOrVersion(int argc, char* argv[]);
    static int PrintHelpOrVersion(const QStringList& arguments);
    // The same with the given command line (the program's name first).
    bool InitInstance(const QStringList& arguments);
    int ExitCode() const { return m_nExitCode; }

private:
    static QByteArrayList ParseCommandLine(const QStringList& arguments, bool& userSettings);
    void ConnectInstance(bool listen);
    void InstallSignalHandlers();

    std::unique_ptr<CSingleInstance> m_instance;
    std::unique_ptr<CMainFrame> m_pFrame;
    int m_nExitCode = 0;
};
