// Shading helpers of the generator's drawings.
#pragma once

#include "palette.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRect>

namespace shading {

QColor mix(const QColor& a, const QColor& b, qreal t);
QColor withAlpha(QColor colour, int alpha);

QList<QPointF> regularPolygon(QPointF centre, qreal radius, int sides, qreal firstAngleDeg);
QList<QPointF> starPoints(QPointF centre, qreal outer, qreal inner, int rays);
QPainterPath roundedPolygon(const QList<QPointF>& corners, qreal radius);
QPainterPath polygonPath(const QList<QPointF>& corners);

// Blurred copy of the shape, built from widening translucent outlines so that
// it stays soft under any painter transform.
void softShadow(QPainter& p, const QPainterPath& shape, QPointF offset, qreal blur,
                const QColor& colour);
void radialGlow(QPainter& p, QPointF centre, qreal radius, const QColor& colour);
void sparkle(QPainter& p, QPointF centre, qreal size, const QColor& colour);
// Soft white sheen limited to the shape.
void gloss(QPainter& p, const QPainterPath& shape, const QRectF& ellipse, int alpha);

// Shade of a flat facet whose outward normal is given; the light comes from
// the upper left.
QColor facetShade(const palette::StoneColours& colours, QPointF normal);

// The recessed pocket of one board cell; stone tiles start from exactly the
// same pixels so that full and empty cells line up.
void cellGround(QPainter& p, const QRect& cell);

// The whole-number scale of a painter drawing a picture at 1x, 2x or 3x.
int painterScale(const QPainter& p);
// Copies an image made at the painter's resolution, its top-left corner at
// the painter's point `at`, pixel for pixel.
void blit(QPainter& p, QPoint at, const QImage& image);

// Canvas without an alpha channel, so the saved picture is opaque.
QImage opaqueCanvas(QSize size, const QColor& fill);
void antialiased(QPainter& p);

} // namespace shading
