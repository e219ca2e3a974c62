// Plays whole matches against the computer in the installed game, one at each
// level: started as `tarvelo --computer=easy`, `tarvelo --computer`,
// `tarvelo --computer=strong` and `tarvelo --computer=master` on an X server
// of its own through Qt's X11
// platform.
// The test is player 1: it reads the board, the waiting stone and the turn
// arrow from the screen, aims with the pointer and clicks. On the computer's
// turns it moves the pointer and clicks too, which must change nothing, and
// checks that the computer's stone stood at one slot before it went in and
// that the board then became what that slot makes by the rules. At the
// computer's first turn of each match it starts a new game from the menu,
// which drops the computer's move; at its first turn in the new game it
// presses P: behind the pause picture the computer makes no move, and after
// P again it does. Its stone must stand away from slot 14 before some move
// (else another match is played, twice at most). The match must end with
// the history line naming the computer on top of the lines
// before it, and the game must close; then the next level's match in the
// game started again. The data folder holds a match of two players from the
// start, so that even a single match shows the history kept across the
// game's starts.
//
// With --opponent-in-settings it plays no match: in the game started without
// --computer it checks "Počítač" in the settings with a click and presses
// OK; the computer must then play player 2, and again in the game started
// once more, which remembers it; "Hráč" checked back, player 2's turn waits
// for player 2.
//
// Usage: computerdisplay_check <build dir> <source dir> [<cmake>]
//        [--level=<level>... | --opponent-in-settings]
// The levels are easy, normal, strong and master, each once, in that order;
// without --level all four are played. ctest runs each level as a test of its own,
// side by side. It starts its own Xvfb (-displayfd, no window manager). On
// failure the last grab is saved as computerdisplay-<levels>-last.png in the
// build dir; where the history is not as expected, the whole screen as
// computerdisplay-<levels>-screen.png.

#include "boardscreen.h"
#include "checker.h"
#include "gamesession.h"
#include "rules/boardgeometry.h"
#include "rules/rules.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

constexpr int WinningDifference = 300;

// Where the pointer aims at each slot without standing over a control: left
// and right of the slot images, and below the board for the columns.
QPoint AimPoint(int slot) {
    constexpr int BandY[5] = {97, 157, 216, 275, 400}; // rows 0..4
    if (slot < 5)
        return {30, BandY[4 - slot]};
    if (slot < 10)
        return {BoardLeft + CellWidth / 2 + CellWidth * (slot - 5), 440};
    return {610, BandY[slot - 10]};
}

// A level of a match: its name for --level, the option that asks for it,
// and the computer's name with it.
struct TLevel {
    QString Key;
    QString Option;
    QString Name;
};

const std::array<TLevel, 4> Levels = {
    TLevel{"easy", "--computer=easy", QString::fromUtf8("Počítač")},
    TLevel{"normal", "--computer", QString::fromUtf8("Počítač")},
    TLevel{"strong", "--computer=strong", QString::fromUtf8("Počítač")},
    TLevel{"master", "--computer=master", QString::fromUtf8("Počítač")}};

// The data folder's history before the first match: one match of two
// players.
const char* const EarlierMatch = "Hráč1 310:0 Hráč2\r\n";

class Match : public TGameSession {
public:
    // `name` names the files of a failure's grabs in the build dir.
    Match(QString buildDir, QString sourceDir, QString cmake, const QString& name)
        : TGameSession(std::move(buildDir), std::move(sourceDir), std::move(cmake),
                       name + "-last.png"),
          LastGrabName(name) {}

    void Run(const std::vector<TLevel>& levels);
    // The computer chosen in the settings of a game started without
    // --computer, in the game started again, and a player chosen back.
    void RunOpponentInSettings();

private:
    // Installs the game, with a data folder that holds an earlier match.
    void Prepare();
    // "Nastavenia" from the menu "Hra": the opponent's option checked with a
    // click, and OK.
    void ChooseOpponent(bool computer);
    // "Nová hra" from the menu "Hra".
    void NewGameFromTheMenu();
    // Plays player 1's moves until the computer has made one of its own.
    void UntilTheComputerHasMoved(const QString& where);
    // Player 2's turn (after player 1's move, if it is theirs) waits for
    // player 2.
    void PlayerTwoWaits();
    void Close();
    // One match at `level` in the game started afresh, to its end and the
    // game's close.
    void PlayMatch(const TLevel& level, int match);
    void Start(const TLevel& level);
    void Aim(int slot);
    void PlayerOneMoves(const TScene& scene);
    void ComputerMoves(const TScene& scene);
    void PauseWhileTheComputerThinks(const TScene& scene);
    void NewGameWhileTheComputerThinks(const TScene& scene);
    void AfterMove(const TPole& expected, bool playerOneNext);
    bool BoxOpen();
    void EndOfMatch(const TLevel& level);

