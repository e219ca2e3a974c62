#include "testsupport.h"

#include "app/options.h"
#include "computer/computer.h"
#include "computer/opponent.h"
#include "keeper/matchkeeper.h"
#include "toolkit/tlabel.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <map>
#include <optional>

namespace {
const QString Pocitac = QString::fromUtf8("Počítač");

// The client area of each container, in its own coordinates: the group boxes
// keep a 2-pixel border and their caption band above the client.
QRect ClientOf(const QString& container) {
    static const std::map<QString, QSize> clients = {{"GroupBox1", {181, 67}},
                                                     {"RadioGroup1", {172, 115}},
                                                     {"RadioGroup2", {181, 83}},
                                                     {"RadioGroup4", {181, 67}},
                                                     {"RadioGroup3", {181, 107}}};
    const auto found = clients.find(container);
    if (found == clients.end())
        return Form2->rect();
    const QSize outer = Form2->findChild<QWidget*>(container)->size();
    const QSize client = found->second;
    const int border = (outer.width() - client.width()) / 2;
    return QRect(QPoint(border, outer.height() - client.height() - border), client);
}

QString TextOf(const QWidget* control) {
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return {};
}

QRadioButton* Option(const QString& name) {
    return Form2->findChild<QRadioButton*>(name);
}

// A click on the option's indicator, where a click always hits the button.
void Choose(const QString& name) {
    QRadioButton* option = Option(name);
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

void ShowSettings() {
    Form1->MenuItem1Click(); // the menu opens on the way to "Nastavenia"
    Form1->MenuItem2->trigger();
}

void PressOk() {
    QTest::mouseClick(Form2->Button1, Qt::LeftButton);
}

void NewGameFromTheMenu() {
    Form1->MenuItem1Click();
    Form1->MenuItem3->trigger();
}

// Types the text key by key; a letter with no key of its own comes as the
// text of an unnamed key, as from a keyboard layout that has it.
void Type(QLineEdit* edit, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Replaces an edit's text by typing, as the player does.
void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    Type(edit, text);
}

// A game with a limit of 10 whose dialog has since been set to no limit and
// closed: from its next move on the game's own clock runs and is shown.
void TimedGameWithNoLimitChecked() {
    ShowSettings();
    Choose("RadioButton3");
    PressOk();
    ShowSettings();
    Choose("RadioButton1");
    Form2->close();
    Form1->MenuItem4->trigger();
    Form1->Image1Click();
    TickUntilMoveEnds();
}
} // namespace

// The settings dialog: its layout and start states, the names, the move
// limit and the winning difference it hands to the next game, and what its
// close box leaves behind.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("checked");
        const auto row = [](const char* name, const char* parent, const QString& text,
                            bool checked = false) {
            QTest::newRow(name) << QString(name) << QString(parent) << text << checked;
        };
        row("GroupBox1", "TForm2", "Mená Hráčov");
        row("Edit1", "GroupBox1", "Hráč1");
        row("Edit2", "GroupBox1", "Hráč2");
        row("RadioGroup1", "TForm2", "Časový limit na ťah");
        row("RadioButton1", "RadioGroup1", "Bez časového limitu", true);
        row("RadioButton2", "RadioGroup1", "5 sekúnd");
        row("RadioButton3", "RadioGroup1", "10 sekúnd");
        row("RadioButton7", "RadioGroup1", "15 sekúnd");
        row("RadioGroup2", "TForm2", "Bodový rozdiel na výhru");
        row("RadioButton4", "RadioGroup2", "200 bodov");
        row("RadioButton5", "RadioGroup2", "300 bodov", true);
        row("RadioButton6", "RadioGroup2", "400 bodov");
        row("RadioGroup4", "TForm2", "Súper");
        row("RadioButton12", "RadioGroup4", "Hráč", true);
        row("RadioButton13", "RadioGroup4", "Počítač");
        row("RadioGroup3", "TForm2", "Úroveň počítača");
        row("RadioButton8", "RadioGroup3", "Ľahký");
        row("RadioButton9", "RadioGroup3", "Stredný", true);
        row("RadioButton10", "RadioGroup3", "Silný");
        row("RadioButton11", "RadioGroup3", "Majster");
        row("Button1", "TForm2", "OK");
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, text);
        QFETCH(bool, checked);
        TGameDir dir;
        TForms forms;
        auto* control = Form2->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        const QRect client = ClientOf(parent);
        QVERIFY(client.contains(control->geometry()));
        QVERIFY(control->isVisibleTo(Form2));
        QCOMPARE(TextOf(control), text);
        if (auto* option = qobject_cast<QRadioButton*>(control))
            QCOMPARE(option->isChecked(), checked);
    }

    void window() {
        TGameDir dir;
        TForms forms;
        QVERIFY(Form2->isHidden());
        ShowSettings();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        QCOMPARE(Form2->windowTitle(), QString("Nastavenia"));
        // The opponent beside the names and the time limit.
        QCOMPARE(Form2->size(), QSize(418, 426));
        QCOMPARE(Form2->minimumSize(), QSize(418, 426));
        QCOMPARE(Form2->maximumSize(), QSize(418, 426));
        const Qt::WindowFlags flags = Form2->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!Form2->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The offscreen screen, 800 pixels wide, has no room at the stored
        // left of 662: the dialog keeps its stored top and moves left just
        // far enough to end at the screen's edge.
        const QRect screen = Form2->screen()->availableGeometry();
        QCOMPARE(screen.width(), 800);
        QCOMPARE(Form2->frameGeometry().top(), 175);
        QCOMPARE(Form2->frameGeometry().right(), screen.right());
    }

    // The options checked by the layout must not act as if chosen.
    void buildingTheDialogRunsNoHandler() {
        TGameDir dir;
        TForms forms;
        Form1->ROZDIEL = 123;
        Form1->Timer2->Tag = 7;
        Form1->Label5->show();
        auto* fresh = new TForm2;
        QCOMPARE(Form1->ROZDIEL, 123);
        QCOMPARE(Form1->Timer2->Tag, 7);
        QVERIFY(!Form1->Label5->isHidden());
        QVERIFY(fresh->RadioButton1->isChecked());
        QVERIFY(fresh->RadioButton5->isChecked());
        delete fresh;
        QCOMPARE(Form2->objectName(), QString("TForm2"));
    }

    void tabOrder_data() {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<QString>("opponent");
        QTest::addColumn<QString>("level");
        QTest::newRow("at start") << "RadioButton1"
                                  << "RadioButton5"
                                  << "RadioButton12"
                                  << "";
        QTest::newRow("10 s, 400, easy computer") << "RadioButton3"
                                                  << "RadioButton6"
                                                  << "RadioButton13"
                                                  << "RadioButton8";
        QTest::newRow("15 s, 200, master") << "RadioButton7"
                                           << "RadioButton4"
                                           << "RadioButton13"
                                           << "RadioButton11";
    }
    // A group of options is one stop, entered at its checked option; the
    // levels are one only with the computer checked.
    void tabOrder() {
        QFETCH(QString, limit);
        QFETCH(QString, difference);
        QFETCH(QString, opponent);
        QFETCH(QString, level);
        TGameDir dir;
        TForms forms;
        ShowSettings();
        Form2->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form2));
        Option(limit)->setChecked(true);
        Option(difference)->setChecked(true);
        Option(opponent)->setChecked(true);
        if (!level.isEmpty())
            Option(level)->setChecked(true);
        Form2->Edit1->setFocus();
        QStringList expected{"Edit1", "Edit2", limit, difference, opponent};
        if (!level.isEmpty())
            expected << level;
        expected << "Button1"
                 << "Edit1";
        QStringList visited{QApplication::focusWidget()->objectName()};
        while (visited.size() < expected.size()) {
            QTest::keyClick(Form2->windowHandle(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    // The settings choose the opponent: a player, or the computer at one of
    // its four levels, which can be chosen with the computer alone. The
    // choice acts at OK, like the names: the computer comes, changes its
    // level or goes before the new game begins; closing the dialog without
    // OK changes nothing.
    void opponentInTheSettings() {
        TGameDir dir;
        TForms forms(1);
        TOpponent opponent(*Form1, *Form2);
        QCOMPARE(opponent.Level(), -1);
        QVERIFY(!opponent.Computer());
        QVERIFY(Form2->RadioButton12->isChecked());
        QVERIFY(!Form2->RadioGroup3->isEnabled());
        QVERIFY(Form1->Label7->isHidden());
        QCOMPARE(Form2->CheckedOpponent(), std::nullopt);
        const QList<QRadioButton*> options = {Form2->RadioButton8, Form2->RadioButton9,
                                              Form2->RadioButton10, Form2->RadioButton11};
        const QStringList texts = {QString::fromUtf8("Ľahký"), QString::fromUtf8("Stredný"),
                                   QString::fromUtf8("Silný"), QString::fromUtf8("Majster")};
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(options[k]->text(), texts[k]);
            QCOMPARE(options[k]->parentWidget(), Form2->RadioGroup3);
            QCOMPARE(options[k]->isChecked(), k == 1);
            QVERIFY(Form2->RadioGroup3->rect().contains(options[k]->geometry()));
        }

        // Checking the computer offers its levels and its name; closing
        // without OK leaves player 2 a player.
        Form2->show();
        Form2->RadioButton13->setChecked(true);
        QVERIFY(Form2->RadioGroup3->isEnabled());
        QCOMPARE(Form2->Edit2->text(), Pocitac);
        Form2->RadioButton10->setChecked(true);
        QCOMPARE(Form2->CheckedOpponent(), TLevel::Strong);
        Form2->close();
        Form1->MenuItem3->trigger();
        QVERIFY(!opponent.Computer());
        QCOMPARE(Form1->Label4->text(), QString::fromUtf8("Hráč2"));
        QVERIFY(!Form1->PlayerInputHeld);

        // OK: the computer plays the new game, at each level checked.
        const QList<TLevel> levels = {TLevel::Easy, TLevel::Normal, TLevel::Strong, TLevel::Master};
        const QStringList shown = {
            QString::fromUtf8("úroveň: ľahký"), QString::fromUtf8("úroveň: stredný"),
            QString::fromUtf8("úroveň: silný"), QString::fromUtf8("úroveň: majster")};
        TComputer* first = nullptr;
        for (int k = 0; k < 4; ++k) {
            options[k]->setChecked(true);
            Form2->Button1->click();
            QVERIFY(opponent.Computer());
            // One computer, which changes its level.
            if (k == 0)
                first = opponent.Computer();
            QCOMPARE(opponent.Computer(), first);
            QCOMPARE(opponent.Level(), int(levels[k]));
            QCOMPARE(Form1->Label4->text(), Pocitac);
            QCOMPARE(Form1->Label4->font(), Form1->Label3->font());
            QCOMPARE(Form1->Label7->text(), shown[k]);
            QVERIFY(!Form1->Label7->isHidden());
            QCOMPARE(Form1->PlayerInputHeld, !HRA1->STAV().PRVY);
        }

        // Back to a player: the computer goes, player 2's name is the
        // player's again, and the pointer plays for both.
        Form2->RadioButton12->setChecked(true);
        QVERIFY(!Form2->RadioGroup3->isEnabled());
        QCOMPARE(Form2->Edit2->text(), QString::fromUtf8("Hráč2"));
        Form2->Button1->click();
        QVERIFY(!opponent.Computer());
        QCOMPARE(opponent.Level(), -1);
        QCOMPARE(Form1->Label4->text(), QString::fromUtf8("Hráč2"));
        QVERIFY(Form1->Label7->isHidden());
        QVERIFY(!Form1->PlayerInputHeld);

        // A name of the player's own stays whichever opponent is checked.
        Form2->Edit2->setText("Eva");
        Form2->RadioButton13->setChecked(true);
        QCOMPARE(Form2->Edit2->text(), QString("Eva"));
        Form2->RadioButton12->setChecked(true);
        QCOMPARE(Form2->Edit2->text(), QString("Eva"));
    }

    // The keeper is told the level of each match as it begins, whichever
    // opponent OK chose.
    void keeperRecordsTheOpponentChosen() {
        TGameDir dir;
        TForms forms(1);
        TOpponent opponent(*Form1, *Form2);
        TMatchKeeper keeper(*Form1, "Zapasy.sqlite", [&opponent] { return opponent.Level(); });
        keeper.RecordCurrentGame();
        QCOMPARE(keeper.LastComputerLevel(), -1);
        Form2->RadioButton13->setChecked(true);
        Form2->RadioButton10->setChecked(true);
        Form2->Button1->click();
        QCOMPARE(keeper.LastComputerLevel(), int(TLevel::Strong));
        Form2->RadioButton8->setChecked(true);
        Form2->Button1->click();
        QCOMPARE(keeper.LastComputerLevel(), int(TLevel::Easy));
        Form2->RadioButton12->setChecked(true);
        Form2->Button1->click();
        QCOMPARE(keeper.LastComputerLevel(), -1);
    }

    // The opponent chosen survives a restart: the next start's keeper finds
    // it in the most recent match, finished or not.
    void opponentSurvivesARestart() {
        TGameDir dir;
        {
            TForms forms(1);
            TOpponent opponent(*Form1, *Form2);
            TMatchKeeper keeper(*Form1, "Zapasy.sqlite", [&opponent] { return opponent.Level(); });
            keeper.RecordCurrentGame();
            Form2->RadioButton13->setChecked(true);
            Form2->RadioButton11->setChecked(true);
            Form2->Button1->click();
            keeper.Close();
        }
        TForms forms(1);
        TOpponent opponent(*Form1, *Form2);
        TMatchKeeper keeper(*Form1, "Zapasy.sqlite", [&opponent] { return opponent.Level(); });
        const std::optional<TStoredMatch> unfinished = keeper.Unfinished();
        QVERIFY(unfinished);
        QCOMPARE(unfinished->Start.ComputerLevel, int(TLevel::Master));
        QCOMPARE(keeper.LastComputerLevel(), int(TLevel::Master));
        bool resumed = true;
        const std::optional<TLevel> level = StartingOpponent(
            std::nullopt, resumed, unfinished->Start.ComputerLevel, keeper.LastComputerLevel());
        QCOMPARE(level, TLevel::Master);
        opponent.PlayComputer(*level);
        keeper.Resume(*unfinished);
        // The settings show what plays.
        QVERIFY(Form2->RadioButton13->isChecked());
        QVERIFY(Form2->RadioButton11->isChecked());
        QVERIFY(Form2->RadioGroup3->isEnabled());
        QCOMPARE(Form1->Label4->text(), Pocitac);
        QCOMPARE(opponent.Level(), int(TLevel::Master));
    }

    // Which opponent a start begins with, from the command line, a match
    // left unfinished and the most recent match.
    void startingOpponent_data() {
        QTest::addColumn<int>("asked"); // -1: no --computer
        QTest::addColumn<bool>("resumed");
        QTest::addColumn<int>("resumedLevel");
        QTest::addColumn<int>("remembered");
        QTest::addColumn<int>("level"); // -1: a player
        QTest::addColumn<bool>("stillResumed");
        const int easy = int(TLevel::Easy);
        const int strong = int(TLevel::Strong);
        const int master = int(TLevel::Master);
        QTest::newRow("first start") << -1 << false << -1 << -1 << -1 << false;
        QTest::newRow("remembered computer") << -1 << false << -1 << strong << strong << false;
        QTest::newRow("remembered level unknown") << -1 << false << -1 << 7 << -1 << false;
        QTest::newRow("asked over remembered") << easy << false << -1 << strong << easy << false;
        QTest::newRow("resumed players' match") << -1 << true << -1 << -1 << -1 << true;
        QTest::newRow("resumed computer's match")
            << -1 << true << master << master << master << true;
        QTest::newRow("asked, players' match not resumed")
            << easy << true << -1 << -1 << easy << false;
        QTest::newRow("asked, computer's match keeps its level")
            << easy << true << strong << strong << strong << true;
    }
    void startingOpponent() {
        QFETCH(int, asked);
        QFETCH(bool, resumed);
        QFETCH(int, resumedLevel);
        QFETCH(int, remembered);
        QFETCH(int, level);
        QFETCH(bool, stillResumed);
        const std::optional<TLevel> askedLevel =
            asked < 0 ? std::nullopt : std::optional<TLevel>(static_cast<TLevel>(asked));
        const std::optional<TLevel> chosen =
            StartingOpponent(askedLevel, resumed, resumedLevel, remembered);
        QCOMPARE(chosen ? int(*chosen) : -1, level);
        QCOMPARE(resumed, stillResumed);
    }

    void namesTakeAtMostEightCharacters_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nine into empty") << "Edit1" << true << "ABCDEFGHI"
                                         << "ABCDEFGH";
        QTest::newRow("eight into empty") << "Edit2" << true << "Zuzana12"
                                          << "Zuzana12";
        QTest::newRow("four after Hráč2") << "Edit2" << false << "abcd"
                                          << "Hráč2abc";
    }
    void namesTakeAtMostEightCharacters() {
        QFETCH(QString, edit);
        QFETCH(bool, cleared);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TGameDir dir;
        TForms forms;
        ShowSettings();
        auto* control = Form2->findChild<QLineEdit*>(edit);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_End);
        if (cleared)
            Retype(control, typed);
        else
            Type(control, typed);
        QCOMPARE(control->text(), shown);
    }

    void okAtStart() {
        TGameDir dir;
        TForms forms;
        THraTestAccess::SetPoints(*HRA1, 40, 10);
        SetCaption(Form1->Label1, "40");
        SetCaption(Form1->Label2, "10");
        ShowSettings();
        PressOk();
        QVERIFY(Form2->isHidden());
        QCOMPARE(Form1->Label3->text(), QString("Hráč1"));
        QCOMPARE(Form1->Label4->text(), QString("Hráč2"));
        QCOMPARE(Form1->Label1->text(), QString("0"));
        QCOMPARE(Form1->Label2->text(), QString("0"));
        QCOMPARE(THraTestAccess::Points1(*HRA1), 0);
        QCOMPARE(HRA1->TAHLIMIT, 0);
        QCOMPARE(Form1->Timer2->Tag, 0);
        QVERIFY(!Form1->Timer2->Enabled());
        QVERIFY(Form1->Label5->isHidden());
        QCOMPARE(THraTestAccess::WinningDifference(*HRA1), 300);
        QVERIFY(Form1->Image6->isHidden());
        QVERIFY(Form1->MenuItem4->isEnabled());
        QVERIFY(!HRA1->KONIEC);
    }

    void winningDifference_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<int>("difference");
        QTest::newRow("200") << QStringList{"RadioButton4"} << 200;
        QTest::newRow("200 then 300") << QStringList{"RadioButton4", "RadioButton5"} << 300;
        QTest::newRow("300 then 200") << QStringList{"RadioButton5", "RadioButton4"} << 200;
        QTest::newRow("400 then 300") << QStringList{"RadioButton6", "RadioButton5"} << 300;
        QTest::newRow("200 then 400") << QStringList{"RadioButton4", "RadioButton6"} << 400;
        QTest::newRow("400 then 200") << QStringList{"RadioButton6", "RadioButton4"} << 200;
    }
    // The difference acts as soon as it is chosen, for the next game only.
    void winningDifference() {
        QFETCH(QStringList, chosen);
        QFETCH(int, difference);
        TGameDir dir;
        TForms forms;
        ShowSettings();
        for (const QString& option : chosen)
            Choose(option);
        QVERIFY(Option(chosen.last())->isChecked());
        QCOMPARE(Form1->ROZDIEL, difference);
        QCOMPARE(THraTestAccess::WinningDifference(*HRA1), 300);
        PressOk();
        QCOMPARE(THraTestAccess::WinningDifference(*HRA1), difference);
    }

    void differenceChosenThenClosedActsOnTheNextNewGame() {
        TGameDir dir;
        TForms forms;
        ShowSettings();
        Retype(Form2->Edit1, "Eva");
        Choose("RadioButton2");
        Choose("RadioButton6");
        Form2->close();
        QVERIFY(Form2->isHidden());
        QCOMPARE(Form1->ROZDIEL, 400);
        NewGameFromTheMenu();
        QCOMPARE(THraTestAccess::WinningDifference(*HRA1), 400);
        QCOMPARE(Form1->Label3->text(), QString("Hráč1"));
        QCOMPARE(HRA1->TAHLIMIT, 0);
        QVERIFY(Form1->Label5->isHidden());
        QVERIFY(!Form1->Timer2->Enabled());
    }

    void moveLimit_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("limit");
        QTest::newRow("none, OK") << "RadioButton1" << true << 0;
        QTest::newRow("5 s, OK") << "RadioButton2" << true << 5;
        QTest::newRow("10 s, OK") << "RadioButton3" << true << 10;
        QTest::newRow("15 s, OK") << "RadioButton7" << true << 15;
        QTest::newRow("5 s, close box") << "RadioButton2" << false << 0;
        QTest::newRow("15 s, close box") << "RadioButton7" << false << 0;
    }
    // A limit of seconds reaches the game only through OK; after the close
    // box the running game and the next "Nová hra" have none.
    void moveLimit() {
        QFETCH(QString, option);
        QFETCH(bool, ok);
        QFETCH(int, limit);
        TGameDir dir;
        TForms forms;
        ShowSettings();
        Choose(option);
        if (ok) {
            PressOk();
        } else {
            Form2->close();
            QVERIFY(Form1->Label5->isHidden());
            QCOMPARE(Form1->Timer2->Tag, 0);
            NewGameFromTheMenu();
        }
        QVERIFY(Form2->isHidden());
        QCOMPARE(HRA1->TAHLIMIT, limit);
        QCOMPARE(Form1->Timer2->Tag, limit);
        QCOMPARE(Form1->Timer2->Enabled(), limit != 0);
        QCOMPARE(Form1->Label5->isHidden(), limit == 0);
        if (limit != 0)
            QCOMPARE(Form1->Label5->text(), QString::number(limit));
    }

    // "Bez časového limitu" acts at once on the game paused behind the
    // dialog: its move goes on without a clock, the next one is timed again.
    void noLimitChosenWhileATimedGameIsPaused() {
        TGameDir dir;
        TForms forms;
        ShowSettings();
        Choose("RadioButton3");
        PressOk();
        Form1->Timer2Timer();
        Form1->Timer2Timer();
        QCOMPARE(Form1->Label5->text(), QString("8"));
        ShowSettings();
        QVERIFY(!Form1->Image6->isHidden());
        Choose("RadioButton1");
        QCOMPARE(Form1->Timer2->Tag, 0);
        QVERIFY(Form1->Label5->isHidden());
        Form2->close();
        Form1->MenuItem4->trigger();
        QVERIFY(Form1->Image6->isHidden());
        QVERIFY(Form1->Timer2->Enabled());
        for (qint64 expected = -1; expected >= -3; --expected) {
            Form1->Timer2Timer();
            QCOMPARE(Form1->Timer2->Tag, expected);
        }
        QVERIFY(Form1->Label5->isHidden());
        QVERIFY(!Form1->Timer1->Enabled());
        QVERIFY(!HRA1->KLIK);
        Form1->Image1Click();
        TickUntilMoveEnds();
        QCOMPARE(Form1->Timer2->Tag, 10);
        QVERIFY(Form1->Timer2->Enabled());
        QVERIFY(!Form1->Label5->isHidden());
        QCOMPARE(Form1->Label5->text(), QString("10"));
    }

    void okWithoutLimitGivesNoClock_data() {
        QTest::addColumn<int>("before");
        QTest::newRow("after P in a game without limit") << 0;
        QTest::newRow("in a timed game mid-move") << 1;
        QTest::newRow("a move after no limit was chosen in a timed game") << 2;
    }
    // However the clock counted before, OK with "Bez časového limitu"
    // checked starts a game without a clock and hides it.
    void okWithoutLimitGivesNoClock() {
        QFETCH(int, before);
        TGameDir dir;
        TForms forms;
        switch (before) {
        case 0:
            QTest::keyRelease(Form1, Qt::Key_P);
            Form1->Timer2Timer();
            Form1->Timer2Timer();
            QCOMPARE(Form1->Timer2->Tag, -2);
            ShowSettings();
            break;
        case 1:
            ShowSettings();
            Choose("RadioButton2");
            PressOk();
            for (int tick = 0; tick < 3; ++tick)
                Form1->Timer2Timer();
            QCOMPARE(Form1->Timer2->Tag, 2);
            ShowSettings();
            Choose("RadioButton1");
            break;
        case 2:
            TimedGameWithNoLimitChecked();
            QVERIFY(!Form1->Label5->isHidden());
            QCOMPARE(Form1->Timer2->Tag, 10);
            ShowSettings();
            break;
        }
        QVERIFY(Form2->RadioButton1->isChecked());
        PressOk();
        QCOMPARE(HRA1->TAHLIMIT, 0);
        QCOMPARE(Form1->Timer2->Tag, 0);
        QVERIFY(Form1->Label5->isHidden());
        QVERIFY(!Form1->Timer2->Enabled());
    }

    // Leaving "Bez časového limitu" for a limit of seconds runs nothing: the
    // running game's clock goes on as it was.
    void uncheckingNoLimitLeavesTheClockAlone() {
        TGameDir dir;
        TForms forms;
        TimedGameWithNoLimitChecked();
        Form1->Timer2Timer();
        Form1->Timer2Timer();
        ShowSettings();
        Choose("RadioButton2");
        QVERIFY(!Form2->RadioButton1->isChecked());
        Form2->close();
        Form1->MenuItem4->trigger();
        QCOMPARE(Form1->Timer2->Tag, 8);
        QVERIFY(!Form1->Label5->isHidden());
        QCOMPARE(Form1->Label5->text(), QString("8"));
        QVERIFY(Form1->Timer2->Enabled());
        QCOMPARE(HRA1->TAHLIMIT, 10);
    }

    void emptyNamesAreAccepted() {
        TGameDir dir;
        TForms forms;
        ShowSettings();
        Retype(Form2->Edit1, "");
        Retype(Form2->Edit2, "");
        QCOMPARE(Form2->Edit1->text(), QString());
        PressOk();
        QCOMPARE(Form1->Label3->text(), QString());
        QCOMPARE(Form1->Label4->text(), QString());
        QVERIFY(!Form1->Label3->isHidden());
        QVERIFY(!Form1->Label4->isHidden());
    }

    // Names are taken as typed, untrimmed; the history stores their spaces
    // as underscores.
    void namesWithSpacesReachTheHistory() {
        TGameDir dir;
        TForms forms;
        ShowSettings();
        Retype(Form2->Edit1, "Ján Nov ");
        Retype(Form2->Edit2, " B ");
        PressOk();
        QCOMPARE(Form1->Label3->text(), QString("Ján Nov "));
        QCOMPARE(Form1->Label4->text(), QString(" B "));
        THraTestAccess::SetPoints(*HRA1, 300, 0);
        SetCaption(Form1->Label1, "300");
        TModalCatcher catcher;
        QTimer::singleShot(0, [] { HRA1->NOVYTAH(); });
        QTRY_COMPARE(catcher.Count(), 1);
        QCOMPARE(catcher.Text(),
                 QString("Vyhral Ján Nov  !!!\nKonečné skóre: Ján Nov  300 : 0  B "));
        QCOMPARE(dir.Read("Historiazapasov.txt"), QString("Ján_Nov_ 300:0 _B_\r\n").toUtf8());
    }

    // Pasted text loses its line breaks and other control characters, so a
    // name stays one line in the label, the winner box and the history.
    void controlCharactersNeverReachAName_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("name");
        QTest::newRow("LF") << "ab\ncd"
                            << "abcd";
        QTest::newRow("CR LF") << "ab\r\ncd"
                               << "abcd";
        QTest::newRow("CR") << "ab\rcd"
                            << "abcd";
        QTest::newRow("tab and escape") << "a\tb\x1b[1m"
                                        << "ab[1m";
        QTest::newRow("line and paragraph separators")
            << QString::fromUtf8("a\u2028b\u2029c") << "abc";
        QTest::newRow("next line, DEL") << QString::fromUtf8("a\u0085b\x7f") << "ab";
        // The edit keeps the first eight characters of what is pasted, once
        // what does not belong in a name is left out.
        QTest::newRow("longer than eight") << "\n1234\n56789"
                                           << "12345678";
        // Format characters would reorder the name and the score beside it.
        QTest::newRow("right-to-left override")
            << QString::fromUtf8("\u202Eabc 1:2") << QString("abc 1:2");
        QTest::newRow("isolates, embeddings, marks, joiners")
            << QString::fromUtf8("\u2067a\u2069\u202Bb\u202C\u200Fc\u200D\uFEFF\u00AD")
            << QString("abc");
        // A character outside the basic plane counts once and is never cut.
        QTest::newRow("emoji") << QString::fromUtf8("\U0001F600Eva\U0001F3B2")
                               << QString::fromUtf8("\U0001F600Eva\U0001F3B2");
        QTest::newRow("eight emoji of nine") << QString::fromUtf8("\U0001F600").repeated(9)
                                             << QString::fromUtf8("\U0001F600").repeated(8);
        QTest::newRow("a letter and eight emoji")
            << "a" + QString::fromUtf8("\U0001F600").repeated(8)
            << "a" + QString::fromUtf8("\U0001F600").repeated(7);
        QTest::newRow("lone surrogate halves")
            << QString(QChar(0xD83D)) + "ab" + QChar(0xDE00) << QString("ab");
        QTest::newRow("letters and spaces stay")
            << QString::fromUtf8(" Ľu Ž ") << QString::fromUtf8(" Ľu Ž ");
    }
    void controlCharactersNeverReachAName() {
        QFETCH(QString, pasted);
        QFETCH(QString, name);
        TGameDir dir;
        TForms forms;
        ShowSettings();
        Retype(Form2->Edit1, "Ann");
        Form2->Edit2->setFocus();
        Form2->Edit2->selectAll();
        QGuiApplication::clipboard()->setText(pasted);
        Form2->Edit2->paste();
        QCOMPARE(Form2->Edit2->text(), name);
        // Typed on after the paste, at the cursor.
        if (name.toUcs4().size() < 8) {
            Type(Form2->Edit2, "z");
            QCOMPARE(Form2->Edit2->text(), name + "z");
            QTest::keyClick(Form2->Edit2, Qt::Key_Backspace);
        }
        PressOk();
        QCOMPARE(Form1->Label4->text(), name);

        THraTestAccess::SetPoints(*HRA1, 0, 300);
        SetCaption(Form1->Label2, "300");
        TModalCatcher catcher;
        QTimer::singleShot(0, [] { HRA1->NOVYTAH(); });
        QTRY_COMPARE(catcher.Count(), 1);
        QCOMPARE(catcher.Text(), "Vyhral " + name + " !!!\n" +
                                     QString::fromUtf8("Konečné skóre: Ann 0 : 300 ") + name);
        QCOMPARE(dir.Read("Historiazapasov.txt"),
                 ("Ann 0:300 " + QString(name).replace(' ', '_') + "\r\n").toUtf8());
    }

    // Pasted into the middle of "Ann", after its "A": the cursor stays after
    // the pasted characters that are kept, so typing goes on there.
    void pastingKeepsTheCursorAfterWhatIsKept_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("cursor");
        QTest::newRow("plain") << "bc"
                               << "Abcnn" << 3;
        QTest::newRow("control characters left out") << "\nb\tc\r"
                                                     << "Abcnn" << 3;
        QTest::newRow("format characters left out")
            << QString::fromUtf8("\u202Eb\u2066") << "Abnn" << 2;
        QTest::newRow("emoji is two units")
            << QString::fromUtf8("\U0001F600\u202E") << QString::fromUtf8("A\U0001F600nn") << 3;
        // Over eight, the end of what was pasted gives way, as at a full edit.
        QTest::newRow("too long") << "bcdefgh"
                                  << "Abcdefnn" << 6;
        QTest::newRow("nothing kept") << "\n\u202E"
                                      << "Ann" << 1;
    }
    void pastingKeepsTheCursorAfterWhatIsKept() {
        QFETCH(QString, pasted);
        QFETCH(QString, name);
        QFETCH(int, cursor);
        TGameDir dir;
        TForms forms;
        ShowSettings();
        Retype(Form2->Edit2, "Ann");
        Form2->Edit2->setCursorPosition(1);
        QGuiApplication::clipboard()->setText(pasted);
        Form2->Edit2->paste();
        QCOMPARE(Form2->Edit2->text(), name);
        QCOMPARE(Form2->Edit2->cursorPosition(), cursor);
    }

    // The winner box shows a name's characters as they are, not as markup.
    void winnerBoxShowsNamesAsTheyAre() {
        TGameDir dir;
        TForms forms;
        ShowSettings();
        Retype(Form2->Edit1, "<u>Jo");
        Retype(Form2->Edit2, "&lt;3");
        PressOk();
        THraTestAccess::SetPoints(*HRA1, 300, 0);
        TModalCatcher boxes;
        QTimer::singleShot(0, [] { HRA1->NOVYTAH(); });
        QTRY_COMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Text(), QString("Vyhral <u>Jo !!!\nKonečné skóre: <u>Jo 300 : 0 &lt;3"));
        QCOMPARE(boxes.Formats, QList<Qt::TextFormat>{Qt::PlainText});
    }

    void entriesAreKeptBetweenShowings() {
        TGameDir dir;
        TForms forms;
        ShowSettings();
        Retype(Form2->Edit1, "Eva");
        Choose("RadioButton7");
        Choose("RadioButton4");
        Form2->close();
        QVERIFY(Form2->isHidden());
        QCOMPARE(Form1->Label3->text(), QString("Hráč1"));
        ShowSettings();
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->Edit1->text(), QString("Eva"));
        QCOMPARE(Form2->Edit2->text(), QString("Hráč2"));
        QVERIFY(Form2->RadioButton7->isChecked());
        QVERIFY(!Form2->RadioButton1->isChecked());
        QVERIFY(Form2->RadioButton4->isChecked());
        QVERIFY(!Form2->RadioButton5->isChecked());
    }

    // OK applies names and limit and hides the dialog before the new game is
    // made, so a new game that fails leaves all of that done.
    void okWhoseNewGameFails() {
        TGameDir dir;
        TForms forms;
        ShowSettings();
        Retype(Form2->Edit1, "Eva");
        Choose("RadioButton3");
        dir.Remove("pozadie.png");
        TModalCatcher catcher;
        QTimer::singleShot(0, [] { Form2->Button1->click(); });
        QTRY_COMPARE(catcher.Count(), 1);
        QVERIFY(catcher.Text().contains("pozadie.png"));
        QVERIFY(Form2->isHidden());
        QCOMPARE(Form1->Label3->text(), QString("Eva"));
        QCOMPARE(Form1->Timer2->Tag, 10);
        QVERIFY(!HRA1);
        QVERIFY(!Form1->Timer2->Enabled());
        QVERIFY(Form1->Label5->isHidden());
    }
};

TARVELO_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
