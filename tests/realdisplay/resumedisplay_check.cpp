// The installed game on an X server (run under xvfb-run, no window manager),
// a match outliving its process, and one game at a time.
//
// Resume: a match between two players is played with the keyboard, and the
// game is ended at random points by closing its window, by SIGTERM and by
// SIGKILL, between moves and while a move runs, then started again, many
// times over. Each start finds the match as the last completed move left it
// (or with the move under way completed, when closed), shown paused; P goes
// on. At the end the match is, move for move, stone for stone and point for
// point, the one the game object plays without a break from the same seed in
// this process (on Qt's offscreen platform), and both follow the rules.
//
// One game at a time: a second start with the same data folder brings the
// first's window to the front of another game's and exits 0, never opening
// the match database nor writing the history; two starts at once with a new
// folder give one window.
//
// Usage: resumedisplay_check <build dir> <source dir> [<cmake>]

#include "checker.h"
#include "gamesession.h"
#include "testsupport.h"

#include "keeper/matchkeeper.h"
#include "records/matchstore.h"
#include "rules/rules.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <sys/inotify.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t Seed = 2027;
constexpr int PlannedMoves = 18;

// A match's state before each of its moves and after the last, as the rules
// make it from its start and its moves.
struct TTurn {
    TPole Board{};
    int Stone = 0;
    bool PlayerOne = true;
    int Points1 = 0;
    int Points2 = 0;
};

std::vector<TTurn> Turns(const TMatchStart& start, const std::vector<TMoveRow>& moves) {
    std::vector<TTurn> turns{{start.Board, start.FirstStone, start.PlayerOneFirst, 0, 0}};
    for (const TMoveRow& move : moves) {
        TTurn next = turns.back();
        if (move.PlayerOne != next.PlayerOne || move.Stone != next.Stone)
            throw Failure(QString("move %1 is not the turn's player and stone").arg(move.Number));
        InsertStone(next.Board, move.Slot, move.Stone);
        const int points = ResolveRuns(next.Board);
        if (points != move.Points)
            throw Failure(QString("move %1 kept %2 points, the rules give %3")
                              .arg(move.Number)
                              .arg(move.Points)
                              .arg(points));
        (move.PlayerOne ? next.Points1 : next.Points2) += points;
        next.PlayerOne = !move.PlayerOne;
        next.Stone = move.NextStone;
        turns.push_back(next);
    }
    return turns;
}

// The same move, whatever time it took.
bool SameMove(const TMoveRow& a, const TMoveRow& b) {
    return a.Number == b.Number && a.PlayerOne == b.PlayerOne && a.Slot == b.Slot &&
           a.Stone == b.Stone && a.Points == b.Points && a.Runs == b.Runs &&
           a.NextStone == b.NextStone && a.RandomState == b.RandomState;
}

QString Describe(const TTurn& turn) {
    return QString("board %1, stone %2, player %3 on move, %4:%5")
        .arg(BoardText(turn.Board))
        .arg(turn.Stone)
        .arg(turn.PlayerOne ? 1 : 2)
        .arg(turn.Points1)
        .arg(turn.Points2);
}

// The match the game object plays from the seed without a break, and the
// database's files as it began.
struct TReference {
    TMatchStart Start;
    std::vector<TMoveRow> Moves;
    TTurn Last;
    std::vector<std::pair<QString, QByteArray>> Began;
};

const char* const DatabaseSuffixes[] = {"", "-wal"};

TReference PlayUninterrupted(const std::vector<int>& aims) {
    TReference reference;
    TGameDir dir;
    TForms forms(Seed);
    TModalCatcher boxes;
    auto keeper = std::make_unique<TMatchKeeper>(*Form1, MatchStoreFileName, [] { return -1; });
    keeper->RecordCurrentGame();
    // Written, the match's beginning is in the database and its log, which
    // nothing writes meanwhile.
    keeper->Save();
    for (const char* suffix : DatabaseSuffixes)
        reference.Began.emplace_back(suffix, dir.Read(QString(MatchStoreFileName) + suffix));
    for (const int slot : aims) {
        if (HRA1->KONIEC)
            throw Failure("the reference match ended before its planned moves");
        HRA1->AimAt(slot);
        Form1->Image1Click();
        TickUntilMoveEnds();
    }
    reference.Last = {THraTestAccess::Board(*HRA1), THraTestAccess::StoneType(*HRA1),
                      THraTestAccess::PlayerOneOnMove(*HRA1), THraTestAccess::Points1(*HRA1),
                      THraTestAccess::Points2(*HRA1)};
    keeper->Close();
    keeper.reset();
    TMatchStore store(MatchStoreFileName);
    const std::optional<TStoredMatch> match = store.Unfinished();
    if (!match || match->Moves.size() != aims.size())
        throw Failure("the reference match was not kept whole");
    reference.Start = match->Start;
    reference.Moves = match->Moves;
    return reference;
}

