// Ahead of the toolkit, whose macro Application would meet the enum value
// QAccessible::Application.
#include <QAccessible>
#include <QAccessibleWidget>

#include "access/accessibility.h"

#include "engine/hraunit.h"
#include "rules/boardgeometry.h"
#include "toolkit/timage.h"
#include "windows/scorefeedback.h"
#include "windows/unit1.h"
#include "windows/unit2.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace {

// The game on the main window, or none while a new one is being made.
const THra* Game() {
    return HRA1.get();
}

void TellNameChanged(QAccessibleInterface* iface) {
    QAccessibleEvent event(iface, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

class TBoardAccessible;

// One cell of the board: a table cell named by its place and its stone.
class TCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TCellAccessible(TBoardAccessible* board, int row, int column)
        : Board(board), Row(row), Column(column) {}

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QString();
        const THra* game = Game();
        return TAccessibility::CellName(Row, Column, game ? game->PLOCHA()[Row][Column] : 7);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return Column; }
    int rowIndex() const override { return Row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    TBoardAccessible* Board;
    int Row;
    int Column;
};

// The board image: a table of five rows and five columns of cells.
class TBoardAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TBoardAccessible(QWidget* board)
        : QAccessibleWidget(board, QAccessible::Table,
                            QCoreApplication::translate("TAccessibility", "Hracia plocha")) {
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                auto* cell = new TCellAccessible(this, i, j);
                Cells[5 * i + j] = cell;
                // The registry owns the cell from here on.
                QAccessible::registerAccessibleInterface(cell);
            }
    }
    ~TBoardAccessible() override {
        for (TCellAccessible* cell : Cells)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cell));
    }

    QWidget* Board() const { return widget(); }
    TCellAccessible* Cell(int i, int j) const { return Cells[5 * i + j]; }

    int childCount() const override { return 25; }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < 25 ? Cells[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int k = 0; k < 25; ++k)
            if (Cells[k] == child)
                return k;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (TCellAccessible* cell : Cells)
            if (cell->rect().contains(x, y))
                return cell;
        return nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        return row >= 0 && row < 5 && column >= 0 && column < 5 ? Cell(row, column) : nullptr;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override {
        return QCoreApplication::translate("TAccessibility", "stĺpec %1").arg(column + 1);
    }
    QString rowDescription(int row) const override {
        return QCoreApplication::translate("TAccessibility", "riadok %1").arg(row + 1);
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return 5; }
    int rowCount() const override { return 5; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    std::array<TCellAccessible*, 25> Cells{};
};

QAccessibleInterface* TCellAccessible::parent() const {
    return Board;
}

QAccessibleInterface* TCellAccessible::table() const {
    return Board;
}

QRect TCellAccessible::rect() const {
    const QWidget* board = Board->Board();
    const QPoint corner(BoardLeft + CellWidth * Column, BoardTop + CellHeight * Row);
    return QRect(board->mapToGlobal(corner), QSize(CellWidth, CellHeight));
}

QAccessible::State TCellAccessible::state() const {
    QAccessible::State state;
    state.readOnly = true;
    if (!Board->Board()->isVisible())
        state.invisible = true;
    return state;
}

// The waiting stone: its stone and where it enters. Its value is its slot,
// and setting it aims there as the pointer would; pressing it pushes it in,
// as a click on it does. Neither does anything while the pause picture
// covers the board or the computer is on move.
class TStoneAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TStoneAccessible(QWidget* stone) : QAccessibleWidget(stone, QAccessible::Button) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override {
        const THra* game = Game();
        return game ? QVariant(game->POZKAMENA()) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        bool number = false;
        const int slot = value.toInt(&number);
        if (number && slot >= 0 && slot <= 14)
            Main()->PlayerAimAt(slot);
    }
    QVariant maximumValue() const override { return 14; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        return TAccessibility::StoneText();
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction())
            Main()->PlayerPush();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TForm1* Main() const { return static_cast<TForm1*>(widget()->window()); }
};

// A player's points, named with the player: "Body Hráč1: 20".
class TPointsAccessible : public QAccessibleWidget {
public:
    TPointsAccessible(QWidget* points, QString nameLabel)
        : QAccessibleWidget(points, QAccessible::StaticText), NameLabel(std::move(nameLabel)) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const auto* points = static_cast<const QLabel*>(widget());
        const auto* name = points->window()->findChild<const QLabel*>(NameLabel);
        return QCoreApplication::translate("TAccessibility", "Body %1: %2")
            .arg(name ? name->text() : QString(), points->text());
    }

private:
    QString NameLabel;
};

QAccessibleInterface* Factory(const QString& key, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !qobject_cast<TForm1*>(widget->window()))
        return nullptr;
    const QString name = widget->objectName();
    if (key == QLatin1String("TImage") && name == QLatin1String("Image1"))
        return new TBoardAccessible(widget);
    if (key == QLatin1String("TImage") && name == QLatin1String("Image2"))
        return new TStoneAccessible(widget);
    if (key == QLatin1String("QLabel") && name == QLatin1String("Label1"))
        return new TPointsAccessible(widget, QStringLiteral("Label3"));
    if (key == QLatin1String("QLabel") && name == QLatin1String("Label2"))
        return new TPointsAccessible(widget, QStringLiteral("Label4"));
    if (key == QLatin1String("QWidget") && name == QLatin1String("Announcer"))
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    return nullptr;
}

} // namespace

void TAccessibility::InstallFactory() {
    QAccessible::installFactory(Factory);
}

