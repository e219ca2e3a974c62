/*
 * Fills the about box, the version and the icon once in the constructor and the path of the
 * history file at every showing.
 */
#include "windows/unit5.h"

#include "history/history.h"
#include "toolkit/tapplication.h"
#include "toolkit/tform.h"

#include <QDir>
#include <QIcon>

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    SetupForm(this, QPoint(640, 300));
    QFont title = Label1->font();
    title.setPixelSize(26);
    title.setBold(true);
    Label1->setFont(title);
    Label2->setText(tr("Verzia %1").arg(TARVELO_VERSION));
    // The game's icon, from its larger picture on a screen of a higher ratio.
    QIcon icon(":/ikona.png");
    icon.addFile(":/ikona-128.png");
    // At a ratio of 2 the 64 logical pixels need 128 real ones, which the larger file has.
    Label5->setPixmap(icon.pixmap(QSize(64, 64), devicePixelRatioF()));
    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm5::Button1Click));
}

TForm5::~TForm5() = default;

void TForm5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Application->Guard([this] { FormShow(); });
}

void TForm5::FormShow() {
    // Resolved against the current directory anew each time, so the text follows a change of it.
    Label4->setText(
        tr("História zápasov sa ukladá do súboru %1.")
            .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(HistoryFileName))));
}

void TForm5::Button1Click() {
    close();
}
