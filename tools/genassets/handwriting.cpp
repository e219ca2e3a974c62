/*
 * Builds a short handwritten word as one filled outline, letter by letter. A table holds each
 * letter's centre lines in a frame of its own; each line is inked as a dense row of circles, then
 * tilted and moved to its place in the word. The two public functions differ only in the flag that
 * picks the fourth and fifth letters, so changing a shared stroke changes both words.
 */
#include "handwriting.h"

#include <QTransform>

#include <cmath>
#include <numbers>
#include <vector>

namespace handwriting {
namespace {

// Strokes lie in a box of roughly 60 by 100 with y growing downward, so a positive tilt turns
// clockwise.
struct Letter {
    std::vector<QPainterPath> strokes;
    QPointF origin;
    qreal tiltDeg;
};

QPainterPath brushStroke(const QPainterPath& centreLine, qreal width) {
    QPainterPath ink;
    // Neighbouring circles overlap, and the default odd-even rule would leave holes where they do.
    ink.setFillRule(Qt::WindingFill);
    const qreal length = centreLine.length();
    const int stamps = std::max(2, static_cast<int>(length * 2.0));
    for (int i = 0; i <= stamps; ++i) {
        const qreal t = static_cast<qreal>(i) / stamps;
        // For width 10 the radius starts at 3.6, peaks at 5 about 36% along, is back to 3.6 from
        // 71%, and the tail thins it to about 2.4 at the end.
        const qreal pressure = 0.72 + 0.28 * std::sin(std::numbers::pi * std::min(1.0, t * 1.4));
        const qreal tail = t > 0.85 ? 1.0 - (t - 0.85) * 2.2 : 1.0;
        const qreal r = width * pressure * tail / 2.0;
        ink.addEllipse(centreLine.pointAtPercent(t), r, r);
    }
    return ink;
}

// Points come in pairs, control point then end point; an odd last one is ignored.
QPainterPath curve(QPointF from, std::initializer_list<QPointF> quadPairs) {
    QPainterPath path(from);
    const std::vector<QPointF> pts(quadPairs);
    for (std::size_t i = 0; i + 1 < pts.size(); i += 2) {
        path.quadTo(pts[i], pts[i + 1]);
    }
    return path;
}

QPainterPath cubic(QPointF from, QPointF c1, QPointF c2, QPointF to) {
    QPainterPath path(from);
    path.cubicTo(c1, c2, to);
    return path;
}

std::vector<Letter> letters(bool english) {
    std::vector<Letter> word;

    QPainterPath pBowl(QPointF(2, 10));
    pBowl.cubicTo(QPointF(30, -4), QPointF(62, 4), QPointF(57, 28));
    pBowl.cubicTo(QPointF(54, 50), QPointF(26, 56), QPointF(7, 51));
    word.push_back({{cubic({5, 6}, {3, 40}, {6, 72}, {7, 101}), pBowl}, {0, 2}, -2.0});

    word.push_back({{curve({0, 100}, {{14, 48}, {29, 2}, {44, 50}, {60, 99}}),
                     curve({11, 66}, {{32, 58}, {53, 63}})},
                    {74, 0},
                    1.5});

    QPainterPath u(QPointF(0, 3));
    u.cubicTo(QPointF(-1, 60), QPointF(5, 100), QPointF(28, 100));
    u.cubicTo(QPointF(52, 100), QPointF(57, 60), QPointF(54, -1));
    word.push_back({{u}, {150, 3}, -1.0});

    if (english) {
        QPainterPath s(QPointF(56, 12));
        s.cubicTo(QPointF(40, -4), QPointF(4, 0), QPointF(5, 24));
        s.cubicTo(QPointF(6, 46), QPointF(54, 46), QPointF(57, 72));
        s.cubicTo(QPointF(59, 98), QPointF(18, 104), QPointF(2, 88));
        word.push_back({{s}, {222, -1}, 2.0});

        word.push_back(
            {{cubic({5, 4}, {3, 38}, {6, 70}, {6, 99}), curve({5, 5}, {{30, 1}, {56, 3}}),
              curve({7, 51}, {{26, 48}, {44, 50}}), curve({6, 98}, {{32, 96}, {58, 97}})},
             {298, 1},
             -1.5});
    } else {
        // One unbroken stroke, so the pressure swells once over the whole letter.
        word.push_back({{curve({2, 7}, {{30, 0}, {57, 4}, {30, 50}, {2, 97}, {30, 92}, {61, 97}})},
                        {222, -1},
                        2.0});

        word.push_back({{curve({0, 98}, {{15, 50}, {31, 0}, {45, 48}, {61, 100}}),
                         curve({13, 62}, {{33, 57}, {54, 60}})},
                        {298, 1},
                        -1.5});
    }

    word.push_back({{curve({9, -2}, {{8, 38}, {6, 70}})}, {374, 0}, 4.0});
    return word;
}

QPainterPath word(qreal brushWidth, bool english) {
    QPainterPath ink;
    ink.setFillRule(Qt::WindingFill);
    for (const Letter& letter : letters(english)) {
        QTransform place;
        place.translate(letter.origin.x(), letter.origin.y());
        // The call made last acts on the points first: the letter turns about its middle (30, 50),
        // then moves to its origin.
        place.translate(30, 50);
        place.rotate(letter.tiltDeg);
        place.translate(-30, -50);
        for (const QPainterPath& stroke : letter.strokes) {
            ink.addPath(place.map(brushStroke(stroke, brushWidth)));
        }
    }
    const qreal dotRadius = brushWidth * 0.68;
    // Placed in word coordinates, outside the letter's transform: the tilted bar ends near (378.7,
    // 68.3), so moving or tilting it means moving this dot too.
    ink.addEllipse(QPointF(379, 94), dotRadius, dotRadius);
    return ink;
}

} // namespace

QPainterPath pauza(qreal brushWidth) {
    return word(brushWidth, false);
}

QPainterPath pause(qreal brushWidth) {
    return word(brushWidth, true);
}

} // namespace handwriting
