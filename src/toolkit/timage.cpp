#include "toolkit/timage.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// The pixel of the control that holds the pointer. On a screen of a higher
// device-pixel ratio positions fall between pixels: physical pixel 319 at
// scale 2 is x = 159.5, which lies in pixel 159, not 160. Qt rounds the
// event's own position on its way from the window to the control, so the
// fraction is taken from the window's position; an event sent to the
// control directly, whose window position is its own, keeps its position.
QPoint PixelAt(const QWidget* control, const QMouseEvent* event) {
    QPointF at = event->position();
    const QPointF inWindow =
        event->scenePosition() - QPointF(control->mapTo(control->window(), QPoint()));
    if (std::abs(inWindow.x() - at.x()) < 1 && std::abs(inWindow.y() - at.y()) < 1)
        at = inWindow;
    return QPoint(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
}
} // namespace

TImage::TImage(QWidget* parent)
    : QWidget(parent), Surface([this](const QRect& changed) { update(changed); }) {
    setMouseTracking(true);
    Surface.Font = font();
}

TCanvas& TImage::Canvas() {
    LoadPicture();
    Surface.EnsureSize(size());
    return Surface;
}

const TCanvas& TImage::Canvas() const {
    LoadPicture();
    return Surface;
}

void TImage::setPictureFile(const QString& fileName) {
    PictureFile = fileName;
    update();
}

void TImage::LoadPicture() const {
    if (PictureFile.isEmpty())
        return;
    const QString fileName = PictureFile;
    PictureFile.clear();
    const TPicture picture(fileName);
    Surface.EnsureSize(picture.Size());
    Surface.Draw(0, 0, picture);
}

void TImage::paintEvent(QPaintEvent* event) {
    LoadPicture();
    QPainter painter(this);
    Surface.Paint(painter, event->region(), devicePixelRatioF());
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = PixelAt(this, event);
    emit MouseMove(at.x(), at.y());
}

void TImage::mousePressEvent(QMouseEvent* event) {
    Pressed = event->button() == Qt::LeftButton;
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    // A click is a left press and release on the same control.
    const bool click =
        Pressed && event->button() == Qt::LeftButton && rect().contains(PixelAt(this, event));
    Pressed = false;
    if (click)
        emit Click();
}
