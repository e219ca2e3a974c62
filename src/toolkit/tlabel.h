// Labels that size themselves to their text, and a label's font and colour.
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

// Labels size themselves to their text, so that they take the pointer only
// over the text they show.
inline void SetCaption(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

// A label's look as the layout gives it: a font family at a character
// height in pixels and a text colour, on no background of its own (a label
// fills none, so the controls beneath show through). Set through the font
// and the palette, which a label lays out and paints much faster than the
// same look from a style sheet.
inline void SetLook(QLabel* label, const QString& family, int pixels, const QColor& color) {
    QFont font = label->font();
    font.setFamily(family);
    font.setPixelSize(pixels);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
