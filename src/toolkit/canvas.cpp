#include "toolkit/canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {
bool IsOne(qreal ratio) {
    return qFuzzyCompare(ratio, 1.0);
}
} // namespace

void TCanvas::EnsureSize(QSize size) {
    if (!Bitmap.isNull())
        return;
    Bitmap = QImage(size, QImage::Format_RGB32);
    Bitmap.fill(Qt::white);
}

void TCanvas::Report(const QRect& rect) {
    ++DrawCount;
    if (Updating == 0 && !rect.isEmpty())
        Changed(rect);
}

void TCanvas::EndUpdate(const QRegion& changed) {
    if (--Updating > 0)
        return;
    for (const QRect& rect : changed)
        Changed(rect);
}

void TCanvas::Draw(int x, int y, const TPicture& picture) {
    const QRect area(QPoint(x, y), picture.Size());
    Remember({TDrawing::TKind::Picture, QPoint(x, y), picture, {}, {}, {}},
             picture.IsOpaque() && area.contains(Bitmap.rect()));
    Report(area & Bitmap.rect());
}

void TCanvas::DrawPart(int x, int y, const TPicture& picture, const QRect& part) {
    const QRect area = QRect(QPoint(x, y), picture.Size()) & part;
    if (area.isEmpty())
        return;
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
    if (text.isEmpty() || fits == 1)
        return;
    const QFontMetrics metrics(Font);
    const QRect extent(x, y, metrics.horizontalAdvance(text), metrics.height());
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
    Perform(Bitmap, 1, drawing);
    if (!Device.isNull())
        Perform(Device, DeviceRatio, drawing);
    if (coversAll)
        Drawings.clear();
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
        const QRect target = TPicture::DeviceRect(QRect(drawing.At, picture.Size()), ratio);
        const QImage pixels = IsOne(ratio) ? picture.Image() : picture.At(ratio, target.size());
        const QRect drawn =
            drawing.Rect.isEmpty() ? target : target & TPicture::DeviceRect(drawing.Rect, ratio);
        if (pixels.format() == QImage::Format_RGB32) {
            // The canvas's own layout: each row is one memcpy.
            const QRect clipped = drawn & bitmap.rect();
            const int bytes = clipped.width() * 4;
            for (int row = clipped.top(); row <= clipped.bottom() && bytes > 0; ++row) {
                const uchar* from =
                    pixels.constScanLine(row - target.top()) + (clipped.left() - target.left()) * 4;
                std::memcpy(bitmap.scanLine(row) + clipped.left() * 4, from, bytes);
            }
        } else {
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
        painter.scale(ratio, ratio);
        painter.setFont(drawing.Text->Font);
        painter.setPen(drawing.Text->Pen);
        painter.drawText(drawing.Rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         drawing.Text->Text);
        break;
    }
    }
}
