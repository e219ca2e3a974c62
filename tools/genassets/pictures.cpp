/*
 * Draws the game's pictures with QPainter, out of the primitives in shading, stones and
 * handwriting and the measures in layout. A picture with a scale gets a canvas enlarged by that
 * factor and a painter scaled to match, so the drawing code keeps to 1x units at any resolution.
 * The helpers in the unnamed namespace paint single parts and rely on the transform their caller
 * has set. The background is used again under the pause note and in the preview, and
 * flatGroundProblem checks a finished one. The order of painting matters, since later parts cover
 * the edges and shadows of earlier ones.
 */
#include "pictures.h"

#include "handwriting.h"
#include "layout.h"
#include "palette.h"
#include "shading.h"
#include "stones.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace pictures {
namespace {

using shading::mix;
using shading::withAlpha;

// The size is in pixels, not points, so lettering keeps its size whatever the screen resolution Qt
// reports. On a scaled painter these are 1x units: 13 becomes 26 device pixels at scale 2.
QFont pixelFont(const QString& family, int pixels, int weight = QFont::Normal) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Centres the text by the box around its outlines, not by its advance width or line height, so
// blank space beside or above the glyphs doesn't shift it. With the baseline at the origin, a box
// from (1, -10) to (31, 0) has its centre at (16, -5); for a wanted centre of (47, 58) the path
// moves by (31, 63).
QPainterPath textPath(const QString& text, const QFont& font, QPointF centre) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    path.translate(centre - box.center());
    return path;
}

// Brass lettering: engraved shadow, gradient face and a thin dark edge.
void brassText(QPainter& p, const QPainterPath& letters) {
    // The gradient spans this box, so the light top and dark foot fall on the letters themselves
    // at any font size.
    const QRectF box = letters.boundingRect();
    p.fillPath(letters.translated(0, 1.5), withAlpha(Qt::black, 160));
    QLinearGradient face(box.topLeft(), box.bottomLeft());
    face.setColorAt(0.0, palette::brassLight);
    face.setColorAt(0.55, palette::brass);
    face.setColorAt(1.0, palette::brassDark);
    p.fillPath(letters, face);
    p.strokePath(letters, QPen(withAlpha(palette::brassShadow, 170), 0.7));
}

