#include "keeper/matchkeeper.h"

#include "history/history.h"
#include "records/matchrecorder.h"
#include "records/replay.h"
#include "toolkit/fileio.h"
#include "toolkit/folderlock.h"
#include "toolkit/random.h"
#include "toolkit/tapplication.h"
#include "toolkit/tlabel.h"
#include "windows/unit1.h"
#include "windows/unit2.h"
#include "windows/unit6.h"

#include <QDateTime>
#include <QMessageBox>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace {

// What changes whenever the history is written: a replaced file is another
// file, and a file rewritten in place has another time or size. Only under
// the data folder's lock does it stay so until the write.
std::string HistoryIdentity(const std::string& fileName) {
    struct stat st {};
    if (::lstat(fileName.c_str(), &st) != 0)
        return "none";
    return std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
           std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
           std::to_string(st.st_mtim.tv_nsec);
}

std::string RunsText(const std::vector<std::pair<int, int>>& runs) {
    std::string text;
    for (const auto& [points, depth] : runs) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(points) + 'x' + std::to_string(depth);
    }
    return text;
}

// A move played by the rules, as the game plays it: the runs it makes.
struct TPlayed {
    int Points = 0;
    std::vector<std::pair<int, int>> Runs;
};
// The match has ended: its last move and its end, with the history's
// identity before the line, go to the database in one transaction, under
// the lock that the line's write takes after it. `fileName` is the history.
void FinishMatch(TMatchStore& store, const std::string& fileName, const TMoveRow& last,
                 const std::string& line) {
    store.Finish(store.Current(), last, line, HistoryIdentity(fileName));
}

TPlayed Play(TPole& board, int slot, int stone) {
    const TPlayedMove move = PlayMove(board, slot, stone);
    TPlayed played{move.Points, {}};
    for (const TPlayedMove::TScoredRun& run : move.Runs)
        played.Runs.emplace_back(run.Points, run.Depth);
    return played;
}

} // namespace

TMatchKeeper::TOpening TMatchKeeper::Opened(const std::string& path) {
    TOpening opening;
    opening.Recorder = std::make_unique<TMatchRecorder>(path);
    return opening;
}

TMatchKeeper::TOpening
TMatchKeeper::OpenAhead(const std::string& path,
                        std::function<void(const std::optional<TStoredMatch>&)> read) {
    TOpening opening;
    opening.Recorder = std::make_unique<TMatchRecorder>(path);
    WritePendingLine(*opening.Recorder);
    opening.Unfinished = opening.Recorder->ReadLater<std::optional<TStoredMatch>>(
        [read = std::move(read)](TMatchStore& store) {
            std::optional<TStoredMatch> match = store.Unfinished();
            if (read)
                read(match);
            return match;
        });
    return opening;
}

TMatchKeeper::TMatchKeeper(TForm1& main, const std::string& path,
                           std::function<int()> computerLevel)
    : TMatchKeeper(main, Opened(path), std::move(computerLevel)) {}

TMatchKeeper::TMatchKeeper(TForm1& main, TOpening opening, std::function<int()> computerLevel)
    : Main(main), ComputerLevel(std::move(computerLevel)), Recorder(std::move(opening.Recorder)) {
    if (opening.Unfinished.valid())
        UnfinishedAhead = std::move(opening.Unfinished);
    connect(&Main, &TForm1::GameReplaced, this, Handler(this, &TMatchKeeper::GameReplaced));
    connect(&Main, &TForm1::MoveBegun, this, Handler(this, &TMatchKeeper::MoveBegun));
    connect(&Main, &TForm1::RunScored, this, Handler(this, &TMatchKeeper::RunScored));
    connect(&Main, &TForm1::TurnChanged, this, Handler(this, &TMatchKeeper::TurnChanged));
    connect(&Main, &TForm1::MatchEnded, this, Handler(this, &TMatchKeeper::MatchEnded));
    connect(Main.MenuItem10, &QAction::triggered, this, Handler(this, &TMatchKeeper::TakeBack));
    connect(Main.MenuItem11, &QAction::triggered, this,
            Handler(this, &TMatchKeeper::ShowStatistics));
    Main.MenuItem11->setEnabled(true);
    // The menu item follows the match; opening the menu asks it again.
    connect(Main.MenuItem1, &QMenu::aboutToShow, this, &TMatchKeeper::UpdateMenu);
    UpdateMenu();
    Main.UseHistoryWriter(this);
}