// How a run of the game is ended.
enum class TEnd { Close, Term, Kill };
const char* Name(TEnd end) {
    return end == TEnd::Close ? "window closed" : end == TEnd::Term ? "SIGTERM" : "SIGKILL";
}

class Checker : public TGameSession {
public:
    Checker(QString buildDir, QString sourceDir, QString cmake)
        : TGameSession(std::move(buildDir), std::move(sourceDir), std::move(cmake),
                       "resumedisplay-last.png") {}

    void Run();

private:
    void Resume();
    void TwoStarts();
    // Starts the game and waits for the turn `turn` on the screen, going on
    // with P where the match was resumed paused.
    void StartAt(const TTurn& turn, bool paused);
    // Aims with the arrow keys from where the stone stands and pushes; with
    // `begun`, waits until the screen shows the move under way.
    void Push(const TScene& scene, int slot, bool begun);
    TScene WaitForTurn(const TTurn& turn, int seconds, const QString& what);
    void End(TEnd end);
    std::vector<TMoveRow> KeptMoves();
    QString Folder() const { return Data + "/tarvelo"; }

    std::vector<int> Slots;
    TReference Reference;
    std::vector<TTurn> Expected;
};

std::vector<TMoveRow> Checker::KeptMoves() {
    TMatchStore store(QFile::encodeName(Folder() + "/" + MatchStoreFileName).toStdString());
    const std::optional<TStoredMatch> match = store.Unfinished();
    if (!match)
        throw Failure("no match to resume was kept");
    return match->Moves;
}

TScene Checker::WaitForTurn(const TTurn& turn, int seconds, const QString& what) {
    return WaitFor(seconds, what + ": " + Describe(turn), [&](const TScene& now, QString& problem) {
        problem = ::Describe(now);
        return now.Board == turn.Board && now.Stone == turn.Stone &&
               now.PlayerOneOnMove == turn.PlayerOne && now.StoneSlot >= 0;
    });
}

void Checker::StartAt(const TTurn& turn, bool paused) {
    Launch({});
    X.Focus(Window);
    if (paused) {
        WaitForPause(true, "the resumed match");
        X.Key(Keysym::P);
        WaitForPause(false, "P after the start");
    }
    WaitForTurn(turn, 10, "the match as kept");
}

void Checker::Push(const TScene& scene, int slot, bool begun) {
    for (const TArrow key : KeysFromTo(scene.StoneSlot, slot))
        X.Key(KeysymOf(key));
    WaitFor(5, QString("the stone to follow the arrows to slot %1").arg(slot),
            [&](const TScene& now, QString& problem) {
                problem = ::Describe(now);
                return now.StoneSlot == slot && now.Board == scene.Board;
            });
    X.Key(Keysym::Return);
    if (!begun)
        return;
    QDeadlineTimer deadline(10000);
    for (;;) {
        QString problem;
        const std::optional<TScene> now = Pictures.Read(GrabClient(), problem);
        // Half drawn, or the stone gone in.
        if (!now || now->Board != scene.Board || now->StoneSlot != slot)
            return;
        if (deadline.hasExpired())
            throw Failure(QString("the push at slot %1 was not taken").arg(slot));
        QThread::msleep(10);
    }
}

void Checker::End(TEnd end) {
    const qint64 pid = Game.processId();
    switch (end) {
    case TEnd::Close:
        X.RequestClose(Window);
        break;
    case TEnd::Term:
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        break;
    case TEnd::Kill:
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        break;
    }
    if (!Game.waitForFinished(30000))
        throw Failure(QString("the game did not end within 30 s of %1").arg(Name(end)));
    const bool clean = Game.exitStatus() == QProcess::NormalExit && Game.exitCode() == 0;
    if (end != TEnd::Kill && !clean)
        throw Failure(QString("the game ended with status %1 after %2: %3")
                          .arg(Game.exitCode())
                          .arg(Name(end))
                          .arg(GameOutput(Game)));
}

