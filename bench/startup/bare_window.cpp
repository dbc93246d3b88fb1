// The yardsticks of start-up time: a bare Qt window of the main window's size with nothing
// in it, and (with --text) the same window showing one line of text, which is the least
// any window with text pays: the font database is read before the window can be shown.
// Built a second time as linked_window, loading the program's shared libraries as well.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare window");
    window.resize(1200, 700);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        (new QVBoxLayout(&window))->addWidget(new QLabel("Corvanta"));
    window.show();
    return app.exec();
}
