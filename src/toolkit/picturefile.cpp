#include "toolkit/picturefile.h"

#include "rules/screenlayout.h"
#include "toolkit/sysutils.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::uint32_t Little(const QByteArray& bytes, int at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The size of a signed 32-bit field; a negative height stands for rows from
// the top down.
std::uint64_t Magnitude(std::uint32_t field) {
    const auto value = static_cast<std::int64_t>(static_cast<std::int32_t>(field));
    return static_cast<std::uint64_t>(value < 0 ? -value : value);
}

// Whether the run-length encoded pixels of a BMP file (8 or 4 bits a pixel)
// at `offset` reach every row the header declares, within its width and
// height, up to the end-of-picture mark, in as many bytes as the header's
// image size says (give or take the padding to a word). The BMP reader fills
// whatever the runs do not reach with black and reports success.
bool RleIsComplete(QFile& file, std::uint64_t offset, std::uint64_t width, std::uint64_t height,
                   std::uint64_t bits, std::uint64_t imageSize) {
    const auto size = static_cast<std::uint64_t>(file.size());
    if (offset > size || !file.seek(static_cast<qint64>(offset)))
        return false;
    const QByteArray data = file.read(static_cast<qint64>(size - offset));
    const auto byte = [&](std::uint64_t at) {
        return static_cast<std::uint8_t>(data[qsizetype(at)]);
    };
    const auto length = static_cast<std::uint64_t>(data.size());
    std::uint64_t at = 0;
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    for (;;) {
        if (at + 2 > length)
            return false;
        const std::uint8_t count = byte(at);
        const std::uint8_t value = byte(at + 1);
        at += 2;
        if (count > 0) {
            x += count;
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (at + 2 > length)
                return false;
            x += byte(at);
            y += byte(at + 1);
            at += 2;
        } else {
            const std::uint64_t bytes = bits == 8 ? value : (value + 1u) / 2;
            at += (bytes + 1) / 2 * 2;
            if (at > length)
                return false;
            x += value;
        }
        if (x > width || y > height || (y == height && x > 0))
            return false;
    }
    // The last row ends with the end-of-picture mark or with its own end.
    const std::uint64_t rows = x > 0 ? y + 1 : y;
    return rows >= height && (imageSize == 0 || (at <= imageSize && imageSize <= at + 3));
}

// Whether a BMP file holds all the pixel rows its header declares. The BMP
// reader fills the rows a short file lacks with black and reports success.
bool BmpIsComplete(QFile& file) {
    if (!file.seek(0))
        return false;
    const QByteArray header = file.read(54);
    if (header.size() < 26 || header[0] != 'B' || header[1] != 'M')
        return false;
    const std::uint64_t offset = Little(header, 10, 4);
    const std::uint32_t infoSize = Little(header, 14, 4);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t bits = 0;
    std::uint32_t compression = 0;
    std::uint64_t imageSize = 0;
    if (infoSize == 12) {
        width = Little(header, 18, 2);
        height = Little(header, 20, 2);
        bits = Little(header, 24, 2);
    } else {
        if (header.size() < 54)
            return false;
        width = Magnitude(Little(header, 18, 4));
        height = Magnitude(Little(header, 22, 4));
        bits = Little(header, 28, 2);
        compression = Little(header, 30, 4);
        imageSize = Little(header, 34, 4);
    }
    // Run-length encoded rows have no fixed size: their runs are walked.
    if ((compression == 1 && bits == 8) || (compression == 2 && bits == 4))
        return RleIsComplete(file, offset, width, height, bits, imageSize);
    const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
    return offset + rowBytes * height <= static_cast<std::uint64_t>(file.size());
}

// A picture at most this many times as wide and as high as the size it is
// drawn at is read; a larger one is refused before it is decoded.
constexpr int SizeLeeway = 2;
constexpr int MaxScale = 3;

// The largest picture the game draws at the largest scale, with the leeway.
constexpr QSize LargestPicture() {
    QSize largest;
    for (const TPictureFile& picture : PictureFiles)
        if (picture.Width * picture.Height > largest.width() * largest.height())
            largest = QSize(picture.Width, picture.Height);
    return largest * (SizeLeeway * MaxScale);
}

// The largest size read of a file: for one of the game's pictures (or a
// high-resolution version of it) the leeway over the size it is drawn at,
// for any other file the largest picture's.
QSize AllowedSize(const QString& fileName) {
    QString stem = fileName.mid(fileName.lastIndexOf('/') + 1);
    int scale = 1;
    for (int n = 2; n <= MaxScale; ++n)
        if (stem.endsWith(QStringLiteral("@%1x.png").arg(n))) {
            stem.chop(7);
            scale = n;
        }
    for (const TPictureFile& picture : PictureFiles) {
        const QString name = QString::fromLatin1(picture.Name);
        if ((scale == 1 && name == stem) || (scale > 1 && name.left(name.lastIndexOf('.')) == stem))
            return QSize(picture.Width, picture.Height) * (SizeLeeway * scale);
    }
    return LargestPicture();
}

