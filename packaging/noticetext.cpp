/*
 * Translates the reason first, fills its arguments in afterwards, and wraps the result in the
 * translated lead.
 */
#include "noticetext.h"

#include "toolkit/sysutils.h"

#include <QCoreApplication>

#include <string>
#include <vector>

QString NoticeText(const QStringList& reasonAndArguments) {
    std::vector<std::string> arguments;
    for (qsizetype i = 1; i < reasonAndArguments.size(); ++i)
        arguments.push_back(reasonAndArguments[i].toStdString());
    const QByteArray reason = reasonAndArguments.value(0).toUtf8();
    const std::string filled = FillArguments(
        QCoreApplication::translate("Launcher", reason.constData()).toStdString(), arguments);
    // The lead must match the launcher's Lead letter for letter, since the source text is the key
    // into the catalogue.
    return QCoreApplication::translate("Launcher", "Tarvelo sa nedá spustiť: %1")
        .arg(QString::fromStdString(filled));
}
