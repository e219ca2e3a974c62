// The text of the launcher's notice in the player's language.
#pragma once

#include <QString>
#include <QStringList>

// The notice's text for the launcher's arguments: the reason's catalogue
// text, translated, with the arguments that follow it in place of its %1,
// %2, ..., after what every reason follows.
QString NoticeText(const QStringList& reasonAndArguments);
