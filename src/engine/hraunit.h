// The game engine: the game object THra with its board, and the waiting stone TKamen.
#pragma once

#include "history/history.h"
#include "history/historywriter.h"
#include "rules/boardgeometry.h"
#include "rules/rules.h"
#include "toolkit/celldrawing.h"
#include "toolkit/platform.h"
#include "toolkit/random.h"
#include "toolkit/tpicture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QWidget;
class TCanvas;
class TImage;
class TTimer;

// The picture files a game object reads when it is made, in that order. The
// second player's arrow is read too when the first turn is theirs; it is
// left out, to be decoded when a turn first needs it.
inline constexpr std::array<const char*, 5> CreationPictures = {
    "pozadie.png", "hracnarade.png", "hraccakajuci.png", "sipkacerveny.png", "kamene.bmp"};

// The waiting stone: the stone the player on move is about to insert, shown
// in its own image control at one of the fifteen entry slots.
class TKamen {
public:
    // Draws tile B of stone type INDEX in the image OBR and shows it; the
    // stone waits at slot 14, where the turn change that follows moves it.
    TKamen(TImage* OBR, int INDEX, const TPicture* B);
    // Redraw: gives the stone another type and draws its tile; the image
    // keeps its place and visibility.
    void PREKRESLI(int INDEX, const TPicture* B);

private:
    friend class THra;
    friend struct THraTestAccess;

    int POZ = 14;                  // the entry slot 0..14 where the stone waits
    int TYP = 0;                   // its stone type 0..6
    const TPicture* BMP = nullptr; // one of the game's tiles, not owned
    TImage* C2 = nullptr;          // the waiting-stone image, not owned
};

// One run as OBODUJ scored it: its points (chain depth included), its chain
// depth (1 for the first run of a move), who scored it, and both totals with
// it added.
struct TBodovanie {
    std::int32_t BODY;
    std::int32_t CISNTICE;
    bool PRVY; // player 1 scored it
    std::int32_t BODY1;
    std::int32_t BODY2;
};

// The match as the player on move sees it: the board, the waiting stone's
// type, who is on move (as PRVY), both totals, the winning difference and the
// slot where the stone waits.
struct TStav {
    TPole POLE;
    std::int32_t TYPKAMENA; // the waiting stone's type
    bool PRVY;
    std::int32_t BODY1;
    std::int32_t BODY2;
    std::int32_t BODLIMIT;
    std::int32_t POZ; // the waiting stone's slot
};

// A move as it begins: the slot and stone the player pushes, how long the
// turn had lasted, in milliseconds, and the generator's state, which the
// move leaves as it is for the next turn change to draw from.
struct TTah {
    std::int32_t POZ;
    std::int32_t TYP;
    std::int64_t MILLISEC;
    std::string GENERATOR;
};

// What a drawing of a move shows: the board, and the waiting stone's image
// (its slot and stone, and whether it shows).
struct TKresba {
    TPole POLE;
    std::int32_t POZ;
    std::int32_t TYP;
    bool VIDNO;
};

// The end of a match, as the history records it: the names and the points
// beside them; the state is that of the last turn change.
struct TKoniec {
    QString MENO1;
    QString BODY1;
    QString BODY2;
    QString MENO2;
    TStav STAV;
};

// What a game tells of itself, as it happens; any of them may be empty. Each
// is called with the game object in a consistent state, but a listener takes
// what it needs from what it is given: a new game's first turn is told while
// the game is being made, before the main window holds it.
struct THraHooks {
    // Aimed: the player's aim put the waiting stone at a slot (POZ, TYP).
    std::function<void(int POZ, int TYP)> ZAMIERENE;
    // Begun: the first step of an insertion.
    std::function<void(const TTah&)> ZACATY;
    // Drawn: every drawing of the board, and the waiting stone hidden.
    std::function<void(const TKresba&)> VYKRESLENE;
    // Scored: called by OBODUJ with every run, once its points are added and
    // its player's label shows the new total, before its cells are emptied
    // and the pause shows them so.
    std::function<void(const TBodovanie&)> OBODOVANE;
    // The turn changed and the match goes on: the next player is on move
    // with a new stone at slot 14.
    std::function<void(const TStav&)> NATAHU;
    // Paused or resumed (PAUZA): whether the pause picture shows, and whether
    // the move clock counts towards a forced move meanwhile.
    std::function<void(bool PAUZA, bool HODINY)> PAUZOVANE;
    // The match ended, before its result is written to the history.
    std::function<void(const TKoniec&)> SKONCENE;
};

// What a resumed match, or one whose moves are taken back, restores: the
// board, both totals, who is on move, the stone in hand and where it waits,
// and the generator's state at the turn change, before it drew that stone.
struct TObnova {
    TPole POLE;
    std::int32_t BODY1;
    std::int32_t BODY2;
    bool PRVY;
    std::int32_t TYPKAMENA;
    std::int32_t POZ;
    std::string GENERATOR;
};

// The windows besides the main one that a game shows: the settings dialog,
// and the history window with the image its table is drawn on. The main
// window keeps them; they are made after its first game.
struct THraWindows {
    QWidget* Settings = nullptr;
    QWidget* History = nullptr;
    TImage* HistoryTable = nullptr;
};

