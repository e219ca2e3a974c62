// The drawing surface of an image control, redrawn for other pixel ratios from its records.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>

#include "toolkit/tpicture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The drawing surface of an image control: an opaque bitmap of the control's
// size, made on first use, that keeps its pixels until drawn over. Positions
// and sizes are the control's own pixels. For a screen of another
// device-pixel ratio it keeps a second bitmap at that ratio, on which every
// drawing lands at the screen's resolution; it remembers the drawings since
// the canvas was last covered whole, to draw them again when the ratio
// changes (a window moved to another screen).
class TCanvas {
public:
    // `changed` is told the part of the canvas that a drawing changed.
    explicit TCanvas(std::function<void(const QRect&)> changed) : Changed(std::move(changed)) {}

    // Brush colour used by FillRect and as the opaque ground of TextOut.
    QColor BrushColor = Qt::white;
    // Font and colour of TextOut; the control's font unless changed.
    QFont Font;
    QColor FontColor = Qt::black;

    // Copies a picture with its top-left corner at (x, y); pixels outside the
    // canvas are clipped. An opaque picture is a plain copy of its rows.
    void Draw(int x, int y, const TPicture& picture);
    void Draw(int x, int y, const QImage& picture) { Draw(x, y, TPicture(picture)); }
    // Of the picture drawn at (x, y), only the pixels inside `part` (canvas
    // pixels): at any ratio the very device pixels that Draw gives there.
    void DrawPart(int x, int y, const TPicture& picture, const QRect& part);
    void FillRect(const QRect& rect);
    // Fills the text's own extent with BrushColor, then draws the text on it;
    // of a long text only as much as can reach the canvas.
    void TextOut(int x, int y, const QString& text);

    // Drawings between BeginUpdate and EndUpdate report nothing; EndUpdate
    // reports the region that the caller knows they changed on the whole.
    // For a picture drawn over with mostly the same pixels.
    void BeginUpdate() { ++Updating; }
    void EndUpdate(const QRegion& changed);
    // Counts the drawings, so that a caller can tell whether anyone else drew
    // since its own last drawing.
    std::uint64_t Serial() const { return DrawCount; }
    // How many drawings the canvas remembers for another ratio. Past
    // MaxRemembered the canvas as it stands at one pixel per pixel takes
    // their place, which another ratio can only enlarge; a drawing that
    // covers the whole canvas forgets them all.
    std::size_t Remembered() const { return Drawings.size(); }
    static constexpr std::size_t MaxRemembered = 512;

    // The bitmap, one pixel per pixel of the control.
    const QImage& Image() const { return Bitmap; }
    // The bitmap at `ratio` device pixels per pixel (at 1 the bitmap itself),
    // drawn again from the remembered drawings when the ratio is not the one
    // of the last call.
    const QImage& DeviceImage(qreal ratio);
    // Makes the bitmap at the given size if there is none yet (white, as a
    // fresh bitmap).
    void EnsureSize(QSize size);

private:
    struct TText {
        QColor Pen;
        QFont Font;
        QString Text;
    };
    struct TDrawing {
        enum class TKind { Picture, Fill, Text } Kind;
        QPoint At;
        TPicture Picture;
        // A fill's or a text's area; for a picture, the part drawn (all of
        // it when empty).
        QRect Rect;
        QColor Brush;
        // Only for text: a font is dear to make for every picture drawn.
        std::shared_ptr<const TText> Text;
    };

    void Remember(TDrawing drawing, bool coversAll);
    // Tells `Changed` the part a drawing changed, unless within an update.
    void Report(const QRect& rect);
    // Carries out one drawing on a bitmap at `ratio` device pixels per pixel.
    static void Perform(QImage& bitmap, qreal ratio, const TDrawing& drawing);
    void Redraw(qreal ratio);

    QImage Bitmap;
    QImage Device; // at DeviceRatio; empty while that is 1
    qreal DeviceRatio = 1;
    std::vector<TDrawing> Drawings;
    std::function<void(const QRect&)> Changed;
    int Updating = 0;
    std::uint64_t DrawCount = 0;
};
