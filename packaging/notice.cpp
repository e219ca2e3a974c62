// Tells the player in a window why the game cannot start; the launcher runs
// it when the data folder cannot be prepared, with the reason's catalogue
// text as its first argument and the reason's arguments after it. The window
// speaks the player's language, as the game does.
#include "toolkit/language.h"
#include "toolkit/sysutils.h"

#include <QApplication>
#include <QMessageBox>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const TTranslations translations;
    const QStringList given = QApplication::arguments();
    std::vector<std::string> arguments;
    for (qsizetype i = 2; i < given.size(); ++i)
        arguments.push_back(given[i].toStdString());
    const std::string reason = FillArguments(
        QCoreApplication::translate("Launcher", given.value(1).toUtf8().constData()).toStdString(),
        arguments);
    const QString text = QCoreApplication::translate("Launcher", "Tarvelo sa nedá spustiť: %1")
                             .arg(QString::fromStdString(reason));
    QMessageBox box(QMessageBox::Critical, "Tarvelo", text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 0;
}
