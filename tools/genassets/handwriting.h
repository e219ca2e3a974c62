// The handwritten word of the pause picture, as an outline.
#pragma once

#include <QPainterPath>

namespace handwriting {

// Outline of the word "PAUZA!" written with a round felt-tip brush, about 385
// units wide and 100 units tall (baseline at y = 100). Pressure swells in the
// middle of each stroke and fades at its end.
QPainterPath pauza(qreal brushWidth);
// The English word "PAUSE!" in the same hand and place.
QPainterPath pause(qreal brushWidth);

} // namespace handwriting
