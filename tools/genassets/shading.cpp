/*
 * Supplies colour mixing, outline building and painting steps for drawings made with QPainter.
 * Outlines start as corner lists from regularPolygon or starPoints, become paths in roundedPolygon
 * or polygonPath, and are then painted by helpers such as softShadow and gloss. cellGround renders
 * a cell off screen and copies it in with blit, both working in device pixels. Helpers that change
 * the pen, brush, clip or transform restore it, while antialiased leaves its hints switched on for
 * the caller.
 */
#include "shading.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace shading {

QColor mix(const QColor& a, const QColor& b, qreal t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

QList<QPointF> regularPolygon(QPointF centre, qreal radius, int sides, qreal firstAngleDeg) {
    QList<QPointF> corners;
    for (int k = 0; k < sides; ++k) {
        const qreal a = (firstAngleDeg + 360.0 * k / sides) * std::numbers::pi / 180.0;
        corners.append(centre + QPointF(std::cos(a), std::sin(a)) * radius);
    }
    return corners;
}

QList<QPointF> starPoints(QPointF centre, qreal outer, qreal inner, int rays) {
    QList<QPointF> corners;
    for (int k = 0; k < 2 * rays; ++k) {
        // Tips and notches alternate, hence 2 * rays corners, 180 / rays degrees apart: five rays
        // step by 36 degrees, starting with a tip at the top.
        const qreal a = (-90.0 + 180.0 * k / rays) * std::numbers::pi / 180.0;
        const qreal r = k % 2 == 0 ? outer : inner;
        corners.append(centre + QPointF(std::cos(a), std::sin(a)) * r);
    }
    return corners;
}

QPainterPath roundedPolygon(const QList<QPointF>& corners, qreal radius) {
    QPainterPath path;
    const auto n = corners.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF v = corners[i];
        const QPointF prev = corners[(i + n - 1) % n];
        const QPointF next = corners[(i + 1) % n];
        // The curve starts and ends `radius` along each edge from the corner, so radius is a cut
        // length, not the radius of an arc. Capping the cut at half the edge keeps neighbouring
        // curves from overlapping on a short edge.
        const auto towards = [&](QPointF to) {
            const QPointF d = to - v;
            const qreal len = std::hypot(d.x(), d.y());
            return v + d * std::min(radius / len, 0.5);
        };
        const QPointF in = towards(prev);
        const QPointF out = towards(next);
        if (i == 0) {
            path.moveTo(in);
        } else {
            path.lineTo(in);
        }
        path.quadTo(v, out);
    }
    path.closeSubpath();
    return path;
}

QPainterPath polygonPath(const QList<QPointF>& corners) {
    QPainterPath path;
    path.addPolygon(QPolygonF(corners));
    path.closeSubpath();
    return path;
}

