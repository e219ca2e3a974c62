#include "toolkit/tpicture.h"

#include "toolkit/picturefile.h"
#include "toolkit/picturesahead.h"
#include "toolkit/sysutils.h"

#include <QGuiApplication>
#include <QScreen>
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

// The part `rect` of `whole` as an image that shares its pixels (a stone of
// the strip holds no copy of its own); the whole stays alive with it. A part
// that reaches outside the whole is a copy, filled as QImage::copy fills it.
QImage PartOf(const QImage& whole, const QRect& rect) {
    if (!whole.rect().contains(rect) || whole.depth() != 32)
        return whole.copy(rect);
    auto* kept = new QImage(whole);
    const uchar* first = kept->constBits() + rect.y() * kept->bytesPerLine() + rect.x() * 4;
    return QImage(
        first, rect.width(), rect.height(), kept->bytesPerLine(), kept->format(),
        [](void* image) { delete static_cast<QImage*>(image); }, kept);
}
} // namespace

// The pictures of one file at each scale, each read when first needed.
struct TPicture::TSource {
    QString FileName;
    QSize BaseSize;
    // The file's own pixels at 1, the high-resolution files' above; a null
    // image where a file does not serve.
    std::array<std::optional<QImage>, MaxScale + 1> Loaded;

    const QImage& At(int scale) {
        std::optional<QImage>& slot = Loaded[static_cast<std::size_t>(scale)];
        if (!slot)
            slot = scale == 1 ? LoadOwn() : Load(scale);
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

    // The file's own pixels, decoded after a larger picture was: a file whose
    // pixels do not decode after all, or no longer have the size its header
    // gave, is reported and the largest picture read stands in, drawn down.
    QImage LoadOwn() const {
        try {
            QImage image = LoadPicture(FileName);
            if (image.size() == BaseSize)
                return image;
            qWarning("%s is now %dx%d, not %dx%d; the larger picture is drawn down",
                     qPrintable(FileName), image.width(), image.height(), BaseSize.width(),
                     BaseSize.height());
        } catch (const Exception& error) {
            qWarning("%s; the larger picture is drawn down", error.what());
        }
        for (std::size_t scale = MaxScale; scale > 1; --scale)
            if (Loaded[scale] && !Loaded[scale]->isNull())
                return Loaded[scale]->scaled(BaseSize, Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation);
        return {};
    }
};

struct TPicture::TCache {
    std::array<QImage, MaxScale + 1> Scaled;
    std::vector<std::pair<QSize, QImage>> Resampled;
};

TPicture::TPicture(const QString& fileName)
    : Source(std::make_shared<TSource>()), Cache(std::make_shared<TCache>()) {
    Source->FileName = fileName;
    if (const int scale = ScreenScale(); scale > 1) {
        // The screen's picture, with the size and opacity that the file's
        // own header declares; its own pixels wait until a drawing at 1
        // needs them.
        const TPictureHeader header = ReadPictureHeader(fileName);
        Source->BaseSize = header.Size;
        for (int larger = scale; larger > 1; --larger)
            if (!Source->At(larger).isNull()) {
                Extent = header.Size;
                Opaque = header.Opaque;
                Part = QRect(QPoint(0, 0), Extent);
                return;
            }
    }
    // At 1, or where no high-resolution file serves: the file's own pixels,
    // with all their errors.
    QImage own = LoadPicture(fileName);
    Extent = own.size();
    Opaque = !own.hasAlphaChannel();
    Part = own.rect();
    Source->BaseSize = Extent;
    Cache->Scaled[1] = own;
    Source->Loaded[1] = std::move(own);
}

TPicture::TPicture(const QImage& image)
    : Extent(image.size()), Opaque(!image.hasAlphaChannel()), Part(image.rect()),
      Cache(std::make_shared<TCache>()) {
    Cache->Scaled[1] = image;
}

TPicture TPicture::Copy(const QRect& rect) const {
    TPicture part;
    part.Extent = rect.size();
    part.Opaque = Opaque;
    part.Source = Source;
    part.Part = rect.translated(Part.topLeft());
    part.Cache = std::make_shared<TCache>();
    // Pixels already decoded are cut now; the others when first drawn.
    if (Cache && !Cache->Scaled[1].isNull())
        part.Cache->Scaled[1] = PartOf(Cache->Scaled[1], rect);
    return part;
}

QString TPicture::FileNameAt(const QString& fileName, int scale) {
    const qsizetype dot = fileName.lastIndexOf('.');
    const qsizetype slash = fileName.lastIndexOf('/');
    // A dot before the last slash belongs to a folder name and is not cut off.
    const QString stem = dot > slash ? fileName.left(dot) : fileName;
    return QStringLiteral("%1@%2x.png").arg(stem).arg(scale);
}

QString TPicture::FileDecodedAt(const QString& fileName, int scale) {
    return scale > 1 ? FileNameAt(fileName, scale) : fileName;
}

int TPicture::ScreenScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return ScaleFor(screen ? screen->devicePixelRatio() : 1);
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
    static const QImage none;
    if (!Cache)
        return none;
    QImage& scaled = Cache->Scaled[static_cast<std::size_t>(scale)];
    if (scaled.isNull()) {
        const QImage* whole = Source ? &Source->At(scale) : nullptr;
        if (!whole || whole->isNull()) {
            if (scale > 1)
                scaled = Scaled(scale - 1);
        } else if (Part == QRect(QPoint(0, 0), Source->BaseSize)) {
            scaled = *whole;
        } else {
            scaled = PartOf(*whole, QRect(Part.topLeft() * scale, Part.size() * scale));
        }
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

struct TKeptPictures::TKept {
    QString FileName;
    int Scale = 1;
    // The files the picture was read from, as they were just before.
    std::vector<std::pair<QString, std::optional<TFileIdentity>>> Files;
    TPicture Picture;

    bool Changed(int scale) const {
        if (scale != Scale)
            return true;
        for (const auto& [name, identity] : Files)
            if (CurrentIdentity(name) != identity)
                return true;
        return false;
    }

    // Reads the picture; should that fail, what was kept stays as it was.
    void Read(int scale) {
        std::vector<std::pair<QString, std::optional<TFileIdentity>>> files;
        files.emplace_back(FileName, CurrentIdentity(FileName));
        for (int larger = 2; larger <= scale; ++larger) {
            const QString name = TPicture::FileNameAt(FileName, larger);
            files.emplace_back(name, CurrentIdentity(name));
        }
        Picture = TPicture(FileName);
        Files = std::move(files);
        Scale = scale;
    }
};

const TPicture& TKeptPictures::Get(const QString& fileName) {
    const int scale = TPicture::ScreenScale();
    for (const std::shared_ptr<TKept>& kept : Kept)
        if (kept->FileName == fileName) {
            if (kept->Changed(scale))
                kept->Read(scale);
            return kept->Picture;
        }
    auto kept = std::make_shared<TKept>();
    kept->FileName = fileName;
    kept->Read(scale);
    Kept.push_back(std::move(kept));
    return Kept.back()->Picture;
}
