#include "toolkit/graphics.h"

#include "toolkit/sysutils.h"

#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstring>

QImage LoadPicture(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError("Unable to open file \"" + fileName.toStdString() + "\"");
    QImageReader reader(&file);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic("Invalid graphic in file \"" + fileName.toStdString() +
                              "\": " + reader.errorString().toStdString());
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

void TCanvas::EnsureSize(QSize size) {
    if (!Bitmap.isNull())
        return;
    Bitmap = QImage(size, QImage::Format_RGB32);
    Bitmap.fill(Qt::white);
}

void TCanvas::Draw(int x, int y, const QImage& picture) {
    if (picture.format() == QImage::Format_RGB32) {
        // The canvas's own layout: each row is one memcpy.
        const QRect target = QRect(x, y, picture.width(), picture.height()) & Bitmap.rect();
        const int bytes = target.width() * 4;
        for (int row = target.top(); row <= target.bottom() && bytes > 0; ++row) {
            const uchar* from = picture.constScanLine(row - y) + (target.left() - x) * 4;
            std::memcpy(Bitmap.scanLine(row) + target.left() * 4, from, bytes);
        }
    } else {
        QPainter painter(&Bitmap);
        painter.drawImage(x, y, picture);
    }
    Changed();
}

void TCanvas::FillRect(const QRect& rect) {
    QPainter painter(&Bitmap);
    painter.fillRect(rect, BrushColor);
    Changed();
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    if (text.isEmpty())
        return;
    QPainter painter(&Bitmap);
    painter.setFont(Font);
    const QFontMetrics metrics(Font);
    const QRect extent(x, y, metrics.horizontalAdvance(text), metrics.height());
    painter.fillRect(extent, BrushColor);
    painter.setPen(FontColor);
    painter.drawText(extent, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    Changed();
}
