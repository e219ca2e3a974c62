/*
 * Loads picture files, with a check for cut-off BMP files, and carries out the drawings of a
 * canvas on its bitmaps. LoadPicture first asks the current TPicturesAhead, whose worker thread
 * decodes a list of files in order, and otherwise decodes the file itself. The worker and its
 * callers share the entries of Reads under Lock and meet at the condition Done. On the canvas,
 * drawings go through Remember, which performs them at once and lists them for replay at another
 * ratio, and then through Report. EnsureSize has to come first: without a bitmap a drawing is
 * counted but not kept.
 */
#include "toolkit/graphics.h"

#include "toolkit/sysutils.h"

#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads a little-endian number from its last byte down: the bytes 36 04 (hex) give 04, then 0436,
// which is 1078. The cast to an unsigned byte keeps values from 80 up from being sign-extended.
// The caller must have checked that the bytes are there.
std::uint32_t Little(const QByteArray& bytes, int at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The size of a signed 32-bit field; a negative height stands for rows from
// the top down.
std::uint64_t Magnitude(std::uint32_t field) {
    // Widened to 64 bits before the sign is turned, because the lowest 32-bit value has no
    // positive counterpart in 32 bits. The field FFFFFFFE (hex) is -2 and gives 2.
    const auto value = static_cast<std::int64_t>(static_cast<std::int32_t>(field));
    return static_cast<std::uint64_t>(value < 0 ? -value : value);
}

// Whether a BMP file holds all the pixel rows its header declares. The BMP
// reader fills the rows a short file lacks with black and reports success.
bool BmpIsComplete(QFile& file) {
    if (!file.seek(0))
        return false;
    const QByteArray header = file.read(54);
    // 26 bytes are the 14 of the file header and the 12 of the shortest info header; the longer
    // kind read below needs 14 + 40 = 54.
    if (header.size() < 26 || header[0] != 'B' || header[1] != 'M')
        return false;
    const std::uint64_t offset = Little(header, 10, 4);
    const std::uint32_t infoSize = Little(header, 14, 4);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t bits = 0;
    std::uint32_t compression = 0;
    std::uint64_t imageSize = 0;
    // This oldest header has 16-bit sizes and no compression field, so compression stays 0 and the
    // rows count as plain.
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
    // Run-length encoded rows have no fixed size; the header's image size
    // stands for them.
    const bool encoded = compression == 1 || compression == 2;
    // Rows are padded to whole groups of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
    // is 3 groups, so 12 bytes.
    const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
    const std::uint64_t pixels = encoded ? imageSize : rowBytes * height;
    return offset + pixels <= static_cast<std::uint64_t>(file.size());
}

} // namespace

namespace {

// What tells one file from another and from its own earlier contents.
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    // The status change time also moves when a program sets the modification time back, so a
    // rewritten file of equal size and date still differs.
    timespec Changed{};

    explicit TFileIdentity(const struct stat& st)
        : Device(st.st_dev), Inode(st.st_ino), Size(st.st_size), Modified(st.st_mtim),
          Changed(st.st_ctim) {}
    bool operator==(const TFileIdentity& other) const {
        return Device == other.Device && Inode == other.Inode && Size == other.Size &&
               Modified.tv_sec == other.Modified.tv_sec &&
               Modified.tv_nsec == other.Modified.tv_nsec &&
               Changed.tv_sec == other.Changed.tv_sec && Changed.tv_nsec == other.Changed.tv_nsec;
    }
};

// Opens a picture file for reading: only a regular file, and without waiting
// for a FIFO's writer. The pictures compiled into the program (":/...") are
// opened as they are and have no identity.
std::optional<TFileIdentity> OpenPicture(QFile& file, const QString& fileName,
                                         const std::string& name) {
    if (fileName.startsWith(':')) {
        file.setFileName(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError("Unable to open file " + name);
        return std::nullopt;
    }
    const QByteArray path = QFile::encodeName(fileName);
    int fd;
    do
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw EFOpenError("Unable to open file " + name);
    // Asked of the open descriptor rather than the path, so the answer is about the very file that
    // will be read. It is also taken before any pixel is read: a change made during decoding shows
    // up as another identity in Take.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EFOpenError("Unable to open file " + name + ": not an ordinary file");
    }
    // From here on the QFile owns the descriptor and closes it; only when this open fails must it
    // be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EFOpenError("Unable to open file " + name);
    }
    return TFileIdentity(st);
}

