// CUlvaroApp: starts the tool as one instance per user, points the settings at
// "Ulvaro.ini" in the current folder, creates the main frame and shows it.
#pragma once

#include <QByteArrayList>
#include <memory>

class CMainFrame;
class CSingleInstance;
class QApplication;

class CUlvaroApp {
public:
    CUlvaroApp();
    ~CUlvaroApp();
    CUlvaroApp(const CUlvaroApp&) = delete;
    CUlvaroApp& operator=(const CUlvaroApp&) = delete;

    // TRUE when the message loop should run; otherwise ExitCode says how to end.
    bool InitInstance(QApplication& app);
    int ExitCode() const { return m_nExitCode; }

private:
    void InstallSignalHandlers();

    std::unique_ptr<CSingleInstance> m_instance;
    std::unique_ptr<CMainFrame> m_pFrame;
    int m_nExitCode = 0;
};