// Strokes a "V" whose point lies at `tip` and whose arms reach back by `size`. Unrotated it points
// right; as y grows downwards, 90 degrees points down and 180 left. The transform is saved and
// restored, so the caller's coordinates are unchanged afterwards.
void chevron(QPainter& p, QPointF tip, qreal size, qreal angleDeg, const QColor& colour,
             qreal width) {
    p.save();
    p.translate(tip);
    p.rotate(angleDeg);
    QPainterPath v;
    v.moveTo(-size, -size);
    v.lineTo(0, 0);
    v.lineTo(-size, size);
    p.strokePath(v, QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.restore();
}

// --- background ----------------------------------------------------------

// The bracket hanging under the tray around the turn arrows and the clock;
// its top edge meets the tray, its inside stays plain ground.
QRect clockHousing() {
    // A QRect made of two points includes both, so this is 379 - 252 + 1 = 128 wide and 45 high.
    // boardTray cuts the tray's shadow out of the same rectangle that drawClockHousing outlines;
    // keeping it in one place keeps the two in step.
    return QRect(QPoint(252, 365), QPoint(379, 409));
}

void windowFrame(QPainter& p) {
    // The half units put the middle of the one-unit line on the middle of a pixel at 1x. It then
    // covers one pixel column or row instead of blurring over two.
    const QRectF frame(2.5, 2.5, layout::windowWidth - 5, layout::windowHeight - 5);
    p.setPen(QPen(withAlpha(palette::brass, 110), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 6, 6);
}

void boardTray(QPainter& p) {
    const QRect board = layout::boardRect();
    // The clock stands right below the tray, so nothing may spill past its bottom edge.
    const QRectF tray = QRectF(board).adjusted(-4, -4, 4, 3.6);
    // The last pixel row that the tray touches. A tray bottom at 365.6, say, gives 365, and the
    // clip below is then 366 high, covering rows 0 to 365.
    const int trayBottom = static_cast<int>(std::floor(tray.bottom()));
    p.save();
    p.setClipRect(QRect(0, 0, layout::windowWidth, trayBottom + 1));
    QPainterPath trayShape;
    trayShape.addRoundedRect(tray, 3, 3);

    p.save();
    // ReplaceClip sets the tray's clip aside for the shadow alone, so the shadow may fall below
    // the tray to the left and right of the clock. The inside of the housing is taken out to stay
    // plain ground. The adjustment leaves columns 252 and 379 in, where the bracket's own line
    // runs. The inner restore() brings the tray's clip back.
    p.setClipRegion(QRegion(0, 0, layout::windowWidth, layout::windowHeight) -
                        QRegion(clockHousing().adjusted(1, 0, -1, 0)),
                    Qt::ReplaceClip);
    shading::softShadow(p, trayShape, QPointF(0, 0), 5.0, QColor(0, 0, 0, 150));
    p.restore();

    QLinearGradient rim(tray.topLeft(), tray.bottomRight());
    rim.setColorAt(0.0, palette::brassLight);
    rim.setColorAt(0.45, palette::brass);
    rim.setColorAt(1.0, palette::brassDark);
    p.fillPath(trayShape, rim);
    p.strokePath(trayShape, QPen(withAlpha(palette::brassShadow, 200), 0.8));
    // A dark seam one unit wide between the brass rim and the cells. The fill covers the whole
    // board area, and the cells are then painted over it.
    p.fillRect(QRectF(board).adjusted(-1, -1, 1, 1), palette::brassShadow);

    for (int row = 0; row < layout::boardSize; ++row) {
        for (int column = 0; column < layout::boardSize; ++column) {
            shading::cellGround(p, layout::cellRect(row, column));
        }
    }
    p.restore();
}

// Paints a sunken field with a pair of chevrons pointing along `chevronAngle`, given in degrees as
// for chevron().
void socket(QPainter& p, const QRectF& area, qreal chevronAngle) {
    QPainterPath shape;
    shape.addRoundedRect(area, 6, 6);
    QLinearGradient depth(area.topLeft(), area.bottomLeft());
    depth.setColorAt(0.0, mix(palette::recessTop, palette::ground, 0.35));
    depth.setColorAt(1.0, mix(palette::recessBottom, palette::ground, 0.35));
    p.fillPath(shape, depth);
    // The light line goes first, one unit lower, and the dark outline then covers most of it. What
    // is left shows as a lit lower lip and makes the field look recessed.
    p.strokePath(shape.translated(0, 1), QPen(withAlpha(palette::recessLit, 200), 1.0));
    p.strokePath(shape, QPen(palette::recessShade, 1.0));
    const QPointF c = area.center();
    const qreal angle = chevronAngle * std::numbers::pi / 180;
    // Unit vector of the pointing direction. At 90 degrees it is (0, 1), so the strong chevron has
    // its tip 6 below the centre and the faint one 2 above it. With arms 6 long the pair reaches
    // from 8 behind the centre to 6 ahead of it.
    const QPointF along(std::cos(angle), std::sin(angle));
    chevron(p, c + along * 6, 6, chevronAngle, withAlpha(palette::brass, 120), 2.0);
    chevron(p, c - along * 2, 6, chevronAngle, withAlpha(palette::brass, 60), 2.0);
}

// Paints a channel with a row of chevrons that grow stronger in the direction they point. The two
// ends may come in either order, as the area is built from their minimum and their distance.
void groove(QPainter& p, qreal fromX, qreal toX, qreal centreY, bool pointsRight) {
    const QRectF area(std::min(fromX, toX), centreY - 6, std::abs(toX - fromX), 12);
    QPainterPath shape;
    shape.addRoundedRect(area, 4, 4);
    p.fillPath(shape, palette::groundDark);
    p.strokePath(shape.translated(0, 1), QPen(withAlpha(palette::recessLit, 160), 1.0));
    p.strokePath(shape, QPen(palette::recessShade, 1.0));
    const qreal angle = pointsRight ? 0 : 180;
    const qreal step = 9;
    // Whole steps that fit, rounded down. A groove 40 long gives (40 - 8) / 9 = 3, with tips 9, 18
    // and 27 from the starting end and alphas of 80, 110 and 140. If the groove is too short for
    // one step the loop doesn't run, so the division by `count` never meets a zero.
    const int count = static_cast<int>((area.width() - 8) / step);
    for (int k = 0; k < count; ++k) {
        const qreal x = pointsRight ? area.left() + 9 + step * k : area.right() - 9 - step * k;
        const int alpha = 50 + 90 * (k + 1) / count;
        chevron(p, QPointF(x, centreY), 3.2, angle, withAlpha(palette::brass, alpha), 1.5);
    }
}

// Paints the fifteen entry slots, with chevrons pointing into the board from each side. Slots at
// the left and right also get a groove leading to the tray; those at the top get just a socket.
void entrySlots(QPainter& p) {
    for (int slot = 0; slot < 15; ++slot) {
        const QRect r = layout::slotRect(slot);
        const qreal centreY = r.top() + r.height() / 2.0;
        switch (layout::slotSide(slot)) {
        case layout::Side::Left:
            // QRect::right() is the last column inside the slot, so 1 is added to reach its real
            // edge. The 4 taken from boardLeft is the margin by which boardTray extends past the
            // board, so the groove ends where the rim begins.
            groove(p, r.right() + 1, layout::boardLeft - 4, centreY, true);
            socket(p, QRectF(r).adjusted(2.5, 2.5, -2.5, -2.5), 0);
            break;
        case layout::Side::Right:
            groove(p, layout::boardLeft + layout::cellWidth * 5 + 4, r.left(), centreY, false);
            socket(p, QRectF(r).adjusted(2.5, 2.5, -2.5, -2.5), 180);
            break;
        case layout::Side::Top:
            // The larger inset at the bottom moves the centre of this socket 3 units up from the
            // middle of its slot, away from the tray below it.
            socket(p, QRectF(r).adjusted(2.5, 0.5, -2.5, -6.5), 90);
            break;
        }
    }
}

// Both plates have the same size and the same distance to their window edge, so they mirror each
// other. In a window 640 wide the right one starts at 640 - 14.5 - 66 = 559.5.
QRectF sidePlate(bool left) {
    constexpr qreal width = 66;
    const qreal x = left ? 14.5 : layout::windowWidth - 14.5 - width;
    return QRectF(x, 46.5, width, 314);
}

// The shadow has to come before the body, which hides the part of it under the plate. Of the
// outlines, the wide faint one gives a glow of 1.5 units to either side, and the thin one after it
// keeps the edge crisp.
void plateBody(QPainter& p, const QRectF& r) {
    QPainterPath shape;
    shape.addRoundedRect(r, 8, 8);
    shading::softShadow(p, shape, QPointF(0, 2), 3, QColor(0, 0, 0, 120));
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0.0, mix(palette::plate, palette::groundLight, 0.5));
    body.setColorAt(1.0, palette::plate);
    p.fillPath(shape, body);
    p.strokePath(shape, QPen(withAlpha(palette::brass, 150), 1.0));
    p.strokePath(shape, QPen(withAlpha(palette::brassLight, 40), 3.0));
    p.strokePath(shape, QPen(withAlpha(palette::brass, 170), 1.0));
}

// The flag changes the heading alone; the stones and their points are the same in both languages.
void pointsLegend(QPainter& p, bool english) {
    const QRectF plate = sidePlate(true);
    plateBody(p, plate);
    const QFont heading = pixelFont("Liberation Serif", 13, QFont::Bold);
    brassText(p, textPath(english ? "POINTS" : "BODY", heading,
                          QPointF(plate.center().x(), plate.top() + 12)));
    p.fillRect(QRectF(plate.left() + 10, plate.top() + 21, plate.width() - 20, 1),
               withAlpha(palette::brass, 110));

    const QFont value = pixelFont("Liberation Sans Narrow", 15, QFont::Bold);
    // Rows are 41.2 apart, so the seventh starts at 25 + 41.2 * 6 = 272.2 of the plate's 314. The
    // type also indexes palette::stonePoints without a check, so stoneTypes may not exceed its
    // seven entries.
    for (int type = 0; type < layout::stoneTypes; ++type) {
        const qreal top = plate.top() + 25 + 41.2 * type;
        p.save();
        // drawStone paints in the coordinates of a board cell that starts at the origin. Moving
        // before scaling puts that corner exactly here; the other way round, the offset would
        // shrink by 0.62 as well.
        p.translate(plate.left() + 3, top);
        p.scale(0.62, 0.62);
        stones::drawStone(p, type);
        p.restore();
        const QString text = QString::number(palette::stonePoints[static_cast<std::size_t>(type)]);
        QPainterPath digits;
        digits.addText(0, 0, value, text);
        const QRectF box = digits.boundingRect();
        // Lines the numbers up by the right edge of their outlines, 7 units inside the plate, so
        // numbers of different lengths end in one column. Their middle lies 18.3 below the top of
        // the row.
        digits.translate(plate.right() - 7 - box.right(), top + 18.3 - box.center().y());
        brassText(p, digits);
    }
}

// Sets the title downwards, one letter at a time. The first centre is 27 below the top of the
// plate and the seventh at 27 + 43.3 * 6 = 286.8, which leaves 27.2 below it. A title of another
// length needs another step.
void titleColumn(QPainter& p) {
    const QRectF plate = sidePlate(false);
    plateBody(p, plate);
    const QFont letterFont = pixelFont("Liberation Serif", 31, QFont::Bold);
    const QString title = QStringLiteral("TARVELO");
    for (int k = 0; k < title.size(); ++k) {
        const QPointF centre(plate.center().x(), plate.top() + 27 + 43.3 * k);
        brassText(p, textPath(title.mid(k, 1), letterFont, centre));
    }
}

// The bracket is an open path, down one side, round the bottom and up the other, so no line
// crosses the top where it meets the tray. It is stroked but not filled, which keeps the inside
// plain ground. The added halves put the line on the middle of the rectangle's outermost pixels.
void drawClockHousing(QPainter& p) {
    const QRect r = clockHousing();
    const qreal left = r.left() + 0.5;
    const qreal right = r.right() + 0.5;
    const qreal bottom = r.bottom() + 0.5;
    QPainterPath bracket;
    bracket.moveTo(left, r.top());
    bracket.lineTo(left, bottom - 9.5);
    bracket.quadTo(left, bottom, left + 9.5, bottom);
    bracket.lineTo(right - 9.5, bottom);
    bracket.quadTo(right, bottom, right, bottom - 9.5);
    bracket.lineTo(right, r.top());
    p.strokePath(bracket.translated(0, 1), QPen(withAlpha(Qt::black, 120), 1.5));
    p.strokePath(bracket, QPen(withAlpha(palette::brass, 170), 1.5));
}

void bottomOrnament(QPainter& p) {
    const qreal y = 440.5;
    // Draws a hairline that is transparent at `from` and strongest at `to`. The ends may run
    // leftwards, as in the second call, which mirrors the first about x = 320: both lines stop 28
    // short of the centre.
    const auto rule = [&](qreal from, qreal to) {
        QLinearGradient fade(QPointF(from, y), QPointF(to, y));
        fade.setColorAt(0.0, withAlpha(palette::brass, 0));
        fade.setColorAt(1.0, withAlpha(palette::brass, 170));
        p.fillRect(QRectF(std::min(from, to), y - 0.5, std::abs(to - from), 1), fade);
    };
    rule(120, 292);
    rule(520, 348);
    const QPointF c(320, y);
    p.save();
    p.translate(c);
    p.rotate(45);
    p.fillRect(QRectF(-6, -6, 12, 12), palette::brassDark);
    p.fillRect(QRectF(-4.5, -4.5, 9, 9), palette::brass);
    p.fillRect(QRectF(-2, -2, 4, 4), palette::brassLight);
    p.restore();
    // The turned square of side 12 reaches about 8.5 from the centre, so dots covering 14 to 18
    // stand free between it and the rules.
    for (const qreal dx : {-16.0, 16.0}) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette::brass);
        p.drawEllipse(c + QPointF(dx, 0), 2.0, 2.0);
    }
}