    QString LastGrabName;
    QPoint LastAim;
    QStringList History;
    int Points1 = 0;
    int Points2 = 0;
    int Moves = 0;
    int ComputerAimedAway = 0;
    // Whether the new game from the menu has begun in this match, and the
    // pause in it.
    bool Renewed = false;
    bool Paused = false;
};

void Match::Start(const TLevel& level) {
    LastAim = {};
    Launch({level.Option});
    Say(QString("started %1/bin/tarvelo %2: window at (%3,%4), menu bar %5 rows")
            .arg(Prefix, level.Option)
            .arg(Area.x())
            .arg(Area.y())
            .arg(ClientTop));
}

void Match::Aim(int slot) {
    QPoint at = Area.topLeft() + QPoint(0, ClientTop) + AimPoint(slot);
    // The X client library folds pointer motions that queue up into the last,
    // and Qt drops a move to where the pointer already was: never end where
    // the last aim ended.
    if (at == LastAim)
        at += QPoint(3, 3);
    LastAim = at;
    // A move beside the target first, so that the game sees a motion inside
    // the window even when entering it is not reported as one.
    X.MovePointer(at + QPoint(1, 1));
    X.MovePointer(at);
}

// Player 1 plays the slot that earns it least, the first of them counted
// from a slot that goes round from move to move; once the new game and the
// pause are behind and the computer has aimed away from slot 14, of those
// the one that leaves the computer the most points to take at once, so that
// the match ends soon: each move takes one to three seconds in real time.
void Match::PlayerOneMoves(const TScene& scene) {
    int chosen = -1;
    int fewest = 0;
    int offered = 0;
    for (int k = 0; k < 15; ++k) {
        const int slot = (Moves * 4 + k) % 15;
        TPole after = scene.Board;
        InsertStone(after, slot, scene.Stone);
        const int points = ResolveRuns(after);
        int gifts = 0;
        for (int stone = 0; stone < 7 && Paused && ComputerAimedAway > 0; ++stone) {
            int best = 0;
            for (int answer = 0; answer < 15; ++answer) {
                TPole next = after;
                InsertStone(next, answer, stone);
                best = std::max(best, ResolveRuns(next));
            }
            gifts += best;
        }
        if (chosen < 0 || points < fewest || (points == fewest && gifts > offered)) {
            chosen = slot;
            fewest = points;
            offered = gifts;
        }
    }
    Aim(chosen);
    WaitFor(5, QString("the stone to follow the pointer to slot %1").arg(chosen),
            [&](const TScene& now, QString& problem) {
                problem = Describe(now);
                return now.StoneSlot == chosen && now.Board == scene.Board && now.PlayerOneOnMove;
            });
    X.Click(LastAim);
    TPole expected = scene.Board;
    InsertStone(expected, chosen, scene.Stone);
    Points1 += ResolveRuns(expected);
    AfterMove(expected, false);
    Say(QString("move %1, player 1: slot %2 with stone %3, points %4:%5")
            .arg(Moves)
            .arg(chosen)
            .arg(scene.Stone)
            .arg(Points1)
            .arg(Points2));
}

