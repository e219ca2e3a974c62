// Ahead of the toolkit, whose macro Application would meet the enum value
// QAccessible::Application.
#include <QAccessible>
#include <QAccessibleWidget>

#include "access/accessibility.h"

#include "engine/hraunit.h"
#include "history/history.h"
#include "rules/boardgeometry.h"
#include "rules/screenlayout.h"
#include "toolkit/textfile.h"
#include "toolkit/timage.h"
#include "windows/replaywindow.h"
#include "windows/scorefeedback.h"
#include "windows/unit1.h"
#include "windows/unit2.h"
#include "windows/unit3.h"
#include "windows/unit4.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <array>
#include <exception>

namespace {

// The game on the main window, or none while a new one is being made.
const THra* Game() {
    return HRA1.get();
}

// The game that draws on the board: a replay's own, or the main window's.
const THra* GameOn(const QWidget* board) {
    if (const auto* replay = qobject_cast<const TReplayWindow*>(board->window()))
        return &replay->Game();
    return Game();
}

void TellNameChanged(QAccessibleInterface* iface) {
    QAccessibleEvent event(iface, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// A cell of one of the tables below, read-only, at its row and column; its
// name and place are its table's business.
class TTableCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TTableCellAccessible(QAccessibleInterface* table, int row, int column)
        : Table(table), Row(row), Column(column) {}

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return Table; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }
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
    QAccessibleInterface* table() const override { return Table; }

protected:
    QAccessibleInterface* Table;
    int Row;
    int Column;
};

// A table of a widget, read-only, whose cells are made with it, a row of
// `columns` after the other; rowCount() says how many of its rows are
// there. The registry owns the cells from their adding on.
class TTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    TTableAccessible(QWidget* widget, const QString& name, int columns)
        : QAccessibleWidget(widget, QAccessible::Table, name), Columns(columns) {}
    ~TTableAccessible() override {
        for (QAccessibleInterface* cell : Cells)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cell));
    }

    int childCount() const override { return Columns * rowCount(); }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < childCount() ? Cells[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int k = 0; k < childCount(); ++k)
            if (Cells[k] == child)
                return k;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int k = 0; k < childCount(); ++k)
            if (Cells[k]->rect().contains(x, y))
                return Cells[k];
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
        return row >= 0 && row < rowCount() && column >= 0 && column < Columns
                   ? Cells[Columns * row + column]
                   : nullptr;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Columns; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

protected:
    void AddCell(QAccessibleInterface* cell) {
        Cells.push_back(cell);
        QAccessible::registerAccessibleInterface(cell);
    }

    std::vector<QAccessibleInterface*> Cells;

private:
    int Columns;
};

class TBoardAccessible;

// One cell of the board: a table cell named by its place and its stone.
class TCellAccessible : public TTableCellAccessible {
public:
    TCellAccessible(TBoardAccessible* board, int row, int column);

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QString();
        return TAccessibility::CellName(Row, Column, BoardAt(Row, Column));
    }
    QRect rect() const override;
    int BoardAt(int row, int column) const;
    QAccessible::State state() const override;

private:
    TBoardAccessible* Board;
};

// The board image: a table of five rows and five columns of cells.
class TBoardAccessible : public TTableAccessible {
public:
    explicit TBoardAccessible(QWidget* board)
        : TTableAccessible(board, QCoreApplication::translate("TAccessibility", "Hracia plocha"),
                           5) {
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                AddCell(new TCellAccessible(this, i, j));
    }

    QWidget* Board() const { return widget(); }

    QString columnDescription(int column) const override {
        return QCoreApplication::translate("TAccessibility", "stĺpec %1").arg(column + 1);
    }
    QString rowDescription(int row) const override {
        return QCoreApplication::translate("TAccessibility", "riadok %1").arg(row + 1);
    }
    int rowCount() const override { return 5; }
};

