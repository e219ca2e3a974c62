// The statistics window TForm6.
#pragma once

#include "records/matchstatistics.h"
#include "ui_unit6.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class TMatchRecorder;

// A table of texts made cell by cell as the view asks for them, so that a
// table of many rows costs what its visible rows cost.
class TTextTable : public QAbstractTableModel {
    Q_OBJECT

public:
    using TCell = std::function<QString(int row, int column)>;
    explicit TTextTable(QStringList headers, QObject* parent = nullptr);
    // Replaces the rows.
    void Reset(int rows, TCell cell);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList Headers;
    int Rows = 0;
    TCell Cell;
};

// The statistics of the kept matches: the pairs of names that have played,
// with the chosen pair's matches below them, the players, and the matches
// against the computer at each level. Read from the match database through
// its recorder, when the window is shown. Not modal; closing it only hides
// it.
class TForm6 : public QDialog, public Ui::TForm6 {
    Q_OBJECT

public:
    explicit TForm6(TMatchRecorder& records, QWidget* parent = nullptr);
    ~TForm6() override;

    // Reads the matches again and shows what they add up to; the pair chosen
    // before stays chosen while it is still there.
    void Refresh();
    // Chooses the pair in row `row` of the pairs' table (-1 for none): its
    // matches are listed.
    void ChoosePair(int row);

    const TStatistics& Statistics() const { return Counted; }
    // The chosen pair's matches, as listed, the most recent first.
    const std::vector<TMatchSummary>& PairMatches() const { return Listed; }

    // The date, result and length of a match as its row shows them.
    static QString DateText(std::int64_t milliseconds);
    static QString DurationText(std::int64_t milliseconds);
    static QString LevelName(int level);

signals:
    // The player chose a match of the list (Enter or a double click) to see
    // it again.
    void ReplayRequested(qint64 matchId);

private:
    void MatchActivated(const QModelIndex& index);

    TMatchRecorder& Records;
    std::vector<TMatchSummary> Matches;
    TStatistics Counted;
    std::vector<TMatchSummary> Listed;
    TTextTable* Pairs;
    TTextTable* PairList;
    TTextTable* Names;
    TTextTable* Levels;
};
