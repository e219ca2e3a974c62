// What Qt's accessibility gives a screen reader, read in the process through
// the interfaces the bridge reads: the board's table and its cells, the
// waiting stone's name, slot and actions, the points' and the name edits'
// names, and the status after each move. tests/atspi/accessibility_check.py
// reads the same over AT-SPI from the installed game.

// Ahead of the toolkit, whose macro Application would meet the enum value
// QAccessible::Application.
#include <QAccessible>

#include "access/accessibility.h"
#include "history/history.h"
#include "testsupport.h"
#include "toolkit/tlabel.h"
#include "windows/unit4.h"
#include "windows/unit5.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>

// Lets a vector of runs be a column of moveSummary's data table, whose cells are kept as
// QVariants.
Q_DECLARE_METATYPE(std::vector<TBodovanie>)

namespace {

// Stops the whole run when an object has no interface, so callers can chain calls on the result
// without a null check. Qt keeps the interface and frees it, so no caller deletes it.
QAccessibleInterface* Of(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

QString Name(QAccessibleInterface* iface) {
    return iface->text(QAccessible::Name);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    // Runs once, ahead of every query: Qt keeps the interface it first makes for an object, so one
    // asked for before the factory is in place would stay a plain one.
    void initTestCase() { TAccessibility::InstallFactory(); }
    // Every test function and data row gets its own set. The folder comes first because it becomes
    // the working directory the windows are made in; TAccessibility comes last because it is given
    // references to both forms, which must exist by then.
    void init() {
        Dir = std::make_unique<TGameDir>();
        Forms = std::make_unique<TForms>();
        Accessibility = std::make_unique<TAccessibility>(*Form1, *Form2);
    }
    // Undoes init() backwards: TAccessibility goes while the forms it was given still live, and
    // the folder last, as its destruction switches the working directory back.
    void cleanup() {
        Accessibility.reset();
        Forms.reset();
        Dir.reset();
    }

    void boardIsATableOfNamedCells();
    void stoneTellsItsStoneAndSlot_data();
    void stoneTellsItsStoneAndSlot();
    void stoneAimsAndPushesAsThePointerDoes();
    void pointsAndNameEditsHaveNames();
    void statusTellsEachMove();
    void statusFollowsTheGamesSignals();
    void moveSummary_data();
    void moveSummary();
    void pauseIsTold();
    void menuItemsPressedAsClicked_data();
    void menuItemsPressedAsClicked();
    void historyIsATableOfMatches();
    void legendNamesTheStonesPoints();

private:
    std::unique_ptr<TGameDir> Dir;
    std::unique_ptr<TForms> Forms;
    std::unique_ptr<TAccessibility> Accessibility;
};

void TestAccessibility::boardIsATableOfNamedCells() {
    // The board holds all seven stone types and empty cells, so every word a cell's name can end
    // with is compared at least once.
    THraTestAccess::SetBoard(*HRA1, ParseBoard("...6./0123./45612/30124/56213"));
    QAccessibleInterface* board = Of(Form1->Image1);
    QCOMPARE(board->role(), QAccessible::Table);
    QCOMPARE(Name(board), QString("Hracia plocha"));
    QAccessibleTableInterface* table = board->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(table->columnCount(), 5);
    QCOMPARE(board->childCount(), 25);

    // Row by row, as the board above holds them.
    const QStringList expected = {
        "riadok 1, stĺpec 1: prázdne",     "riadok 1, stĺpec 2: prázdne",
        "riadok 1, stĺpec 3: prázdne",     "riadok 1, stĺpec 4: hviezda",
        "riadok 1, stĺpec 5: prázdne",     "riadok 2, stĺpec 1: guľa",
        "riadok 2, stĺpec 2: trojuholník", "riadok 2, stĺpec 3: štvorec",
        "riadok 2, stĺpec 4: kosoštvorec", "riadok 2, stĺpec 5: prázdne",
        "riadok 3, stĺpec 1: päťuholník",  "riadok 3, stĺpec 2: šesťuholník",
        "riadok 3, stĺpec 3: hviezda",     "riadok 3, stĺpec 4: trojuholník",
        "riadok 3, stĺpec 5: štvorec",     "riadok 4, stĺpec 1: kosoštvorec",
        "riadok 4, stĺpec 2: guľa",        "riadok 4, stĺpec 3: trojuholník",
        "riadok 4, stĺpec 4: štvorec",     "riadok 4, stĺpec 5: päťuholník",
        "riadok 5, stĺpec 1: šesťuholník", "riadok 5, stĺpec 2: hviezda",
        "riadok 5, stĺpec 3: štvorec",     "riadok 5, stĺpec 4: trojuholník",
        "riadok 5, stĺpec 5: kosoštvorec"};
    // Interfaces give their places in screen coordinates, so the image's corner on the screen is
    // added to each cell's place in the image.
    const QPoint origin = Form1->Image1->mapToGlobal(QPoint(0, 0));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            QAccessibleInterface* cell = table->cellAt(i, j);
            QVERIFY(cell);
            // The table and the child list must lead to the very same interface, since pointers
            // are compared. Children count row by row: i = 2, j = 3 gives child 13, "riadok 3,
            // stĺpec 4: trojuholník".
            QCOMPARE(board->child(5 * i + j), cell);
            QCOMPARE(board->indexOfChild(cell), 5 * i + j);
            QCOMPARE(cell->parent(), board);
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(Name(cell), expected[5 * i + j]);
            QCOMPARE(cell->tableCellInterface()->rowIndex(), i);
            QCOMPARE(cell->tableCellInterface()->columnIndex(), j);
            // Cells are 50 wide and 59 high, the first at (193, 66) of the image. For i = 2, j = 3
            // the corner is (193 + 150, 66 + 118) = (343, 184).
            const QRect place(origin + QPoint(193 + 50 * j, 66 + 59 * i), QSize(50, 59));
            QCOMPARE(cell->rect(), place);
            QCOMPARE(board->childAt(place.center().x(), place.center().y()), cell);
        }
}

// Slots run round the board from the bottom left: 0 to 4 go up the left side (row 5 - slot), 5 to
// 9 along the top (column slot - 4), 10 to 14 down the right side (row slot - 9). Slot 8 is thus
// column 4 and slot 14 is row 5. The data takes both ends of each side, where a reversed or
// shifted count would show.
void TestAccessibility::stoneTellsItsStoneAndSlot_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("right, bottom row") << 14 << 0 << "Kameň na ťahu: guľa, sprava do riadku 5";
    QTest::newRow("right, top row") << 10 << 1 << "Kameň na ťahu: trojuholník, sprava do riadku 1";
    QTest::newRow("left, bottom row") << 0 << 2 << "Kameň na ťahu: štvorec, zľava do riadku 5";
    QTest::newRow("left, top row") << 4 << 3 << "Kameň na ťahu: kosoštvorec, zľava do riadku 1";
    QTest::newRow("top, left column") << 5 << 4 << "Kameň na ťahu: päťuholník, zhora do stĺpca 1";
    QTest::newRow("top, fourth column")
        << 8 << 5 << "Kameň na ťahu: šesťuholník, zhora do stĺpca 4";
    QTest::newRow("top, right column") << 9 << 6 << "Kameň na ťahu: hviezda, zhora do stĺpca 5";
}

