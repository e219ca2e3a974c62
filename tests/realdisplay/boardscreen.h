// Reading the game's client area from a grab of the screen: the board's
// stones, the waiting stone and its slot, and whose turn the arrow shows.
#pragma once

#include "boardtext.h"
#include "rules/rules.h"

#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QDeadlineTimer;
class QProcess;
class XDisplay;

// What the client area shows once nothing in it is half drawn.
struct TScene {
    TPole Board{};
    int StoneSlot = -1; // -1: no waiting stone shown
    int Stone = -1;
    bool PlayerOneOnMove = false;
    // No arrow and the background where either would stand: the match is
    // over, and no one is on move.
    bool Over = false;
    bool operator==(const TScene&) const = default;
};

QString Describe(const TScene& scene);

// The game's own pictures, read from its assets folder, that the scenes are
// told by.
class TPictures {
public:
    explicit TPictures(const QString& assets);

    // The stone type whose tile the client area shows at `at`, EmptyCell for
    // the background there, -1 for anything else.
    int CellAt(const QImage& client, QPoint at) const;
    std::optional<TScene> Read(const QImage& client, QString& problem) const;
    // The client area's top in a grab of the window: below the menu bar,
    // where the left edge shows the background between the panels and the
    // board, or the pause picture.
    int FindClientTop(const QImage& grab) const;
    // The pause picture over the whole client area.
    const QImage& PausePicture() const { return Pause; }

private:
    static QImage Load(const QString& path);

    QImage Background;
    std::array<QImage, 7> Tiles;
    QImage RedArrow;
    QImage BlueArrow;
    QImage Pause;
};

// Grabs the client area until two grabs in a row show the same scene and
// `accept` takes it; `accept` says in its second argument why it does not.
// Throws Failure after `seconds`, or when the game has ended meanwhile.
TScene WaitForScene(const TPictures& pictures, const std::function<QImage()>& grabClient,
                    const QProcess& game, int seconds, const QString& what,
                    const std::function<bool(const TScene&, QString&)>& accept);

// Grabs the window at `area` until it shows the whole client area below its
// menu bar; returns the client area's top in the grab, the last grab in
// `last`. Throws Failure once `deadline` has expired.
int WaitForClientArea(XDisplay& x, const TPictures& pictures, const QRect& area, QImage& last,
                      const QDeadlineTimer& deadline);
