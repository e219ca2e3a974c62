// A timer whose enabled flag is a plain state, with a Tag.
#pragma once

#include <QObject>
#include <QTimer>

// A timer whose enabled flag is a plain state: setting it to the value it
// already has changes nothing, in particular an enabled timer does not restart
// its interval. It carries a general-purpose 64-bit Tag.
class TTimer : public QObject {
    Q_OBJECT

public:
    explicit TTimer(QObject* parent = nullptr);

    bool Enabled() const { return Timer.isActive(); }
    void SetEnabled(bool enabled);
    int Interval() const { return Timer.interval(); }
    void SetInterval(int milliseconds) { Timer.setInterval(milliseconds); }

    qint64 Tag = 0;

signals:
    void OnTimer();

private:
    QTimer Timer;
};
