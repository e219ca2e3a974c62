/*
 * Shows match statistics in four tables and asks for the replay of a match chosen there. Refresh
 * reads the summaries, counts them and refills the tables of pairs, names and levels; ChoosePair
 * then lists the matches of one pair from the summaries already read. The tables hold no texts of
 * their own: each asks a cell function whenever a view needs one. The constructor only sets up
 * models and views, so Refresh has to run before there is anything to see.
 */
#include "windows/unit6.h"

#include "records/matchrecorder.h"
#include "toolkit/tapplication.h"
#include "toolkit/tform.h"

#include <QDateTime>
#include <QHeaderView>

#include <cmath>

TTextTable::TTextTable(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), Headers(std::move(headers)) {}

// Replaces the whole content. The function is kept and called later, whenever a view paints or
// measures, so what it refers to must live until the next Reset. A model reset also clears the
// current row of the view.
void TTextTable::Reset(int rows, TCell cell) {
    beginResetModel();
    Rows = rows;
    Cell = std::move(cell);
    endResetModel();
}

int TTextTable::rowCount(const QModelIndex& parent) const {
    // A cell has no children, so a valid parent has to give 0 here and in columnCount; only the
    // invisible root has rows.
    return parent.isValid() ? 0 : Rows;
}

int TTextTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Headers.size());
}

QVariant TTextTable::data(const QModelIndex& index, int role) const {
    // A table without a cell function yet answers with nothing, and screen readers get the same
    // text as the eye.
    if (!index.isValid() || !Cell || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return Cell(index.row(), index.column());
}

QVariant TTextTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < Headers.size())
        return Headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

namespace {

void SetUpView(QTableView* view, QAbstractItemModel* model) {
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then moves on to the window's next control instead of walking through the cells.
    view->setTabKeyNavigation(false);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setHighlightSections(false);
}

QString Number(std::int64_t value) {
    return QString::number(value);
}

} // namespace

TForm6::TForm6(TMatchRecorder& records, QWidget* parent) : QDialog(parent), Records(records) {
    setupUi(this);
    SetupForm(this, QPoint(600, 200));
    // Enter in a table chooses its row, and does not close the window.
    Button1->setAutoDefault(false);
    Pairs = new TTextTable({tr("Hráč"), tr("Súper"), tr("Zápasy"), tr("Výhry hráča"),
                            tr("Výhry súpera"), tr("Nedohrané"), tr("Body hráča"),
                            tr("Body súpera"), tr("Najväčší rozdiel"), tr("Najdlhšia reťaz"),
                            tr("Najlepší ťah"), tr("Naposledy")},
                           this);
    PairList =
        new TTextTable({tr("Dátum"), tr("Výsledok"), tr("Body"), tr("Ťahy"), tr("Trvanie")}, this);
    Names = new TTextTable(
        {tr("Hráč"), tr("Zápasy"), tr("Výhry"), tr("Prehry"), tr("Podiel výhier")}, this);
    Levels = new TTextTable(
        {tr("Úroveň"), tr("Zápasy"), tr("Výhry hráčov"), tr("Výhry počítača"), tr("Nedohrané")},
        this);
    SetUpView(Grid1, Pairs);
    SetUpView(Grid2, PairList);
    SetUpView(Grid3, Names);
    SetUpView(Grid4, Levels);
    // SetUpView has to come first, because setModel gives the view a new selection model and a
    // connection to the former one would be lost. With no current row the index is invalid and its
    // row -1, which ChoosePair takes as no pair.
    connect(Grid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                Application->Guard([&] { ChoosePair(current.row()); });
            });
    connect(Grid2, &QAbstractItemView::activated, this, Handler(this, &TForm6::MatchActivated));
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
}

TForm6::~TForm6() = default;

// The count runs from the start of 1970 in UTC and is shown in local time. The pattern itself is
// translated, so a language can order the date its own way.
QString TForm6::DateText(std::int64_t milliseconds) {
    //: The date and time a match began, as QDateTime::toString writes it.
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toString(tr("d. M. yyyy H:mm"));
}

QString TForm6::DurationText(std::int64_t milliseconds) {
    // Rounded to the nearest second, with a negative duration taken as 0: 1499 gives 1 and 1500
    // gives 2.
    const std::int64_t seconds = (std::max<std::int64_t>(0, milliseconds) + 500) / 1000;
    const QString minutesSeconds =
        QString("%1:%2").arg((seconds / 60) % 60).arg(seconds % 60, 2, 10, QChar('0'));
    if (seconds < 3600)
        return minutesSeconds;
    // The minutes need two digits only behind hours: 65 seconds read 1:05, while 3725 seconds give
    // 2:05, padded to 02:05, and so 1:02:05.
    return QString("%1:%2").arg(seconds / 3600).arg(minutesSeconds.rightJustified(5, '0'));
}

QString TForm6::LevelName(int level) {
    switch (level) {
    case 0:
        return tr("Ľahký");
    case 1:
        return tr("Stredný");
    case 2:
        return tr("Silný");
    case 3:
        return tr("Majster");
    // A level without a name here is shown by its number.
    default:
        return QString::number(level);
    }
}

