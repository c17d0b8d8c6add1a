// The program's entry point: starts the application object and its message loop.
// --help and --version are answered without a display.
#include <QApplication>
#include <QCoreApplication>

#include "app/UlvaroApp.h"

int main(int argc, char* argv[]) {
    if (CUlvaroApp::AsksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        return CUlvaroApp::PrintHelpOrVersion(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    CUlvaroApp theApp;
    if (!theApp.InitInstance(app)) return theApp.ExitCode();
    return QApplication::exec();
}
