// What a screen reader reads of the game, through Qt's accessibility.
#pragma once

#include "engine/hraunit.h"
#include "rules/rules.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QAccessibleInterface;
class QWidget;
class TForm1;
class TForm2;

// What a screen reader reads of the game, through Qt's accessibility: the
// board as a table of 25 cells named by row, column and stone, the waiting
// stone with its stone and slot, each player's points with the player's
// name, each name edit of the settings dialog by its player, the legend of
// the stones' points, the history window's matches as a table, the menu
// items pressed as a click chooses them, and a status that tells every move
// as it begins and after it what it earned and the new totals, the winner
// and the next step at the end, a new game and the pause.
class TAccessibility : public QObject {
    Q_OBJECT

public:
    // Qt asks the factory for the board's, the waiting stone's, the points'
    // and the status's interfaces; it must be installed before the windows
    // are made, as Qt keeps the first interface it makes for a widget.
    static void InstallFactory();

    // Names the settings dialog's edits and follows the main window's game
    // through its signals: the board's and the waiting stone's changes, and
    // each move's points.
    TAccessibility(TForm1& MAIN, TForm2& SETTINGS);
    ~TAccessibility() override;

    // The stone type 0..6 by name ("guľa", ...), and 7 as "prázdne".
    static QString StoneName(int TYP);
    // Where a stone from slot 0..14 enters: "zhora do stĺpca 4", ...
    static QString SlotName(int POZ);
    // A cell's name: "riadok 2, stĺpec 3: guľa", counted from 1.
    static QString CellName(int I, int J, int TYP);
    // The waiting stone's name: "Kameň na ťahu: guľa, zhora do stĺpca 4".
    static QString StoneText();
    // What the status says after a move of the player NAME with the runs it
    // scored, and both totals after it: "Hráč1: +80, +160 ×2, spolu 240.
    // Body Hráč1: 240, Hráč2: 0."
    static QString MoveSummary(const QString& NAME, const std::vector<TBodovanie>& RUNS,
                               const QString& NAME1, std::int32_t BODY1, const QString& NAME2,
                               std::int32_t BODY2);

    // What the status says as a move of the player NAME begins: "Hráč1
    // vkladá: guľa, zhora do stĺpca 4."
    static QString MoveText(const QString& NAME, int POZ, int TYP);

    // The last status told, empty before the first move.
    QString Status() const;

private:
    // A move ended: the turn changed (goesOn) or the match ended, in `state`.
    void MoveEnded(const TStav& state, bool goesOn);
    void BoardShown(const TPole& board);
    // A move began: who pushes which stone where.
    void MoveShown(const TTah& move);
    // Moves were taken back: what the game stands at now.
    void TakenBack(int count);
    // The status says `text`, told again when it is what it said before.
    void Tell(const QString& text);
    void StoneShown();
    // A new game began: who is on move.
    void GameStarted();
    // The game paused or went on.
    void PauseShown(bool paused, bool clockForcesMove);
    // The legend of the stones' points, for the reader: a widget that draws
    // nothing, over the legend of the board's picture.
    void MakeLegend();

    TForm1& Main;
    QWidget* Announcer;           // the status, owned by the main window
    std::vector<TBodovanie> Runs; // the runs of the move so far
    TPole Board{};                // the board as its cells last told it
    bool BoardKnown = false;
    QString StoneTextShown;    // the waiting stone's name as last told
    bool MoveUnderway = false; // a move has begun; its summary is yet to be told
};
