#include "windows/scorefeedback.h"

#include "toolkit/tlabel.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace {
// Under the players' panels, on the plain ground between the stone legend,
// the top entry slots and the title box: player 1's feedback starts under
// its total, player 2's ends left of the title box.
constexpr int GainedTop = 39;
constexpr int Gained1RightEdge = 186;
constexpr int Gained2RightEdge = 554;
const QColor Gold(0xf3, 0xdc, 0x93);
} // namespace

TScoreFeedback::TScoreFeedback(QWidget* AREA, const QLabel* TOTAL1, QWidget* COVER)
    : Total1(TOTAL1), Gained1(new QLabel(AREA)), Gained2(new QLabel(AREA)) {
    for (QLabel* gained : {Gained1, Gained2}) {
        gained->setObjectName(gained == Gained1 ? "Gained1" : "Gained2");
        gained->setTextFormat(Qt::PlainText);
        gained->setAttribute(Qt::WA_TransparentForMouseEvents);
        SetLook(gained, "Times New Roman", 17, Gold);
        gained->stackUnder(COVER);
    }
}

QString TScoreFeedback::Text(int BODY, int CISNTICE) {
    if (CISNTICE <= 1)
        return tr("+%1").arg(BODY);
    return tr("+%1 ×%2").arg(BODY).arg(CISNTICE);
}

void TScoreFeedback::Show(const TBodovanie& RUN) {
    QLabel* gained = RUN.PRVY ? Gained1 : Gained2;
    SetCaption(RUN.PRVY ? Gained2 : Gained1, QString());
    SetCaption(gained, Text(RUN.BODY, RUN.CISNTICE));
    if (RUN.PRVY)
        gained->move(std::min(Total1->x(), Gained1RightEdge - gained->width()), GainedTop);
    else
        gained->move(Gained2RightEdge - gained->width(), GainedTop);
}

void TScoreFeedback::Clear() {
    SetCaption(Gained1, QString());
    SetCaption(Gained2, QString());
}