// The computer's turn: the pointer moves and clicks, and an arrow and Return
// are pressed; the computer's stone goes to one slot and stands there while
// the board is still the same, then goes in from it.
void Match::ComputerMoves(const TScene& scene) {
    const int decoy = std::array{1, 7, 11, 4, 9}[Moves % 5];
    Aim(decoy);
    X.Click(LastAim);
    X.Key(Keysym::Up);
    X.Key(Keysym::Return);
    std::set<int> seen = {scene.StoneSlot};
    int last = scene.StoneSlot;
    QDeadlineTimer deadline(10000);
    for (;;) {
        QString problem;
        const std::optional<TScene> now = Pictures.Read(GrabClient(), problem);
        if (now && now->Board != scene.Board)
            break;
        if (now && now->StoneSlot >= 0) {
            if (now->PlayerOneOnMove || now->Stone != scene.Stone)
                throw Failure("during the computer's turn: " + Describe(*now));
            seen.insert(now->StoneSlot);
            last = now->StoneSlot;
        }
        if (deadline.hasExpired())
            throw Failure("the computer did not move within 10 s: " + problem);
        QThread::msleep(10);
    }
    seen.erase(WaitingSlot);
    if (seen.size() > 1 || (seen.size() == 1 && *seen.begin() != last))
        throw Failure(
            QString("the computer's stone stood at %1 slots before it went in").arg(seen.size()));
    if (last != WaitingSlot)
        ++ComputerAimedAway;
    if (last == decoy)
        Say(QString("(the computer chose slot %1, where the pointer was)").arg(last));
    TPole expected = scene.Board;
    InsertStone(expected, last, scene.Stone);
    Points2 += ResolveRuns(expected);
    AfterMove(expected, true);
    Say(QString("move %1, the computer: its stone stood at slot %2 with stone %3 before it went "
                "in; points %4:%5")
            .arg(Moves)
            .arg(last)
            .arg(scene.Stone)
            .arg(Points1)
            .arg(Points2));
}

// P as soon as the computer's turn has begun: the pause picture covers the
// board for a while, long enough for several of the computer's moments, and
// the computer makes no move behind it; after P again it moves.
void Match::PauseWhileTheComputerThinks(const TScene& scene) {
    // Keys go to the window under the pointer.
    X.MovePointer(Area.center());
    X.Key(Keysym::P);
    QDeadlineTimer deadline(5000);
    QString problem;
    while (Pictures.Read(GrabClient(), problem)) {
        if (deadline.hasExpired())
            throw Failure("P did not show the pause picture during the computer's turn");
        QThread::msleep(20);
    }
    QThread::msleep(2000);
    if (Pictures.Read(GrabClient(), problem))
        throw Failure("the pause picture went away by itself");
    X.Key(Keysym::P);
    WaitFor(5, "the game to go on from the board of before the pause",
            [&](const TScene& now, QString& why) {
                why = Describe(now);
                return now.Board == scene.Board && !now.PlayerOneOnMove;
            });
    Say("the computer made no move behind the pause picture for 2 s");
}

// "Nová hra" from the menu "Hra" as soon as the computer's turn has begun:
// the menu opens over the game, and the new game shows a new full board on
// which the computer's move of the old one never goes in. The match starts
// again from 0:0.
void Match::NewGameWhileTheComputerThinks(const TScene& scene) {
    const QPoint menu = Area.topLeft() + QPoint(20, ClientTop / 2);
    X.MovePointer(menu);
    X.Click(menu);
    QThread::msleep(700);
    // The second item of the menu.
    X.Key(Keysym::Down);
    X.Key(Keysym::Down);
    X.Key(Keysym::Return);
    const TScene fresh =
        WaitFor(10, "a new game from the menu", [&](const TScene& now, QString& problem) {
            problem = Describe(now);
            const bool full = std::all_of(now.Board.begin(), now.Board.end(), [](const auto& row) {
                return std::none_of(row.begin(), row.end(),
                                    [](int cell) { return cell == EmptyCell; });
            });
            return full && now.Board != scene.Board && !HasLineOfThree(now.Board) &&
                   now.StoneSlot >= 0;
        });
    Points1 = Points2 = 0;
    Say("\"Nová hra\" during the computer's turn: a new board, " + Describe(fresh));
}

// The next turn has begun with the board the rules make: player 1's with
// the stone at slot 14, the computer's with the stone wherever it already
// stands.
void Match::AfterMove(const TPole& expected, bool playerOneNext) {
    ++Moves;
    // The move that ends the match opens the winner's message box over the
    // board; the history line tells its points.
    if (std::abs(Points1 - Points2) >= WinningDifference)
        return;
    WaitFor(20, "the move to end with the board " + BoardText(expected),
            [&](const TScene& now, QString& problem) {
                problem = Describe(now);
                return now.PlayerOneOnMove == playerOneNext && now.Board == expected &&
                       (playerOneNext ? now.StoneSlot == WaitingSlot : now.StoneSlot >= 0);
            });
}

