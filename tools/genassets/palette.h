// The colours of the game's pictures.
#pragma once

#include <QColor>

#include <array>

#include "rules/rules.h"
#include "rules/screenlayout.h"
#include "rules/windowcolours.h"

// "Midnight and brass": a deep navy ground that keeps red, aqua and silver
// text legible, brass for frames and lettering, jewel tones for the stones.
namespace palette {

inline const QColor ground(0x18, 0x21, 0x3a);
inline const QColor groundLight = QColor::fromRgb(GroundLightRgb);
inline const QColor groundDark = QColor::fromRgb(GroundDarkRgb);

inline const QColor brassLight = QColor::fromRgb(BrassLightRgb);
inline const QColor brass(0xc9, 0xa2, 0x4a);
inline const QColor brassDark(0x7a, 0x5a, 0x1e);
inline const QColor brassShadow = QColor::fromRgb(BrassShadowRgb);

inline const QColor gridLine(0x2b, 0x3b, 0x63);
inline const QColor recessTop(0x0a, 0x11, 0x22);
inline const QColor recessBottom(0x13, 0x1d, 0x38);
inline const QColor recessShade(0x06, 0x0a, 0x15);
inline const QColor recessLit(0x2a, 0x3b, 0x63);
inline const QColor recessLitSide(0x1f, 0x2d, 0x4f);
inline const QColor recessGlow(0x1c, 0x2a, 0x4e);

inline const QColor plate(0x0d, 0x14, 0x27);
inline const QColor plateSheen(0x2c, 0x44, 0x7a);
inline const QColor plateMiddle(0x12, 0x1e, 0x3c);
inline const QColor plateReflection(0x1a, 0x2a, 0x52);
inline const QColor plateDimTop(0x1a, 0x22, 0x38);
inline const QColor plateDim(0x11, 0x18, 0x2b);
inline const QColor plateRimDim(0x3b, 0x47, 0x68);

inline const QColor arrowRed(0xe5, 0x33, 0x2e);
inline const QColor arrowBlue(0x2f, 0x7b, 0xea);

inline const QColor paper(0xfc, 0xf3, 0xb4);
inline const QColor paperEdge(0xe9, 0xd8, 0x7c);
inline const QColor ink(0x1f, 0x36, 0x8c);

// The game's history row backgrounds, which the bands of its table take up.
inline const QColor peachEven = QColor::fromRgb(HistoryEvenRowRgb);
inline const QColor peachOdd = QColor::fromRgb(HistoryOddRowRgb);
inline const QColor historyPaper(0xff, 0xf8, 0xf1);
inline const QColor historyBrown(0x6b, 0x3a, 0x1e);
inline const QColor historyRule(0xe3, 0xb6, 0x92);

struct StoneColours {
    QColor light;
    QColor base;
    QColor dark;
    QColor rim;
};

// Pearl, emerald, amber, amethyst, ruby, sapphire, gold: by rising value.
// Their brightness steps apart as well as their hue, so that they also tell
// apart in greyscale and for colour-blind players.
inline const std::array<StoneColours, 7> stones = {{
    {QColor(0xf9, 0xfa, 0xfd), QColor(0xe0, 0xe4, 0xee), QColor(0x8e, 0x98, 0xae),
     QColor(0x4a, 0x52, 0x66)},
    {QColor(0xc8, 0xf8, 0xb8), QColor(0x60, 0xd0, 0x68), QColor(0x20, 0x80, 0x30),
     QColor(0x0a, 0x34, 0x13)},
    {QColor(0xff, 0xe0, 0xa8), QColor(0xf8, 0xaa, 0x40), QColor(0xad, 0x5a, 0x10),
     QColor(0x5e, 0x2e, 0x06)},
    {QColor(0xf0, 0xe0, 0xff), QColor(0xb8, 0x8c, 0xf0), QColor(0x6a, 0x3a, 0xa8),
     QColor(0x38, 0x1a, 0x66)},
    {QColor(0xd8, 0x48, 0x54), QColor(0x98, 0x10, 0x20), QColor(0x50, 0x04, 0x0e),
     QColor(0x40, 0x04, 0x0b)},
    {QColor(0xc4, 0xe3, 0xff), QColor(0x2f, 0x7d, 0xec), QColor(0x14, 0x3f, 0x92),
     QColor(0x09, 0x1f, 0x4f)},
    {QColor(0xff, 0xf6, 0xbe), QColor(0xf4, 0xc4, 0x2e), QColor(0xa9, 0x70, 0x08),
     QColor(0x5a, 0x39, 0x02)},
}};

// The legend shows the points of a run of three of each type, as scored.
inline const std::array<int, 7> stonePoints = StonePoints;

} // namespace palette