TMatchKeeper::~TMatchKeeper() {
    Main.MenuItem11->setEnabled(false);
    Main.UseHistoryWriter(nullptr);
}

void TMatchKeeper::ShowStatistics() {
    if (!StatisticsWindow) {
        StatisticsWindow = std::make_unique<TForm6>(*Recorder);
        connect(StatisticsWindow.get(), &TForm6::ReplayRequested, this,
                &TMatchKeeper::ReplayRequested);
    }
    // Everything queued is written before it is read.
    StatisticsWindow->Refresh();
    StatisticsWindow->show();
    StatisticsWindow->raise();
    StatisticsWindow->activateWindow();
}

QString TMatchKeeper::Notice() const {
    const std::string aside = Recorder->KeptAside();
    switch (Recorder->Problem()) {
    case TStoreProblem::None:
        return {};
    case TStoreProblem::NotADatabase:
        return tr("Uložené zápasy nie sú databáza; súbor je odložený ako %1 a začína sa nová hra.")
            .arg(QString::fromStdString(aside));
    case TStoreProblem::Truncated:
        return tr("Uložené zápasy sú poškodené; súbor je odložený ako %1 a začína sa nová hra.")
            .arg(QString::fromStdString(aside));
    case TStoreProblem::NewerVersion:
        return tr("Uložené zápasy sú z novšej verzie hry; súbor je odložený ako %1 a začína sa "
                  "nová hra.")
            .arg(QString::fromStdString(aside));
    case TStoreProblem::Locked:
        return tr("Uložené zápasy drží iný program; súbor je odložený ako %1 a začína sa nová hra.")
            .arg(QString::fromStdString(aside));
    case TStoreProblem::BadRows:
        return tr("Uložené zápasy obsahujú nemožné ťahy; súbor je odložený ako %1 a začína sa "
                  "nová hra.")
            .arg(QString::fromStdString(aside));
    }
    return {};
}

QString TMatchKeeper::NotKeptNotice() {
    return tr("Do priečinka s údajmi sa nedá zapisovať; zápasy sa neuchovávajú.");
}

std::optional<TStoredMatch> TMatchKeeper::Unfinished() {
    if (UnfinishedAhead) {
        std::future<std::optional<TStoredMatch>> ahead = std::move(*UnfinishedAhead);
        UnfinishedAhead.reset();
        return Recorder->Await(ahead);
    }
    WritePendingLine(*Recorder);
    return Recorder->Read<std::optional<TStoredMatch>>(
        [](TMatchStore& store) { return store.Unfinished(); });
}

int TMatchKeeper::LastComputerLevel() {
    return Recorder->Read<int>([](TMatchStore& store) { return store.LastComputerLevel(); });
}

void TMatchKeeper::WritePendingLine(TMatchRecorder& recorder) {
    recorder.Post([](TMatchStore& store) {
        const TFolderLock lock(FileIo::DirName(HistoryFileName));
        const auto pending = store.PendingLine();
        if (!pending)
            return;
        // The history as it was before the match ended means the line was
        // not written: a kill came between the two.
        if (HistoryIdentity(HistoryFileName) == pending->HistoryBefore)
            AddToHistory(HistoryFileName, pending->HistoryLine);
        store.Recorded(pending->Match);
    });
}