void TForm6::Refresh() {
    // The chosen pair is remembered by its key, since its row may move with the new count. This
    // must happen before Counted is replaced and the table reset, which clears the current row.
    const TPairKey chosen = [&] {
        const int row = Grid1->currentIndex().row();
        return row >= 0 && row < static_cast<int>(Counted.Pairs.size())
                   ? Counted.Pairs[static_cast<std::size_t>(row)].Pair
                   : TPairKey{};
    }();
    Matches = Records.Read<std::vector<TMatchSummary>>(
        [](TMatchStore& store) { return store.Summaries(); });
    // The cells of Pairs and Names read Counted directly, while the tables keep their old row
    // counts until the resets below. Nothing that lets the views paint may come in between.
    Counted = CountStatistics(Matches);

    const auto name = [](const std::string& text) { return QString::fromStdString(text); };
    Pairs->Reset(static_cast<int>(Counted.Pairs.size()), [this, name](int row, int column) {
        const TPairStatistics& pair = Counted.Pairs[static_cast<std::size_t>(row)];
        switch (column) {
        case 0:
            return name(pair.Pair.Name1);
        case 1:
            return name(pair.Pair.Name2);
        case 2:
            return Number(pair.Matches);
        case 3:
            return Number(pair.Wins1);
        case 4:
            return Number(pair.Wins2);
        case 5:
            return Number(pair.Unfinished);
        case 6:
            return Number(pair.Points1);
        case 7:
            return Number(pair.Points2);
        case 8:
            return Number(pair.LargestMargin);
        case 9:
            return Number(pair.LongestChain);
        case 10:
            return Number(pair.BestMove);
        default:
            return DateText(pair.LastPlayed);
        }
    });
    Names->Reset(static_cast<int>(Counted.Names.size()), [this, name](int row, int column) {
        const TNameStatistics& player = Counted.Names[static_cast<std::size_t>(row)];
        switch (column) {
        case 0:
            return name(player.Name);
        case 1:
            return Number(player.Matches);
        case 2:
            return Number(player.Wins);
        case 3:
            return Number(player.Losses);
        // Rounded to whole per cent, so two wins in three show as 67.
        default:
            //: A share of wins in per cent.
            return tr("%1 %").arg(std::lround(100 * player.WinShare()));
        }
    });
    // Every level, played or not.
    std::vector<TLevelStatistics> levels;
    for (int level = 0; level < 4; ++level)
        levels.push_back({level});
    // A counted level below 4 takes the place prepared at its own index, and a higher one goes to
    // the end. Counted levels 1 and 5 thus give the rows 0, 1, 2, 3, 5.
    for (const TLevelStatistics& level : Counted.Levels) {
        if (level.Level < 4)
            levels[static_cast<std::size_t>(level.Level)] = level;
        else
            levels.push_back(level);
    }
    // The list is captured by value because it is local and the view asks for cells long after
    // Refresh has returned.
    Levels->Reset(static_cast<int>(levels.size()), [levels](int row, int column) {
        const TLevelStatistics& level = levels[static_cast<std::size_t>(row)];
        switch (column) {
        case 0:
            return LevelName(level.Level);
        case 1:
            return Number(level.Matches);
        case 2:
            return Number(level.PlayerWins);
        case 3:
            return Number(level.ComputerWins);
        default:
            return Number(level.Unfinished);
        }
    });
    // Grid2 is left out, as ChoosePair fits its columns after filling it.
    for (QTableView* view : {Grid1, Grid3, Grid4})
        view->resizeColumnsToContents();

    // The first pair is chosen when the remembered one is gone or there was none, and -1 stands
    // for an empty table.
    int row = Counted.Pairs.empty() ? -1 : 0;
    for (std::size_t k = 0; k < Counted.Pairs.size(); ++k)
        if (Counted.Pairs[k].Pair == chosen)
            row = static_cast<int>(k);
    if (row >= 0)
        Grid1->setCurrentIndex(Pairs->index(row, 0));
    // Needed although a new current row already leads here through the signal: without pairs no
    // row is set, and the list of matches must still be emptied.
    ChoosePair(row);
}

// Lists the matches of the pair in that row, or none when the row is out of range. It works on the
// summaries of the last Refresh and does not read the store.
void TForm6::ChoosePair(int row) {
    Listed.clear();
    TPairKey pair;
    if (row >= 0 && row < static_cast<int>(Counted.Pairs.size())) {
        pair = Counted.Pairs[static_cast<std::size_t>(row)].Pair;
        Listed = MatchesOf(Matches, pair);
    }
    // The pair is copied into the function, while Listed is read from the window and must change
    // only together with this reset.
    PairList->Reset(static_cast<int>(Listed.size()), [this, pair](int index, int column) {
        const TMatchSummary& match = Listed[static_cast<std::size_t>(index)];
        bool swapped = false;
        // A pair keeps its names in one order, though a match may have been played with the sides
        // exchanged. Totals of 120 and 320 in an exchanged match become 320 and 120, so the first
        // column of points, and the winner found by the higher total, belong to the pair's first
        // name.
        PairOf(match, &swapped);
        const int points1 = swapped ? match.Total2 : match.Total1;
        const int points2 = swapped ? match.Total1 : match.Total2;
        switch (column) {
        case 0:
            return DateText(match.StartedAt);
        case 1:
            switch (match.Outcome) {
            case TMatchOutcome::Won:
                return tr("Výhra: %1")
                    .arg(QString::fromStdString(points1 > points2 ? pair.Name1 : pair.Name2));
            case TMatchOutcome::Abandoned:
                return tr("Nedohraný");
            case TMatchOutcome::Unfinished:
                return tr("Prebieha");
            }
            // Reached only when the outcome is none of the values above.
            return QString();
        case 2:
            //: The two players' points in a match, the first player's first.
            return tr("%1 : %2").arg(points1).arg(points2);
        case 3:
            return Number(match.Moves);
        default:
            return DurationText(match.Milliseconds);
        }
    });
    Grid2->resizeColumnsToContents();
}

void TForm6::MatchActivated(const QModelIndex& index) {
    // Rows of the table and entries of Listed run in the same order, so the row finds the match;
    // the signal carries its Id, which does not depend on the order shown.
    if (index.isValid() && index.row() < static_cast<int>(Listed.size()))
        emit ReplayRequested(Listed[static_cast<std::size_t>(index.row())].Id);
}