// --- panels and arrows ----------------------------------------------------

QPainterPath panelShape(QSize size) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(2.2, 2.2, size.width() - 4.4, size.height() - 4.4), 6.5, 6.5);
    return shape;
}

// The sunken field on the right of a player's panel, ending 5.5 short of the panel's edge. Both
// panels use this shape, so the field stays in place when a panel changes between its two looks.
QPainterPath scoreWell(QSize size) {
    QPainterPath well;
    well.addRoundedRect(QRectF(107.5, 4.5, size.width() - 113.0, 20), 5, 5);
    return well;
}

QImage arrow(bool pointsRight, const QColor& base, int scale) {
    QImage image =
        shading::opaqueCanvas(QSize(layout::arrowSize, layout::arrowSize) * scale, palette::ground);
    QPainter p(&image);
    p.scale(scale, scale);
    shading::antialiased(p);
    QList<QPointF> corners = {{4, 10.5}, {14, 10.5}, {14, 4},  {25.5, 14.5},
                              {14, 25},  {14, 18.5}, {4, 18.5}};
    // The corners describe an arrow to the right; for the left one each x is mirrored about the
    // middle of the picture. Shadow, gradient and gloss are added after this, so the light falls
    // the same way on both arrows.
    if (!pointsRight) {
        for (QPointF& c : corners) {
            c.setX(layout::arrowSize - c.x());
        }
    }
    const QPainterPath shape = shading::roundedPolygon(corners, 1.6);
    shading::softShadow(p, shape, QPointF(0.8, 1.5), 1.6, QColor(0, 0, 0, 150));
    const QColor light = mix(base, Qt::white, 0.55);
    const QColor dark = mix(base, Qt::black, 0.5);
    QLinearGradient body(QPointF(0, 4), QPointF(0, 25));
    body.setColorAt(0.0, light);
    body.setColorAt(0.45, base);
    body.setColorAt(1.0, dark);
    p.fillPath(shape, body);
    p.strokePath(shape, QPen(mix(base, Qt::black, 0.7), 1.0));
    shading::gloss(p, shape, QRectF(3, 3, 23, 11), 140);
    return image;
}