TCellAccessible::TCellAccessible(TBoardAccessible* board, int row, int column)
    : TTableCellAccessible(board, row, column), Board(board) {}

int TCellAccessible::BoardAt(int row, int column) const {
    const THra* game = GameOn(Board->Board());
    return game ? game->PLOCHA()[row][column] : EmptyCell;
}

QRect TCellAccessible::rect() const {
    const QWidget* board = Board->Board();
    const QPoint corner(BoardLeft + CellWidth * Column, BoardTop + CellHeight * Row);
    return QRect(board->mapToGlobal(corner), QSize(CellWidth, CellHeight));
}

QAccessible::State TCellAccessible::state() const {
    QAccessible::State state = TTableCellAccessible::state();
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

// A menu item of the main window. Its press does what a click does: the
// click comes from the open menu, and opening it pauses the game ("Hra" and
// "Pomoc"), so the press opens the menu first where it is closed, then
// chooses the item as the keyboard would, which closes the menu again.
// Qt's own item only triggers the action: "Pokračovať" pressed on a game
// that goes on would pause it, and "História zápasov" would not pause.
class TMenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TMenuItemAccessible(QAction* action, QMenu* menu) : Action(action), Menu(menu) {}

    bool isValid() const override { return !Action.isNull() && !Menu.isNull(); }
    QObject* object() const override { return Action; }
    QWindow* window() const override { return Menu ? Menu->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(Menu);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return Action->text().remove(QLatin1Char('&'));
        if (t == QAccessible::Accelerator)
            return Action->shortcut().toString(QKeySequence::NativeText);
        return QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!Menu->isVisible())
            return QRect();
        const QRect place = Menu->actionGeometry(Action);
        return QRect(Menu->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        if (!Action->isEnabled())
            state.disabled = true;
        if (!Menu->isVisible() || !Action->isVisible())
            state.invisible = true;
        if (Menu->isVisible() && Menu->activeAction() == Action)
            state.focused = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction())
            Press();
    }
    QStringList keyBindingsForAction(const QString& action) const override {
        if (action != pressAction() || Action->shortcut().isEmpty())
            return {};
        return {Action->shortcut().toString(QKeySequence::NativeText)};
    }

private:
    void Press() {
        if (!Action->isEnabled())
            return;
        if (!Menu->isVisible()) {
            if (auto* bar = qobject_cast<QMenuBar*>(Menu->parentWidget()))
                bar->setActiveAction(Menu->menuAction());
        }
        if (!Menu->isVisible()) {
            // No menu bar to open it from: what opening it does, then the item.
            emit Menu->aboutToShow();
            Action->trigger();
            return;
        }
        Menu->setActiveAction(Action);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(Menu, &enter);
    }

    QPointer<QAction> Action;
    QPointer<QMenu> Menu;
};

// The main window's menu that holds the item, if the item opens no menu.
QMenu* MainWindowMenuOf(QAction* action) {
    if (action->menu() || action->isSeparator())
        return nullptr;
    for (QObject* owner : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner))
            if (menu->parentWidget() && qobject_cast<TForm1*>(menu->parentWidget()->window()))
                return menu;
    return nullptr;
}

// The history as the history window shows it: the rows of the history file
// that its table draws, read again each time the window is shown.
std::vector<std::array<QString, 3>> ShownHistory() {
    std::vector<std::array<QString, 3>> rows;
    try {
        // As the window, once the lines on their way are in the file.
        if (Form1)
            Form1->HistoryWriter().Wait();
        TTextFile file(HistoryFileName);
        file.Reset();
        while (!file.Eof() && static_cast<int>(rows.size()) < HistoryRows)
            rows.push_back(HistoryColumns(QString::fromUtf8(file.ReadLn())));
        file.Close();
    } catch (const std::exception&) {
        // The window shows the error box instead, and no row.
        rows.clear();
    }
    return rows;
}

class THistoryAccessible;