void TestAccessibility::stoneTellsItsStoneAndSlot() {
    QFETCH(int, slot);
    QFETCH(int, type);
    QFETCH(QString, name);
    THraTestAccess::SetStoneType(*HRA1, type);
    HRA1->NASTAVKAMEN(slot);
    QAccessibleInterface* stone = Of(Form1->Image2);
    QCOMPARE(Name(stone), name);
    // The name words the slot as a side and a row or column; the value gives the same slot as its
    // bare number.
    QCOMPARE(stone->valueInterface()->currentValue().toInt(), slot);
}

void TestAccessibility::stoneAimsAndPushesAsThePointerDoes() {
    QAccessibleInterface* stone = Of(Form1->Image2);
    QAccessibleValueInterface* value = stone->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 14);
    // Leaves the stone in slot 14, which the check during the pause below counts on.
    for (int slot = 0; slot < 15; ++slot) {
        value->setCurrentValue(slot);
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), slot);
    }
    // Paused, the pause picture takes the pointer: the stone stays.
    HRA1->PAUZA();
    // An ignored setting leaves the 14 from the loop; 7 would mean the stone moved in spite of the
    // pause.
    value->setCurrentValue(7);
    QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 14);
    stone->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A push starts Timer1, so a stopped timer shows that the press did nothing.
    QVERIFY(!Form1->Timer1->Enabled());
    // The second call lifts the pause; without it the aim and the press below would be ignored
    // too.
    HRA1->PAUZA();

    QCOMPARE(stone->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::pressAction()});
    // The same two calls that had no effect during the pause now aim and start the move.
    value->setCurrentValue(7);
    stone->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(HRA1->KLIK);
    QVERIFY(Form1->Timer1->Enabled());
    // During the move the pointer does not aim.
    TickUntilMoveEnds();
}

