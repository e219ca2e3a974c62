#include "computer.h"
#include "toolkit/tapplication.h"
#include "unit1.h"
#include "unit2.h"
#include "unit3.h"

#include <QIcon>

#include <csignal>
#include <memory>

int main(int argc, char** argv) {
    // A write past the file-size limit then fails with an error the history
    // writer reports, instead of killing the program half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    TApplication application(argc, argv);
    application.setApplicationName("Tarvelo");
    // Every size of the icon, for the title bar and task switcher at any scale.
    QIcon icon(":/ikona.png");
    for (const int size : {16, 32, 48, 128, 256})
        icon.addFile(QString(":/ikona-%1.png").arg(size));
    application.setWindowIcon(icon);
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    application.CreateForm(Form3);
    // --computer: the computer plays player 2.
    std::unique_ptr<TComputer> computer;
    if (application.arguments().contains(QStringLiteral("--computer")))
        computer = std::make_unique<TComputer>(*Form1, *Form2);
    return application.Run();
}
