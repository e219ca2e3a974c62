// The image control: a widget that paints its own canvas and reports pointer moves and clicks.
#pragma once

#include "toolkit/canvas.h"

#include <QPixmap>
#include <QWidget>

// An image control with a canvas of its own. It paints its canvas at
// (0, 0) at the resolution of the screen it is on, leaves what lies beneath
// visible where the canvas does not reach, and reports pointer moves and
// clicks in its own pixel coordinates. As the
// topmost widget under the pointer it takes those events from the controls
// below it.
class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)

public:
    explicit TImage(QWidget* parent = nullptr);

    // The drawing surface; made at the control's size on first use.
    TCanvas& Canvas();
    const TCanvas& Canvas() const;
    // A stored picture (a resource path) that becomes the canvas, at the
    // picture's own size, when the canvas is first used or painted: a control
    // that stays hidden never decodes it.
    void setPictureFile(const QString& fileName);
    QString pictureFile() const { return PictureFile; }

signals:
    void MouseMove(int x, int y);
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LoadPicture() const;

    mutable TCanvas Surface;
    mutable QString PictureFile;
    bool Pressed = false;
};
