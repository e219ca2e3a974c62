// The points of each player's last run, shown below the player's panel.
#pragma once

#include "engine/hraunit.h"

#include <QObject>

class QLabel;
class QWidget;

// Below each player's panel: the points of the run that player scored last
// and its chain factor ("+80 ×2"), shown from the run's removal until the
// next move begins. The labels lie over the board image and under the pause
// picture and take no pointer events; the client area owns them. They stay
// shown, empty while there is nothing to show: a new text reaches the screen
// at a pause of the move, where a control that is only now shown would not.
class TScoreFeedback : public QObject {
    Q_OBJECT

public:
    // TOTAL1 is player 1's point label, under which that player's feedback
    // starts; COVER is the pause picture, which hides it with everything else.
    TScoreFeedback(QWidget* AREA, const QLabel* TOTAL1, QWidget* COVER);

    // The run's points beside its player's total; the other player's
    // feedback is cleared.
    void Show(const TBodovanie& RUN);
    // Nothing shown beside either total.
    void Clear();

    // The text "+80 ×2" for 80 points at chain depth 2; "+20" at depth 1.
    static QString Text(int BODY, int CISNTICE);

    const QLabel* Gained(bool PRVY) const { return PRVY ? Gained1 : Gained2; }

private:
    const QLabel* Total1;
    QLabel* Gained1;
    QLabel* Gained2;
};
