#include "toolkit/tapplication.h"
#include "unit1.h"
#include "unit2.h"
#include "unit3.h"

#include <QIcon>

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.setApplicationName("Tarvelo");
    application.setWindowIcon(QIcon(":/ikona.png"));
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    application.CreateForm(Form3);
    return application.Run();
}