void TestAccessibility::pointsAndNameEditsHaveNames() {
    QCOMPARE(Name(Of(Form1->Label1)), QString("Body Hráč1: 0"));
    QCOMPARE(Name(Of(Form1->Label2)), QString("Body Hráč2: 0"));
    // The names are put together from the captions as they stand: the 20 appears in Label1's own
    // name, while Label4 holds the second player's name and so changes the name of Label2.
    SetCaption(Form1->Label1, "20");
    SetCaption(Form1->Label4, "Anna");
    QCOMPARE(Name(Of(Form1->Label1)), QString("Body Hráč1: 20"));
    QCOMPARE(Name(Of(Form1->Label2)), QString("Body Anna: 0"));

    QCOMPARE(Name(Of(Form2->Edit1)), QString("Meno hráča 1"));
    QCOMPARE(Name(Of(Form2->Edit2)), QString("Meno hráča 2"));
    // What is typed in the edit is its value, apart from its name, so a reader can tell the field
    // from its content.
    QCOMPARE(Of(Form2->Edit1)->text(QAccessible::Value), QString("Hráč1"));
}

void TestAccessibility::statusTellsEachMove() {
    QAccessibleInterface* status = nullptr;
    for (int k = 0; k < Of(Form1->centralWidget())->childCount(); ++k)
        if (Of(Form1->centralWidget())->child(k)->role() == QAccessible::StatusBar)
            status = Of(Form1->centralWidget())->child(k);
    QVERIFY(status);
    QCOMPARE(Name(status), QString());

    // Player 1 drops a triangle onto two in column 3: a run of three, 20
    // points, and nothing falls into a run after it.
    THraTestAccess::SetBoard(*HRA1, WithColumn(2, "..110"));
    THraTestAccess::SetPlayerOneOnMove(*HRA1, true);
    THraTestAccess::SetStoneType(*HRA1, 1);
    QAccessibleInterface* stone = Of(Form1->Image2);
    stone->valueInterface()->setCurrentValue(7);
    stone->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    TickUntilMoveEnds();
    QCoreApplication::processEvents();
    QCOMPARE(THraTestAccess::Points1(*HRA1), 20);
    QCOMPARE(Name(status), QString("Hráč1: +20. Body Hráč1: 20, Hráč2: 0. Na ťahu: Hráč2."));
    QCOMPARE(Accessibility->Status(), Name(status));

    // Player 2's star lands on the gap left: no run.
    THraTestAccess::SetStoneType(*HRA1, 6);
    stone->valueInterface()->setCurrentValue(7);
    stone->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    TickUntilMoveEnds();
    QCoreApplication::processEvents();
    QCOMPARE(Name(status), QString("Hráč2: bez bodov. Body Hráč1: 20, Hráč2: 0. Na ťahu: Hráč1."));

    // A new game tells who is on move, and nothing of the last game's moves.
    Form1->Novahra();
    QCoreApplication::processEvents();
    QCOMPARE(Name(status), QString("Nová hra. Na ťahu: %1.")
                               .arg(THraTestAccess::PlayerOneOnMove(*HRA1) ? "Hráč1" : "Hráč2"));
}