void softShadow(QPainter& p, const QPainterPath& shape, QPointF offset, qreal blur,
                const QColor& colour) {
    constexpr int layers = 8;
    p.save();
    p.translate(offset);
    QColor layer = colour;
    // Eight layers of this alpha stack up to the requested alpha deep inside the shape, as 1 - (1
    // - a)^8 undoes the root. Alpha 170 of 255 gives about 0.128 a layer.
    layer.setAlphaF(static_cast<float>(1.0 - std::pow(1.0 - colour.alphaF(), 1.0 / layers)));
    for (int k = layers; k >= 1; --k) {
        // Half of a pen's width falls outside the outline, so the widest layer reaches `blur`
        // beyond it and fewer layers cover the outer parts, which makes the fade. A blur of 3
        // gives widths from 6 down to 0.75.
        const qreal width = 2.0 * blur * k / layers;
        p.setPen(QPen(layer, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(layer);
        p.drawPath(shape);
    }
    p.restore();
}

void radialGlow(QPainter& p, QPointF centre, qreal radius, const QColor& colour) {
    QRadialGradient g(centre, radius);
    g.setColorAt(0.0, colour);
    g.setColorAt(0.5, withAlpha(colour, colour.alpha() / 3));
    g.setColorAt(1.0, withAlpha(colour, 0));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

void sparkle(QPainter& p, QPointF centre, qreal size, const QColor& colour) {
    radialGlow(p, centre, size * 0.9, withAlpha(colour, colour.alpha() / 2));
    QPainterPath rays;
    const qreal w = size * 0.16;
    rays.moveTo(centre + QPointF(0, -size));
    rays.quadTo(centre + QPointF(w, -w), centre + QPointF(size, 0));
    rays.quadTo(centre + QPointF(w, w), centre + QPointF(0, size));
    rays.quadTo(centre + QPointF(-w, w), centre + QPointF(-size, 0));
    rays.quadTo(centre + QPointF(-w, -w), centre + QPointF(0, -size));
    p.fillPath(rays, colour);
}

void gloss(QPainter& p, const QPainterPath& shape, const QRectF& ellipse, int alpha) {
    QRadialGradient g(ellipse.center(), std::max(ellipse.width(), ellipse.height()) / 2);
    g.setColorAt(0.0, QColor(255, 255, 255, alpha));
    g.setColorAt(0.6, QColor(255, 255, 255, alpha / 3));
    g.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.save();
    p.setClipPath(shape, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(ellipse);
    p.restore();
}

QColor facetShade(const palette::StoneColours& colours, QPointF normal) {
    const qreal len = std::hypot(normal.x(), normal.y());
    const QPointF light(-0.55, -0.835);
    // Cosine between the normal and the direction to the light, so the normal may have any length;
    // a zero one gives the base colour. Straight up, (0, -1), gives 0.835, then u = 0.9175 and a
    // mix 0.835 of the way from base to light.
    const qreal t = len > 0 ? (normal.x() * light.x() + normal.y() * light.y()) / len : 0.0;
    const qreal u = (t + 1.0) / 2.0;
    return u < 0.5 ? mix(colours.dark, colours.base, u * 2.0)
                   : mix(colours.base, colours.light, (u - 0.5) * 2.0);
}

namespace {

void paintCellGround(QPainter& p, const QRect& cell) {
    // A new QImage holds uninitialised pixels, so when cellGround paints into one, this fill has
    // to cover the whole cell with an opaque colour.
    p.fillRect(cell, palette::gridLine);
    const QRect inner = cell.adjusted(1, 1, -1, -1);
    QLinearGradient depth(inner.topLeft(), inner.bottomLeft());
    depth.setColorAt(0.0, palette::recessTop);
    depth.setColorAt(1.0, palette::recessBottom);
    p.fillRect(inner, depth);

    QRadialGradient glow(QPointF(inner.center()) + QPointF(0.5, 4.0), inner.width() * 0.62);
    glow.setColorAt(0.0, shading::withAlpha(palette::recessGlow, 150));
    glow.setColorAt(1.0, shading::withAlpha(palette::recessGlow, 0));
    p.fillRect(inner, glow);

    p.fillRect(QRect(inner.left(), inner.top(), inner.width(), 1), palette::recessShade);
    p.fillRect(QRect(inner.left(), inner.top(), 1, inner.height()), palette::recessShade);
    p.fillRect(QRect(inner.left() + 1, inner.bottom(), inner.width() - 1, 1), palette::recessLit);
    p.fillRect(QRect(inner.right(), inner.top() + 1, 1, inner.height() - 2),
               palette::recessLitSide);
}

} // namespace

void cellGround(QPainter& p, const QRect& cell) {
    // Gradients can round differently at different offsets, so every cell is
    // a copy of one rendering, made at the painter's resolution.
    const int scale = painterScale(p);
    QImage pocket(cell.size() * scale, QImage::Format_ARGB32_Premultiplied);
    QPainter pp(&pocket);
    pp.scale(scale, scale);
    paintCellGround(pp, QRect(QPoint(0, 0), cell.size()));
    pp.end();
    blit(p, cell.topLeft(), pocket);
}

int painterScale(const QPainter& p) {
    // Reads the horizontal scale alone, so the painter must be unrotated and scaled alike on both
    // axes.
    return static_cast<int>(std::lround(p.transform().m11()));
}

void blit(QPainter& p, QPoint at, const QImage& image) {
    // The point is mapped before the transform is reset; the image already has its device size and
    // would otherwise be enlarged twice. At scale 2 the point (10, 20) becomes pixel (20, 40).
    const QPoint device = p.transform().map(at);
    p.save();
    p.resetTransform();
    p.drawImage(device, image);
    p.restore();
}

QImage opaqueCanvas(QSize size, const QColor& fill) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

void antialiased(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

} // namespace shading
