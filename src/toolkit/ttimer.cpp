#include "toolkit/ttimer.h"

TTimer::TTimer(QObject* parent) : QObject(parent) {
    // Coarse timers may drift by 5 % of the interval; the move clock counts
    // seconds and the move steps are paced at 400 ms, so keep them precise.
    Timer.setTimerType(Qt::PreciseTimer);
    connect(&Timer, &QTimer::timeout, this, &TTimer::OnTimer);
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == Timer.isActive())
        return;
    if (enabled)
        Timer.start();
    else
        Timer.stop();
}