// --- pause note -------------------------------------------------------------

void pushPin(QPainter& p, QPointF head) {
    QPainterPath needleShadow;
    needleShadow.moveTo(head);
    needleShadow.lineTo(head + QPointF(7, 9));
    p.strokePath(needleShadow, QPen(QColor(0, 0, 0, 70), 2.5, Qt::SolidLine, Qt::RoundCap));
    QPainterPath knob;
    knob.addEllipse(head, 11, 11);
    shading::softShadow(p, knob, QPointF(4, 6), 4, QColor(0, 0, 0, 110));
    const palette::StoneColours& ruby = palette::stones[4];
    // The focal point lies up and to the left of the centre, opposite to the shadow, so the
    // highlight and the shadow agree on where the light comes from. It must stay within the
    // gradient's radius of 12; its distance here is about 5.7.
    QRadialGradient body(head, 12, head + QPointF(-4, -4));
    body.setColorAt(0.0, ruby.light);
    body.setColorAt(0.5, ruby.base);
    body.setColorAt(1.0, ruby.dark);
    p.fillPath(knob, body);
    p.strokePath(knob, QPen(withAlpha(ruby.rim, 200), 1.0));
    shading::gloss(p, knob, QRectF(head + QPointF(-8, -9), QSizeF(10, 7)), 200);
}

void stickyNote(QPainter& p, const QRectF& sheet) {
    QPainterPath paper;
    paper.moveTo(sheet.topLeft());
    paper.lineTo(sheet.topRight());
    // The right edge stops 26 above the bottom and curves to a point 34 left of the corner, which
    // makes the corner look lifted. Shadow, fill and outline all use this path.
    paper.lineTo(sheet.right(), sheet.bottom() - 26);
    paper.quadTo(sheet.right() - 6, sheet.bottom() - 4, sheet.right() - 34, sheet.bottom());
    paper.lineTo(sheet.bottomLeft());
    paper.closeSubpath();
    shading::softShadow(p, paper, QPointF(7, 10), 10, QColor(0, 0, 0, 150));

    QLinearGradient body(sheet.topLeft(), sheet.bottomLeft());
    body.setColorAt(0.0, mix(palette::paper, Qt::white, 0.25));
    body.setColorAt(0.7, palette::paper);
    body.setColorAt(1.0, mix(palette::paper, palette::paperEdge, 0.6));
    p.fillPath(paper, body);

    p.save();
    // Lines and shading are filled as plain rectangles, and this clip keeps them off the missing
    // corner. It is lifted before the outline is stroked, as it would cut away the outer half of
    // that line.
    p.setClipPath(paper);
    for (qreal y = sheet.top() + 58; y < sheet.bottom() - 8; y += 30) {
        p.fillRect(QRectF(sheet.left(), y, sheet.width(), 1.2), QColor(80, 120, 200, 55));
    }
    p.fillRect(QRectF(sheet.left() + 52, sheet.top(), 1.5, sheet.height()),
               QColor(220, 60, 70, 70));
    // Before its start a gradient keeps its first colour, here fully transparent. Filling the
    // whole sheet therefore darkens just the triangle at the lower right, 80 units along each
    // edge.
    QLinearGradient curl(QPointF(sheet.right() - 40, sheet.bottom() - 40),
                         QPointF(sheet.right(), sheet.bottom()));
    curl.setColorAt(0.0, QColor(0, 0, 0, 0));
    curl.setColorAt(1.0, QColor(120, 90, 0, 70));
    p.fillRect(sheet, curl);
    p.restore();
    p.strokePath(paper, QPen(withAlpha(palette::paperEdge, 200), 1.0));
}