// What a game draws on and switches: the main window's controls, and the
// other windows it shows. None of them is owned.
struct THraControls {
    TImage* Board;        // the board image
    TImage* WaitingStone; // the waiting stone's image
    TImage* OnMovePanel;  // behind the name of the player on move
    TImage* WaitingPanel; // behind the other name
    TImage* Arrow;        // the turn arrow
    TImage* PausePicture;
    QLabel* Points1;
    QLabel* Points2;
    QLabel* Name1;
    QLabel* Name2;
    TTimer* MoveCycle; // drives the insertion, one step a tick
    TTimer* MoveClock;
    QAction* Continue; // the menu item "Pokračovať"
    const THraWindows* Windows;
    // Shown once a match is over: how to start the next one.
    QLabel* NextMatch = nullptr;
    // Where the line of a finished match goes, asked at the end and before
    // the history window reads the file; without one the line is written at
    // once, on the game thread.
    std::function<THistoryWriter*()> HistoryWriter = {};
};

// One match: the board, both players' points, whose turn it is, and the
// controls it draws on and switches.
class THra {
    Q_DECLARE_TR_FUNCTIONS(THra)

public:
    // Loads the pictures, cuts the seven stone tiles, makes and draws a
    // board without a line of three, draws who moves first, and starts the
    // first turn. TAHLIMIT1 is the seconds per move (0 for none), BODLIMIT1
    // the winning difference. A picture that cannot be loaded throws, and
    // nothing is left made.
    // HOOKS1 are told from the first turn on.
    THra(const THraControls& controls, int TAHLIMIT1, int BODLIMIT1,
         TPlatform platform = TPlatform::System(), THraHooks HOOKS1 = {});
    virtual ~THra();
    THra(const THra&) = delete;
    THra& operator=(const THra&) = delete;

    // New move: the turn change (a new waiting stone at slot 14, KROK back
    // to 0, panels and arrow for the player who moves next), then the
    // end-of-match check, which stops the match and records it once the
    // lead reaches BODLIMIT.
    void NOVYTAH();

    // Create board: seeds the generator from the clock, fills the board
    // with random stones until no three stand in a line, and draws it.
    void VYTVORPOLE();
    // Check board: fills the board again while it holds three equal stones
    // in a row or a column.
    void KONTROLAPOLA();
    // Draw board: the background, then every stone of POLE, on the board
    // image; it reaches the screen at the next repaint.
    void VYKRESLIPOLE();
    // Set stone: the waiting stone waits at slot POZ, and its image moves
    // there.
    void NASTAVKAMEN(int POZ);
    // The player aims the waiting stone at slot POZ (0..14): the pointer
    // through POHNIKAMEN, the keys, the screen reader and the computer.
    void AimAt(int POZ);
    // The pause of a move: repaints the window at once, then blocks for
    // MILLISEC milliseconds without handling events.
    void WAIT(int MILLISEC);

    // Move stone: aims the waiting stone at the slot under the pointer at
    // (X, Y) of the board image; where no slot is aimed, nothing changes.
    void POHNIKAMEN(int X, int Y);
    // The player asks for the insertion (KLIK); the move cycle starts it.
    void CLICK();

    // Push stone: one step of the insertion, one per tick of the move
    // cycle; advances KROK and runs the routine of the stone's side.
    void PUSHKAMEN();
    // Shift right: at KROK 2 the push from a left slot up to the row's
    // first gap, with any fall; at KROK 3 the image is hidden.
    void POSUNVPRAVO();
    // Shift left: the same from a right slot.
    void POSUNVLAVO();
    // Shift down: the drop from a top slot. At KROK 2 the stone lands in a
    // column with room (and KROK skips to 3), or a full column loses its
    // bottom stone; at KROK 3 the full column moves down and takes it.
    void POSUNDOLE();
    // Gravity of column J: a pause, then the column's lowest gap closes.
    // Draws nothing; the caller does.
    void GRAVITACIA_STLPEC(int J);

    // Find n-tuples: removes the first run on the board and searches again
    // until none is left. POCETNTIC is the chain depth reached so far.
    void NAJDI_NTICE(int POCETNTIC);
    // Remove, gravity: scores the run over rows IZ..IK and columns JZ..JK,
    // of N stones at chain depth CISNTICE, empties it and lets the stones
    // above it fall, pausing on the board before and with the run emptied.
    void ODSTRAN_GRAVITACIA(int IZ, int IK, int JZ, int JK, int N, int CISNTICE);
    // Award points: the points of a run of N stones of type TYP at chain
    // depth CISNTICE go to the player on move, whose label shows the total.
    void OBODUJ(int N, int TYP, int CISNTICE);

    // Finished: after the winner's box, neither panel is framed as on move,
    // the arrow is hidden and the line on the next match shown.
    void DOHRANE();
    // The winner's box: the winner, and the final score on a second line.
    QString VYHRAL() const;