// The status follows the game through the main window's signals alone.
void TestAccessibility::statusFollowsTheGamesSignals() {
    Form1->hide();
    TStav state = HRA1->STAV();
    state.PRVY = false;
    state.BODY1 = 20;
    state.BODY2 = 0;
    // A turn with no move before it tells nothing.
    emit Form1->TurnChanged(state);
    QCOMPARE(Accessibility->Status(), QString());
    emit Form1->MoveBegun({7, 1, 1200, "1 0"});
    emit Form1->RunScored({20, 1, true, 20, 0});
    emit Form1->TurnChanged(state);
    QCOMPARE(Accessibility->Status(),
             QString("Hráč1: +20. Body Hráč1: 20, Hráč2: 0. Na ťahu: Hráč2."));
    // The end of the match names no one on move.
    emit Form1->MoveBegun({3, 6, 800, "1 0"});
    state.PRVY = true;
    emit Form1->MatchEnded({"Hráč1", "20", "0", "Hráč2", state});
    QCOMPARE(Accessibility->Status(),
             QString("Hráč2: bez bodov. Body Hráč1: 20, Hráč2: 0. Vyhral Hráč1. Ďalší zápas začne "
                     "Nová hra (Ctrl+N)."));
}

void TestAccessibility::moveSummary_data() {
    QTest::addColumn<std::vector<TBodovanie>>("runs");
    QTest::addColumn<QString>("text");
    QTest::newRow("no run") << std::vector<TBodovanie>{}
                            << "Anna: bez bodov. Body Anna: 0, Ben: 40.";
    QTest::newRow("one run") << std::vector<TBodovanie>{{150, 1, true, 150, 40}}
                             << "Anna: +150. Body Anna: 150, Ben: 40.";
    // Each run's points already include its factor, so the sum is 20 + 80 + 90 = 190 and ×2 and ×3
    // are only told. The first run has no factor, and "spolu" comes only with more than one run.
    QTest::newRow("a chain of three")
        << std::vector<TBodovanie>{{20, 1, true, 20, 40},
                                   {80, 2, true, 100, 40},
                                   {90, 3, true, 190, 40}}
        << "Anna: +20, +80 ×2, +90 ×3, spolu 190. Body Anna: 190, Ben: 40.";
}

void TestAccessibility::moveSummary() {
    QFETCH(std::vector<TBodovanie>, runs);
    QFETCH(QString, text);
    // The last run carries the total after the whole move. An empty list has no last element to
    // read, so player 1 then stands at 0, as the "no run" text expects.
    const std::int32_t one = runs.empty() ? 0 : runs.back().BODY1;
    // "Anna" is passed twice, once as the player who moved and once as player 1.
    QCOMPARE(TAccessibility::MoveSummary("Anna", runs, "Anna", one, "Ben", 40), text);
}

// The pause and its end, however they came, are told with who is on move.
void TestAccessibility::pauseIsTold() {
    const QString onMove = THraTestAccess::PlayerOneOnMove(*HRA1) ? "Hráč1" : "Hráč2";
    const QString paused =
        QString::fromUtf8("Hra je pozastavená. Pokračuje kláves P alebo Hra → Pokračovať.");
    Form1->FormKeyUp(Qt::Key_P);
    QCOMPARE(Accessibility->Status(), paused);
    Form1->FormKeyUp(Qt::Key_P);
    QCOMPARE(Accessibility->Status(), QString("Hra pokračuje. Na ťahu: %1.").arg(onMove));
    // Opening a menu pauses; Pokračovať goes on.
    Form1->MenuItem1Click();
    QCOMPARE(Accessibility->Status(), paused);
    Form1->MenuItem4->trigger();
    QCOMPARE(Accessibility->Status(), QString("Hra pokračuje. Na ťahu: %1.").arg(onMove));
    // With a move clock: P while a stone goes in, which stops the clock,
    // starts the clock behind the pause picture.
    Form1->Timer2->Tag = 5;
    Form1->Novahra();
    Form1->Image1Click();
    Form1->FormKeyUp(Qt::Key_P);
    QVERIFY(Form1->Timer2->Enabled() && !Form1->Image6->isHidden());
    QCOMPARE(Accessibility->Status(),
             QString::fromUtf8("Hra je pozastavená, čas na ťah však beží."));
}

