#include "toolkit/canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {
bool IsOne(qreal ratio) {
    return qFuzzyCompare(ratio, 1.0);
}

// How far, in pixels, the letters of a text can stand out of the rectangle
// its font's metrics give it.
constexpr int LetterMargin = 4;
} // namespace

void TCanvas::EnsureSize(QSize size) {
    if (!Extent.isEmpty() || size.isEmpty())
        return;
    Extent = size;
    Drawings.push_back({TDrawing::TKind::Fill, {}, {}, QRect(QPoint(0, 0), size), Qt::white, {}});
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
    Add({TDrawing::TKind::Picture, QPoint(x, y), picture, {}, {}, {}});
}

void TCanvas::DrawPart(int x, int y, const TPicture& picture, const QRect& part) {
    const QRect area = QRect(QPoint(x, y), picture.Size()) & part;
    if (area.isEmpty())
        return;
    Add({TDrawing::TKind::Picture, QPoint(x, y), picture, area, {}, {}});
}

void TCanvas::FillRect(const QRect& rect) {
    Add({TDrawing::TKind::Fill, {}, {}, rect, BrushColor, {}});
}

void TCanvas::TextOut(int x, int y, const QString& whole) {
    // Only the start of the text that can reach the canvas is laid out: one
    // character for each pixel of width left, and one more, which is all
    // that a text without marks of no width of their own can show. A letter
    // is not split from its second half.
    qsizetype fits = std::max(0, Extent.width() - x) + 1;
    if (fits < whole.size() && whole[fits - 1].isHighSurrogate())
        ++fits;
    const QString text = whole.left(fits);
    if (text.isEmpty() || fits == 1)
        return;
    const QFontMetrics metrics(Font);
    const QRect extent(x, y, metrics.horizontalAdvance(text), metrics.height());
    Add({TDrawing::TKind::Text,
         QPoint(x, y),
         {},
         extent,
         BrushColor,
         std::make_shared<const TText>(TText{FontColor, Font, text})});
}

QRect TCanvas::Reach(const TDrawing& drawing) const {
    const QRect canvas(QPoint(0, 0), Extent);
    if (drawing.Kind != TDrawing::TKind::Picture)
        return drawing.Rect & canvas;
    const QRect area(drawing.At, drawing.Picture.Size());
    return (drawing.Rect.isEmpty() ? area : area & drawing.Rect) & canvas;
}

QRect TCanvas::Covers(const TDrawing& drawing) const {
    switch (drawing.Kind) {
    case TDrawing::TKind::Picture:
        return drawing.Picture.IsOpaque() ? Reach(drawing) : QRect();
    case TDrawing::TKind::Fill:
    case TDrawing::TKind::Text: // drawn on its extent filled first
        return drawing.Brush.alpha() == 255 ? Reach(drawing) : QRect();
    }
    return {};
}

void TCanvas::Add(TDrawing drawing) {
    const QRect reach = Reach(drawing);
    Remember(std::move(drawing));
    Report(reach);
}

void TCanvas::Remember(TDrawing drawing) {
    // What reaches no pixel of the canvas (none without a size) shows at no
    // ratio.
    if (Reach(drawing).isEmpty())
        return;
    if (!Device.isNull()) {
        QPainter painter(&Device);
        Perform(painter, DeviceRatio, drawing, Device.rect());
    }
    // What this drawing hides entirely shows nowhere at any ratio: the
    // device rectangle of a part lies within the device rectangle of the
    // whole. A drawing over the whole canvas forgets all before it.
    if (const QRect covered = Covers(drawing); !covered.isEmpty())
        std::erase_if(Drawings,
                      [&](const TDrawing& earlier) { return covered.contains(Reach(earlier)); });
    if (Drawings.size() >= MaxRemembered) {
        Drawings.push_back(std::move(drawing));
        const TPicture flat(Image());
        Drawings.clear();
        Drawings.push_back({TDrawing::TKind::Picture, QPoint(0, 0), flat, {}, {}, {}});
        return;
    }
    Drawings.push_back(std::move(drawing));
}

QImage TCanvas::Image() const {
    if (Extent.isEmpty())
        return {};
    QImage bitmap(Extent, QImage::Format_RGB32);
    QPainter painter(&bitmap);
    for (const TDrawing& drawing : Drawings)
        Perform(painter, 1, drawing, bitmap.rect());
    return bitmap;
}

const QImage& TCanvas::DeviceImage(qreal ratio) {
    if (Device.isNull() || ratio != DeviceRatio)
        Redraw(ratio);
    return Device;
}