void TMatchKeeper::Add(const std::string& fileName, const std::string& line, THistoryDone done) {
    std::optional<TMoveRow> last;
    if (Ending)
        last = std::exchange(Ending, std::nullopt)->Last;
    Recorder->PostAlways([fileName, line, last, done = std::move(done)](TMatchStore* store) {
        const bool ends = store && last;
        std::exception_ptr error;
        try {
            // The database knows the match finished before the history is
            // written, and the history stays as that digest says until the
            // line is in it.
            const TFolderLock lock(FileIo::DirName(fileName));
            if (ends)
                FinishMatch(*store, fileName, *last, line);
            try {
                AddToHistory(fileName, line);
            } catch (...) {
                error = std::current_exception();
            }
            // A line whose write failed has been reported, and is not
            // written again at the next start.
            if (ends)
                store->Recorded(store->Current());
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
        DoneLater(done, error);
    });
}

void TMatchKeeper::Wait() {
    Recorder->Wait();
}

void TMatchKeeper::RecordCurrentGame() {
    if (!HRA1)
        return;
    const TStav state = HRA1->STAV();
    if (Won)
        LastWon = CurrentMatch();
    Start = {};
    Start.Name1 = HRA1->MENO(true).toStdString();
    Start.Name2 = HRA1->MENO(false).toStdString();
    Start.MoveLimit = HRA1->TAHLIMIT;
    Start.WinningDifference = state.BODLIMIT;
    Start.ComputerLevel = ComputerLevel ? ComputerLevel() : -1;
    Start.Board = state.POLE;
    Start.PlayerOneFirst = state.PRVY;
    Start.FirstStone = state.TYPKAMENA;
    Start.RandomState = HRA1->STAVGENERATORA();
    Start.StartedAt = QDateTime::currentMSecsSinceEpoch();
    Kept.clear();
    Underway.reset();
    UnderwayRuns.clear();
    Recording = true;
    Won = false;
    AimSaved = 14;
    Recorder->Post([start = Start](TMatchStore& store) { store.BeginMatch(start); });
    UpdateMenu();
}

void TMatchKeeper::Resume(const TStoredMatch& match) {
    const TMatchStart& start = match.Start;
    const QString name1 = QString::fromStdString(start.Name1);
    const QString name2 = QString::fromStdString(start.Name2);
    SetCaption(Main.Label3, name1);
    SetCaption(Main.Label4, name2);
    // The settings offer the names as the match has them; the computer's
    // edit keeps its own.
    if (Form2) {
        Form2->Edit1->setText(name1);
        if (start.ComputerLevel < 0)
            Form2->Edit2->setText(name2);
    }
    Main.ROZDIEL = start.WinningDifference;
    Main.Timer2->Tag = start.MoveLimit;
    // At the start the window's game is new, and most matches have its
    // settings (no move clock, the usual difference): the match is restored
    // into it, sparing the start a second game. Otherwise a new game of the
    // match's settings is the resumed match, not a match of its own.
    const bool fresh = HRA1 && !Recording && !HRA1->KONIEC && HRA1->TAHLIMIT == 0 &&
                       start.MoveLimit == 0 && HRA1->STAV().BODLIMIT == start.WinningDifference;
    if (!fresh) {
        Resuming = true;
        try {
            Main.Novahra();
        } catch (...) {
            Resuming = false;
            throw;
        }
        Resuming = false;
    }
    Start = start;
    Kept = match.Moves;
    Recording = true;
    Won = false;
    TObnova state = StateAfter(static_cast<int>(Kept.size()));
    state.POZ = match.AimedSlot >= 0 && match.AimedSlot <= 14 ? match.AimedSlot : 14;
    AimSaved = match.AimedSlot;
    HRA1->OBNOV(state);
    // Shown paused, once a move was made: P or "Pokračovať" goes on.
    if (!Kept.empty())
        Main.MenuItem1Click();
    UpdateMenu();
}

TObnova TMatchKeeper::StateAfter(int count) const {
    TObnova state{Start.Board, 0, 0, Start.PlayerOneFirst, Start.FirstStone, 14, Start.RandomState};
    for (int k = 0; k < count; ++k) {
        const TMoveRow& move = Kept[static_cast<std::size_t>(k)];
        const TPlayed played = Play(state.POLE, move.Slot, move.Stone);
        (move.PlayerOne ? state.BODY1 : state.BODY2) += played.Points;
        state.PRVY = !move.PlayerOne;
        state.TYPKAMENA = move.NextStone;
        state.GENERATOR = move.RandomState;
    }
    return state;
}

void TMatchKeeper::GameReplaced() {
    // A match left unfinished is abandoned by the next one's beginning.
    if (!Resuming)
        RecordCurrentGame();
}

void TMatchKeeper::MoveBegun(const TTah& move) {
    Underway = move;
    UnderwayRuns.clear();
    UpdateMenu();
}

void TMatchKeeper::RunScored(const TBodovanie& run) {
    if (Underway)
        UnderwayRuns.emplace_back(run.BODY, run.CISNTICE);
}

TMoveRow TMatchKeeper::MoveRow(int nextStone) const {
    TMoveRow row;
    row.Number = static_cast<int>(Kept.size()) + 1;
    row.PlayerOne = Kept.empty() ? Start.PlayerOneFirst : !Kept.back().PlayerOne;
    row.Slot = Underway->POZ;
    row.Stone = Underway->TYP;
    for (const auto& run : UnderwayRuns)
        row.Points += run.first;
    row.Runs = RunsText(UnderwayRuns);
    row.Milliseconds = Underway->MILLISEC;
    row.NextStone = nextStone;
    row.RandomState = Underway->GENERATOR;
    return row;
}

void TMatchKeeper::TurnChanged(const TStav& state) {
    // A new game's first turn comes while no game is in place; a turn
    // change with no move before it is a restored one.
    if (!HRA1 || !Recording || !Underway) {
        Underway.reset();
        return;
    }
    const TMoveRow row = MoveRow(state.TYPKAMENA);
    Kept.push_back(row);
    Underway.reset();
    Recorder->Post([row](TMatchStore& store) { store.AddMove(store.Current(), row); });
    UpdateMenu();
}

void TMatchKeeper::MatchEnded(const TKoniec& result) {
    if (!Recording || !Underway)
        return;
    const TMoveRow row = MoveRow(result.STAV.TYPKAMENA);
    Kept.push_back(row);
    Underway.reset();
    Recording = false;
    Won = true;
    // The end goes to the database with the line, once the game gives it to
    // the history (Add), right after.
    Ending = TEnding{row, HistoryLine(result.MENO1.toStdString(), result.BODY1.toStdString(),
                                      result.BODY2.toStdString(), result.MENO2.toStdString())};
    UpdateMenu();
}

std::optional<TStoredMatch> TMatchKeeper::Match(std::int64_t id) {
    return Recorder->Read<std::optional<TStoredMatch>>(
        [id](TMatchStore& store) { return store.Match(id); });
}

std::vector<std::int64_t> TMatchKeeper::MatchesOfHistory(const std::vector<std::string>& lines) {
    return Recorder->Read<std::vector<std::int64_t>>(
        [lines](TMatchStore& store) { return store.MatchesOfHistory(lines); });
}

std::int64_t TMatchKeeper::CurrentMatchId() {
    return Recorder->Read<std::int64_t>([](TMatchStore& store) { return store.Current(); });
}

TStoredMatch TMatchKeeper::CurrentMatch() const {
    // A new game with no move yet: the match won before it.
    if (Kept.empty() && !Won && LastWon)
        return *LastWon;
    TStoredMatch match;
    match.Start = Start;
    match.Moves = Kept;
    match.Outcome = Won ? TMatchOutcome::Won : TMatchOutcome::Unfinished;
    const TObnova state = StateAfter(static_cast<int>(Kept.size()));
    if (Won) {
        match.Total1 = state.BODY1;
        match.Total2 = state.BODY2;
    }
    match.AimedSlot = HRA1 && !Won ? HRA1->POZKAMENA() : 14;
    return match;
}

void TMatchKeeper::Continue(const TStoredMatch& match) {
    TStoredMatch here = match;
    // A new match at home, against the opponent at home.
    here.Start.StartedAt = QDateTime::currentMSecsSinceEpoch();
    here.Start.ComputerLevel = ComputerLevel ? ComputerLevel() : -1;
    Resume(here);
    Recorder->Post([here](TMatchStore& store) {
        const std::int64_t id = store.BeginMatch(here.Start);
        for (const TMoveRow& move : here.Moves)
            store.AddMove(id, move);
    });
    Recorder->Flush();
}

int TMatchKeeper::MovesToTakeBack() const {
    if (!HRA1 || HRA1->KONIEC || !Recording || Underway || Main.Timer1->Enabled() || Kept.empty())
        return 0;
    const bool computer = ComputerLevel && ComputerLevel() >= 0;
    if (!computer)
        return 1;
    // Against the computer the player takes back their own last move, and
    // the computer's answer after it.
    const int count = Kept.back().PlayerOne ? 1 : 2;
    return count <= static_cast<int>(Kept.size()) && Kept[Kept.size() - count].PlayerOne ? count
                                                                                         : 0;
}

bool TMatchKeeper::CanTakeBack() const {
    return MovesToTakeBack() > 0;
}

void TMatchKeeper::TakeBack() {
    const int count = MovesToTakeBack();
    if (count == 0)
        return;
    const bool computer = ComputerLevel && ComputerLevel() >= 0;
    if (!computer) {
        // The player who would move next agrees to it.
        const QString other = HRA1->MENO(HRA1->STAV().PRVY);
        if (QMessageBox::question(&Main, tr("Vrátiť ťah"),
                                  tr("%1, súhlasíš s vrátením posledného ťahu?").arg(other)) !=
            QMessageBox::Yes)
            return;
        // The box's loop may have let the match move on.
        if (MovesToTakeBack() != count)
            return;
    }
    const int keep = static_cast<int>(Kept.size()) - count;
    const TObnova state = StateAfter(keep);
    // The turn that the first move taken back was made in comes back, with
    // the same stone.
    TObnova restored = state;
    restored.TYPKAMENA = Kept[static_cast<std::size_t>(keep)].Stone;
    Kept.resize(static_cast<std::size_t>(keep));
    Main.Feedback->Clear();
    HRA1->OBNOV(restored);
    Recorder->Post(
        [number = keep + 1](TMatchStore& store) { store.TakeBack(store.Current(), number); });
    UpdateMenu();
    emit Main.MovesTakenBack(count);
}

void TMatchKeeper::Close() {
    if (Recording && Underway && HRA1) {
        // The move under way is completed as the rules make it: its board
        // and runs from the board it began on, the next stone from the
        // generator as the move left it, as the turn change would draw it.
        const TObnova before = StateAfter(static_cast<int>(Kept.size()));
        TPole board = before.POLE;
        const TPlayed played = Play(board, Underway->POZ, Underway->TYP);
        UnderwayRuns = played.Runs;
        TRandom generator;
        int next = 0;
        if (generator.Restore(Underway->GENERATOR))
            next = generator.Next(7);
        const TMoveRow row = MoveRow(next);
        Kept.push_back(row);
        Underway.reset();
        const int body1 = before.BODY1 + (row.PlayerOne ? row.Points : 0);
        const int body2 = before.BODY2 + (row.PlayerOne ? 0 : row.Points);
        if (std::abs(body1 - body2) >= Start.WinningDifference) {
            // The move ends the match: the history gets its line at the next
            // start.
            Ending =
                TEnding{row, HistoryLine(HRA1->MENO(true).toStdString(), std::to_string(body1),
                                         std::to_string(body2), HRA1->MENO(false).toStdString())};
        } else {
            Recorder->Post([row](TMatchStore& store) { store.AddMove(store.Current(), row); });
        }
        Recording = false;
    }
    if (Ending) {
        // The end never reached the history: its line waits in the database
        // for the next start.
        Recorder->Post([ending = *std::exchange(Ending, std::nullopt)](TMatchStore& store) {
            const TFolderLock lock(FileIo::DirName(HistoryFileName));
            FinishMatch(store, HistoryFileName, ending.Last, ending.Line);
        });
    }
    Save();
    Recording = false;
}

void TMatchKeeper::Save() {
    // Each save waits for the disk: the aim is saved only when it moved.
    if (Recording && !Underway && HRA1 && HRA1->POZKAMENA() != AimSaved) {
        AimSaved = HRA1->POZKAMENA();
        Recorder->Post(
            [slot = AimSaved](TMatchStore& store) { store.SetAim(store.Current(), slot); });
    }
    Recorder->Flush();
}

void TMatchKeeper::UpdateMenu() {
    Main.MenuItem10->setEnabled(CanTakeBack());
}
