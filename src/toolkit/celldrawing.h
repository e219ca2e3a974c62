// A picture of tiles over cells of a background, drawn on a canvas cell by changed cell.
#pragma once

#include "toolkit/canvas.h"
#include "toolkit/tpicture.h"

#include <QRect>

#include <cstdint>
#include <vector>

// One cell of the picture: where it stands on the canvas, and the tile
// drawn over the background there (none: the background shows).
struct TCell {
    QRect Rect;
    const TPicture* Tile = nullptr;
};

// Makes a canvas show a background with a tile over each cell. The first
// drawing, and any after someone else drew on the canvas, draws the whole
// picture: the background, then every tile. While the canvas still holds
// this drawing's last picture, only the cells whose tile changed are drawn
// again (their part of the background, then their tile) and reported as
// changed: the same picture, for a fraction of the work. Should the
// canvas's memory of drawings come near its limit (tiles that leave part of
// their cell showing are not forgotten), the whole picture is drawn all the
// same, so that it stays short and sharp at another ratio.
class TCellDrawing {
public:
    // The cells are the same places at every drawing; the tiles are the
    // caller's and must outlive the drawing that shows them.
    void Draw(TCanvas& canvas, const TPicture& background, const std::vector<TCell>& cells);

private:
    // Whether the canvas still holds this drawing's last picture of the
    // same background and cells.
    bool Holds(const TCanvas& canvas, const TPicture& background,
               const std::vector<TCell>& cells) const;

    const TCanvas* Canvas = nullptr;
    const TPicture* Background = nullptr;
    std::vector<TCell> Drawn;
    std::uint64_t DrawnSerial = 0;
};
