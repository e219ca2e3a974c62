// The reference of the start-up and memory budgets: a Qt Widgets window of
// the game's size, a plain QWidget and nothing else.
//
//   tarvelo_minimal WIDTH HEIGHT
#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("tarvelo-minimal");
    window.setFixedSize(argc > 2 ? std::atoi(argv[1]) : 640, argc > 2 ? std::atoi(argv[2]) : 479);
    window.show();
    return application.exec();
}
