/*
 * Keeps tiles shown over a background while redrawing as few cells as it can. Holds compares the
 * canvas with what the last Draw recorded. Draw then redraws everything or just the cells with
 * another tile, within one update that reports a single region.
 */
#include "toolkit/celldrawing.h"

#include <QRegion>

bool TCellDrawing::Holds(const TCanvas& canvas, const TPicture& background,
                         const std::vector<TCell>& cells) const {
    // Pictures are compared by address, here and for the tiles in Draw, so one altered in place
    // passes for unchanged.
    if (Canvas != &canvas || Background != &background || canvas.Serial() != DrawnSerial ||
        Drawn.size() != cells.size())
        return false;
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (Drawn[k].Rect != cells[k].Rect)
            return false;
    // A cell drawn again is two drawings for the canvas to remember.
    return canvas.Remembered() + 2 * cells.size() < TCanvas::MaxRemembered;
}

void TCellDrawing::Draw(TCanvas& canvas, const TPicture& background,
                        const std::vector<TCell>& cells) {
    const bool known = Holds(canvas, background, cells);
    QRegion changed = known ? QRegion() : QRegion(QRect(QPoint(0, 0), canvas.Size()));
    canvas.BeginUpdate();
    if (!known)
        canvas.Draw(0, 0, background);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const TCell& cell = cells[k];
        const bool redraw = !known || cell.Tile != Drawn[k].Tile;
        if (known && redraw) {
            canvas.DrawPart(0, 0, background, cell.Rect);
            changed += cell.Rect;
        }
        if (redraw && cell.Tile)
            canvas.Draw(cell.Rect.left(), cell.Rect.top(), *cell.Tile);
    }
    canvas.EndUpdate(changed);
    Canvas = &canvas;
    Background = &background;
    Drawn = cells;
    // Read after this call's own drawings, so that a drawing counted later by anyone else makes
    // Holds return false.
    DrawnSerial = canvas.Serial();
}
