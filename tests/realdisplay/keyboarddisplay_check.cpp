// Plays a whole match between two players with the keyboard alone, in the
// installed game on an X server of its own (run under xvfb-run, no window
// manager), through Qt's X11 platform. The checker gives the game's window
// the keyboard focus as a window manager would, parks the pointer outside the
// window and never moves it again. Each player aims with the arrow keys, round
// the board from slot 14, and pushes with Return, Space or the keypad's
// Enter; the checker reads the board, the waiting stone and the turn arrow
// from the screen and compares every move with the rules. Keys that a click
// would not be taken for change nothing: pressed during a move, while the
// game is paused, and after the end, when the board shows no arrow. F1 opens the rules and Alt+H
// the menu, each pausing; Escape closes them and P goes on. The match ends with the history line of
// both players, and Ctrl+Q closes the game.
//
// Usage: keyboarddisplay_check <build dir> <source dir> [<cmake>]
// On failure the last grab is saved as keyboarddisplay-last.png in the build
// dir.

#include "boardscreen.h"
#include "checker.h"
#include "gamesession.h"
#include "rules/boardgeometry.h"
#include "rules/keyboardaim.h"
#include "rules/rules.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int WinningDifference = 300;

class Match : public TGameSession {
public:
    Match(QString buildDir, QString sourceDir, QString cmake)
        : TGameSession(std::move(buildDir), std::move(sourceDir), std::move(cmake),
                       "keyboarddisplay-last.png") {}

    void Run();

private:
    void Start();
    void WaitForWindow(const QString& title);
    // The keys pressed while the game is paused change nothing: the scene
    // after P is the one before.
    void KeysWhilePaused(const TScene& scene);
    void HelpAndMenuPause(const TScene& scene);
    void PlayMove(const TScene& scene);
    int ChooseSlot(const TScene& scene) const;
    void EndOfMatch(const TPole& last);

    int Points1 = 0;
    int Points2 = 0;
    int Moves = 0;
    int MovesOf[2] = {0, 0};
};

void Match::Start() {
    Install();
    Launch({});
    if (Area.contains(X.PointerPosition()))
        throw Failure("the pointer stands over the window");
    X.Focus(Window);
    Say(QString("started %1/bin/tarvelo: window at (%2,%3), menu bar %4 rows, keyboard focus "
                "given to it")
            .arg(Prefix)
            .arg(Area.x())
            .arg(Area.y())
            .arg(ClientTop));
}

void Match::WaitForWindow(const QString& title) {
    QDeadlineTimer deadline(10000);
    while (X.TopLevels(title).empty()) {
        if (deadline.hasExpired())
            throw Failure(QString("the window \"%1\" did not open").arg(title));
        QThread::msleep(20);
    }
}

void Match::KeysWhilePaused(const TScene& scene) {
    X.Key(Keysym::P);
    WaitForPause(true, "P");
    for (const std::uint32_t key : {Keysym::Up, Keysym::Left, Keysym::Return, Keysym::Space})
        X.Key(key);
    // Long enough for a push to have shown its first steps.
    QThread::msleep(1200);
    WaitForPause(true, "arrows and Return while paused");
    X.Key(Keysym::P);
    WaitForPause(false, "P again");
    WaitFor(5, "the scene as before the pause", [&](const TScene& now, QString& problem) {
        problem = Describe(now);
        return now == scene;
    });
    Say("keys while paused changed nothing; P paused and went on");
}