void TCanvas::Paint(QPainter& painter, const QRegion& region, qreal ratio) {
    if (Extent.isEmpty())
        return;
    // The drawings that still show, each only where it reaches the part
    // asked for: a few cells of the board rather than the whole window, and
    // no bitmap of the canvas kept beside the pictures it is drawn from.
    const bool whole = qFuzzyCompare(ratio, std::round(ratio));
    if (whole) {
        Device = QImage();
        DeviceRatio = 1;
    }
    if (IsOne(ratio)) {
        for (const QRect& rect : region)
            for (const TDrawing& drawing : Drawings)
                if (const QRect part = Reach(drawing) & rect; !part.isEmpty())
                    Perform(painter, 1, drawing, part);
        return;
    }
    // At a fractional ratio a drawing's edges and letters fall between
    // device pixels, where a painter of the screen's transformation may
    // round them otherwise than one of the canvas's own: the canvas is drawn
    // as a bitmap at that ratio and painted from it.
    if (!whole) {
        const QImage& shown = DeviceImage(ratio);
        painter.save();
        painter.setClipRegion(region);
        painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        painter.drawImage(0, 0, shown);
        painter.restore();
        return;
    }
    // At a whole ratio in device pixels, as DeviceImage draws them: each
    // part painted in its own clip, a device pixel wider than it, since its
    // edges round to device pixels Qt may count in, with every drawing that
    // reaches it, letters that stand out of their text's rectangle included.
    // A device pixel that two parts share is painted twice alike, from the
    // bottom of what shows there up.
    painter.save();
    painter.setClipRegion(region);
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const QRect canvas = TPicture::DeviceRect(QRect(QPoint(0, 0), Extent), ratio);
    const int margin = qCeil(LetterMargin * ratio);
    for (const QRect& asked : region) {
        const QRect device = TPicture::DeviceRect(asked, ratio).adjusted(-1, -1, 1, 1) & canvas;
        painter.save();
        painter.setClipRect(device, Qt::IntersectClip);
        const QRect reached = device.adjusted(-margin, -margin, margin, margin);
        for (const TDrawing& drawing : Drawings)
            if (TPicture::DeviceRect(Reach(drawing), ratio).intersects(reached))
                Perform(painter, ratio, drawing, device, true);
        painter.restore();
    }
    painter.restore();
}

void TCanvas::Redraw(qreal ratio) {
    Device = QImage(TPicture::DeviceRect(QRect(QPoint(0, 0), Extent), ratio).size(),
                    QImage::Format_RGB32);
    DeviceRatio = ratio;
    QPainter painter(&Device);
    for (const TDrawing& drawing : Drawings)
        Perform(painter, ratio, drawing, Device.rect());
}

void TCanvas::Perform(QPainter& painter, qreal ratio, const TDrawing& drawing, const QRect& clip,
                      bool clipped) {
    switch (drawing.Kind) {
    case TDrawing::TKind::Picture: {
        const TPicture& picture = drawing.Picture;
        const QRect target = TPicture::DeviceRect(QRect(drawing.At, picture.Size()), ratio);
        const QImage pixels = IsOne(ratio) ? picture.Image() : picture.At(ratio, target.size());
        const QRect drawn =
            (drawing.Rect.isEmpty() ? target : target & TPicture::DeviceRect(drawing.Rect, ratio)) &
            clip;
        if (drawn.isEmpty())
            return;
        // Only the part drawn, from the same place of the picture: an opaque
        // picture is a plain copy of those rows.
        painter.drawImage(drawn.topLeft(), pixels, drawn.translated(-target.topLeft()));
        break;
    }
    case TDrawing::TKind::Fill:
        painter.fillRect(TPicture::DeviceRect(drawing.Rect, ratio) & clip, drawing.Brush);
        break;
    case TDrawing::TKind::Text: {
        const QRect whole = TPicture::DeviceRect(drawing.Rect, ratio);
        const QRect extent = whole & clip;
        if (extent.isEmpty() && !clipped)
            return;
        painter.save();
        // The text keeps to its own rectangle; only a part asked for needs
        // a clip of its own. Within the painter's clip its letters reach
        // as far as they do when the text is drawn whole.
        if (extent != whole && !clipped)
            painter.setClipRect(extent, Qt::IntersectClip);
        if (!extent.isEmpty())
            painter.fillRect(extent, drawing.Brush);
        painter.scale(ratio, ratio);
        painter.setFont(drawing.Text->Font);
        painter.setPen(drawing.Text->Pen);
        painter.drawText(drawing.Rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         drawing.Text->Text);
        painter.restore();
        break;
    }
    }
}
