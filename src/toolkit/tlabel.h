#pragma once

#include <QLabel>

// Labels size themselves to their text, so that they take the pointer only
// over the text they show.
inline void SetCaption(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}