// One cell of the history: a match's first player, score or second player.
class THistoryCellAccessible : public TTableCellAccessible {
public:
    THistoryCellAccessible(THistoryAccessible* table, int row, int column);

    QString text(QAccessible::Text t) const override;
    QRect rect() const override;

private:
    THistoryAccessible* History;
};

// The history window's table: a row a match, newest first, with the first
// player's name, the score and the second player's name as the window
// writes them, under the headings of its picture.
class THistoryAccessible : public TTableAccessible {
public:
    explicit THistoryAccessible(QWidget* table)
        : TTableAccessible(table, QCoreApplication::translate("TAccessibility", "História zápasov"),
                           3),
          Watcher(new TShowWatcher(this, table->window())) {
        for (int row = 0; row < HistoryRows; ++row)
            for (int column = 0; column < 3; ++column)
                AddCell(new THistoryCellAccessible(this, row, column));
        Rows = ShownHistory();
    }
    ~THistoryAccessible() override { delete Watcher; }

    QString Text(int row, int column) const {
        return row < static_cast<int>(Rows.size()) ? Rows[row][column] : QString();
    }
    QWidget* Image() const { return widget(); }

    QString columnDescription(int column) const override {
        switch (column) {
        case 0:
            return QCoreApplication::translate("TAccessibility", "Hráč 1");
        case 1:
            return QCoreApplication::translate("TAccessibility", "Skóre");
        default:
            return QCoreApplication::translate("TAccessibility", "Hráč 2");
        }
    }
    QString rowDescription(int row) const override {
        return QCoreApplication::translate("TAccessibility", "zápas %1").arg(row + 1);
    }
    int rowCount() const override { return static_cast<int>(Rows.size()); }

private:
    // Reads the rows again once the window, just shown, has drawn them.
    class TShowWatcher : public QObject {
    public:
        TShowWatcher(THistoryAccessible* table, QWidget* window) : Table(table), Window(window) {
            window->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == Window && event->type() == QEvent::Show)
                QTimer::singleShot(0, this, [this] { Table->Reread(); });
            return QObject::eventFilter(watched, event);
        }

    private:
        THistoryAccessible* Table;
        QWidget* Window;
    };

    void Reread() {
        std::vector<std::array<QString, 3>> rows = ShownHistory();
        if (rows == Rows)
            return;
        const int before = rowCount();
        Rows = std::move(rows);
        QAccessibleTableModelChangeEvent change(this, QAccessibleTableModelChangeEvent::ModelReset);
        change.setFirstRow(0);
        change.setLastRow(std::max(before, rowCount()) - 1);
        QAccessible::updateAccessibility(&change);
        for (int k = 0; k < childCount(); ++k)
            TellNameChanged(Cells[k]);
    }

    std::vector<std::array<QString, 3>> Rows;
    TShowWatcher* Watcher;
};

THistoryCellAccessible::THistoryCellAccessible(THistoryAccessible* table, int row, int column)
    : TTableCellAccessible(table, row, column), History(table) {}

QString THistoryCellAccessible::text(QAccessible::Text t) const {
    return t == QAccessible::Name ? History->Text(Row, Column) : QString();
}

QRect THistoryCellAccessible::rect() const {
    const int left = HistoryColumnX[static_cast<std::size_t>(Column)];
    const int right = Column < 2 ? HistoryColumnX[static_cast<std::size_t>(Column) + 1]
                                 : History->Image()->width();
    const QPoint corner(left, HistoryFirstRowY + HistoryRowHeight * Row);
    return QRect(History->Image()->mapToGlobal(corner), QSize(right - left, HistoryRowHeight));
}

// The legend of the points on the left of the board's picture, where the
// background draws it: a list of the seven stones, each named with the
// points of its run of three ("guľa: 10 bodov").
constexpr QRect LegendPlace(15, 47, 66, 314);
constexpr int LegendFirstStoneY = 71;
constexpr int LegendStoneHeight = 41;

