// The program's entry point: starts the application object.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Ulvaro");
    window.resize(700, 400);
    window.show();
    return app.exec();
}
