// What the game's tests share: the windows as the program makes them, a game folder, the pointer.
#pragma once

#include "boardtext.h"
#include "engine/hraunit.h"
#include "toolkit/tapplication.h"
#include "visibleskip.h"
#include "windows/unit1.h"
#include "windows/unit2.h"
#include "windows/unit3.h"

#include <QDir>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Reaches the game object's private state.
struct THraTestAccess {
    static TBoard Board(const THra& game) { return game.POLE; }
    static void SetBoard(THra& game, const TBoard& board) { game.POLE = board; }
    static bool PlayerOneOnMove(const THra& game) { return game.PRVY; }
    static void SetPlayerOneOnMove(THra& game, bool first) { game.PRVY = first; }
    static int Points1(const THra& game) { return game.BODY1; }
    static int Points2(const THra& game) { return game.BODY2; }
    static void SetPoints(THra& game, int one, int two) {
        game.BODY1 = one;
        game.BODY2 = two;
    }
    static int WinningDifference(const THra& game) { return game.BODLIMIT; }
    static int StoneSlot(const THra& game) { return game.KAMEN->POZ; }
    static int StoneType(const THra& game) { return game.KAMEN->TYP; }
    // Gives the waiting stone another type, as the turn change does.
    static void SetStoneType(THra& game, int type) { game.KAMEN->PREKRESLI(type, &game.BMP[type]); }
    static const QImage& Tile(const THra& game, int type) { return game.BMP[type].Image(); }
    static const TPicture* PictureOfStone(const THra& game) { return game.KAMEN->BMP; }
    static bool HasHistoryPicture(const THra& game) { return game.PNG4 != nullptr; }
};

// A working directory with copies of the game's pictures, their
// high-resolution variants and an empty history file; the previous working
// directory comes back on destruction.
class TGameDir {
public:
    explicit TGameDir(bool withHistory = true);
    ~TGameDir();
    QString Path() const { return Dir.path(); }
    QString File(const QString& name) const { return Dir.filePath(name); }
    void Remove(const QString& name) const;
    QByteArray Read(const QString& name) const;
    void Write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir Dir;
    QString Previous;
};

// What the game's pauses showed: for each one, its length and the main
// window's client area as it stood on the screen.
struct TPauseLog {
    std::vector<int> Milliseconds;
    std::vector<QImage> Screens;
};

// The program's three windows made as the program makes them, with a fixed
// seed and pauses that do not sleep but record what the window showed.
class TForms {
public:
    explicit TForms(std::uint32_t seed = 1, bool show = true);
    ~TForms();
    TForms(const TForms&) = delete;
    TForms& operator=(const TForms&) = delete;

    // Called at every pause, before it is logged.
    std::function<void(int)> OnPause;
    TPauseLog Pauses;
    std::uint32_t Seed;
};

// Watches the message boxes that open, every 10 ms, for as long as it
// lives. Each box is noted once, its text and text format, and answered with
// `answer`; while Holding is set boxes wait unnoted, and OnBox, called for
// each box once it is noted, may keep it open by returning false (the caller
// answers it then). MostOpen is the most boxes seen open at once.
class TModalCatcher {
public:
    explicit TModalCatcher(QMessageBox::StandardButton answer = QMessageBox::Ok);
    ~TModalCatcher();
    // The last box's text; empty while none was seen.
    QString Text() const { return Texts.isEmpty() ? QString() : Texts.last(); }
    int Count() const { return int(Texts.size()); }
    // Lives as long as the catcher: a context for timers that use it.
    QObject* Context() const { return Watcher.get(); }

    QStringList Texts;
    QList<Qt::TextFormat> Formats;
    int MostOpen = 0;
    bool Holding = false;
    std::function<bool(QMessageBox*)> OnBox;

private:
    QMessageBox::StandardButton Answer;
    std::unique_ptr<QObject> Watcher;
};

// Pointer events at points of the board image, delivered through the main
// window to the topmost control there, as a real pointer's are.
QPoint InWindow(QPoint p);
void MoveTo(QPoint p);
inline void MoveTo(int x, int y) {
    MoveTo(QPoint(x, y));
}
void ClickAt(QPoint p);
inline void ClickAt(int x, int y) {
    ClickAt(QPoint(x, y));
}

// Runs the move cycle's ticks until the move ends; returns the count.
int TickUntilMoveEnds();

// Runs the event loop until the board shows the match over, as it does once
// the winner's box, or the history's failure, has come and gone; false if
// that takes more than `timeout` milliseconds.
bool WaitUntilShownOver(int timeout = 10000);

// A board's text as BoardText writes it.
QString Canonical(const QString& text);
// The stone type whose tile a picture shows, or '?' for none of them.
QChar TileShown(const QImage& picture);
// Reads the board back from a picture of the board image: each cell shows
// a tile (its type), the background ('.') or something else ('?').
QString DrawnBoard(const QImage& screen);

// The main window's client area as its last repaint left it on the screen,
// in the board image's coordinates.
QImage ShownWindow();

// Pixel colour of a widget's canvas at a point.
QColor CanvasPixel(const TImage* image, int x, int y);

#define TARVELO_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                              \
        TApplication application(argc, argv);                                                      \
        application.setApplicationName("Tarvelo");                                                 \
        TestClass test;                                                                            \
        return TestExitCode(QTest::qExec(&test, argc, argv));                                      \
    }