namespace {
// What choosing a menu item left: the pause, the clock, the menu and the
// windows open, new games begun.
QString Outcome(int gamesBegun) {
    QStringList shown;
    const auto note = [&](const char* name, const QWidget* window) {
        if (window && window->isVisible())
            shown << name;
    };
    note("main", Form1);
    note("menu", Form1->MenuItem1);
    note("help menu", Form1->MenuItem6);
    note("settings", Form2);
    note("history", Form3);
    note("rules", Form1->Form4.get());
    note("about", Form1->Form5.get());
    return QString("paused %1, clock %2, games %3, shown %4")
        .arg(!Form1->Image6->isHidden())
        .arg(Form1->Timer2->Enabled())
        .arg(gamesBegun)
        .arg(shown.join(' '));
}

QMenu* MenuOf(const QString& item) {
    for (QMenu* menu : {Form1->MenuItem1, Form1->MenuItem6})
        for (QAction* action : menu->actions())
            if (action->text().remove('&') == item)
                return menu;
    return nullptr;
}

QAction* ItemOf(const QString& item) {
    for (QAction* action : MenuOf(item)->actions())
        if (action->text().remove('&') == item)
            return action;
    return nullptr;
}
} // namespace

// A menu item pressed through its accessible action leaves the game as a
// click on it in its open menu does: opening the menu pauses, and the item
// chosen closes it.
void TestAccessibility::menuItemsPressedAsClicked_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("pausedBefore");
    QTest::addColumn<bool>("menuOpen");
    QTest::newRow("Pokračovať, game going on") << "Pokračovať" << false << false;
    QTest::newRow("Pokračovať, paused by P") << "Pokračovať" << true << false;
    QTest::newRow("Pokračovať, menu open") << "Pokračovať" << false << true;
    QTest::newRow("Nová hra") << "Nová hra" << false << false;
    QTest::newRow("Nová hra, paused by P") << "Nová hra" << true << false;
    QTest::newRow("História zápasov") << "História zápasov" << false << false;
    QTest::newRow("Otvoriť zápas...") << "Otvoriť zápas..." << false << false;
    QTest::newRow("Uložiť zápas..., menu open") << "Uložiť zápas..." << false << true;
    QTest::newRow("Nastavenia, menu open") << "Nastavenia" << false << true;
    QTest::newRow("Pravidlá hry") << "Pravidlá hry" << false << false;
    QTest::newRow("O hre") << "O hre" << false << false;
    QTest::newRow("Koniec") << "Koniec" << false << false;
}

void TestAccessibility::menuItemsPressedAsClicked() {
    QFETCH(QString, item);
    QFETCH(bool, pausedBefore);
    QFETCH(bool, menuOpen);
    // A move clock, so that the pause shows in the clock too.
    const auto start = [&] {
        Form1->Timer2->Tag = 5;
        Form1->Novahra();
        if (pausedBefore)
            Form1->FormKeyUp(Qt::Key_P);
    };
    const auto open = [&](QMenu* menu) {
        Form1->MainMenu1->setActiveAction(menu->menuAction());
        QTRY_VERIFY(menu->isVisible());
    };

    // The click, in the menu opened from the bar.
    start();
    QSignalSpy clickedGames(Form1, &TForm1::GameReplaced);
    QMenu* menu = MenuOf(item);
    QVERIFY(menu);
    open(menu);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(ItemOf(item)).center());
    QTRY_VERIFY(!menu->isVisible());
    const QString clicked = Outcome(int(clickedGames.count()));

    // The same through the accessible action, with the menu as the row has it.
    cleanup();
    init();
    start();
    QSignalSpy pressedGames(Form1, &TForm1::GameReplaced);
    menu = MenuOf(item);
    if (menuOpen)
        open(menu);
    QAccessibleInterface* iface = nullptr;
    QAccessibleInterface* list = Of(menu);
    for (int k = 0; k < list->childCount(); ++k)
        if (Name(list->child(k)) == item)
            iface = list->child(k);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::MenuItem);
    QCOMPARE(iface->parent(), list);
    QCOMPARE(list->indexOfChild(iface), int(menu->actions().indexOf(ItemOf(item))));
    QCOMPARE(iface->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::pressAction()});
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(Outcome(int(pressedGames.count())), clicked);
}

