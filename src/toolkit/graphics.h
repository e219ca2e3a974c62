#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <functional>

// Loads a picture file by name. Opaque pictures are kept as Format_RGB32, the
// canvas's own layout, and pictures with alpha as Format_ARGB32_Premultiplied,
// which a canvas blends without conversion. Throws EFOpenError when the file cannot be opened
// and EInvalidGraphic when it cannot be decoded.
QImage LoadPicture(const QString& fileName);

// The drawing surface of an image control: an opaque bitmap of the control's
// size, made on first use, that keeps its pixels until drawn over.
class TCanvas {
public:
    explicit TCanvas(std::function<void()> changed) : Changed(std::move(changed)) {}

    // Brush colour used by FillRect and as the opaque ground of TextOut.
    QColor BrushColor = Qt::white;
    // Font and colour of TextOut; the control's font unless changed.
    QFont Font;
    QColor FontColor = Qt::black;

    // Copies a picture with its top-left corner at (x, y); pixels outside the
    // canvas are clipped. An opaque picture is a plain copy of its rows.
    void Draw(int x, int y, const QImage& picture);
    void FillRect(const QRect& rect);
    // Fills the text's own extent with BrushColor, then draws the text on it.
    void TextOut(int x, int y, const QString& text);

    const QImage& Image() const { return Bitmap; }
    // Makes the bitmap at the given size if there is none yet (white, as a
    // fresh bitmap).
    void EnsureSize(QSize size);

private:
    QImage Bitmap;
    std::function<void()> Changed;
};
