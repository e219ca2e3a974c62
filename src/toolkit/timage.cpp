#include "toolkit/timage.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent), Surface([this] { update(); }) {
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
    const QImage picture = QImage(PictureFile).convertToFormat(QImage::Format_RGB32);
    PictureFile.clear();
    Surface.EnsureSize(picture.size());
    Surface.Draw(0, 0, picture);
}

void TImage::paintEvent(QPaintEvent* event) {
    LoadPicture();
    if (Surface.Image().isNull())
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(0, 0, Surface.Image());
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit MouseMove(at.x(), at.y());
}

void TImage::mousePressEvent(QMouseEvent* event) {
    Pressed = event->button() == Qt::LeftButton;
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    // A click is a left press and release on the same control.
    const bool click = Pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    Pressed = false;
    if (click)
        emit Click();
}