QString TAccessibility::StoneName(int TYP) {
    switch (TYP) {
    case 0:
        return tr("guľa");
    case 1:
        return tr("trojuholník");
    case 2:
        return tr("štvorec");
    case 3:
        return tr("kosoštvorec");
    case 4:
        return tr("päťuholník");
    case 5:
        return tr("šesťuholník");
    case 6:
        return tr("hviezda");
    default:
        return tr("prázdne");
    }
}

QString TAccessibility::SlotName(int POZ) {
    if (IsTopSlot(POZ))
        return tr("zhora do stĺpca %1").arg(FedColumn(POZ) + 1);
    if (POZ < 5)
        return tr("zľava do riadku %1").arg(FedRow(POZ) + 1);
    return tr("sprava do riadku %1").arg(FedRow(POZ) + 1);
}

QString TAccessibility::CellName(int I, int J, int TYP) {
    return tr("riadok %1, stĺpec %2: %3").arg(I + 1).arg(J + 1).arg(StoneName(TYP));
}

QString TAccessibility::StoneText() {
    const THra* game = Game();
    if (!game)
        return tr("Kameň na ťahu");
    return tr("Kameň na ťahu: %1, %2")
        .arg(StoneName(game->TYPKAMENA()), SlotName(game->POZKAMENA()));
}

QString TAccessibility::MoveSummary(const QString& NAME, const std::vector<TBodovanie>& RUNS,
                                    const QString& NAME1, std::int32_t BODY1, const QString& NAME2,
                                    std::int32_t BODY2) {
    QString earned;
    if (RUNS.empty()) {
        earned = tr("bez bodov");
    } else {
        QStringList runs;
        std::int32_t sum = 0;
        for (const TBodovanie& run : RUNS) {
            runs << TScoreFeedback::Text(run.BODY, run.CISNTICE);
            sum += run.BODY;
        }
        earned = runs.join(QStringLiteral(", "));
        if (RUNS.size() > 1)
            earned = tr("%1, spolu %2").arg(earned).arg(sum);
    }
    // One pass, so that a name holding "%4" stays as it is.
    return tr("%1: %2. Body %3: %4, %5: %6.")
        .arg(NAME, earned, NAME1, QString::number(BODY1), NAME2, QString::number(BODY2));
}

TAccessibility::TAccessibility(TForm1& MAIN, TForm2& SETTINGS)
    : Main(MAIN), Announcer(new QWidget(MAIN.centralWidget())) {
    SETTINGS.Edit1->setAccessibleName(tr("Meno hráča 1"));
    SETTINGS.Edit2->setAccessibleName(tr("Meno hráča 2"));
    // The status draws nothing and takes no events; it lies beneath the
    // board image, so the window shows as before.
    Announcer->setObjectName(QStringLiteral("Announcer"));
    Announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
    Announcer->setGeometry(0, 0, 1, 1);
    Announcer->lower();
    Announcer->show();
    connect(&MAIN, &TForm1::StageDrawn, this, [this](const TKresba& drawing) {
        BoardShown(drawing.POLE);
        StoneShown();
    });
    connect(&MAIN, &TForm1::StoneAimed, this, &TAccessibility::StoneShown);
    connect(&MAIN, &TForm1::MoveBegun, this, [this] {
        Runs.clear();
        MoveUnderway = true;
    });
    connect(&MAIN, &TForm1::RunScored, this,
            [this](const TBodovanie& run) { Runs.push_back(run); });
    connect(&MAIN, &TForm1::TurnChanged, this, [this](const TStav& state) {
        BoardShown(state.POLE);
        StoneShown();
        MoveEnded(state, true);
    });
    connect(&MAIN, &TForm1::MatchEnded, this,
            [this](const TKoniec& result) { MoveEnded(result.STAV, false); });
    connect(&MAIN, &TForm1::GameReplaced, this, [this] {
        Runs.clear();
        MoveUnderway = false;
    });
}

TAccessibility::~TAccessibility() = default;

QString TAccessibility::Status() const {
    return Announcer->accessibleName();
}

void TAccessibility::MoveEnded(const TStav& state, bool goesOn) {
    // A new game's first turn ends no move.
    if (!MoveUnderway)
        return;
    MoveUnderway = false;
    const THra* game = Game();
    if (!game)
        return;
    const QString name1 = game->MENO(true);
    const QString name2 = game->MENO(false);
    // After the turn change the player on move is the other one; at the end
    // of the match the turn has changed too.
    QString text =
        MoveSummary(state.PRVY ? name2 : name1, Runs, name1, state.BODY1, name2, state.BODY2);
    if (goesOn)
        text += QLatin1Char(' ') + tr("Na ťahu: %1.").arg(state.PRVY ? name1 : name2);
    Runs.clear();
    if (Announcer->accessibleName() == text) {
        if (QAccessible::isActive())
            TellNameChanged(QAccessible::queryAccessibleInterface(Announcer));
    } else {
        Announcer->setAccessibleName(text);
    }
}

void TAccessibility::BoardShown(const TPole& board) {
    if (!QAccessible::isActive())
        return;
    auto* iface =
        static_cast<TBoardAccessible*>(QAccessible::queryAccessibleInterface(Main.Image1));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (BoardKnown && board[i][j] != Board[i][j])
                TellNameChanged(iface->Cell(i, j));
    Board = board;
    BoardKnown = true;
}

void TAccessibility::StoneShown() {
    if (!QAccessible::isActive())
        return;
    const QString text = StoneText();
    if (text == StoneTextShown)
        return;
    StoneTextShown = text;
    TellNameChanged(QAccessible::queryAccessibleInterface(Main.Image2));
}
