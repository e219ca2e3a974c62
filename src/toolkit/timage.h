#pragma once

#include "toolkit/graphics.h"

#include <QPixmap>
#include <QWidget>

// An image control with a bitmap canvas of its own. It paints its canvas at
// (0, 0), leaves what lies beneath visible where the canvas does not reach,
// and reports pointer moves and clicks in its own pixel coordinates. As the
// topmost widget under the pointer it takes those events from the controls
// below it.
class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)

public:
    explicit TImage(QWidget* parent = nullptr);

    // The drawing surface; made at the control's size on first use.
    TCanvas& Canvas();
    const TCanvas& Canvas() const;
    // Replaces the canvas by a stored picture, drawn at its own size.
    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return QPixmap::fromImage(Surface.Image()); }

signals:
    void MouseMove(int x, int y);
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TCanvas Surface;
    bool Pressed = false;
};