// Keeps the decoders' allocations to what the largest picture read needs,
// whatever a file claims to hold.
void LimitAllocations() {
    static const bool limited = [] {
        const QSize largest = LargestPicture();
        const qint64 bytes = qint64(largest.width()) * largest.height() * 4;
        QImageReader::setAllocationLimit(static_cast<int>((bytes >> 20) + 1));
        return true;
    }();
    (void)limited;
}

} // namespace

namespace {

// Opens a picture file for reading: only a regular file, and without waiting
// for a FIFO's writer. The pictures compiled into the program (":/...") are
// opened as they are and have no identity.
std::optional<TFileIdentity> OpenPicture(QFile& file, const QString& fileName,
                                         const std::string& name) {
    if (fileName.startsWith(':')) {
        file.setFileName(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError("TPicture", QT_TRANSLATE_NOOP("TPicture", "Unable to open file %1"),
                              {name});
        return std::nullopt;
    }
    const QByteArray path = QFile::encodeName(fileName);
    int fd;
    do
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw EFOpenError("TPicture", QT_TRANSLATE_NOOP("TPicture", "Unable to open file %1"),
                          {name});
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EFOpenError(
            "TPicture",
            QT_TRANSLATE_NOOP("TPicture", "Unable to open file %1: not an ordinary file"), {name});
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EFOpenError("TPicture", QT_TRANSLATE_NOOP("TPicture", "Unable to open file %1"),
                          {name});
    }
    return TFileIdentity(st);
}

} // namespace

namespace {

// The file's name as the error messages quote it.
std::string Quoted(const QString& fileName) {
    // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a
    // string prepended to a temporary.
    std::string name(1, '"');
    name += fileName.toStdString();
    name += '"';
    return name;
}

// The size the header declares, read before anything is decoded: a small
// file can declare a picture of gigabytes, which is refused.
QSize DeclaredSize(QImageReader& reader, const QString& fileName, const std::string& name) {
    const QSize declared = reader.size();
    const QSize allowed = AllowedSize(fileName);
    if (declared.isValid() &&
        (declared.width() > allowed.width() || declared.height() > allowed.height())) {
        std::string why = ": it is ";
        why += std::to_string(declared.width()) + "x" + std::to_string(declared.height());
        why += " pixels, more than the " + std::to_string(allowed.width()) + "x" +
               std::to_string(allowed.height()) + " the game reads of it";
        throw EInvalidGraphic("Invalid graphic in file " + name + why);
    }
    return declared;
}

} // namespace

TPictureHeader ReadPictureHeader(const QString& fileName) {
    const std::string name = Quoted(fileName);
    QFile file;
    OpenPicture(file, fileName, name);
    QImageReader reader(&file);
    const QSize declared = DeclaredSize(reader, fileName, name);
    if (!declared.isValid() || declared.isEmpty())
        throw EInvalidGraphic("TPicture",
                              QT_TRANSLATE_NOOP("TPicture", "Invalid graphic in file %1: %2"),
                              {name, reader.errorString().toStdString()});
    // A palette's colours may or may not be opaque; only the pixels tell.
    switch (reader.imageFormat()) {
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX64:
        return {declared, true};
    default:
        return {declared, false};
    }
}

QImage ReadPictureFile(const QString& fileName, std::optional<TFileIdentity>* identity) {
    const std::string name = Quoted(fileName);
    QFile file;
    const std::optional<TFileIdentity> opened = OpenPicture(file, fileName, name);
    if (identity)
        *identity = opened;
    const bool bmp = file.peek(2) == "BM";
    LimitAllocations();
    QImageReader reader(&file);
    DeclaredSize(reader, fileName, name);
    QImage image;
    // A picture that is decoded only in part is no picture either.
    if (!reader.read(&image) || image.isNull())
        throw EInvalidGraphic("TPicture",
                              QT_TRANSLATE_NOOP("TPicture", "Invalid graphic in file %1: %2"),
                              {name, reader.errorString().toStdString()});
    if (bmp && !BmpIsComplete(file))
        throw EInvalidGraphic(
            "TPicture",
            QT_TRANSLATE_NOOP("TPicture", "Invalid graphic in file %1: the file is incomplete"),
            {name});
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

std::optional<TFileIdentity> CurrentIdentity(const QString& fileName) {
    struct stat now;
    if (::stat(QFile::encodeName(fileName).constData(), &now) != 0)
        return std::nullopt;
    return TFileIdentity(now);
}
