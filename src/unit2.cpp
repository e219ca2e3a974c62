#include "unit2.h"

#include "toolkit/tapplication.h"
#include "toolkit/tform.h"
#include "toolkit/tlabel.h"
#include "unit1.h"

#include <QValidator>

#include <algorithm>

TForm2* Form2 = nullptr;

namespace {
// Line breaks and other control characters would split a match over several
// history lines and show a name on several lines.
bool BelongsInName(QChar c) {
    const QChar::Category category = c.category();
    return category != QChar::Other_Control && category != QChar::Separator_Line &&
           category != QChar::Separator_Paragraph;
}

QString PlayerName(const QString& text) {
    QString name;
    for (const QChar c : text)
        if (BelongsInName(c))
            name += c;
    return name;
}

// Leaves out what does not belong in a name from what is typed or pasted,
// keeping the cursor after the same characters.
class TNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        pos -= static_cast<int>(
            std::count_if(input.cbegin(), input.cbegin() + std::min<qsizetype>(pos, input.size()),
                          [](QChar c) { return !BelongsInName(c); }));
        input = PlayerName(input);
        return Acceptable;
    }
};

// Runs a handler when the option becomes checked, never when it is unchecked.
void OnChecked(QRadioButton* option, TForm2* form, void (TForm2::*handler)()) {
    QObject::connect(option, &QRadioButton::toggled, form, [form, handler](bool checked) {
        if (checked)
            Application->Guard([&] { (form->*handler)(); });
    });
}

// Tab enters an option group at its checked option only, as in a group of
// options; the arrow keys still move between the options.
void TabToCheckedOption(const QList<QRadioButton*>& options) {
    const auto update = [options] {
        for (QRadioButton* option : options)
            option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QRadioButton* option : options)
        QObject::connect(option, &QRadioButton::toggled, option, update);
    update();
}
} // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    SetupForm(this, QPoint(662, 175));
    Edit1->setValidator(new TNameValidator(Edit1));
    Edit2->setValidator(new TNameValidator(Edit2));
    TabToCheckedOption({RadioButton1, RadioButton2, RadioButton3, RadioButton7});
    TabToCheckedOption({RadioButton4, RadioButton5, RadioButton6});
    // Connected after the layout is built, so no handler runs for the
    // options checked at start.
    OnChecked(RadioButton1, this, &TForm2::RadioButton1Change);
    OnChecked(RadioButton4, this, &TForm2::RadioButton4Change);
    OnChecked(RadioButton5, this, &TForm2::RadioButton5Change);
    OnChecked(RadioButton6, this, &TForm2::RadioButton6Change);
    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm2::Button1Click));
}

TForm2::~TForm2() {
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::Button1Click() {
    SetCaption(Form1->Label3, PlayerName(Edit1->text()));
    SetCaption(Form1->Label4, PlayerName(Edit2->text()));
    if (RadioButton2->isChecked())
        Form1->Timer2->Tag = 5;
    else if (RadioButton3->isChecked())
        Form1->Timer2->Tag = 10;
    else if (RadioButton7->isChecked())
        Form1->Timer2->Tag = 15;
    else
        RadioButton1Change();
    hide();
    Form1->Novahra();
}

void TForm2::RadioButton1Change() {
    Form1->Timer2->Tag = 0;
    Form1->Label5->hide();
}

void TForm2::RadioButton4Change() {
    Form1->ROZDIEL = 200;
}
void TForm2::RadioButton5Change() {
    Form1->ROZDIEL = 300;
}
void TForm2::RadioButton6Change() {
    Form1->ROZDIEL = 400;
}