class TLegendItemAccessible : public QAccessibleInterface {
public:
    TLegendItemAccessible(QAccessibleInterface* legend, QWidget* widget, int type)
        : Legend(legend), Widget(widget), Type(type) {}

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return Legend; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QString();
        return QCoreApplication::translate("TAccessibility", "%1: %2 bodov")
            .arg(TAccessibility::StoneName(Type))
            .arg(RunPoints(3, Type, 1));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const QPoint corner(0, LegendFirstStoneY - LegendPlace.top() + LegendStoneHeight * Type);
        return QRect(Widget->mapToGlobal(corner), QSize(LegendPlace.width(), LegendStoneHeight));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        if (!Widget->isVisible())
            state.invisible = true;
        return state;
    }

private:
    QAccessibleInterface* Legend;
    QWidget* Widget;
    int Type;
};

class TLegendAccessible : public QAccessibleWidget {
public:
    explicit TLegendAccessible(QWidget* legend)
        : QAccessibleWidget(legend, QAccessible::List,
                            QCoreApplication::translate("TAccessibility", "Body za rad troch")) {
        for (int type = 0; type < 7; ++type) {
            Items[type] = new TLegendItemAccessible(this, legend, type);
            QAccessible::registerAccessibleInterface(Items[type]);
        }
    }
    ~TLegendAccessible() override {
        for (TLegendItemAccessible* item : Items)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(item));
    }
    int childCount() const override { return 7; }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < 7 ? Items[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int k = 0; k < 7; ++k)
            if (Items[k] == child)
                return k;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (TLegendItemAccessible* item : Items)
            if (item->rect().contains(x, y))
                return item;
        return nullptr;
    }

private:
    std::array<TLegendItemAccessible*, 7> Items{};
};

QAccessibleInterface* Factory(const QString& key, QObject* object) {
    if (auto* action = qobject_cast<QAction*>(object)) {
        QMenu* menu = MainWindowMenuOf(action);
        return menu ? new TMenuItemAccessible(action, menu) : nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && key == QLatin1String("TImage") &&
        widget->objectName() == QLatin1String("Image1") && qobject_cast<TForm3*>(widget->window()))
        return new THistoryAccessible(widget);
    if (widget && qobject_cast<TReplayWindow*>(widget->window())) {
        // A replay's board is read as the main window's, and its status too.
        if (key == QLatin1String("TImage") && widget->objectName() == QLatin1String("Image1"))
            return new TBoardAccessible(widget);
        if (key == QLatin1String("QWidget") && widget->objectName() == QLatin1String("Announcer"))
            return new QAccessibleWidget(widget, QAccessible::StatusBar);
        return nullptr;
    }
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
    if (key == QLatin1String("QWidget") && name == QLatin1String("Legend"))
        return new TLegendAccessible(widget);
    return nullptr;
}

} // namespace

void TAccessibility::InstallFactory() {
    QAccessible::installFactory(Factory);
}

QString TAccessibility::StoneName(int TYP) {
    // The stones' names are the rules window's.
    return TYP >= 0 && TYP < 7 ? TForm4::StoneName(TYP) : tr("prázdne");
}