QImage DecodePicture(const QString& fileName, std::optional<TFileIdentity>* identity) {
    // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a
    // string prepended to a temporary.
    std::string name(1, '"');
    name += fileName.toStdString();
    name += '"';
    QFile file;
    const std::optional<TFileIdentity> opened = OpenPicture(file, fileName, name);
    // Stored before decoding starts, so it is set even when the decoding then throws; the worker
    // resets it in that case.
    if (identity)
        *identity = opened;
    // Peeked, not read, so that the reader still finds the file at its start.
    const bool bmp = file.peek(2) == "BM";
    QImageReader reader(&file);
    QImage image;
    // A picture that is decoded only in part is no picture either.
    if (!reader.read(&image) || image.isNull())
        throw EInvalidGraphic("Invalid graphic in file " + name + ": " +
                              reader.errorString().toStdString());
    if (bmp && !BmpIsComplete(file))
        throw EInvalidGraphic("Invalid graphic in file " + name + ": the file is incomplete");
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

// The one object that LoadPicture asks, set by the constructor and reset by the destructor. The
// worker calls DecodePicture directly and so never comes back here to wait for itself.
TPicturesAhead* CurrentAhead = nullptr;

} // namespace

QImage LoadPicture(const QString& fileName) {
    // An empty answer covers a file not on the list, one already taken, one that failed to decode
    // and one changed since; all are decoded afresh below, where errors reach the caller.
    if (CurrentAhead)
        if (std::optional<QImage> picture = CurrentAhead->Take(fileName))
            return std::move(*picture);
    return DecodePicture(fileName, nullptr);
}

struct TPicturesAhead::TRead {
    QString FileName;
    bool Finished = false;
    bool Taken = false;
    QImage Picture;
    std::optional<TFileIdentity> Identity;
};

TPicturesAhead::TPicturesAhead(std::vector<QString> fileNames) {
    if (CurrentAhead)
        throw Exception("Pictures are already being read ahead");
    // The list is complete before the thread starts and keeps its length afterwards, so the worker
    // can walk it without the lock. The same name given twice makes two entries, each of which can
    // be taken once.
    for (QString& fileName : fileNames) {
        Reads.push_back(std::make_unique<TRead>());
        Reads.back()->FileName = std::move(fileName);
    }
    CurrentAhead = this;
    Worker = std::jthread([this] {
        for (const std::unique_ptr<TRead>& read : Reads) {
            QImage picture;
            std::optional<TFileIdentity> identity;
            try {
                picture = DecodePicture(read->FileName, &identity);
            } catch (...) {
                // Not lost: LoadPicture loads the file again and raises the
                // error then, where the game asks for the picture.
                picture = QImage();
                identity.reset();
            }
            // Held only to hand over the result, not during decoding, so callers can look up and
            // take finished pictures meanwhile.
            const std::lock_guard<std::mutex> hold(Lock);
            read->Picture = std::move(picture);
            read->Identity = identity;
            read->Finished = true;
            Done.notify_all();
        }
    });
}

TPicturesAhead::~TPicturesAhead() {
    // Assigning an empty thread joins the running one. The worker does not look at stop requests,
    // so this waits until every file is decoded; the entries it uses must live until then.
    Worker = std::jthread();
    CurrentAhead = nullptr;
}

std::vector<QString> TPicturesAhead::Untaken() const {
    const std::lock_guard<std::mutex> hold(Lock);
    std::vector<QString> names;
    // An entry counts as taken once it was asked for, even if Take then gave nothing back.
    for (const std::unique_ptr<TRead>& read : Reads)
        if (!read->Taken)
            names.push_back(read->FileName);
    return names;
}

void TPicturesAhead::Wait() const {
    std::unique_lock<std::mutex> hold(Lock);
    // Failed reads are marked finished too, so a bad file does not keep this waiting.
    Done.wait(hold, [this] {
        return std::all_of(Reads.begin(), Reads.end(),
                           [](const std::unique_ptr<TRead>& read) { return read->Finished; });
    });
}