// --- icon -------------------------------------------------------------------

void iconStone(QPainter& p, QPointF centre, qreal radius, bool detailed) {
    const palette::StoneColours& gold = palette::stones[6];
    // The plain form is a shaded ball without facets or outline, for sizes at which a star would
    // blur.
    if (!detailed) {
        QPainterPath dot;
        dot.addEllipse(centre, radius * 0.8, radius * 0.8);
        QRadialGradient body(centre, radius, centre + QPointF(-radius * 0.3, -radius * 0.3));
        body.setColorAt(0.0, gold.light);
        body.setColorAt(0.6, gold.base);
        body.setColorAt(1.0, gold.dark);
        p.fillPath(dot, body);
        return;
    }
    const auto corners = shading::starPoints(centre, radius, radius * 0.45, 5);
    const QPainterPath shape = shading::polygonPath(corners);
    // The facets are triangles from this point to each edge of the star. It sits slightly above
    // the centre, by about 0.5 for a radius of 10.5.
    const QPointF apex = centre + QPointF(0, -radius * 0.05);
    p.save();
    p.setPen(Qt::NoPen);
    for (qsizetype k = 0; k < corners.size(); ++k) {
        const QPointF a = corners[k];
        const QPointF b = corners[(k + 1) % corners.size()];
        // Finds the outward normal of the edge, which facetShade takes to choose the facet's
        // colour. Relative to the centre, an edge from (0, -10) to (3, -4) has the normal (6, -3)
        // and the middle (1.5, -7); their product is 9 + 21 = 30, so it already points outwards.
        // Walked the other way, the product is -30 and the normal is turned round. The shading
        // thus doesn't depend on the order of the corners.
        const QPointF mid = (a + b) / 2 - centre;
        const QPointF edge = b - a;
        QPointF normal(edge.y(), -edge.x());
        if (normal.x() * mid.x() + normal.y() * mid.y() < 0) {
            normal = -normal;
        }
        p.setBrush(shading::facetShade(gold, normal));
        p.drawPolygon(QPolygonF({apex, a, b}));
    }
    p.restore();
    p.strokePath(shape, QPen(withAlpha(gold.rim, 220), radius * 0.08, Qt::SolidLine, Qt::RoundCap,
                             Qt::RoundJoin));
}

} // namespace

QImage background(int scale, bool english) {
    QImage image = shading::opaqueCanvas(QSize(layout::windowWidth, layout::windowHeight) * scale,
                                         palette::ground);
    QPainter p(&image);
    p.scale(scale, scale);
    shading::antialiased(p);
    windowFrame(p);
    // The slots come before the tray, so that its shadow and rim lie over the ends of the grooves.
    // The clock's bracket comes after the tray, whose shadow would otherwise darken its sides.
    entrySlots(p);
    boardTray(p);
    pointsLegend(p, english);
    titleColumn(p);
    drawClockHousing(p);
    bottomOrnament(p);
    return image;
}

// Lit up for the player on move: a thick bright gold frame with a marker
// pointing at the name, over a body still dark enough for the red, aqua and
// silver labels on it. The waiting panel stays dim, so the two tell apart
// from across the room.
QImage onMovePanel(int scale) {
    const QSize size = layout::onMovePanelSize;
    QImage image = shading::opaqueCanvas(size * scale, palette::ground);
    QPainter p(&image);
    p.scale(scale, scale);
    shading::antialiased(p);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(2.0, 2.0, size.width() - 4.0, size.height() - 4.0), 6, 6);
    QLinearGradient body(QPointF(0, 2), QPointF(0, size.height() - 2));
    body.setColorAt(0.0, palette::plateMiddle);
    body.setColorAt(0.5, palette::plate);
    body.setColorAt(1.0, palette::plateMiddle);
    p.fillPath(shape, body);
    p.save();
    // Half of a stroke falls outside its path. The clip drops that half, so the two wide strokes
    // become a glow reaching 4.5 and 3 units inwards, and the ground around the panel stays clean.
    p.setClipPath(shape);
    p.strokePath(shape, QPen(withAlpha(palette::brassLight, 70), 9.0));
    p.strokePath(shape, QPen(withAlpha(palette::brassLight, 60), 6.0));
    p.restore();
    const QPainterPath well = scoreWell(size);
    p.fillPath(well, QColor(0, 0, 0, 90));
    p.strokePath(well, QPen(withAlpha(palette::brass, 120), 0.8));
    QLinearGradient rim(QPointF(0, 0), QPointF(0, size.height()));
    rim.setColorAt(0.0, QColor(0xff, 0xf4, 0xc4));
    rim.setColorAt(0.5, palette::brassLight);
    rim.setColorAt(1.0, palette::brass);
    // Drawn once the clip is gone, to show its full width. It extends 1.6 beyond a shape inset by
    // 2.0, so it ends 0.4 inside the picture and isn't cut off.
    p.strokePath(shape, QPen(QBrush(rim), 3.2));
    // The marker: a gold wedge left of the name, pointing at it.
    QPainterPath marker;
    marker.moveTo(4.0, size.height() / 2.0 - 6.0);
    marker.lineTo(9.2, size.height() / 2.0);
    marker.lineTo(4.0, size.height() / 2.0 + 6.0);
    marker.closeSubpath();
    p.fillPath(marker, QColor(0xff, 0xe8, 0x8a));
    p.strokePath(marker, QPen(palette::brassDark, 0.6));
    return image;
}

