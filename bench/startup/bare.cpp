// The smallest program that looks like the game to the toolkit: a main window
// with a menu bar holding one menu of four items and a 640x479 central widget
// that paints one picture read from the working directory. The budgets of the
// game are stated relative to this program.
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {
class PictureView : public QWidget {
public:
    explicit PictureView(const QImage& picture) : Picture(picture) { setFixedSize(640, 479); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, Picture);
    }

private:
    QImage Picture;
};
} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QImage picture("pozadie.png");
    if (picture.isNull()) {
        std::fprintf(stderr, "tarvelo_bare: cannot read pozadie.png\n");
        return 1;
    }
    QMainWindow window;
    window.setWindowTitle("Bare");
    QMenu* menu = window.menuBar()->addMenu("Menu");
    for (const char* item : {"One", "Two", "Three", "Four"})
        menu->addAction(item);
    window.setCentralWidget(new PictureView(picture));
    window.show();
    return application.exec();
}
