// The drawing surface of an image control, kept as the drawings that still show.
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

class QPainter;

// The drawing surface of an image control: opaque, of the control's size,
// white when made on first use, and keeping its pixels until drawn over.
// Positions and sizes are the control's own pixels. It keeps no bitmap of
// its own at one pixel per pixel: it remembers the drawings that still show
// (a drawing covered whole by a later opaque one is forgotten) and paints
// them straight from their pictures, so a picture drawn over the whole
// canvas is not held a second time. On a screen of two or three device
// pixels per pixel it paints them the same way at the screen's resolution,
// each picture from its pixels for that ratio; at a fractional ratio it
// keeps a bitmap at that ratio, on which every drawing lands at the screen's
// resolution, drawn again from the drawings when the ratio changes (a window
// moved to another screen).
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
    // How many drawings the canvas remembers. Past MaxRemembered the canvas
    // as it stands at one pixel per pixel takes their place, which a ratio
    // above 1 can only enlarge; a drawing that covers the whole canvas
    // forgets them all (the game's canvases never come near it).
    std::size_t Remembered() const { return Drawings.size(); }
    static constexpr std::size_t MaxRemembered = 512;

    // The canvas's size; empty until EnsureSize.
    QSize Size() const { return Extent; }
    // The canvas as a bitmap, one pixel per pixel of the control (null
    // before EnsureSize), drawn for the asking.
    QImage Image() const;
    // The canvas at `ratio` (not 1) device pixels per pixel, as Paint shows
    // it: drawn from the drawings when asked for at another ratio than the
    // last time, and kept, with the drawings that follow, until a paint at
    // a whole ratio.
    const QImage& DeviceImage(qreal ratio);
    // Paints the canvas's part `region` with `painter`, whose device shows
    // it at `ratio` device pixels per pixel with the canvas at (0, 0).
    void Paint(QPainter& painter, const QRegion& region, qreal ratio);
    // Makes the canvas at the given size, white, if it has none yet.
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

    // Remembers a drawing and reports the part it changed.
    void Add(TDrawing drawing);
    void Remember(TDrawing drawing);
    // The canvas pixels a drawing can change, and those it leaves opaque.
    QRect Reach(const TDrawing& drawing) const;
    QRect Covers(const TDrawing& drawing) const;
    // Tells `Changed` the part a drawing changed, unless within an update.
    void Report(const QRect& rect);
    // Carries out one drawing with a painter at `ratio` device pixels per
    // pixel and no transformation, within `clip` (device pixels); where the
    // painter is `clipped` to the part being painted, a text's letters reach
    // as far as they do when it is drawn whole.
    static void Perform(QPainter& painter, qreal ratio, const TDrawing& drawing, const QRect& clip,
                        bool clipped = false);
    void Redraw(qreal ratio);

    QSize Extent;
    QImage Device; // at DeviceRatio; empty while that is 1
    qreal DeviceRatio = 1;
    std::vector<TDrawing> Drawings;
    std::function<void(const QRect&)> Changed;
    int Updating = 0;
    std::uint64_t DrawCount = 0;
};