// The history window's table: a row a match, newest first, each cell as the
// window writes it; shown again, it reads the file again.
void TestAccessibility::historyIsATableOfMatches() {
    Dir->Write("Historiazapasov.txt",
               QByteArray::fromStdString(HistoryLine("Anna", "300", "120", "Ben Bo") + "\n" +
                                         HistoryLine("Hráč1", "40", "340", "Hráč2") + "\n"));
    Form1->MenuItem5->trigger();
    QVERIFY(Form3->isVisible());
    QAccessibleInterface* table = Of(Form3->Image1);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(Name(table), QString("História zápasov"));
    QAccessibleTableInterface* rows = table->tableInterface();
    QVERIFY(rows);
    QCOMPARE(rows->columnCount(), 3);
    QCOMPARE(rows->columnDescription(0), QString("Hráč 1"));
    QCOMPARE(rows->columnDescription(1), QString("Skóre"));
    QCOMPARE(rows->columnDescription(2), QString("Hráč 2"));
    const auto read = [&] {
        QStringList lines;
        for (int row = 0; row < rows->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 3; ++column) {
                QAccessibleInterface* cell = rows->cellAt(row, column);
                if (!cell || cell->parent() != table || cell->role() != QAccessible::Cell ||
                    table->child(3 * row + column) != cell)
                    return QStringList{"a cell out of its place"};
                cells << Name(cell);
            }
            lines << cells.join(" | ");
        }
        return lines;
    };
    QCOMPARE(read(), (QStringList{"Anna | 300:120 | Ben_Bo", "Hráč1 | 40:340 | Hráč2"}));
    QCOMPARE(table->childCount(), 6);
    // Each cell where the window draws it.
    const QRect score = rows->cellAt(1, 1)->rect();
    QCOMPARE(score, QRect(Form3->Image1->mapToGlobal(QPoint(100, 29 + 24)), QSize(75, 24)));
    QCOMPARE(table->childAt(score.center().x(), score.center().y()), rows->cellAt(1, 1));

    // A match ended meanwhile: the window, shown again, shows it first.
    Form3->close();
    Dir->Write("Historiazapasov.txt",
               QByteArray::fromStdString(HistoryLine("Cyril", "0", "300", "Dana") + "\n") +
                   Dir->Read("Historiazapasov.txt"));
    Form1->MenuItem5->trigger();
    QTRY_COMPARE(rows->rowCount(), 3);
    QCOMPARE(read(), (QStringList{"Cyril | 0:300 | Dana", "Anna | 300:120 | Ben_Bo",
                                  "Hráč1 | 40:340 | Hráč2"}));
    // With no history file the window shows no row, and neither does the table.
    Form3->close();
    Dir->Remove("Historiazapasov.txt");
    TModalCatcher catcher;
    Form1->MenuItem5->trigger();
    QTRY_COMPARE(rows->rowCount(), 0);
    QCOMPARE(table->childCount(), 0);
}

// The legend on the left of the board: each stone with the points of its run
// of three, where the picture shows it.
void TestAccessibility::legendNamesTheStonesPoints() {
    auto* widget = Form1->findChild<QWidget*>("Legend");
    QVERIFY(widget);
    QAccessibleInterface* legend = Of(widget);
    QCOMPARE(legend->role(), QAccessible::List);
    QCOMPARE(Name(legend), QString("Body za rad troch"));
    QCOMPARE(legend->childCount(), 7);
    const QStringList expected = {"guľa: 10 bodov",       "trojuholník: 20 bodov",
                                  "štvorec: 30 bodov",    "kosoštvorec: 40 bodov",
                                  "päťuholník: 70 bodov", "šesťuholník: 100 bodov",
                                  "hviezda: 150 bodov"};
    const QPoint board = Form1->Image1->mapToGlobal(QPoint(0, 0));
    for (int type = 0; type < 7; ++type) {
        QAccessibleInterface* stone = legend->child(type);
        QCOMPARE(stone->role(), QAccessible::ListItem);
        QCOMPARE(Name(stone), expected[type]);
        QCOMPARE(stone->parent(), legend);
        QCOMPARE(stone->rect(), QRect(board + QPoint(15, 71 + 41 * type), QSize(66, 41)));
    }
    // It takes no click and draws nothing: the board above it does.
    QCOMPARE(Form1->centralWidget()->childAt(
                 Form1->Image1->mapTo(Form1->centralWidget(), QPoint(40, 100))),
             Form1->Image1);
}

TARVELO_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