void Checker::Resume() {
    std::mt19937 random(Seed);
    for (int k = 0; k < PlannedMoves; ++k)
        Slots.push_back(std::uniform_int_distribution<int>(0, 14)(random));
    Reference = PlayUninterrupted(Slots);
    Expected = Turns(Reference.Start, Reference.Moves);
    const TTurn& last = Expected.back();
    if (last.Board != Reference.Last.Board || last.Stone != Reference.Last.Stone ||
        last.PlayerOne != Reference.Last.PlayerOne || last.Points1 != Reference.Last.Points1 ||
        last.Points2 != Reference.Last.Points2)
        throw Failure("the game object ended at " + Describe(Reference.Last) + ", the rules at " +
                      Describe(last));
    Say(QString("the match without a break, from seed %1: %2 moves, ending at %3")
            .arg(Seed)
            .arg(Reference.Moves.size())
            .arg(Describe(last)));

    // The installed game's data folder holds the match as it began.
    if (!QDir().mkpath(Folder()) ||
        !QFile::setPermissions(Folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner))
        throw Failure("cannot make " + Folder());
    for (const auto& [suffix, bytes] : Reference.Began) {
        QFile file(Folder() + "/" + MatchStoreFileName + suffix);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw Failure("cannot write " + file.fileName());
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    std::size_t kept = 0;
    int runs = 0;
    int completed = 0;
    while (kept < Slots.size()) {
        const TEnd end = std::array{TEnd::Close, TEnd::Term, TEnd::Kill}[runs % 3];
        // The moves of this run, the last of them perhaps cut short.
        const std::size_t moves =
            std::min(Slots.size() - kept, std::uniform_int_distribution<std::size_t>(1, 3)(random));
        const bool midMove = random() % 2 == 0;
        StartAt(Expected[kept], kept > 0);
        ++runs;
        std::size_t played = kept;
        for (std::size_t k = 0; k < moves; ++k) {
            const TScene scene = WaitForTurn(Expected[played], 10, "the turn");
            const bool cut = midMove && k + 1 == moves;
            Push(scene, Slots[played], cut);
            if (cut) {
                // From the move's first step to well into its falls.
                QThread::msleep(std::uniform_int_distribution<unsigned>(0, 600)(random));
                break;
            }
            ++played;
            WaitForTurn(Expected[played], 20, QString("the turn after move %1").arg(played));
        }
        End(end);
        const std::vector<TMoveRow> found = KeptMoves();
        // A move that was cut short is completed by a close; a kill leaves
        // it out, and may come before the last move shown was written.
        const std::size_t shown = played;
        const std::size_t least = end == TEnd::Kill && shown > kept ? shown - 1 : shown;
        const std::size_t most = midMove ? shown + 1 : shown;
        const std::size_t exact = midMove && end != TEnd::Kill ? shown + 1 : 0;
        if (found.size() < std::max(least, exact) || found.size() > most)
            throw Failure(QString("%1 after %2 moves%3: %4 moves kept")
                              .arg(Name(end))
                              .arg(shown)
                              .arg(midMove ? " and one under way" : "")
                              .arg(found.size()));
        for (std::size_t k = 0; k < found.size(); ++k)
            if (!SameMove(found[k], Reference.Moves[k]))
                throw Failure(
                    QString("after %1, move %2 is not the reference's").arg(Name(end)).arg(k + 1));
        if (exact)
            ++completed;
        Say(QString("run %1: %2 after %3 moves%4; %5 kept")
                .arg(runs)
                .arg(Name(end))
                .arg(shown)
                .arg(midMove ? " and one under way" : "")
                .arg(found.size()));
        kept = found.size();
    }
    // The last start shows the match's end as the reference left it, and
    // Ctrl+Q ends the game.
    StartAt(Expected.back(), true);
    X.Key(Keysym::Q, Keysym::ControlL);
    if (!Game.waitForFinished(30000) || Game.exitStatus() != QProcess::NormalExit ||
        Game.exitCode() != 0)
        throw Failure("the game did not end cleanly after Ctrl+Q");
    const std::vector<TMoveRow> found = KeptMoves();
    if (found.size() != Reference.Moves.size())
        throw Failure(QString("%1 moves kept at the end, not %2")
                          .arg(found.size())
                          .arg(Reference.Moves.size()));
    for (std::size_t k = 0; k < found.size(); ++k)
        if (!SameMove(found[k], Reference.Moves[k]))
            throw Failure(QString("move %1 is not the reference's").arg(k + 1));
    Turns(Reference.Start, found);
    if (runs < 8 || completed == 0)
        throw Failure(QString("%1 runs, %2 moves completed at close: too few to tell")
                          .arg(runs)
                          .arg(completed));
    Say(QString("%1 runs and a last start: the same %2 moves, stones and points as without a "
                "break; %3 moves under way completed at close")
            .arg(runs)
            .arg(found.size())
            .arg(completed));
}

// The names of the files that inotify saw opened or changed in a folder.
class TFolderWatch {
public:
    explicit TFolderWatch(const QString& folder) : Fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (Fd < 0 ||
            ::inotify_add_watch(Fd, QFile::encodeName(folder).constData(),
                                IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB) < 0)
            throw Failure("cannot watch " + folder);
    }
    ~TFolderWatch() { ::close(Fd); }
    TFolderWatch(const TFolderWatch&) = delete;
    TFolderWatch& operator=(const TFolderWatch&) = delete;

    QStringList Seen() {
        alignas(inotify_event) char buffer[64 * 1024];
        QStringList names;
        ssize_t size = 0;
        while ((size = ::read(Fd, buffer, sizeof buffer)) > 0)
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0)
                    names << QString::fromLocal8Bit(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return names;
    }

private:
    int Fd;
};