// Repeats the structure of onMovePanel in dim colours, without the glow and the marker.
QImage waitingPanel(int scale) {
    const QSize size = layout::waitingPanelSize;
    QImage image = shading::opaqueCanvas(size * scale, palette::ground);
    QPainter p(&image);
    p.scale(scale, scale);
    shading::antialiased(p);
    const QPainterPath shape = panelShape(size);
    QLinearGradient body(QPointF(0, 1.5), QPointF(0, size.height() - 1.5));
    body.setColorAt(0.0, palette::plateDimTop);
    body.setColorAt(1.0, palette::plateDim);
    p.fillPath(shape, body);
    const QPainterPath well = scoreWell(size);
    p.fillPath(well, QColor(0, 0, 0, 50));
    p.strokePath(well, QPen(withAlpha(palette::plateRimDim, 120), 0.8));
    p.strokePath(shape, QPen(palette::plateRimDim, 1.2));
    return image;
}

// Each arrow points to the side of the player on move: player 1 left, player
// 2 right.
QImage redArrow(int scale) {
    return arrow(false, palette::arrowRed, scale);
}

QImage blueArrow(int scale) {
    return arrow(true, palette::arrowBlue, scale);
}

QImage stoneTile(int type, int scale) {
    const QRect cell(0, 0, layout::cellWidth, layout::cellHeight);
    QImage image = shading::opaqueCanvas(cell.size() * scale, palette::ground);
    QPainter p(&image);
    p.scale(scale, scale);
    shading::cellGround(p, cell);
    // Set after the cell's ground is painted, which still fills the whole tile. The stone is then
    // kept 2 units away from each edge, so the border of the cell stays visible.
    p.setClipRect(cell.adjusted(2, 2, -2, -2));
    stones::drawStone(p, type);
    return image;
}

// Lays the tiles side by side in order of type, so a type's number gives its place in the strip.
// This painter isn't scaled: the tiles are already in device pixels, and just their positions need
// the factor. Type 3 at scale 2 starts at six cell widths.
QImage stoneStrip(int scale) {
    QImage strip = shading::opaqueCanvas(
        QSize(layout::cellWidth * layout::stoneTypes, layout::cellHeight) * scale, palette::ground);
    QPainter p(&strip);
    for (int type = 0; type < layout::stoneTypes; ++type) {
        p.drawImage(layout::cellWidth * type * scale, 0, stoneTile(type, scale));
    }
    // Painting has to be finished before the picture is converted. The result has three bytes per
    // pixel and no alpha channel.
    p.end();
    return strip.convertToFormat(QImage::Format_RGB888);
}

