// Tells the player in a window why the game cannot start; the launcher runs
// it with the text as its one argument when the data folder cannot be
// prepared.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    QMessageBox box(QMessageBox::Critical, "Tarvelo", arguments.value(1), QMessageBox::Ok);
    // The text holds paths, which may hold anything; none of it is markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 0;
}
