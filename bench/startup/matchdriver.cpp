// Linked into the game beside its own main(), unchanged, this file plays
// one whole match once the main window is up: before each move of player 1
// it sets up the benchmarks' chain move (four runs, 260 points), player 2
// pushes in from slot 14 on whatever board is left, and every move starts
// with a click and runs on the move timer as in play. When
// the winner's box has been shown for a moment it prints one line,
//
//   tarvelo-match-over moves=N
//
// on stdout and leaves the box open, so that the process that started the
// game can read its peak memory with the box on screen.
#include "common/chainmove.h"
#include "testsupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {
int Moves = 0;
int BoxTicks = 0;

void Step() {
    if (!Form1 || !HRA1 || !Form1->isVisible())
        return;
    if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        if (++BoxTicks == 10) {
            std::printf("tarvelo-match-over moves=%d\n", Moves);
            std::fflush(stdout);
        }
        return;
    }
    THra& game = *HRA1;
    if (Form1->Timer1->Enabled() || game.KONIEC)
        return;
    if (THraTestAccess::PlayerOneOnMove(game)) {
        THraTestAccess::SetBoard(game, ParseBoard(ChainBoard));
        THraTestAccess::SetStoneType(game, ChainStone);
        game.NASTAVKAMEN(ChainSlot);
        game.VYKRESLIPOLE();
    }
    Form1->Image1Click();
    ++Moves;
}

void InstallMatchDriver() {
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, Step);
    timer->start();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallMatchDriver)