std::optional<QImage> TPicturesAhead::Take(const QString& fileName) {
    std::unique_lock<std::mutex> hold(Lock);
    const auto found = std::find_if(Reads.begin(), Reads.end(), [&](const auto& read) {
        return !read->Taken && read->FileName == fileName;
    });
    if (found == Reads.end())
        return std::nullopt;
    TRead& read = **found;
    // Waiting releases the lock, which the worker needs in order to mark the entry finished. A
    // file further down the list is waited for until those before it are done.
    Done.wait(hold, [&] { return read.Finished; });
    // Marked before the checks below, so a result that is turned down is not offered again.
    read.Taken = true;
    // Moved out so that the entry does not hold on to the pixels after they are handed over.
    QImage picture = std::move(read.Picture);
    read.Picture = QImage();
    if (picture.isNull() || !read.Identity)
        return std::nullopt;
    // The path is looked up again now: a file replaced, altered or removed since it was read ahead
    // no longer matches, and its old picture is dropped.
    struct stat now;
    if (::stat(QFile::encodeName(fileName).constData(), &now) != 0 ||
        !(TFileIdentity(now) == *read.Identity))
        return std::nullopt;
    return picture;
}

namespace {
bool IsOne(qreal ratio) {
    return qFuzzyCompare(ratio, 1.0);
}
} // namespace

void TCanvas::EnsureSize(QSize size) {
    // Only the first call has an effect; a later one with another size keeps the bitmap and its
    // pixels.
    if (!Bitmap.isNull())
        return;
    Bitmap = QImage(size, QImage::Format_RGB32);
    Bitmap.fill(Qt::white);
}

void TCanvas::Report(const QRect& rect) {
    // Counted even within an update or off the canvas, so that a caller comparing Serial notices
    // drawings that were not reported.
    ++DrawCount;
    if (Updating == 0 && !rect.isEmpty())
        Changed(rect);
}

void TCanvas::EndUpdate(const QRegion& changed) {
    // Updates may be nested. Only the outermost end reports, and only its own region, which must
    // therefore include what the inner ones changed.
    if (--Updating > 0)
        return;
    for (const QRect& rect : changed)
        Changed(rect);
}

void TCanvas::Draw(int x, int y, const TPicture& picture) {
    // Only an opaque picture that reaches over the whole bitmap lets Remember forget what came
    // before; a translucent one still shows it.
    const QRect area(QPoint(x, y), picture.Size());
    Remember({TDrawing::TKind::Picture, QPoint(x, y), picture, {}, {}, {}},
             picture.IsOpaque() && area.contains(Bitmap.rect()));
    Report(area & Bitmap.rect());
}

void TCanvas::DrawPart(int x, int y, const TPicture& picture, const QRect& part) {
    const QRect area = QRect(QPoint(x, y), picture.Size()) & part;
    if (area.isEmpty())
        return;
    // Keeps the whole picture along with the part, because at another ratio the picture is scaled
    // as a whole and the part then cut from it.
    Remember({TDrawing::TKind::Picture, QPoint(x, y), picture, area, {}, {}},
             picture.IsOpaque() && area.contains(Bitmap.rect()));
    Report(area & Bitmap.rect());
}

void TCanvas::FillRect(const QRect& rect) {
    Remember({TDrawing::TKind::Fill, {}, {}, rect, BrushColor, {}},
             BrushColor.alpha() == 255 && rect.contains(Bitmap.rect()));
    Report(rect & Bitmap.rect());
}

void TCanvas::TextOut(int x, int y, const QString& whole) {
    // Only the start of the text that can reach the canvas is laid out: one
    // character for each pixel of width left, and one more, which is all
    // that a text without marks of no width of their own can show. A letter
    // is not split from its second half.
    qsizetype fits = std::max(0, Bitmap.width() - x) + 1;
    if (fits < whole.size() && whole[fits - 1].isHighSurrogate())
        ++fits;
    const QString text = whole.left(fits);
    // The count is 1 when x is at or past the right edge: on a canvas 100 wide, x = 100 gives 0 +
    // 1, while x = 90 gives 11 characters.
    if (text.isEmpty() || fits == 1)
        return;
    const QFontMetrics metrics(Font);
    const QRect extent(x, y, metrics.horizontalAdvance(text), metrics.height());
    // Passed as not covering the canvas whatever its extent, so a text never clears the list of
    // drawings.
    Remember({TDrawing::TKind::Text,
              QPoint(x, y),
              {},
              extent,
              BrushColor,
              std::make_shared<const TText>(TText{FontColor, Font, text})},
             false);
    Report(extent & Bitmap.rect());
}