void Checker::TwoStarts() {
    // The first game, and another in a folder of its own above it.
    const TTurn& last = Expected.back();
    StartAt(last, true);
    const XDisplay::Window first = Window;
    QProcess other;
    Start(other, Work.filePath("other"), {});
    Poll<bool>(other, 20, "the other game's window", [&](QString& problem) -> std::optional<bool> {
        const std::vector<XDisplay::Window> windows = X.TopLevels(WindowTitle);
        problem = QString("%1 windows").arg(windows.size());
        if (windows.size() == 2 && windows.back() != first)
            return true;
        return std::nullopt;
    });
    const QByteArray history = [&] {
        QFile file(Folder() + "/" + HistoryFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }();

    // A second start in the first's folder.
    TFolderWatch watch(Folder());
    QProcess second;
    Start(second, Data, {});
    if (!second.waitForFinished(20000) || second.exitStatus() != QProcess::NormalExit ||
        second.exitCode() != 0)
        throw Failure(QString("the second start did not exit 0: %1, %2")
                          .arg(second.exitCode())
                          .arg(GameOutput(second)));
    Poll<bool>(Game, 10, "the first game's window in front",
               [&](QString& problem) -> std::optional<bool> {
                   const std::vector<XDisplay::Window> windows = X.TopLevels(WindowTitle);
                   problem = QString("%1 windows, 0x%2 in front")
                                 .arg(windows.size())
                                 .arg(windows.empty() ? 0 : windows.back(), 0, 16);
                   if (windows.size() == 2 && windows.back() == first)
                       return true;
                   return std::nullopt;
               });
    QStringList touched;
    for (const QString& name : watch.Seen())
        if (name.startsWith(MatchStoreFileName) || name.contains(HistoryFile))
            touched << name;
    if (!touched.isEmpty())
        throw Failure("the second start opened or changed " + touched.join(", "));
    {
        QFile file(Folder() + "/" + HistoryFile);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != history)
            throw Failure("the history changed meanwhile");
    }
    Say("a second start with the first's data folder exited 0 and brought the first's window "
        "in front of another game's; it opened neither the match database nor the history");
    End(TEnd::Close);
    StopGame(other);

    // Two starts at once in a new folder: one window, the other exits 0.
    const QString fresh = Work.filePath("fresh");
    QProcess one;
    QProcess two;
    Start(one, fresh, {});
    Start(two, fresh, {});
    QDeadlineTimer deadline(30000);
    while (one.state() != QProcess::NotRunning && two.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            throw Failure("two starts at once in one folder both still run after 30 s");
        one.waitForFinished(50);
        two.waitForFinished(50);
    }
    QProcess& ended = one.state() == QProcess::NotRunning ? one : two;
    QProcess& running = &ended == &one ? two : one;
    if (ended.exitStatus() != QProcess::NormalExit || ended.exitCode() != 0)
        throw Failure(QString("of two starts at once, one ended with %1: %2")
                          .arg(ended.exitCode())
                          .arg(GameOutput(ended)));
    const XDisplay::Window window =
        WaitForTopLevel(X, running, 20, "the window of the one of two starts that runs");
    QThread::msleep(500);
    if (X.TopLevels(WindowTitle).size() != 1 || running.state() == QProcess::NotRunning)
        throw Failure("two starts at once did not leave one game with one window");
    X.RequestClose(window);
    if (!running.waitForFinished(30000) || running.exitCode() != 0)
        throw Failure("the game of two starts at once did not end cleanly");
    Say("of two starts at once in a new folder, one exited 0 and the other showed the one window");
}

void Checker::Run() {
    if (!Work.isValid())
        throw Failure("cannot make a temporary folder");
    Install();
    Resume();
    TwoStarts();
    CheckHome();
}

} // namespace

int main(int argc, char** argv) {
    // The reference match is played by the game object on Qt's offscreen
    // platform; the installed game runs on the X server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    application.setApplicationName("Tarvelo");
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: resumedisplay_check <build dir> <source dir> [<cmake>]\n");
        return 2;
    }
    std::unique_ptr<Checker> checker;
    try {
        checker = std::make_unique<Checker>(QDir(arguments[1]).absolutePath(),
                                            QDir(arguments[2]).absolutePath(),
                                            arguments.size() == 4 ? arguments[3] : "cmake");
        checker->Run();
    } catch (const std::exception& error) {
        const QString saved = checker ? checker->SaveLastGrab() : QString();
        ReportFailure(error, checker ? &checker->Process() : nullptr,
                      saved.isEmpty() ? QStringList() : QStringList{saved});
        return 1;
    }
    Say("PASS");
    return 0;
}