void Match::HelpAndMenuPause(const TScene& scene) {
    X.Key(Keysym::F1);
    WaitForWindow("Pravidlá hry");
    // Escape closes the rules window once it has the focus, which a window
    // manager would give it. It stands over the board, whose pause picture
    // then shows.
    X.Focus(X.FindTopLevel("Pravidlá hry"));
    QDeadlineTimer closed(10000);
    while (!X.TopLevels("Pravidlá hry").empty()) {
        if (closed.hasExpired())
            throw Failure("Escape did not close the rules window");
        X.Key(Keysym::Escape);
        QThread::msleep(300);
    }
    WaitForPause(true, "F1");
    X.Focus(Window);
    X.Key(Keysym::P);
    WaitForPause(false, "P after the rules");
    X.Key(Keysym::H, Keysym::AltL);
    WaitForPause(true, "Alt+H");
    // The first Escape closes the menu and leaves the menu bar with the
    // keyboard, as menu bars do; the second gives it back to the window.
    X.Key(Keysym::Escape);
    QThread::msleep(300);
    X.Key(Keysym::Escape);
    QThread::msleep(300);
    WaitForPause(true, "Escape from the menu");
    X.Key(Keysym::P);
    WaitForPause(false, "P after the menu");
    WaitFor(5, "the scene as before the rules", [&](const TScene& now, QString& problem) {
        problem = Describe(now);
        return now == scene;
    });
    Say("F1 opened the rules and Alt+H the menu, each pausing; Escape closed them, P went on");
}

// Player 1 takes the most points it can, player 2 the fewest, each the first
// such slot counted from one that goes round from move to move, so that the
// lead grows and the match ends soon; in the first two moves both take the
// fewest, so that each player moves before a chain can end the match.
int Match::ChooseSlot(const TScene& scene) const {
    const bool most = scene.PlayerOneOnMove && Moves >= 2;
    int chosen = -1;
    int chosenPoints = 0;
    for (int k = 0; k < 15; ++k) {
        const int slot = (Moves * 4 + k) % 15;
        TPole after = scene.Board;
        InsertStone(after, slot, scene.Stone);
        const int points = ResolveRuns(after);
        const bool better = most ? points > chosenPoints : points < chosenPoints;
        if (chosen < 0 || better) {
            chosen = slot;
            chosenPoints = points;
        }
    }
    return chosen;
}

void Match::PlayMove(const TScene& scene) {
    const int slot = ChooseSlot(scene);
    // Right at slot 14 points off the ring and leaves the stone there.
    X.Key(Keysym::Right);
    const std::vector<TArrow> keys = KeysFromTo(WaitingSlot, slot);
    for (const TArrow key : keys)
        X.Key(KeysymOf(key));
    WaitFor(5, QString("the stone to follow the arrows to slot %1").arg(slot),
            [&](const TScene& now, QString& problem) {
                problem = Describe(now);
                return now.StoneSlot == slot && now.Board == scene.Board &&
                       now.PlayerOneOnMove == scene.PlayerOneOnMove;
            });
    const std::uint32_t push =
        std::array{Keysym::Return, Keysym::Space, Keysym::KeypadEnter}[Moves % 3];
    X.Key(push);
    // During the move the keys are not taken: neither for this move nor for
    // the next turn, whose stone must wait at slot 14.
    for (const std::uint32_t key : {Keysym::Left, Keysym::Up, Keysym::Return, Keysym::Space})
        X.Key(key);
    TPole expected = scene.Board;
    InsertStone(expected, slot, scene.Stone);
    const int points = ResolveRuns(expected);
    (scene.PlayerOneOnMove ? Points1 : Points2) += points;
    ++MovesOf[scene.PlayerOneOnMove ? 0 : 1];
    ++Moves;
    Say(QString("move %1, player %2: %3 arrow keys to slot %4, pushed with %5; stone %6, "
                "points %7:%8")
            .arg(Moves)
            .arg(scene.PlayerOneOnMove ? 1 : 2)
            .arg(keys.size())
            .arg(slot)
            .arg(push == Keysym::Return  ? "Return"
                 : push == Keysym::Space ? "Space"
                                         : "keypad Enter")
            .arg(scene.Stone)
            .arg(Points1)
            .arg(Points2));
    if (std::abs(Points1 - Points2) >= WinningDifference) {
        EndOfMatch(expected);
        return;
    }
    WaitFor(20, "the move to end with the board " + BoardText(expected),
            [&](const TScene& now, QString& problem) {
                problem = Describe(now);
                return now.PlayerOneOnMove != scene.PlayerOneOnMove && now.Board == expected &&
                       now.StoneSlot == WaitingSlot;
            });
}