// Whether the winner's message box, a second window of the same title, is
// open beside the main window.
bool Match::BoxOpen() {
    try {
        X.FindTopLevel(WindowTitle);
        return false;
    } catch (const XError&) {
        return true;
    }
}

void Match::EndOfMatch(const TLevel& level) {
    QDeadlineTimer deadline(10000);
    while (!BoxOpen()) {
        if (deadline.hasExpired())
            throw Failure("no message box opened at the end of the match");
        QThread::msleep(50);
    }
    const QString history = Data + "/tarvelo/" + HistoryFile;
    QFile file(history);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure("cannot read " + history);
    const QString lines = QString::fromUtf8(file.readAll());
    // The newest match first.
    QString name = level.Name;
    name.replace(' ', '_');
    History.prepend(QString::fromUtf8("Hráč1 %1:%2 %3\r\n").arg(Points1).arg(Points2).arg(name));
    if (lines != History.join("")) {
        // What stands on the screen instead of the winner's box (an error
        // box has the same title), for the report.
        const QString screen = BuildDir + "/" + LastGrabName + "-screen.png";
        X.Grab(QRect(QPoint(0, 0), X.ScreenSize())).save(screen);
        throw Failure(QString("the history holds \"%1\", expected \"%2\"; the screen is in %3")
                          .arg(lines, History.join(""), screen));
    }
    Say("history: " + History.front().trimmed());
    // The box stands over the middle of the main window; with the pointer
    // there the key goes to it even before the box has taken the focus.
    X.MovePointer(Area.center());
    QDeadlineTimer closed(10000);
    while (BoxOpen()) {
        if (closed.hasExpired())
            throw Failure("Return did not close the message box");
        X.Key(Keysym::Return);
        QThread::msleep(300);
    }
    X.RequestClose(Window);
    if (!Game.waitForFinished(10000) || Game.exitStatus() != QProcess::NormalExit ||
        Game.exitCode() != 0)
        throw Failure("the game did not end cleanly after WM_DELETE_WINDOW");
    CheckHome();
    Say("the message box closed with Return, the game with WM_DELETE_WINDOW; its home holds "
        "nothing stray");
}