QString TAccessibility::SlotName(int POZ) {
    return TForm4::SlotName(POZ);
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
    // The game in place was made before: its board is the one the cells tell
    // until its first move.
    if (HRA1)
        BoardShown(HRA1->PLOCHA());
    connect(&MAIN, &TForm1::StageDrawn, this, [this](const TKresba& drawing) {
        BoardShown(drawing.POLE);
        StoneShown();
    });
    connect(&MAIN, &TForm1::StoneAimed, this, &TAccessibility::StoneShown);
    connect(&MAIN, &TForm1::MoveBegun, this, [this](const TTah& move) {
        Runs.clear();
        MoveUnderway = true;
        MoveShown(move);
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
    connect(&MAIN, &TForm1::MovesTakenBack, this, &TAccessibility::TakenBack);
    connect(&MAIN, &TForm1::GameReplaced, this, [this] {
        Runs.clear();
        MoveUnderway = false;
        GameStarted();
    });
    connect(&MAIN, &TForm1::PauseChanged, this, &TAccessibility::PauseShown);
    MakeLegend();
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
    else
        // The lead is at least the winning difference, so the totals differ.
        text += QLatin1Char(' ') + tr("Vyhral %1.").arg(state.BODY1 > state.BODY2 ? name1 : name2) +
                QLatin1Char(' ') + Main.Label6->text();
    Runs.clear();
    Tell(text);
}

QString TAccessibility::MoveText(const QString& NAME, int POZ, int TYP) {
    return tr("%1 vkladá: %2, %3.").arg(NAME, StoneName(TYP), SlotName(POZ));
}

void TAccessibility::MoveShown(const TTah& move) {
    // Whoever made it, from the board, the keys, the reader, the move clock
    // or as the computer: the move is heard as it begins.
    const THra* game = Game();
    if (game)
        Tell(MoveText(game->MENO(game->STAV().PRVY), move.POZ, move.TYP));
}

void TAccessibility::TakenBack(int count) {
    const THra* game = Game();
    if (!game)
        return;
    const TStav state = game->STAV();
    const QString name1 = game->MENO(true);
    const QString name2 = game->MENO(false);
    // One pass, so that a name holding "%4" stays as it is.
    Tell(tr("Vrátené ťahy: %1. Body %2: %3, %4: %5. Na ťahu: %6.")
             .arg(QString::number(count), name1, QString::number(state.BODY1), name2,
                  QString::number(state.BODY2), state.PRVY ? name1 : name2));
}

void TAccessibility::Tell(const QString& text) {
    if (Announcer->accessibleName() == text) {
        if (QAccessible::isActive())
            TellNameChanged(QAccessible::queryAccessibleInterface(Announcer));
    } else {
        Announcer->setAccessibleName(text);
    }
}

void TAccessibility::GameStarted() {
    const THra* game = Game();
    if (!game)
        return;
    Tell(
        tr("Nová hra. Na ťahu: %1.").arg(game->STAV().PRVY ? game->MENO(true) : game->MENO(false)));
}

void TAccessibility::PauseShown(bool paused, bool clockForcesMove) {
    const THra* game = Game();
    if (paused)
        Tell(clockForcesMove
                 ? tr("Hra je pozastavená, čas na ťah však beží.")
                 : tr("Hra je pozastavená. Pokračuje kláves P alebo Hra → Pokračovať."));
    else if (game && !game->KONIEC)
        Tell(tr("Hra pokračuje. Na ťahu: %1.")
                 .arg(game->STAV().PRVY ? game->MENO(true) : game->MENO(false)));
    else
        Tell(tr("Hra pokračuje."));
}

void TAccessibility::MakeLegend() {
    // Like the status, it draws nothing, beneath the board image where the
    // background shows the legend.
    auto* legend = new QWidget(Main.centralWidget());
    legend->setObjectName(QStringLiteral("Legend"));
    legend->setAttribute(Qt::WA_TransparentForMouseEvents);
    legend->setGeometry(
        QRect(Main.Image1->mapTo(Main.centralWidget(), LegendPlace.topLeft()), LegendPlace.size()));
    legend->lower();
    legend->show();
}

void TAccessibility::BoardShown(const TPole& board) {
    // The board is followed whether or not a screen reader listens, so that
    // one that comes later hears only what changes from then on.
    if (BoardKnown && QAccessible::isActive()) {
        auto* iface =
            static_cast<TBoardAccessible*>(QAccessible::queryAccessibleInterface(Main.Image1));
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                if (board[i][j] != Board[i][j])
                    TellNameChanged(iface->cellAt(i, j));
    }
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
