// The reference of the start-up, CPU and memory budgets: a window with what
// the game's first frame shows, written with Qt alone and none of the game's
// code, so that it stays the same whatever the game does. A QMainWindow of
// the game's client size with the menu "Hra" and its four items, one label
// in each of the game's two fonts, and the board's background picture
// decoded into a canvas of the window's size and painted from it. On a
// screen of a higher device-pixel ratio it reads the picture drawn for that
// ratio ("<stem>@2x.png", "<stem>@3x.png" beside BACKGROUND, the next larger
// one at a fractional ratio) and its canvas has the screen's resolution. The
// font configuration is read on a thread while Qt connects to the X server,
// as a careful Qt program does.
//
// It keeps its match as a program that keeps every match must, in an SQLite
// database in FOLDER (reference.sqlite): opened on a thread of its own while
// the window is made, with a write-ahead log synced at every commit, its
// table made when missing and the latest match read back, as a start that
// looks for a match to resume does.
//
//   tarvelo_samecontent BACKGROUND FOLDER [--box MOVES]
//
// --box writes MOVES moves of a match, one committed transaction each, and
// one more that ends the match, then opens an information box over the
// window with the two lines of the game's winner's box, and prints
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
#include <QScreen>
#include <QTimer>

#include <fontconfig/fontconfig.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {
// The file of the background drawn at the screen's ratio: BACKGROUND itself
// at 1, its "@2x" or "@3x" version above.
int ScaleFor(qreal ratio) {
    return ratio <= 1 ? 1 : std::min(3, static_cast<int>(std::ceil(ratio - 1e-6)));
}
QString BackgroundAt(const QString& background, int scale) {
    if (scale == 1)
        return background;
    return background.left(background.lastIndexOf('.')) + QString("@%1x.png").arg(scale);
}

// A widget that paints its canvas, kept at the screen's resolution.
class TCanvasWidget : public QWidget {
public:
    TCanvasWidget(const QString& background, qreal ratio, QWidget* parent)
        : QWidget(parent), Ratio(ratio) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(640, 479);
        Canvas = QImage(QSize(qRound(640 * ratio), qRound(479 * ratio)), QImage::Format_RGB32);
        Canvas.fill(Qt::white);
        QImage picture(BackgroundAt(background, ScaleFor(ratio)));
        picture.setDevicePixelRatio(1);
        if (picture.size() != Canvas.size())
            picture =
                picture.scaled(Canvas.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&Canvas);
        painter.drawImage(0, 0, picture);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        if (qFuzzyCompare(Ratio, 1.0)) {
            painter.drawImage(event->rect(), Canvas, event->rect());
            return;
        }
        // Device pixel for device pixel.
        painter.setClipRegion(event->region());
        painter.setWorldTransform(QTransform::fromScale(1 / Ratio, 1 / Ratio));
        painter.drawImage(0, 0, Canvas);
    }

private:
    qreal Ratio;
    QImage Canvas;
};

// The match kept in FOLDER/reference.sqlite.
class TKeptMatch {
public:
    explicit TKeptMatch(const std::string& folder) {
        const std::string path = folder + "/reference.sqlite";
        if (sqlite3_open_v2(path.c_str(), &Db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            Fail("opening");
        Run("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL");
        Run("CREATE TABLE IF NOT EXISTS moves (match INTEGER, number INTEGER, slot INTEGER, "
            "stone INTEGER, board TEXT, ended INTEGER, PRIMARY KEY (match, number)) "
            "WITHOUT ROWID");
        Run("SELECT * FROM moves WHERE match = (SELECT max(match) FROM moves) ORDER BY number");
    }
    ~TKeptMatch() { sqlite3_close(Db); }
    TKeptMatch(const TKeptMatch&) = delete;
    TKeptMatch& operator=(const TKeptMatch&) = delete;

    // A match of `moves` moves, each committed as it is made, and its end.
    void Play(int moves) {
        for (int move = 0; move < moves; ++move)
            Run("BEGIN; INSERT INTO moves VALUES (1, " + std::to_string(move) + ", " +
                std::to_string(move % 15) + ", 3, '0123456012345601234560123', 0); COMMIT");
        Run("UPDATE moves SET ended = 1 WHERE match = 1");
    }

private:
    void Run(const std::string& statements) {
        if (sqlite3_exec(Db, statements.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(statements.c_str());
    }
    [[noreturn]] void Fail(const char* what) {
        throw std::runtime_error(std::string("reference.sqlite: ") + what + ": " +
                                 sqlite3_errmsg(Db));
    }

    sqlite3* Db = nullptr;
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
    if (argc < 3 || (argc > 3 && (argc != 5 || std::strcmp(argv[3], "--box") != 0))) {
        std::fprintf(stderr, "usage: %s BACKGROUND FOLDER [--box MOVES]\n", argv[0]);
        return 2;
    }
    const bool box = argc == 5;
    const int moves = box ? std::atoi(argv[4]) : 0;
    std::jthread fontConfiguration([] { FcInit(); });
    std::unique_ptr<TKeptMatch> kept;
    std::jthread keeper(
        [&kept, folder = std::string(argv[2])] { kept = std::make_unique<TKeptMatch>(folder); });
    QApplication application(argc, argv);
    fontConfiguration.join();

    QMainWindow window;
    window.setWindowTitle("tarvelo-reference");
    QMenu* menu = window.menuBar()->addMenu("Hra");
    for (const char* item : {"Pokračovať", "Nová hra", "História zápasov", "Nastavenia"})
        menu->addAction(QString::fromUtf8(item));
    const qreal ratio =
        application.primaryScreen() ? application.primaryScreen()->devicePixelRatio() : 1;
    auto* canvas = new TCanvasWidget(QString::fromLocal8Bit(argv[1]), ratio, &window);
    Label("Hráč1", "Times New Roman", 20, Qt::red, QPoint(20, 11), canvas);
    Label("0", "Arial Narrow", 23, Qt::red, QPoint(312, 370), canvas);
    window.setCentralWidget(canvas);
    keeper.join();
    window.show();

    if (box)
        QTimer::singleShot(0, &window, [&window, &kept, moves] {
            // Off the window's thread, as a game that keeps drawing writes.
            std::jthread([&kept, moves] { kept->Play(moves); }).join();
            QMessageBox message(QMessageBox::Information, "Tarvelo",
                                "Vyhral Hráč1 !!!\nKonečné skóre: Hráč1 260 : 0 Hráč2",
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
