#include "windows/unit2.h"

#include "toolkit/tapplication.h"
#include "toolkit/tform.h"
#include "toolkit/tlabel.h"
#include "windows/unit1.h"

#include <QValidator>

#include <algorithm>
#include <vector>

TForm2* Form2 = nullptr;

namespace {
// A name holds at most this many characters (code points: an emoji or a
// letter outside the basic plane is one).
constexpr int MaxNameLength = 8;
// What the edit takes in one paste or keystroke before the filter: enough
// for eight characters among a great many that do not belong in a name.
constexpr int MaxEditLength = 1024;

// Line breaks and other control characters would split a match over several
// history lines and show a name on several lines; format characters (the
// bidirectional overrides and isolates among them) would show a name, and
// the score next to it, in another order than it was typed; half a
// surrogate pair is no character at all.
bool BelongsInName(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

// The characters of a text that belong in a name, at most MaxNameLength of
// them. Where there are more, those just before `cursor` (a position in
// `text`, where typed or pasted text ends) are left out, as an edit with a
// length limit leaves out the end of what is inserted. Sets `cursor` to the
// same place in the result.
QString FilterName(const QString& text, int& cursor) {
    struct TCharacter {
        qsizetype At;
        qsizetype Size;
    };
    std::vector<TCharacter> kept;
    qsizetype keptBefore = 0;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype size = 1;
        char32_t c = text[at].unicode();
        if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[at], text[at + 1]);
            size = 2;
        }
        if (BelongsInName(c)) {
            kept.push_back({at, size});
            if (at < cursor)
                ++keptBefore;
        }
        at += size;
    }
    auto excess = static_cast<qsizetype>(kept.size()) - MaxNameLength;
    if (excess > 0) {
        const qsizetype fromCursor = std::min(excess, keptBefore);
        kept.erase(kept.begin() + (keptBefore - fromCursor), kept.begin() + keptBefore);
        keptBefore -= fromCursor;
        excess -= fromCursor;
        kept.resize(kept.size() - static_cast<std::size_t>(excess));
    }
    QString name;
    for (qsizetype i = 0; i < static_cast<qsizetype>(kept.size()); ++i) {
        name += QStringView(text).mid(kept[i].At, kept[i].Size);
        if (i + 1 == keptBefore)
            cursor = static_cast<int>(name.size());
    }
    if (keptBefore == 0)
        cursor = 0;
    return name;
}

QString PlayerName(const QString& text) {
    int end = static_cast<int>(text.size());
    return FilterName(text, end);
}

// Leaves out what does not belong in a name from what is typed or pasted,
// keeping the cursor after the same characters.
class TNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        input = FilterName(input, pos);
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
    // The validator keeps a name to MaxNameLength characters; the edit's own
    // limit counts UTF-16 units and would cut a character in half.
    for (QLineEdit* edit : {Edit1, Edit2}) {
        edit->setMaxLength(MaxEditLength);
        edit->setValidator(new TNameValidator(edit));
    }
    TabToCheckedOption({RadioButton1, RadioButton2, RadioButton3, RadioButton7});
    TabToCheckedOption({RadioButton4, RadioButton5, RadioButton6});
    TabToCheckedOption({RadioButton12, RadioButton13});
    TabToCheckedOption({RadioButton8, RadioButton9, RadioButton10, RadioButton11});
    // Connected after the layout is built, so no handler runs for the
    // options checked at start.
    OnChecked(RadioButton1, this, &TForm2::RadioButton1Change);
    OnChecked(RadioButton4, this, &TForm2::RadioButton4Change);
    OnChecked(RadioButton5, this, &TForm2::RadioButton5Change);
    OnChecked(RadioButton6, this, &TForm2::RadioButton6Change);
    connect(RadioButton13, &QRadioButton::toggled, this, &TForm2::OpponentToggled);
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
    emit OpponentChosen(CheckedOpponent());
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

std::optional<TLevel> TForm2::CheckedOpponent() const {
    if (!RadioButton13->isChecked())
        return std::nullopt;
    if (RadioButton8->isChecked())
        return TLevel::Easy;
    if (RadioButton10->isChecked())
        return TLevel::Strong;
    if (RadioButton11->isChecked())
        return TLevel::Master;
    return TLevel::Normal;
}

void TForm2::SetOpponent(std::optional<TLevel> level) {
    (level ? RadioButton13 : RadioButton12)->setChecked(true);
    RadioGroup3->setEnabled(level.has_value());
    switch (level.value_or(TLevel::Normal)) {
    case TLevel::Easy:
        RadioButton8->setChecked(true);
        break;
    case TLevel::Normal:
        RadioButton9->setChecked(true);
        break;
    case TLevel::Strong:
        RadioButton10->setChecked(true);
        break;
    case TLevel::Master:
        RadioButton11->setChecked(true);
        break;
    }
}

QString TForm2::ComputerName() {
    return tr("Počítač");
}

void TForm2::OpponentToggled(bool computer) {
    RadioGroup3->setEnabled(computer);
    const QString player = tr("Hráč2");
    const QString name = Edit2->text();
    if (computer && name == player)
        Edit2->setText(ComputerName());
    else if (!computer && name == ComputerName())
        Edit2->setText(player);
}
