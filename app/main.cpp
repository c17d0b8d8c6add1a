// The program's entry point: starts the application object and its message loop.
#include <QApplication>

#include "app/UlvaroApp.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    CUlvaroApp theApp;
    if (!theApp.InitInstance(app)) return theApp.ExitCode();
    return QApplication::exec();
}
