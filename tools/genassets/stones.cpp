/*
 * Paints the seven stones in cell coordinates, y growing downwards, each in the colours of its own
 * palette entry. drawStone looks up the entry, switches antialiasing on and hands over to one
 * function per shape. Each of those builds its outline as a path and paints from back to front:
 * shadow, body, rim, then highlights. The order matters, since the shadow also fills the inside of
 * the shape and the rim covers the edges of the body. For the faceted stones, outwardNormal finds
 * the direction a side faces and shading::facetShade turns it into a colour.
 */
#include "stones.h"

#include "palette.h"
#include "shading.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace stones {
namespace {

using shading::withAlpha;
using Colours = palette::StoneColours;

const QColor shadowColour(0, 0, 0, 170);
// The shadow reaches 3 beyond an outline moved by this offset, so up to 5.5 below the stone. The
// diamond's lowest tip is at 28.5 + 24 = 52.5, and its shadow ends at 58 of the cell's 59 units.
const QPointF shadowOffset(1.5, 2.5);
constexpr qreal shadowBlur = 3.0;

// Turns the edge by a quarter and flips the result if it points towards the centre, so corners may
// run either way round. The length stays that of the edge; facetShade divides it out.
QPointF outwardNormal(QPointF a, QPointF b, QPointF centre) {
    QPointF n(b.y() - a.y(), a.x() - b.x());
    const QPointF mid = (a + b) / 2 - centre;
    if (n.x() * mid.x() + n.y() * mid.y() < 0) {
        n = -n;
    }
    return n;
}

// Keeps the number and order of the corners, which lets cutGem and facetEdges pair table[k] with
// outer[k].
QList<QPointF> scaledAbout(const QList<QPointF>& corners, QPointF centre, qreal factor) {
    QList<QPointF> out;
    for (const QPointF& c : corners) {
        out.append(centre + (c - centre) * factor);
    }
    return out;
}

void rim(QPainter& p, const QPainterPath& shape, const QColor& colour, qreal width) {
    p.strokePath(shape, QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void facetEdges(QPainter& p, const QList<QPointF>& outer, const QList<QPointF>& table, int alpha) {
    p.save();
    p.setPen(QPen(QColor(255, 255, 255, alpha), 0.8));
    for (qsizetype k = 0; k < outer.size(); ++k) {
        p.drawLine(outer[k], table[k]);
    }
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF(table));
    p.restore();
}

// A brilliant-style cut: a flat table in the middle ringed by facets that
// catch the light according to the side they face.
void cutGem(QPainter& p, const QList<QPointF>& outer, QPointF centre, qreal tableScale,
            const Colours& c, bool splitFacets) {
    // Scaling about a point up and to the left shifts the table by this offset times 1 -
    // tableScale, about (-0.29, -0.48) at 0.52, so the facets at the lower right come out wider.
    const QPointF tableCentre = centre + QPointF(-0.6, -1.0);
    const QList<QPointF> table = scaledAbout(outer, tableCentre, tableScale);
    const auto n = outer.size();
    p.save();
    p.setPen(Qt::NoPen);
    for (qsizetype k = 0; k < n; ++k) {
        const QPointF a = outer[k];
        const QPointF b = outer[(k + 1) % n];
        const QPointF ta = table[k];
        const QPointF tb = table[(k + 1) % n];
        const QPointF normal = outwardNormal(a, b, centre);
        if (splitFacets) {
            const QPointF mid = (a + b) / 2;
            // The tilt runs along the edge, at right angles to the normal. Added for one half and
            // subtracted for the other, it turns them about 19 degrees in opposite directions, so
            // that one side shows two shades.
            const QPointF tilt(normal.y() * 0.35, -normal.x() * 0.35);
            p.setBrush(shading::facetShade(c, normal + tilt));
            p.drawPolygon(QPolygonF({a, mid, tb, ta}));
            p.setBrush(shading::facetShade(c, normal - tilt));
            p.drawPolygon(QPolygonF({mid, b, tb}));
        } else {
            p.setBrush(shading::facetShade(c, normal));
            p.drawPolygon(QPolygonF({a, b, tb, ta}));
        }
    }
    QRectF tb = QPolygonF(table).boundingRect();
    QLinearGradient face(tb.topLeft(), tb.bottomRight());
    face.setColorAt(0.0, shading::mix(c.light, c.base, 0.25));
    face.setColorAt(1.0, shading::mix(c.base, c.dark, 0.15));
    p.setBrush(face);
    p.drawPolygon(QPolygonF(table));
    p.restore();
    // Drawn last because the table's fill would cover the inner half of its outline.
    facetEdges(p, outer, table, 70);
}

// The stone of least value is the smallest, so that its outline stands apart
// from every larger shape that could hold it.
void circleStone(QPainter& p, const Colours& c) {
    const QPointF centre(25, 30.5);
    constexpr qreal r = 12.5;
    QPainterPath shape;
    shape.addEllipse(centre, r, r);
    shading::softShadow(p, shape, shadowOffset, shadowBlur, shadowColour);
    QRadialGradient body(centre, r * 1.12, centre + QPointF(-6, -7));
    body.setColorAt(0.0, c.light);
    body.setColorAt(0.5, c.base);
    body.setColorAt(1.0, c.dark);
    p.fillPath(shape, body);
    rim(p, shape, withAlpha(c.rim, 210), 1.2);
    shading::gloss(p, shape, QRectF(centre + QPointF(-10, -11), QSizeF(11, 8)), 150);
}

void triangleStone(QPainter& p, const Colours& c) {
    // The centre is the centroid: the sharp tip lies 24 above it, at y = 9.5, but the base only 12
    // below, at 45.5. That is why it sits lower than the cell's middle, 29.5.
    const QPointF centre(25, 33.5);
    const auto corners = shading::regularPolygon(centre, 24.0, 3, -90.0);
    const QPainterPath shape = shading::roundedPolygon(corners, 4.5);
    shading::softShadow(p, shape, shadowOffset, shadowBlur, shadowColour);
    QLinearGradient body(QPointF(centre.x() - 12, centre.y() - 22),
                         QPointF(centre.x() + 10, centre.y() + 12));
    body.setColorAt(0.0, c.light);
    body.setColorAt(0.5, c.base);
    body.setColorAt(1.0, c.dark);
    p.fillPath(shape, body);
    const QPainterPath bevel =
        shading::roundedPolygon(scaledAbout(corners, centre + QPointF(0, 0.5), 0.76), 3.0);
    p.strokePath(bevel, QPen(withAlpha(c.light, 110), 1.0));
    rim(p, shape, withAlpha(c.rim, 220), 1.2);
    shading::gloss(p, shape, QRectF(centre + QPointF(-10, -20), QSizeF(14, 14)), 140);
}

void squareStone(QPainter& p, const Colours& c) {
    // Sharp corners and the full width of the cell: nothing else is square.
    const QRectF outer(7, 11.5, 36, 36);
    QPainterPath shape;
    shape.addRoundedRect(outer, 1.5, 1.5);
    shading::softShadow(p, shape, shadowOffset, shadowBlur, shadowColour);
    QLinearGradient ring(outer.topLeft(), outer.bottomRight());
    ring.setColorAt(0.0, c.light);
    ring.setColorAt(0.5, c.base);
    ring.setColorAt(1.0, c.dark);
    p.fillPath(shape, ring);
    const QRectF innerRect = outer.adjusted(7, 7, -7, -7);
    QPainterPath inner;
    inner.addRoundedRect(innerRect, 1.0, 1.0);
    QLinearGradient face(innerRect.topLeft(), innerRect.bottomRight());
    // The ring runs from light to dark towards the lower right, while the face starts near dark
    // and ends nearer to base. The reversed shading makes the middle look sunk.
    face.setColorAt(0.0, shading::mix(c.dark, c.rim, 0.35));
    face.setColorAt(1.0, shading::mix(c.base, c.dark, 0.45));
    p.fillPath(inner, face);
    p.strokePath(inner, QPen(withAlpha(c.rim, 200), 1.0));
    rim(p, shape, withAlpha(c.rim, 220), 1.2);
    shading::gloss(p, shape, QRectF(outer.topLeft() + QPointF(2, 1), QSizeF(18, 9)), 150);
}

void diamondStone(QPainter& p, const Colours& c) {
    const QPointF centre(25, 28.5);
    const QList<QPointF> corners = {centre + QPointF(0, -24), centre + QPointF(15, 0),
                                    centre + QPointF(0, 24), centre + QPointF(-15, 0)};
    const QPainterPath shape = shading::polygonPath(corners);
    shading::softShadow(p, shape, shadowOffset, shadowBlur, shadowColour);
    const QPointF apex = centre + QPointF(-1.0, -1.5);
    p.save();
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 4; ++k) {
        const QPointF a = corners[k];
        const QPointF b = corners[(k + 1) % 4];
        // The upper right and lower left sides face across the light and come out close to base.
        // The upper left one has the normal (-24, -15), a cosine of 0.91, and lies 0.91 of the way
        // from base to light; the lower right one goes as far towards dark.
        p.setBrush(shading::facetShade(c, outwardNormal(a, b, centre)));
        p.drawPolygon(QPolygonF({apex, a, b}));
    }
    p.setPen(QPen(withAlpha(c.light, 110), 0.8));
    for (const QPointF& corner : corners) {
        p.drawLine(apex, corner);
    }
    p.restore();
    rim(p, shape, withAlpha(c.rim, 230), 1.2);
    shading::gloss(p, shape, QRectF(centre + QPointF(-12, -14), QSizeF(12, 12)), 120);
}

void pentagonStone(QPainter& p, const Colours& c) {
    const QPointF centre(25, 31.0);
    const auto corners = shading::regularPolygon(centre, 19.0, 5, -90.0);
    const QPainterPath shape = shading::polygonPath(corners);
    shading::softShadow(p, shape, shadowOffset, shadowBlur, shadowColour);
    cutGem(p, corners, centre, 0.52, c, false);
    rim(p, shape, withAlpha(c.rim, 230), 1.2);
    shading::gloss(p, shape, QRectF(centre + QPointF(-12, -15), QSizeF(13, 11)), 130);
}

void hexagonStone(QPainter& p, const Colours& c) {
    // A ring: the hole in the middle sets it apart from every solid stone.
    const QPointF centre(25, 28.5);
    const auto corners = shading::regularPolygon(centre, 21.5, 6, 0.0);
    QPainterPath hole;
    hole.addEllipse(centre + QPointF(-0.6, -1.0), 7.5, 7.5);
    const QPainterPath shape = shading::polygonPath(corners).subtracted(hole);
    shading::softShadow(p, shape, shadowOffset, shadowBlur, shadowColour);
    p.save();
    // cutGem paints the table right across the middle, so the clip is what keeps the hole open. It
    // is lifted before the rim, which straddles the outline and would lose its outer half.
    p.setClipPath(shape);
    cutGem(p, corners, centre, 0.62, c, true);
    p.restore();
    rim(p, shape, withAlpha(c.rim, 230), 1.2);
    p.strokePath(hole.translated(0, 1), QPen(withAlpha(c.light, 120), 1.0));
    shading::gloss(p, shape, QRectF(centre + QPointF(-14, -15), QSizeF(15, 11)), 130);
    shading::sparkle(p, centre + QPointF(9.5, -10.5), 5.0, QColor(255, 255, 255, 230));
}

void starStone(QPainter& p, const Colours& c) {
    const QPointF centre(25, 31.0);
    const auto corners = shading::starPoints(centre, 22.0, 9.8, 5);
    const QPainterPath shape = shading::roundedPolygon(corners, 1.2);
    p.save();
    // The glow's radius of 25 would reach the cell's left and right edges at 0 and 50; the clip
    // stops it 2 short of them.
    p.setClipRect(QRectF(2, 2, 46, 55));
    shading::radialGlow(p, centre, 25.0, withAlpha(c.base, 120));
    p.restore();
    shading::softShadow(p, shape, shadowOffset, shadowBlur, shadowColour);
    const QPointF apex = centre + QPointF(-0.5, -0.8);
    p.save();
    p.setPen(Qt::NoPen);
    // The facets run to the sharp corners of the star, so the clip trims them to the rounded
    // outline.
    p.setClipPath(shape);
    const auto n = corners.size();
    for (qsizetype k = 0; k < n; ++k) {
        const QPointF a = corners[k];
        const QPointF b = corners[(k + 1) % n];
        p.setBrush(shading::facetShade(c, outwardNormal(a, b, centre)));
        p.drawPolygon(QPolygonF({apex, a, b}));
    }
    p.setPen(QPen(withAlpha(c.light, 150), 0.7));
    for (qsizetype k = 0; k < n; ++k) {
        p.drawLine(apex, corners[k]);
    }
    p.restore();
    rim(p, shape, withAlpha(c.rim, 240), 1.1);
    shading::radialGlow(p, apex, 5.0, withAlpha(c.light, 200));
    shading::sparkle(p, centre + QPointF(12.5, -13.5), 6.0, QColor(255, 255, 240, 240));
    shading::sparkle(p, centre + QPointF(-13.0, 11.0), 3.5, QColor(255, 255, 240, 200));
}

} // namespace

void drawStone(QPainter& p, int type) {
    // The lookup comes before the switch, so the palette needs an entry for every type passed in.
    // Type 6 has no case of its own and takes the default branch.
    const Colours& c = palette::stones.at(static_cast<std::size_t>(type));
    p.save();
    shading::antialiased(p);
    switch (type) {
    case 0:
        circleStone(p, c);
        break;
    case 1:
        triangleStone(p, c);
        break;
    case 2:
        squareStone(p, c);
        break;
    case 3:
        diamondStone(p, c);
        break;
    case 4:
        pentagonStone(p, c);
        break;
    case 5:
        hexagonStone(p, c);
        break;
    default:
        starStone(p, c);
        break;
    }
    p.restore();
}

} // namespace stones
