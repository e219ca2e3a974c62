// The main window's menu bar in the board's colours.
#pragma once

#include <QProxyStyle>

// The menu bar on a dark ground over a brass line, with brass captions and
// the chosen title on a lighter ground, each title padded by 10 pixels
// across and 2 down; everything else as the application's style draws it.
// It is set on the menu bar alone (QWidget::setStyle), not on its menus.
//
// A style sheet would draw the same, but its machinery would be loaded for
// these three rules: about a third of a megabyte of the window's memory.
class TMenuBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    // The style lives as long as its parent, which outlives the bar.
    explicit TMenuBarStyle(QObject* parent);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};
