/*
 * Serves a picture at the pixel size a screen needs. At turns a device-pixel ratio into a whole
 * scale, has Scaled supply the image for it, and resamples that only if its size differs from the
 * one asked for. Higher scales come from sibling files, decoded on first use by a source that a
 * picture shares with its copies. A scale without a usable file falls back to the next lower one,
 * down to the base image.
 */
#include "toolkit/tpicture.h"

#include "toolkit/picturesahead.h"
#include "toolkit/sysutils.h"

#include <QtGlobal>

#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {
constexpr int MaxScale = 3;
// Device sizes kept of one picture drawn down: at a fractional ratio the
// cells of a row or a column round to at most two sizes.
constexpr std::size_t ResampledKept = 4;
} // namespace

// The high-resolution pictures of one file, read when first needed.
struct TPicture::TSource {
    QString FileName;
    QSize BaseSize;
    // Indexed by scale. An empty slot has not been tried; a null image marks a file that failed,
    // so it is neither read nor warned about again.
    std::array<std::optional<QImage>, MaxScale + 1> Loaded;

    // The picture at `scale`, or a null image when its file does not serve.
    const QImage& At(int scale) {
        std::optional<QImage>& slot = Loaded[static_cast<std::size_t>(scale)];
        if (!slot)
            slot = Load(scale);
        return *slot;
    }

    QImage Load(int scale) const {
        const QString name = FileNameAt(FileName, scale);
        try {
            QImage image = LoadPicture(name);
            // Drawn pixel for pixel on device pixels, whatever its name says.
            image.setDevicePixelRatio(1);
            // Copies are cut out by multiplying base coordinates, so only an exact multiple fits:
            // a 20x30 base needs 40x60 at scale 2.
            if (image.size() == BaseSize * scale)
                return image;
            qWarning("%s is %dx%d, not %d times %s; the smaller picture is drawn enlarged",
                     qPrintable(name), image.width(), image.height(), scale, qPrintable(FileName));
        } catch (const Exception& error) {
            qWarning("%s; the smaller picture is drawn enlarged", error.what());
        }
        return {};
    }
};

struct TPicture::TCache {
    std::array<QImage, MaxScale + 1> Scaled;
    std::vector<std::pair<QSize, QImage>> Resampled;
};

TPicture::TPicture(const QString& fileName)
    : Base(LoadPicture(fileName)), Source(std::make_shared<TSource>()), Part(Base.rect()),
      Cache(std::make_shared<TCache>()) {
    Source->FileName = fileName;
    Source->BaseSize = Base.size();
}

TPicture::TPicture(const QImage& image)
    : Base(image), Part(image.rect()), Cache(std::make_shared<TCache>()) {}

TPicture TPicture::Copy(const QRect& rect) const {
    TPicture part;
    part.Base = Base.copy(rect);
    part.Source = Source;
    // Kept in the whole picture's coordinates, even for a copy of a copy: (3, 2) within a part at
    // (10, 5) becomes (13, 7).
    part.Part = rect.translated(Part.topLeft());
    part.Cache = std::make_shared<TCache>();
    return part;
}

QString TPicture::FileNameAt(const QString& fileName, int scale) {
    const qsizetype dot = fileName.lastIndexOf('.');
    const qsizetype slash = fileName.lastIndexOf('/');
    // A dot before the last slash belongs to a folder name and is not cut off.
    const QString stem = dot > slash ? fileName.left(dot) : fileName;
    return QStringLiteral("%1@%2x.png").arg(stem).arg(scale);
}

int TPicture::ScaleFor(qreal ratio) {
    if (ratio <= 1)
        return 1;
    // A ratio a hair above a whole number is that number.
    return std::min(MaxScale, static_cast<int>(std::ceil(ratio - 1e-6)));
}

// Rounds the edges, not the size, so that neighbours meet without gap or overlap: at 1.25,
// one-pixel cells at 1 and 2 cover device pixels 1-2 and 3.
QRect TPicture::DeviceRect(const QRect& rect, qreal ratio) {
    const QPoint topLeft(qRound(rect.left() * ratio), qRound(rect.top() * ratio));
    const QPoint end(qRound((rect.left() + rect.width()) * ratio),
                     qRound((rect.top() + rect.height()) * ratio));
    return QRect(topLeft, end - QPoint(1, 1));
}

const QImage& TPicture::Scaled(int scale) const {
    if (scale <= 1 || !Cache)
        return Base;
    QImage& scaled = Cache->Scaled[static_cast<std::size_t>(scale)];
    if (scaled.isNull()) {
        const QImage& whole = Source ? Source->At(scale) : scaled;
        // A picture without a source always ends here, so the branches below can use Source.
        if (whole.isNull())
            scaled = Scaled(scale - 1);
        else if (Part == QRect(QPoint(0, 0), Source->BaseSize))
            scaled = whole;
        else
            scaled = whole.copy(QRect(Part.topLeft() * scale, Part.size() * scale));
    }
    return scaled;
}

QImage TPicture::At(qreal ratio, QSize device) const {
    const QImage& scaled = Scaled(ScaleFor(ratio));
    if (scaled.size() == device || scaled.isNull() || device.isEmpty())
        return scaled;
    for (const auto& [size, image] : Cache->Resampled)
        if (size == device)
            return image;
    // The oldest entry goes first, however recently it was used.
    if (Cache->Resampled.size() >= ResampledKept)
        Cache->Resampled.erase(Cache->Resampled.begin());
    QImage resampled = scaled.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Cache->Resampled.emplace_back(device, resampled);
    return resampled;
}
