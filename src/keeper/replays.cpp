/*
 * Leads a match file, a database id or a history row to one replay window, and writes the current
 * match to a file. The three ways in meet in Show, which gets a complete match; a history row
 * first becomes an id through HistoryMatches, the list HistoryShown fills when the history window
 * appears. Saving runs from the keeper's current match through WriteMatchFile to a text file. With
 * a null keeper the ways that need the database return without effect, while match files still
 * open.
 */
#include "keeper/replays.h"

#include "history/history.h"
#include "keeper/matchkeeper.h"
#include "records/matchfile.h"
#include "rules/screenlayout.h"
#include "toolkit/tapplication.h"
#include "toolkit/textfile.h"
#include "windows/replaywindow.h"
#include "windows/unit1.h"
#include "windows/unit3.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <unistd.h>

namespace {
std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
} // namespace

TReplays::TReplays(TForm1& main, TForm3& history, TMatchKeeper* keeper)
    : Main(main), History(history), Keeper(keeper) {
    // The save branch reads Keeper without a check, so AskPath(true) needs one; SaveAsked tests it
    // before asking.
    AskPath = [this](bool save) {
        const QString filter =
            tr("Zápasy Tarvelo (*%1);;Všetky súbory (*)").arg(QLatin1String(MatchFileSuffix));
        if (!save)
            return QFileDialog::getOpenFileName(&Main, tr("Otvoriť zápas"), QString(), filter);
        const TStoredMatch match = Keeper->CurrentMatch();
        // One arg call with all the values fills the places in a single pass, so a %1 inside a
        // player's name stays as typed.
        const QString name = QString("%1 - %2 %3%4")
                                 .arg(QString::fromStdString(match.Start.Name1),
                                      QString::fromStdString(match.Start.Name2),
                                      QDateTime::fromMSecsSinceEpoch(match.Start.StartedAt)
                                          .toString(QStringLiteral("yyyy-MM-dd HH.mm")),
                                      QLatin1String(MatchFileSuffix));
        QString path = QFileDialog::getSaveFileName(&Main, tr("Uložiť zápas"), name, filter);
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QLatin1String(MatchFileSuffix);
        return path;
    };
    connect(Main.MenuItem12, &QAction::triggered, this, Handler(this, &TReplays::OpenAsked));
    connect(Main.MenuItem13, &QAction::triggered, this, Handler(this, &TReplays::SaveAsked));
    // Without the database there is no match to save.
    Main.MenuItem13->setEnabled(Keeper != nullptr);
    if (Keeper) {
        connect(&History, &TForm3::Shown, this, Handler(this, &TReplays::HistoryShown));
        connect(&History, &TForm3::RowOpened, this, Handler(this, &TReplays::OpenHistoryRow));
        // The statistics window's matches too.
        connect(Keeper, &TMatchKeeper::ReplayRequested, this,
                [this](qint64 id) { Application->Guard([&] { OpenMatch(id); }); });
    }
}

// Defined here because deleting Replay needs the complete TReplayWindow, which the header only
// declares.
TReplays::~TReplays() = default;

void TReplays::OpenAsked() {
    const QString path = AskPath(false);
    if (!path.isEmpty())
        OpenFile(path);
}

void TReplays::SaveAsked() {
    if (!Keeper)
        return;
    const QString path = AskPath(true);
    if (!path.isEmpty())
        SaveTo(path);
}

// The file is read before Show runs, so one that throws leaves the open replay as it was.
void TReplays::OpenFile(const QString& path) {
    Show(ReadMatchFile(Native(path)), QFileInfo(path).fileName());
}

void TReplays::OpenMatch(std::int64_t id) {
    if (!Keeper)
        return;
    if (const std::optional<TStoredMatch> match = Keeper->Match(id))
        Show(*match, tr("zápas %1").arg(id));
}

void TReplays::OpenHistoryRow(int row) {
    // Rows outside the list and rows with id 0 are ignored; the range check must come before the
    // index.
    if (row >= 0 && row < static_cast<int>(HistoryMatches.size()) &&
        HistoryMatches[static_cast<std::size_t>(row)] != 0)
        OpenMatch(HistoryMatches[static_cast<std::size_t>(row)]);
}

void TReplays::SaveTo(const QString& path) {
    if (!Keeper)
        return;
    // The text replaces the file once complete and on disk.
    const std::string text = WriteMatchFile(Keeper->CurrentMatch());
    // Opened after the text is complete: a match that WriteMatchFile refuses throws before the
    // target is touched.
    TTextFile file(Native(path));
    file.Rewrite();
    // The text is cut at its line ends for WriteLn. For "a\nb\n" `from` goes 0, 2, 4 and stops,
    // with no empty third line.
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::size_t cut = end;
        if (cut > from && text[cut - 1] == '\r')
            --cut;
        file.WriteLn(std::string_view(text).substr(from, cut - from));
        from = end + 1;
    }
    file.Close();
}

void TReplays::HistoryShown() {
    // The lines as the window draws them, read once more; where the history
    // cannot be read, the window's drawing says so.
    std::vector<std::string> lines;
    if (::access(HistoryFileName, R_OK) == 0) {
        TTextFile file(HistoryFileName);
        file.Reset();
        while (!file.Eof() && static_cast<int>(lines.size()) < HistoryRows)
            lines.push_back(file.ReadLn());
        file.Close();
    }
    // Ids stand in line order, so a line's index is also the window's row number; reading stops at
    // HistoryRows to keep the two alike.
    HistoryMatches = Keeper->MatchesOfHistory(lines);
    std::vector<bool> rows;
    for (const std::int64_t id : HistoryMatches)
        rows.push_back(id != 0);
    History.SetReplayable(std::move(rows));
}

void TReplays::Show(const TStoredMatch& match, const QString& source) {
    if (Replay)
        Replay->close();
    Replay = std::make_unique<TReplayWindow>(match, source, Main.Platform);
    if (Keeper)
        connect(Replay.get(), &TReplayWindow::ContinueAsked, this,
                [this](const TStoredMatch& continued) {
                    // Closed, not destroyed: this window is still emitting the signal handled
                    // here.
                    Replay->close();
                    Keeper->Continue(continued);
                    Main.show();
                    Main.raise();
                    Main.activateWindow();
                });
    Replay->show();
    Replay->raise();
    Replay->activateWindow();
}
