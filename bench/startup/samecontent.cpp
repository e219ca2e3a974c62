// The reference of the start-up, CPU and memory budgets: a window with what
// the game's first frame shows, written with Qt alone and none of the game's
// code, so that it stays the same whatever the game does. A QMainWindow of
// the game's client size with the menu "Hra" and its four items, one label
// in each of the game's two fonts, and the board's background picture
// decoded into a canvas of the window's size and painted from it. The font
// configuration is read on a thread while Qt connects to the X server, as a
// careful Qt program does.
//
//   tarvelo_samecontent BACKGROUND [--box]
//
// --box opens an information box over the window once it is shown, as the
// game's winner's box, and prints
//
//   tarvelo-reference-box-shown
//
// on stdout when it has been on the screen for half a second.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {
// A widget that paints its canvas.
class TCanvasWidget : public QWidget {
public:
    TCanvasWidget(const QString& background, QWidget* parent)
        : QWidget(parent), Canvas(640, 479, QImage::Format_RGB32) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(Canvas.size());
        Canvas.fill(Qt::white);
        QPainter painter(&Canvas);
        painter.drawImage(0, 0, QImage(background));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.drawImage(event->rect(), Canvas, event->rect());
    }

private:
    QImage Canvas;
};

QLabel* Label(const QString& text, const char* family, int points, QColor colour, QPoint at,
              QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font(family);
    font.setPointSize(points);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(at);
    label->adjustSize();
    return label;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s BACKGROUND [--box]\n", argv[0]);
        return 2;
    }
    const bool box = argc > 2 && std::strcmp(argv[2], "--box") == 0;
    std::jthread fontConfiguration([] { FcInit(); });
    QApplication application(argc, argv);
    fontConfiguration.join();

    QMainWindow window;
    window.setWindowTitle("tarvelo-reference");
    QMenu* menu = window.menuBar()->addMenu("Hra");
    for (const char* item : {"Pokračovať", "Nová hra", "História zápasov", "Nastavenia"})
        menu->addAction(QString::fromUtf8(item));
    auto* canvas = new TCanvasWidget(QString::fromLocal8Bit(argv[1]), &window);
    Label("Hráč1", "Times New Roman", 20, Qt::red, QPoint(20, 11), canvas);
    Label("0", "Arial Narrow", 23, Qt::red, QPoint(312, 370), canvas);
    window.setCentralWidget(canvas);
    window.show();

    if (box)
        QTimer::singleShot(0, &window, [&window] {
            QMessageBox message(QMessageBox::Information, "Tarvelo", "Vyhral Hráč1 !!!",
                                QMessageBox::Ok, &window);
            message.setTextFormat(Qt::PlainText);
            QTimer::singleShot(500, &message, [] {
                std::printf("tarvelo-reference-box-shown\n");
                std::fflush(stdout);
            });
            message.exec();
        });
    return application.exec();
}
