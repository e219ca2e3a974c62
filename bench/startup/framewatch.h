#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

// Watches the X server for a top-level window with a given title and
// follows what it shows through the DAMAGE extension: every time the server
// reports that the window's pixels changed, the changed part is read back
// into a copy of the whole window, and the copy's hash is noted with the
// time the report came. Reading only on reports leaves the server alone
// between frames.
class TFrameWatch {
public:
    // Connects to the X server named by $DISPLAY; throws std::runtime_error
    // when it cannot or the server has no DAMAGE extension.
    TFrameWatch();
    ~TFrameWatch();
    TFrameWatch(const TFrameWatch&) = delete;
    TFrameWatch& operator=(const TFrameWatch&) = delete;

    // What one window showed from its mapping until it had been still for a
    // while: the hash of each state with the time it came (CLOCK_MONOTONIC,
    // ns), the window's place on the screen and its last picture.
    struct TState {
        std::int64_t At = 0;
        std::uint64_t Hash = 0;
    };
    struct TFrames {
        QRect Geometry;
        std::vector<TState> States;
        QImage Last;
        // The time of the first state that equals the last one: when the
        // final frame was complete on the screen.
        std::int64_t FinalAt() const;
    };

    // Waits until a top-level window with the title is mapped, then follows
    // it until it has not changed for stillMs; throws std::runtime_error when
    // that has not happened before the deadline (CLOCK_MONOTONIC, ns).
    // Only windows mapped after the previous call are considered.
    TFrames Follow(const QString& title, int stillMs, std::int64_t deadline);

private:
    QString Title(std::uint32_t window);
    void ReadInto(QImage& copy, std::uint32_t window, const QRect& area);

    xcb_connection_t* Connection = nullptr;
    std::uint32_t Root = 0;
    std::uint8_t DamageEvent = 0;
};

std::int64_t MonotonicNs();
