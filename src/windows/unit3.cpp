#include "windows/unit3.h"

#include "toolkit/tapplication.h"
#include "toolkit/tform.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    SetupForm(this, QPoint(722, 279));
    connect(Image1, &TImage::Click, this, Handler(this, &TForm3::Image1Click));
}

TForm3::~TForm3() {
    if (Form3 == this)
        Form3 = nullptr;
}

void TForm3::Image1Click() {
    close();
}
