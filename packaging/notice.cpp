// Tells the player in a window why the game cannot start; the launcher runs
// it when the data folder cannot be prepared, with the reason's catalogue
// text as its first argument and the reason's arguments after it. The window
// speaks the player's language, as the game does.
#include "noticetext.h"
#include "toolkit/language.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const TTranslations translations;
    QMessageBox box(QMessageBox::Critical, "Tarvelo", NoticeText(QApplication::arguments().mid(1)),
                    QMessageBox::Ok);
    // The text holds paths, which may hold anything; none of it is markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 0;
}