QImage history(int scale, bool english) {
    const QSize size = layout::historySize;
    QImage image = shading::opaqueCanvas(size * scale, palette::historyPaper);
    QPainter p(&image);
    p.scale(scale, scale);
    shading::antialiased(p);

    for (int row = 0; row < layout::historyRows; ++row) {
        const int y = layout::historyFirstRowY + layout::historyRowHeight * row;
        // The rows' texts are drawn on exactly these colours, so each row
        // reads as one band.
        const QColor band = row % 2 == 0 ? palette::peachEven : palette::peachOdd;
        // The bands leave out the first and last column, where the frame runs. The rule takes the
        // last unit of the row's height, so rows follow each other without gaps.
        p.fillRect(QRect(1, y, size.width() - 2, layout::historyRowHeight), band);
        p.fillRect(QRect(1, y + layout::historyRowHeight - 1, size.width() - 2, 1),
                   withAlpha(palette::historyRule, 110));
    }
    // Column separators. The 29 taken off their height is the header of 27 and the line of 2
    // beneath it.
    for (const int x : {94, 169}) {
        p.fillRect(QRect(x, layout::historyFirstRowY, 1, size.height() - 29),
                   withAlpha(palette::historyRule, 150));
    }

    const QRect header(0, 0, size.width(), 27);
    QLinearGradient headerFill(header.topLeft(), header.bottomLeft());
    headerFill.setColorAt(0.0, QColor(0xfb, 0xd0, 0xa8));
    headerFill.setColorAt(1.0, QColor(0xf1, 0xae, 0x7c));
    p.fillRect(header, headerFill);
    p.fillRect(QRect(0, 27, size.width(), 2), QColor(0xc7, 0x7a, 0x48));

    const QFont font = pixelFont("Liberation Sans", 13, QFont::Bold);
    const QStringList headings =
        english ? QStringList{QStringLiteral("Player 1"), QStringLiteral("Score"),
                              QStringLiteral("Player 2")}
                : QStringList{QStringLiteral("Hráč 1"), QStringLiteral("Skóre"),
                              QStringLiteral("Hráč 2")};
    const QFontMetricsF metrics(font);
    for (int column = 0; column < 3; ++column) {
        QPainterPath text;
        const qreal x = layout::historyColumnX[static_cast<std::size_t>(column)];
        // Sets the baseline so that capitals are centred on y = 15.5; a cap height of 9 would put
        // it at 20. Centring each outline box instead would push headings with accents lower than
        // those without. Here x is where the text starts, not its middle.
        text.addText(x, 15.5 + metrics.capHeight() / 2, font, headings[column]);
        p.fillPath(text.translated(0, 1), QColor(255, 240, 225, 170));
        p.fillPath(text, palette::historyBrown);
    }
    // Comes last, so the frame covers whatever the header and the separators painted on the
    // outermost pixels.
    p.setPen(QPen(QColor(0xc7, 0x7a, 0x48), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    return image;
}

QImage pause(int scale, bool english) {
    QImage image = shading::opaqueCanvas(layout::pauseSize * scale, palette::ground);
    QPainter p(&image);
    shading::antialiased(p);
    // Drawn before the painter is scaled, because this background already has its full pixel size.
    // Scaling first would enlarge it twice.
    p.drawImage(0, 0, background(scale, english));
    p.scale(scale, scale);
    p.fillRect(QRect(QPoint(0, 0), layout::pauseSize), withAlpha(palette::groundDark, 200));

    // From here on the origin is the middle of the note and the axes are tilted 3.5 degrees
    // anticlockwise. Writing, swoosh and pin therefore turn with the sheet, and their positions
    // are offsets from its middle.
    p.translate(322, 236);
    p.rotate(-3.5);
    const QRectF sheet(-235, -150, 470, 300);
    stickyNote(p, sheet);

    QPainterPath word = english ? handwriting::pause(13.0) : handwriting::pauza(13.0);
    const QRectF box = word.boundingRect();
    word.translate(-box.center() + QPointF(8, 6));
    // Shadow, ink, then a faint light copy up and to the left. The last one has to lie over the
    // ink to give the strokes a sheen.
    p.fillPath(word.translated(0.8, 1.2), QColor(10, 20, 60, 60));
    p.fillPath(word, palette::ink);
    p.fillPath(word.translated(-1.3, -1.3), QColor(120, 150, 230, 45));

    QPainterPath swoosh;
    swoosh.moveTo(-170, 78);
    swoosh.cubicTo(-60, 64, 80, 68, 176, 62);
    p.strokePath(swoosh, QPen(withAlpha(palette::ink, 200), 4.0, Qt::SolidLine, Qt::RoundCap));

    // How to go on, in print under the handwriting.
    const QPainterPath printed =
        textPath(english ? QStringLiteral("Go on: key P or Game → Continue")
                         : QStringLiteral("Ďalej: kláves P alebo Hra → Pokračovať"),
                 pixelFont("Liberation Sans", 21, QFont::Bold), QPointF(4, 112));
    p.fillPath(printed, withAlpha(palette::ink, 235));

    pushPin(p, QPointF(4, -132));
    p.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

// Unlike the other pictures, this one takes its side in pixels and is drawn on a grid of 64 units,
// so one unit is 0.25 pixels at size 16. The canvas starts out transparent, which leaves the
// corners outside the rounded tray see-through. Detail depends on the size: up to 16 there are no
// lines and the stones are balls, from there on there are lines and stars, and from 48 also
// columns and coloured dots.
QImage icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    shading::antialiased(p);
    const qreal s = size / 64.0;
    const bool tiny = size <= 16;
    const bool detailed = size >= 48;
    p.scale(s, s);

    const QRectF tray(2, 2, 60, 60);
    QPainterPath trayShape;
    trayShape.addRoundedRect(tray, 11, 11);
    QLinearGradient body(tray.topLeft(), tray.bottomLeft());
    body.setColorAt(0.0, palette::groundLight);
    body.setColorAt(1.0, palette::groundDark);
    p.fillPath(trayShape, body);
    QLinearGradient rim(tray.topLeft(), tray.bottomRight());
    rim.setColorAt(0.0, palette::brassLight);
    rim.setColorAt(1.0, palette::brassDark);
    // The thicker rim keeps the smallest icon's edge visible: 5.0 units are 1.25 pixels at size
    // 16, where 3.5 would be less than one.
    p.strokePath(trayShape, QPen(QBrush(rim), tiny ? 5.0 : 3.5));

    if (!tiny) {
        const QColor line = withAlpha(palette::gridLine, 255);
        p.setPen(QPen(line, size >= 128 ? 1.2 : 2.0));
        for (const qreal y : {22.0, 42.0}) {
            p.drawLine(QPointF(7, y), QPointF(57, y));
        }
        // The vertical lines leave out the middle, from 22 to 42, where the row of gold stones
        // lies.
        if (detailed) {
            for (const qreal x : {23.0, 41.0}) {
                p.drawLine(QPointF(x, 7), QPointF(x, 22));
                p.drawLine(QPointF(x, 42), QPointF(x, 57));
            }
        }
        QLinearGradient band(QPointF(6, 32), QPointF(58, 32));
        band.setColorAt(0.0, withAlpha(palette::stones[6].base, 0));
        band.setColorAt(0.5, withAlpha(palette::stones[6].base, 90));
        band.setColorAt(1.0, withAlpha(palette::stones[6].base, 0));
        p.fillRect(QRectF(6, 24, 52, 16), band);
    }
    if (detailed) {
        // Indices into palette::stones: sapphire, emerald, ruby and amethyst, one for each corner.
        const std::array<int, 4> others = {5, 1, 4, 3};
        const std::array<QPointF, 4> spots = {QPointF(14, 14), QPointF(50, 14), QPointF(14, 50),
                                              QPointF(50, 50)};
        for (std::size_t k = 0; k < others.size(); ++k) {
            const palette::StoneColours& c = palette::stones[static_cast<std::size_t>(others[k])];
            QRadialGradient dot(spots[k], 5, spots[k] + QPointF(-1.5, -1.5));
            dot.setColorAt(0.0, c.light);
            dot.setColorAt(1.0, c.dark);
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            p.drawEllipse(spots[k], 4.2, 4.2);
        }
    }
    // The stones are 18 units apart. As iconStone draws a ball at 0.8 of the radius, the tiny ones
    // are 17.28 wide and just don't touch.
    const qreal radius = tiny ? 10.8 : 10.5;
    for (const qreal x : {14.0, 32.0, 50.0}) {
        iconStone(p, QPointF(x, tiny ? 32.0 : 33.0), radius, !tiny);
    }
    return image;
}

// Composes a sample of the main window at 1x from the same pictures that are written out, with
// made-up names and scores.
QImage preview() {
    QImage image = background();
    QPainter p(&image);
    shading::antialiased(p);

    // A fixed seed gives the same board on each run, so two previews differ only where the drawing
    // changed. The unsigned arithmetic wraps round by definition. The upper half of the value is
    // used because the low bits of such a generator repeat after few steps.
    std::uint32_t seed = 20240611u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 16) % layout::stoneTypes);
    };
    // Each type is drawn once and then copied into the cells that need it.
    std::array<QImage, layout::stoneTypes> tiles;
    for (int type = 0; type < layout::stoneTypes; ++type) {
        tiles[static_cast<std::size_t>(type)] = stoneTile(type);
    }
    for (int row = 0; row < layout::boardSize; ++row) {
        for (int column = 0; column < layout::boardSize; ++column) {
            p.drawImage(layout::cellRect(row, column).topLeft(),
                        tiles[static_cast<std::size_t>(next())]);
        }
    }
    p.drawImage(layout::slotTopLeft[14], tiles[6]);

    p.drawImage(layout::panelX[0], layout::panelY, onMovePanel());
    p.drawImage(layout::panelX[1], layout::panelY, waitingPanel());
    p.drawImage(layout::redArrowX, layout::arrowY, redArrow());

    // drawText takes the baseline, while the layout gives the top left corner, so the font's
    // ascent is added: y = 100 with an ascent of 18 draws at 118.
    const auto label = [&p](QPoint topLeft, const QString& text, const QFont& font,
                            const QColor& colour) {
        const QFontMetrics metrics(font);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(topLeft + QPoint(0, metrics.ascent()), text);
    };
    const QFont names = pixelFont("Times New Roman", 20);
    label(layout::name1Pos, QStringLiteral("Marienka"), names, QColor(0xff, 0x00, 0x00));
    label(layout::points1Pos, QStringLiteral("340"), names, QColor(0xc0, 0xc0, 0xc0));
    label(layout::name2Pos, QStringLiteral("Janko"), names, QColor(0x00, 0xff, 0xff));
    label(layout::points2Pos, QStringLiteral("20"), names, QColor(0xc0, 0xc0, 0xc0));
    label(layout::clockPos, QStringLiteral("5"), pixelFont("Arial Narrow", 23),
          QColor(0xff, 0x00, 0x00));
    p.end();
    return image;
}

// Returns an empty string when the listed areas hold nothing but the ground colour, otherwise a
// message with the first differing pixel, searched row by row within each area. The comparison is
// exact, so even a faint trace of a shadow counts. The areas are in 1x units, so the picture must
// be the 1x background. writeAll stops before writing anything if a message comes back.
QString flatGroundProblem(const QImage& background) {
    // In this format pixel() reports full alpha, as does QColor::rgb(), so the two values can be
    // compared directly.
    const QImage rgb = background.convertToFormat(QImage::Format_RGB32);
    const QRgb ground = palette::ground.rgb();
    for (const QRect& area : layout::flatGroundAreas()) {
        // bottom() and right() are the last row and column inside a QRect, hence "<=" in both
        // loops.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (rgb.pixel(x, y) != ground) {
                    return QStringLiteral("background is not plain ground at %1,%2").arg(x).arg(y);
                }
            }
        }
    }
    return {};
}

} // namespace pictures