void Match::EndOfMatch(const TPole& last) {
    // The winner's message box: a second window titled as the game.
    QDeadlineTimer deadline(20000);
    std::vector<XDisplay::Window> windows;
    while ((windows = X.TopLevels(WindowTitle)).size() < 2) {
        if (deadline.hasExpired())
            throw Failure("no message box opened at the end of the match");
        QThread::msleep(50);
    }
    const XDisplay::Window box = windows[0] == Window ? windows[1] : windows[0];
    X.Focus(box);
    QDeadlineTimer closed(10000);
    while (X.TopLevels(WindowTitle).size() > 1) {
        if (closed.hasExpired())
            throw Failure("Return did not close the message box");
        X.Key(Keysym::Return);
        QThread::msleep(300);
    }
    // After the end the board shows the match over, and the keys are not
    // taken.
    X.Focus(Window);
    const TScene ended =
        WaitFor(5, "the board after the end", [&](const TScene& now, QString& problem) {
            problem = Describe(now);
            return now.Board == last && now.Over;
        });
    for (const std::uint32_t key : {Keysym::Up, Keysym::Up, Keysym::Return, Keysym::Space})
        X.Key(key);
    QThread::msleep(1200);
    WaitFor(5, "the same scene after keys at the end", [&](const TScene& now, QString& problem) {
        problem = Describe(now);
        return now == ended;
    });
    const QString history = Data + "/tarvelo/" + HistoryFile;
    QFile file(history);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure("cannot read " + history);
    const QString lines = QString::fromUtf8(file.readAll());
    const QString expected = QString::fromUtf8("Hráč1 %1:%2 Hráč2\r\n").arg(Points1).arg(Points2);
    if (lines != expected)
        throw Failure(QString("the history holds \"%1\", expected \"%2\"").arg(lines, expected));
    Say("history: " + expected.trimmed() + "; keys after the end changed nothing");
    X.Key(Keysym::Q, Keysym::ControlL);
    if (!Game.waitForFinished(10000) || Game.exitStatus() != QProcess::NormalExit ||
        Game.exitCode() != 0)
        throw Failure("the game did not end cleanly after Ctrl+Q");
    CheckHome();
    Say("Ctrl+Q closed the game; its home holds nothing stray");
}

void Match::Run() {
    if (!Work.isValid())
        throw Failure("cannot make a temporary folder");
    Start();
    const TScene first = WaitFor(20, "the first turn", [](const TScene& now, QString& problem) {
        problem = Describe(now);
        return now.StoneSlot == WaitingSlot;
    });
    HelpAndMenuPause(first);
    KeysWhilePaused(first);
    while (std::abs(Points1 - Points2) < WinningDifference) {
        if (Moves > 200)
            throw Failure("no end after 200 moves");
        const TScene scene =
            WaitFor(20, "a turn to begin", [](const TScene& now, QString& problem) {
                problem = Describe(now);
                return now.StoneSlot == WaitingSlot;
            });
        PlayMove(scene);
    }
    if (MovesOf[0] == 0 || MovesOf[1] == 0)
        throw Failure("one player never moved");
    Say(QString("the match ended after %1 moves (%2 and %3) at %4:%5")
            .arg(Moves)
            .arg(MovesOf[0])
            .arg(MovesOf[1])
            .arg(Points1)
            .arg(Points2));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: keyboarddisplay_check <build dir> <source dir> [<cmake>]\n");
        return 2;
    }
    std::unique_ptr<Match> match;
    try {
        match = std::make_unique<Match>(QDir(arguments[1]).absolutePath(),
                                        QDir(arguments[2]).absolutePath(),
                                        arguments.size() == 4 ? arguments[3] : "cmake");
        match->Run();
    } catch (const std::exception& error) {
        const QString saved = match ? match->SaveLastGrab() : QString();
        ReportFailure(error, match ? &match->Process() : nullptr,
                      saved.isEmpty() ? QStringList() : QStringList{saved});
        return 1;
    }
    Say("PASS");
    return 0;
}
