#include "windows/menubarstyle.h"

#include "rules/windowcolours.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {
constexpr int PaddingX = 10;
constexpr int PaddingY = 2;

// The bar's ground with its brass line along the bottom, one pixel high,
// over the part of the bar the painter is clipped to.
void DrawGround(QPainter* painter, const QRect& bar) {
    painter->fillRect(bar, QColor::fromRgb(GroundDarkRgb));
    painter->fillRect(QRect(bar.left(), bar.bottom(), bar.width(), 1),
                      QColor::fromRgb(BrassShadowRgb));
}
} // namespace

// A base style of its own, of the application's kind: a proxy owns its base.
TMenuBarStyle::TMenuBarStyle(QObject* parent) : QProxyStyle(QApplication::style()->name()) {
    setParent(parent);
}

void TMenuBarStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    // The bar clips each title and the area around them to their own parts;
    // the ground and its line are drawn over the whole bar's rectangle.
    const QRect bar = widget ? widget->rect() : option->rect;
    if (element == CE_MenuBarEmptyArea) {
        DrawGround(painter, bar);
        return;
    }
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuBarItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Chosen by the pointer or the keyboard, or with its menu open.
    if (item->state & (State_Selected | State_Sunken))
        painter->fillRect(item->rect, QColor::fromRgb(GroundLightRgb));
    else
        DrawGround(painter, bar);
    QPalette palette = item->palette;
    palette.setColor(QPalette::ButtonText, QColor::fromRgb(BrassLightRgb));
    int alignment = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
    if (!proxy()->styleHint(SH_UnderlineShortcut, item, widget))
        alignment |= Qt::TextHideMnemonic;
    proxy()->drawItemText(painter, item->rect.adjusted(PaddingX, PaddingY, -PaddingX, -PaddingY),
                          alignment, palette, item->state & State_Enabled, item->text,
                          QPalette::ButtonText);
}

QSize TMenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                      const QSize& size, const QWidget* widget) const {
    if (type == CT_MenuBarItem)
        return size + QSize(2 * PaddingX, 2 * PaddingY);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}