void Match::Prepare() {
    if (!Work.isValid())
        throw Failure("cannot make a temporary folder");
    Install();
    const QString history = Data + "/tarvelo/" + HistoryFile;
    QFile earlier(history);
    if (!QDir().mkpath(Data + "/tarvelo") || !earlier.open(QIODevice::WriteOnly) ||
        earlier.write(EarlierMatch) != qint64(std::strlen(EarlierMatch)) || !earlier.flush())
        throw Failure("cannot write " + history);
    earlier.close();
    QFile::setPermissions(Data,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(Data + "/tarvelo",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    History = {QString::fromUtf8(EarlierMatch)};
}

// A match at each level, each in a game started afresh with the same data
// folder, which holds an earlier match from the start.
void Match::Run(const std::vector<TLevel>& levels) {
    Prepare();
    int match = 0;
    for (const TLevel& level : levels) {
        // A match that ends before the computer has aimed away from slot
        // 14 shows nothing of its aim: another one is played, twice at most.
        for (int attempt = 1;; ++attempt) {
            PlayMatch(level, ++match);
            if (ComputerAimedAway > 0)
                break;
            if (attempt == 3)
                throw Failure(QString("in %1 matches the computer never moved its stone away "
                                      "from slot 14")
                                  .arg(attempt));
            Say("the computer never moved its stone away from slot 14: another match");
        }
    }
}

void Match::PlayMatch(const TLevel& level, int match) {
    Points1 = Points2 = Moves = ComputerAimedAway = 0;
    Renewed = Paused = false;
    Start(level);
    while (std::abs(Points1 - Points2) < WinningDifference) {
        if (Moves > 200)
            throw Failure("no end after 200 moves");
        const TScene scene =
            WaitFor(20, "a turn to begin", [](const TScene& now, QString& problem) {
                problem = Describe(now);
                return now.StoneSlot >= 0 && (now.StoneSlot == WaitingSlot || !now.PlayerOneOnMove);
            });
        if (scene.PlayerOneOnMove) {
            PlayerOneMoves(scene);
        } else {
            if (!Renewed) {
                NewGameWhileTheComputerThinks(scene);
                Renewed = true;
                continue;
            }
            if (!Paused) {
                PauseWhileTheComputerThinks(scene);
                Paused = true;
            }
            ComputerMoves(scene);
        }
    }
    // Neither player can lead by the difference before the computer's first
    // move of the new game, and player 1 gives nothing before it.
    if (!Renewed || !Paused)
        throw Failure("the match ended before the new game and the pause");
    Say(QString("match %1 ended after %2 moves at %3:%4")
            .arg(match)
            .arg(Moves)
            .arg(Points1)
            .arg(Points2));
    EndOfMatch(level);
}

void Match::ChooseOpponent(bool computer) {
    const QPoint menu = Area.topLeft() + QPoint(20, ClientTop / 2);
    X.MovePointer(menu);
    X.Click(menu);
    QThread::msleep(700);
    // "Na&stavenia".
    X.Key(Keysym::S);
    const XDisplay::Window settings =
        Poll<XDisplay::Window>(Game, 10, "the settings dialog",
                               [this](QString& problem) -> std::optional<XDisplay::Window> {
                                   if (const XDisplay::Window found = X.FindTopLevel("Nastavenia"))
                                       return found;
                                   problem = "no viewable window is titled \"Nastavenia\"";
                                   return std::nullopt;
                               });
    // Where the dialog's layout puts the option's indicator ("Hráč" or
    // "Počítač" in the group "Súper") and OK.
    const QPoint dialog = X.Geometry(settings).topLeft();
    const QPoint option = dialog + QPoint(217 + 8 + 8, 8 + (computer ? 50 : 26) + 12);
    X.MovePointer(option);
    X.Click(option);
    QThread::msleep(300);
    const QPoint ok = dialog + QPoint(279 + 61, 384 + 16);
    X.MovePointer(ok);
    X.Click(ok);
    Poll<bool>(Game, 10, "the settings dialog to close",
               [this](QString& problem) -> std::optional<bool> {
                   if (X.FindTopLevel("Nastavenia") == 0)
                       return true;
                   problem = "it is still open";
                   return std::nullopt;
               });
    // OK starts a new game.
    Points1 = Points2 = 0;
    Say(QString("\"%1\" checked in the settings, and OK").arg(computer ? "Počítač" : "Hráč"));
}

void Match::NewGameFromTheMenu() {
    const QPoint menu = Area.topLeft() + QPoint(20, ClientTop / 2);
    X.MovePointer(menu);
    X.Click(menu);
    QThread::msleep(700);
    // The second item of the menu.
    X.Key(Keysym::Down);
    X.Key(Keysym::Down);
    X.Key(Keysym::Return);
    Points1 = Points2 = 0;
    WaitFor(10, "a new game from the menu", [](const TScene& now, QString& problem) {
        problem = Describe(now);
        return now.StoneSlot == WaitingSlot && !HasLineOfThree(now.Board) &&
               std::all_of(now.Board.begin(), now.Board.end(), [](const auto& row) {
                   return std::none_of(row.begin(), row.end(),
                                       [](int cell) { return cell == EmptyCell; });
               });
    });
}

void Match::UntilTheComputerHasMoved(const QString& where) {
    for (int turn = 0; turn < 4; ++turn) {
        const TScene scene =
            WaitFor(20, "a turn to begin", [](const TScene& now, QString& problem) {
                problem = Describe(now);
                return now.StoneSlot >= 0 && (now.StoneSlot == WaitingSlot || !now.PlayerOneOnMove);
            });
        if (scene.PlayerOneOnMove) {
            PlayerOneMoves(scene);
            continue;
        }
        ComputerMoves(scene);
        Say("the computer plays player 2 in " + where);
        return;
    }
    throw Failure("the computer made no move in " + where);
}

void Match::PlayerTwoWaits() {
    TScene scene = WaitFor(20, "a turn to begin", [](const TScene& now, QString& problem) {
        problem = Describe(now);
        return now.StoneSlot == WaitingSlot;
    });
    if (scene.PlayerOneOnMove) {
        PlayerOneMoves(scene);
        scene = WaitFor(20, "player 2's turn", [](const TScene& now, QString& problem) {
            problem = Describe(now);
            return now.StoneSlot == WaitingSlot && !now.PlayerOneOnMove;
        });
    }
    // Longer than the computer's two moments.
    QThread::msleep(2500);
    QString problem;
    const std::optional<TScene> now = Pictures.Read(GrabClient(), problem);
    if (!now || now->PlayerOneOnMove || now->Board != scene.Board || now->StoneSlot != WaitingSlot)
        throw Failure("player 2's turn did not wait for player 2: " +
                      (now ? Describe(*now) : problem));
    Say("player 2's turn waits for player 2");
}

void Match::Close() {
    X.RequestClose(Window);
    if (!Game.waitForFinished(10000) || Game.exitStatus() != QProcess::NormalExit ||
        Game.exitCode() != 0)
        throw Failure("the game did not end cleanly after WM_DELETE_WINDOW");
}

void Match::RunOpponentInSettings() {
    Prepare();
    Launch({});
    Say("started " + Prefix + "/bin/tarvelo without --computer");
    ChooseOpponent(true);
    UntilTheComputerHasMoved("the game OK started");
    // A match without moves comes back as it began, not paused.
    NewGameFromTheMenu();
    Close();
    Launch({});
    UntilTheComputerHasMoved("the game started again");
    ChooseOpponent(false);
    PlayerTwoWaits();
    Close();
    CheckHome();
}

// An X server of the test's own: Xvfb picks a free display and names it.
class TXvfb {
public:
    TXvfb() {
        Server.setProcessChannelMode(QProcess::SeparateChannels);
        Server.start("Xvfb",
                     {"-displayfd", "1", "-screen", "0", "1600x1200x24", "-nolisten", "tcp"});
        if (!Server.waitForStarted(10000))
            throw Failure("cannot start Xvfb: " + Server.errorString());
        QDeadlineTimer deadline(20000);
        QByteArray number;
        while (!number.contains('\n')) {
            if (deadline.hasExpired() || Server.state() == QProcess::NotRunning)
                throw Failure("Xvfb named no display: " +
                              QString::fromLocal8Bit(Server.readAllStandardError()));
            Server.waitForReadyRead(200);
            number += Server.readAllStandardOutput();
        }
        Display = ":" + QString::fromLatin1(number.trimmed());
        qputenv("DISPLAY", Display.toLatin1());
    }
    ~TXvfb() {
        Server.terminate();
        if (!Server.waitForFinished(5000)) {
            Server.kill();
            Server.waitForFinished(5000);
        }
    }
    QString Display;

private:
    QProcess Server;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments;
    std::vector<TLevel> levels;
    bool usable = true;
    bool settings = false;
    for (const QString& argument : application.arguments()) {
        if (argument == "--opponent-in-settings") {
            settings = true;
            continue;
        }
        if (!argument.startsWith("--level=")) {
            arguments << argument;
            continue;
        }
        const QString key = argument.mid(8);
        const auto level = std::find_if(Levels.begin(), Levels.end(),
                                        [&](const TLevel& l) { return l.Key == key; });
        const bool repeated = std::any_of(levels.begin(), levels.end(),
                                          [&](const TLevel& l) { return l.Key == key; });
        if (level == Levels.end() || repeated)
            usable = false;
        else
            levels.push_back(*level);
    }
    if (!usable || (settings && !levels.empty()) || arguments.size() < 3 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: computerdisplay_check <build dir> <source dir> [<cmake>] "
                             "[--level=easy|normal|strong|master]... | --opponent-in-settings\n");
        return 2;
    }
    if (levels.empty() && !settings)
        levels.assign(Levels.begin(), Levels.end());
    QStringList keys;
    for (const TLevel& level : levels)
        keys << level.Key;
    if (settings)
        keys << "settings";
    std::unique_ptr<TXvfb> server;
    std::unique_ptr<Match> match;
    try {
        server = std::make_unique<TXvfb>();
        Say("X server " + server->Display + ", " +
            (settings ? QString("the opponent in the settings") : "levels " + keys.join(", ")));
        match = std::make_unique<Match>(
            QDir(arguments[1]).absolutePath(), QDir(arguments[2]).absolutePath(),
            arguments.size() == 4 ? arguments[3] : "cmake", "computerdisplay-" + keys.join("-"));
        if (settings)
            match->RunOpponentInSettings();
        else
            match->Run(levels);
    } catch (const std::exception& error) {
        const QString saved = match ? match->SaveLastGrab() : QString();
        ReportFailure(error, match ? &match->Process() : nullptr,
                      saved.isEmpty() ? QStringList() : QStringList{saved});
        return 1;
    }
    Say("PASS");
    return 0;
}