    // Write to file: this match goes to the top of the history file, which
    // keeps at most nine earlier lines; the file must exist. `done` follows
    // once the line is in the file, or with the failure of a file that holds
    // it all the same (EWritten); a file not written throws. With a writer
    // (THraControls::HistoryWriter) the line is queued and written off the
    // game thread, and `done` follows on the game thread's event loop, with
    // any failure.
    void ZAPISDOSUBORU(THistoryDone done = {});
    // History: shows the history window and draws its table afresh from
    // the history file, once the lines queued before are in it.
    void HISTORIA();

    // Pause or resume: the move clock and the pause picture switch
    // together; the pause has no other state.
    void PAUZA();
    // Restore: the match as it stood at a turn change. The turn change is
    // made again, from the player before and with the generator as it was,
    // so that it draws the same stone; a generator that draws another one
    // (a record of another version) gives way to the stored stone. Between
    // moves only.
    void OBNOV(const TObnova& O);
    // Settings: shows the settings dialog.
    void NASTAVENIA();

    bool KLIK = false;         // click: the player has asked for an insertion
    bool KONIEC = false;       // end: the match is over, for good
    std::int32_t KROK = 0;     // step of the insertion in progress, 0 between moves
    std::int32_t TAHLIMIT = 0; // move limit: seconds per move, 0 for none

    // What the game tells; the main window passes each on as a signal of
    // its own, which lives across games.
    THraHooks HOOKS;

    // State (stav): the match as the player on move sees it.
    using TStav = ::TStav;
    TStav STAV() const { return {POLE, KAMEN->TYP, PRVY, BODY1, BODY2, BODLIMIT, KAMEN->POZ}; }
    // The board, and the waiting stone's slot and type, without a copy.
    const TPole& PLOCHA() const { return POLE; }
    std::int32_t POZKAMENA() const { return KAMEN->POZ; }
    std::int32_t TYPKAMENA() const { return KAMEN->TYP; }
    // The name of player 1 (PRVY1) or player 2, as its label shows it.
    QString MENO(bool PRVY1) const;
    // The generator's state at the last turn change, before it drew the
    // stone in hand.
    const std::string& STAVGENERATORA() const { return TAHGENERATOR; }

private:
    friend struct THraTestAccess;

    // Random(n): 0..n-1, every value equally likely.
    int Random(int n);
    // One fill of the board with random stones, row by row.
    void FillBoard();
    // The push from a side slot at step KROK: the rules' row push, with the
    // waiting stone moved or hidden once the gap is known, the board drawn
    // at each stage and a pause before each fall; at KROK 3 the image is
    // hidden.
    void PushFromSide();
    // The hook told of a drawing of the board and the waiting stone.
    void TellDrawn();

    // Measures how long each turn lasts, from its turn change to its first step.
    QElapsedTimer TurnClock;
    std::string TAHGENERATOR; // see STAVGENERATORA

    TPlatform Platform;
    TRandom RandGen;

    TCanvas* C = nullptr;       // the board image's canvas
    TImage* IMAGE = nullptr;    // the board image
    TImage* HRAC1 = nullptr;    // the on-move panel, behind the name of the player on move
    TImage* HRAC2 = nullptr;    // the waiting panel, behind the other name
    TImage* SIPKA = nullptr;    // the turn arrow
    TImage* PAUZAIMG = nullptr; // the pause picture
    bool PRVY = false;          // first: player 1 is on move
    std::unique_ptr<TKamen> KAMEN;
    QLabel* BODYLAB1 = nullptr;    // points of player 1
    QLabel* BODYLAB2 = nullptr;    // points of player 2
    QLabel* NAZOVHRACA1 = nullptr; // name of player 1
    QLabel* NAZOVHRACA2 = nullptr; // name of player 2
    std::array<TPicture, 7> BMP;   // the stone tiles, one per type
    std::int32_t PX = 0;           // the board's origin, set by each drawing
    std::int32_t PY = 0;
    std::int32_t BODY1 = 0;         // points of player 1
    std::int32_t BODY2 = 0;         // points of player 2
    std::int32_t BODLIMIT = 0;      // the lead that ends the match
    TPole POLE{};                   // field: the board
    TCellDrawing BoardDrawing;      // VYKRESLIPOLE's picture on the board image
    TPicture PNG;                   // the board background
    TPicture PNG1;                  // the on-move panel's picture
    TPicture PNG2;                  // the waiting panel's picture
    TKeptPictures PNG3;             // the arrows, each decoded once, again when its file changed
    std::unique_ptr<TPicture> PNG4; // the history window's picture, once it has been shown
    TTimer* TIMER1 = nullptr;       // drives the insertion, one step a tick
    // The move clock; see TForm1::Timer2 for its Tag.
    TTimer* TIMER2 = nullptr;
    QAction* POKRACOVAT = nullptr; // continue: the menu item "Pokračovať"
    QLabel* DALSI = nullptr;       // next: the line on the next match
    const THraWindows* Windows = nullptr;
    std::function<THistoryWriter*()> ZAPISOVAC; // writer: see THraControls::HistoryWriter
    // Lives as long as the game: what follows a line's write asks it.
    std::shared_ptr<int> Alive = std::make_shared<int>(0);
};