void TCanvas::Remember(TDrawing drawing, bool coversAll) {
    // Without a bitmap there is nothing to draw on, now or at another ratio.
    if (Bitmap.isNull())
        return;
    // Performed before the list is touched, because the flattening below copies a bitmap that must
    // already contain this drawing.
    Perform(Bitmap, 1, drawing);
    if (!Device.isNull())
        Perform(Device, DeviceRatio, drawing);
    if (coversAll)
        Drawings.clear();
    // With 512 drawings listed, the next one leaves a single entry, the flat picture. It is not
    // added itself, since the copy already shows it.
    if (Drawings.size() >= MaxRemembered) {
        Drawings.clear();
        Drawings.push_back(
            {TDrawing::TKind::Picture, QPoint(0, 0), TPicture(Bitmap.copy()), {}, {}, {}});
        return;
    }
    Drawings.push_back(std::move(drawing));
}

const QImage& TCanvas::DeviceImage(qreal ratio) {
    if (IsOne(ratio)) {
        // Without a device bitmap, Remember performs later drawings only once.
        Device = QImage();
        DeviceRatio = 1;
        return Bitmap;
    }
    if (Device.isNull() || ratio != DeviceRatio)
        Redraw(ratio);
    return Device;
}

void TCanvas::Redraw(qreal ratio) {
    Device = QImage(TPicture::DeviceRect(Bitmap.rect(), ratio).size(), QImage::Format_RGB32);
    // The same white ground as in EnsureSize, on which the listed drawings are repeated in their
    // order, oldest first, so that later ones lie on top.
    Device.fill(Qt::white);
    DeviceRatio = ratio;
    for (const TDrawing& drawing : Drawings)
        Perform(Device, ratio, drawing);
}

void TCanvas::Perform(QImage& bitmap, qreal ratio, const TDrawing& drawing) {
    if (bitmap.isNull())
        return;
    switch (drawing.Kind) {
    case TDrawing::TKind::Picture: {
        const TPicture& picture = drawing.Picture;
        // The place of the whole picture, even when only a part is drawn: pixels are found
        // relative to it, which makes a part match the same area of the full drawing.
        const QRect target = TPicture::DeviceRect(QRect(drawing.At, picture.Size()), ratio);
        const QImage pixels = IsOne(ratio) ? picture.Image() : picture.At(ratio, target.size());
        const QRect drawn =
            drawing.Rect.isEmpty() ? target : target & TPicture::DeviceRect(drawing.Rect, ratio);
        if (pixels.format() == QImage::Format_RGB32) {
            // The canvas's own layout: each row is one memcpy.
            const QRect clipped = drawn & bitmap.rect();
            const int bytes = clipped.width() * 4;
            for (int row = clipped.top(); row <= clipped.bottom() && bytes > 0; ++row) {
                // Clipping moves the starting point within the picture: with a target whose left
                // edge is -3 and top edge -2, canvas row 0 is copied from picture row 2, starting
                // 3 * 4 = 12 bytes in.
                const uchar* from =
                    pixels.constScanLine(row - target.top()) + (clipped.left() - target.left()) * 4;
                std::memcpy(bitmap.scanLine(row) + clipped.left() * 4, from, bytes);
            }
        } else {
            // Other formats may carry transparency and have to be blended by a painter. The clip
            // limits the drawing to the part while the picture keeps its full place.
            QPainter painter(&bitmap);
            painter.setClipRect(drawn);
            painter.drawImage(target.topLeft(), pixels);
        }
        break;
    }
    case TDrawing::TKind::Fill: {
        QPainter painter(&bitmap);
        painter.fillRect(TPicture::DeviceRect(drawing.Rect, ratio), drawing.Brush);
        break;
    }
    case TDrawing::TKind::Text: {
        QPainter painter(&bitmap);
        painter.fillRect(TPicture::DeviceRect(drawing.Rect, ratio), drawing.Brush);
        // Scaled only after the ground is filled, since DeviceRect already gives device pixels.
        // The text rectangle below is in canvas pixels and needs the scale, which also draws the
        // letters at the device's resolution.
        painter.scale(ratio, ratio);
        painter.setFont(drawing.Text->Font);
        painter.setPen(drawing.Text->Pen);
        painter.drawText(drawing.Rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         drawing.Text->Text);
        break;
    }
    }
}
