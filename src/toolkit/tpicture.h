// A picture read from a file, with its high-resolution variants for other screen ratios.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A picture at the resolution of the screen it is shown on. Its pixels are
// those of its file; beside "<stem>.<ext>" the files "<stem>@2x.png" and
// "<stem>@3x.png" hold the same picture drawn at two and three device pixels
// per pixel. A picture decodes only the file that the primary screen's ratio
// draws (ScreenScale): at 1 its own file, above it the high-resolution one,
// with only the header of its own file read for its size; any other is read
// the first time a drawing needs it. Sizes, positions and everything the game
// computes stay in the pixels of the file itself.
class TPicture {
public:
    TPicture() = default;
    // Reads the file with the errors of LoadPicture: at a screen scale of 1
    // it decodes it; above, it reads its header (ReadPictureHeader's errors)
    // and decodes the high-resolution file, or the file itself, with all its
    // errors, where no high-resolution file serves.
    explicit TPicture(const QString& fileName);
    // A picture without high-resolution files; drawn smoothly enlarged.
    explicit TPicture(const QImage& image);

    // The picture at one pixel per pixel. Of a file whose pixels were not
    // decoded they are decoded now; should that fail, the larger picture
    // drawn down smoothly stands in for them, reported once.
    const QImage& Image() const { return Scaled(1); }
    QSize Size() const { return Extent; }
    bool IsNull() const { return Extent.isEmpty(); }
    // True when every pixel is opaque: a drawing of it replaces what was
    // under it.
    bool IsOpaque() const { return Opaque; }

    // The pixels covering `device` device pixels for a drawing at `ratio`
    // device pixels per pixel: the 1x, 2x or 3x picture itself when that is
    // its size, else the next larger one drawn down smoothly (at 1.5 the 2x
    // picture, not the 1x enlarged). A high-resolution file that is missing,
    // broken or of the wrong size is reported once and the next smaller
    // picture stands in for it.
    QImage At(qreal ratio, QSize device) const;

    // The part `rect` of the picture as a picture of its own; its
    // high-resolution pixels are cut from those of the whole.
    TPicture Copy(const QRect& rect) const;

    // The scale of the high-resolution picture drawn at `ratio`: 1, 2 or 3.
    static int ScaleFor(qreal ratio);
    // The scale of the primary screen: the pictures a TPicture decodes when
    // it is made (1 without a screen).
    static int ScreenScale();
    // The file that holds the picture of `fileName` at `scale` (2 or 3).
    static QString FileNameAt(const QString& fileName, int scale);
    // The file whose pixels a picture of `fileName` made at `scale` decodes
    // first: its own at 1, FileNameAt above.
    static QString FileDecodedAt(const QString& fileName, int scale);
    // Where a drawing of `rect` lands at `ratio`, in device pixels: the
    // corners rounded to the nearest device pixel, so that pictures that
    // touch still touch.
    static QRect DeviceRect(const QRect& rect, qreal ratio);

private:
    struct TSource;
    struct TCache;

    const QImage& Scaled(int scale) const;

    QSize Extent;
    bool Opaque = false;
    std::shared_ptr<TSource> Source; // the file's pictures, shared by its parts
    QRect Part;                      // this picture's part of the file, in 1x pixels
    std::shared_ptr<TCache> Cache;   // this picture's pixels at each scale, shared by its copies
};

// Pictures read from their files once and kept: a picture is read again only
// when a file it was read from has changed since (another file at its path,
// or the same file with another size or times) or the screen's scale has.
class TKeptPictures {
public:
    // The picture of the file, with TPicture's errors when it is read.
    const TPicture& Get(const QString& fileName);

private:
    struct TKept;
    std::vector<std::shared_ptr<TKept>> Kept;
};
