/*
 * Checks the game's texts and word pictures in Slovak and in English, from the choice of a
 * language to the line a finished match leaves in the history file. Most tests put a TTranslations
 * in place, build the windows with TForms, and then compare what the windows show with one of two
 * fixed tables or with the picture files. Where a test uses both, TTranslations is made before
 * TForms and so outlives it: the windows are built, used and destroyed in one language. The
 * helpers read the global forms, so they need a living TForms. The later tests also play moves and
 * end matches, to reach the statistics, the message boxes and the history.
 */
#include "testsupport.h"

#include "computer/computer.h"
#include "keeper/matchkeeper.h"
#include "noticetext.h"
#include "toolkit/language.h"
#include "toolkit/picturesahead.h"
#include "toolkit/tlabel.h"
#include "windows/unit6.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyleOptionGroupBox>
#include <QTimer>

namespace {

// The catalogues' folder is fixed when the test is built, so the result does not depend on the
// directory the test runs in.
const QString Folder = QStringLiteral(TARVELO_TRANSLATIONS_DIR);

// Every text of the windows, as the player sees it in one language.
struct TWindowTexts {
    // The order of the fields counts: Shown() and both tables fill them by position, and as all
    // are QString, two swapped texts would still compile.
    QString Menu, Continue, NewGame, History, Settings;
    QString Name1, Name2;
    QString SettingsTitle, NamesGroup, LimitGroup, NoLimit, FiveSeconds, DifferenceGroup,
        TwoHundred, Ok;
    QString HistoryTitle;
};

// A menu's text without the mark of its mnemonic.
QString Plain(QString text) {
    // The text is taken by value, so the caller's stays as it was. Each & goes: "&Hra" becomes
    // "Hra".
    return text.remove('&');
}

// Reads the live controls of all three forms. The values must stand in the order of TWindowTexts'
// fields.
TWindowTexts Shown() {
    return {Plain(Form1->MenuItem1->title()),
            Plain(Form1->MenuItem4->text()),
            Plain(Form1->MenuItem3->text()),
            Plain(Form1->MenuItem5->text()),
            Plain(Form1->MenuItem2->text()),
            Form1->Label3->text(),
            Form1->Label4->text(),
            Form2->windowTitle(),
            Form2->GroupBox1->title(),
            Form2->RadioGroup1->title(),
            Form2->RadioButton1->text(),
            Form2->RadioButton2->text(),
            Form2->RadioGroup2->title(),
            Form2->RadioButton4->text(),
            Form2->Button1->text(),
            Form3->windowTitle()};
}

// What the windows show with no catalogue in use, as the texts in the program are themselves
// Slovak. Menu texts stand here without their &, as Plain() leaves them.
const TWindowTexts Slovak = {"Hra",
                             "Pokračovať",
                             "Nová hra",
                             "História zápasov",
                             "Nastavenia",
                             "Hráč1",
                             "Hráč2",
                             "Nastavenia",
                             "Mená Hráčov",
                             "Časový limit na ťah",
                             "Bez časového limitu",
                             "5 sekúnd",
                             "Bodový rozdiel na výhru",
                             "200 bodov",
                             "OK",
                             "Hist. zápasov"};
const TWindowTexts English = {
    "Game",          "Continue",  "New game",       "Match history",  "Settings",
    "Player1",       "Player2",   "Settings",       "Players' names", "Time limit per move",
    "No time limit", "5 seconds", "Lead that wins", "200 points",     "OK",
    "Match history"};

void CompareTexts(const TWindowTexts& shown, const TWindowTexts& expected) {
    // Flattens the struct into a list, so that a mismatch is reported with its index. A field
    // added to TWindowTexts is compared once it is listed here too.
    const auto fields = [](const TWindowTexts& t) {
        return QStringList{
            t.Menu,        t.Continue,    t.NewGame,         t.History,    t.Settings,
            t.Name1,       t.Name2,       t.SettingsTitle,   t.NamesGroup, t.LimitGroup,
            t.NoLimit,     t.FiveSeconds, t.DifferenceGroup, t.TwoHundred, t.Ok,
            t.HistoryTitle};
    };
    // A failed QCOMPARE returns from this helper alone: the test is marked as failed, but its
    // caller runs on.
    QCOMPARE(fields(shown), fields(expected));
}

// The texts of every label, button and group box of the window that are
// wider than the control shows, as "name: text".
QStringList Overflowing(QWidget* window) {
    QStringList found;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // A wrapping label may use several lines, so the width of one line says nothing about
        // whether it fits.
        if (label->wordWrap() || label->text().isEmpty())
            continue;
        // The size hint is the width the label would like for its whole text; a label exactly that
        // wide passes.
        if (label->sizeHint().width() > label->width())
            found << label->objectName() + ": " + label->text();
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // isVisibleTo asks whether the button would show if the window did, so the check works on
        // a window not yet shown and still skips buttons hidden on purpose.
        if (button->text().isEmpty() || !button->isVisibleTo(window))
            continue;
        // For a button the hint counts more than the text, such as the mark of a radio button and
        // the style's margins.
        if (button->sizeHint().width() > button->width())
            found << button->objectName() + ": " + button->text();
    }
    for (QGroupBox* box : window->findChildren<QGroupBox*>()) {
        // A group box's size hint does not tell where its title is drawn, so the style is asked.
        // QGroupBox fills such an option in a protected method, hence the filling by hand here.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.lineWidth = 1;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        // The title's full width is measured apart from the style's rectangle, which may already
        // be cut to the box.
        const int needed = box->fontMetrics().horizontalAdvance(box->title());
        // The title must start inside the box and end inside it. In a box 100 wide, a title
        // starting at 8 and needing 95 would end at 103 and be listed.
        if (title.left() < 0 || title.left() + needed > box->width())
            found << box->objectName() + ": " + box->title();
    }
    return found;
}

} // namespace

// In the data of these tests an empty language stands for Slovak, which needs no catalogue; "en"
// stands for the English one.
class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    // The first of the preferred languages that is Slovak or has a
    // catalogue.
    void chooseLanguage_data() {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English of a region")
            << QStringList{"en-US", "en-Latn-US", "en"} << Folder << "en";
        QTest::newRow("English of another region") << QStringList{"en-GB"} << Folder << "en";
        QTest::newRow("plain English") << QStringList{"en"} << Folder << "en";
        QTest::newRow("Slovak") << QStringList{"sk-SK", "sk-Latn-SK", "sk"} << Folder << "";
        // Order decides: an English catalogue exists, but Slovak comes first and ends the search.
        QTest::newRow("Slovak before English") << QStringList{"sk", "en"} << Folder << "";
        // Both German entries are passed over for want of a catalogue, and the search goes on to
        // "en".
        QTest::newRow("English after German") << QStringList{"de-DE", "de", "en"} << Folder << "en";
        // When nothing in the list fits, the answer is the same empty string as for Slovak, so the
        // texts stay Slovak.
        QTest::newRow("German alone") << QStringList{"de-DE", "de-Latn-DE", "de"} << Folder << "";
        QTest::newRow("the C locale") << QStringList{"C"} << Folder << "";
        QTest::newRow("none") << QStringList{} << Folder << "";
        // The list that gives "en" two groups above gives nothing here: the answer depends on the
        // catalogues found in the folder, not on the language's name alone.
        QTest::newRow("no catalogues") << QStringList{"en"} << Folder + "/none"
                                       << "";
    }
    void chooseLanguage() {
        QFETCH(QStringList, preferred);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        QCOMPARE(ChooseLanguage(preferred, folder), expected);
        // The same choice made through the object, which has to stay alive for the lookup below.
        const TTranslations translations(preferred, folder);
        QCOMPARE(translations.Language(), expected);
        // Asking the application for a text shows that the catalogue is really in use, not merely
        // that its language was named.
        QCOMPARE(QCoreApplication::translate("TForm1", "&Hra"),
                 QString(expected.isEmpty() ? "&Hra" : "&Game"));
    }

    // As with gettext, the C and POSIX locales set LANGUAGE aside; the
    // first of LC_ALL, LC_MESSAGES and LANG that is set counts.
    void messagesLocale_data() {
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("isC");
        // An empty value counts as not set, and with none of the three set the locale counts as C.
        QTest::newRow("nothing set") << ""
                                     << ""
                                     << "" << true;
        QTest::newRow("C") << ""
                           << ""
                           << "C" << true;
        QTest::newRow("C.UTF-8") << ""
                                 << ""
                                 << "C.UTF-8" << true;
        QTest::newRow("POSIX") << ""
                               << ""
                               << "POSIX" << true;
        QTest::newRow("English") << ""
                                 << ""
                                 << "en_US.UTF-8" << false;
        // LC_MESSAGES is looked at before LANG, so the C in LANG does not matter here; the next
        // row is the reverse.
        QTest::newRow("messages in English") << ""
                                             << "en_US.UTF-8"
                                             << "C" << false;
        QTest::newRow("messages in C") << ""
                                       << "C"
                                       << "en_US.UTF-8" << true;
        // LC_ALL outranks both others, although each of them names English.
        QTest::newRow("all in C") << "C"
                                  << "en_US.UTF-8"
                                  << "en_US.UTF-8" << true;
        QTest::newRow("all in Slovak") << "sk_SK.UTF-8"
                                       << "C"
                                       << "C" << false;
    }
    void messagesLocale() {
        QFETCH(QString, all);
        QFETCH(QString, messages);
        QFETCH(QString, lang);
        QFETCH(bool, isC);
        // All three are saved before the first is changed, since the environment belongs to the
        // whole process and later tests run in it.
        const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
        qputenv("LC_ALL", all.toUtf8());
        qputenv("LC_MESSAGES", messages.toUtf8());
        qputenv("LANG", lang.toUtf8());
        // The result is kept and compared after the variables are put back: a failing QCOMPARE
        // leaves the function at once and would skip the restoring.
        const bool result = MessagesLocaleIsC();
        qputenv("LC_ALL", saved[0]);
        qputenv("LC_MESSAGES", saved[1]);
        qputenv("LANG", saved[2]);
        QCOMPARE(result, isC);
    }

    // The launcher's notice: its reason translated, with the reason's
    // arguments in place, each once, whatever they hold.
    void noticeInEachLanguage_data() {
        // The first of the arguments is the reason, a Slovak text with places %1, %2 and so on;
        // the others fill those places in order.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        // This text is also the key by which the catalogue is searched, so it must match the
        // catalogue's source text to the letter, line breaks included.
        const QString cannotMake = QString::fromUtf8("nedá sa pripraviť jeho priečinok s údajmi\n"
                                                     "%1\n\nNedá sa vytvoriť priečinok %2: %3");
        // The folder's name holds a %2 of its own on purpose. Filled by one arg() after another,
        // that %2 would be taken for a place: the result would read "/home/p/Permission denied:
        // %3". The expected texts keep it as it is.
        const QStringList folder = {cannotMake, "/home/p/.local/share/tarvelo", "/home/p/%2",
                                    "Permission denied"};
        QTest::newRow("Slovak") << "" << folder
                                << QString::fromUtf8(
                                       "Tarvelo sa nedá spustiť: nedá sa pripraviť jeho priečinok "
                                       "s údajmi\n/home/p/.local/share/tarvelo\n\nNedá sa "
                                       "vytvoriť priečinok /home/p/%2: Permission denied");
        QTest::newRow("English") << "en" << folder
                                 << "Tarvelo cannot start: it cannot prepare its data folder\n"
                                    "/home/p/.local/share/tarvelo\n\nCannot make the folder "
                                    "/home/p/%2: Permission denied";
        // The frame around the reason is translated, while the unknown reason stays as given, with
        // its %1 still filled by x.
        QTest::newRow("a reason the catalogue lacks")
            << "en" << QStringList{"new reason %1", "x"} << "Tarvelo cannot start: new reason x";
    }
    void noticeInEachLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        // Slovak is asked for with an empty list rather than a list holding an empty string, the
        // case that chooseLanguage covers as "none".
        const TTranslations translations(language.isEmpty() ? QStringList() : QStringList{language},
                                         Folder);
        QCOMPARE(NoticeText(arguments), expected);
    }

    // The language that this process's desktop settings choose, the
    // expected one given by the test's environment.
    void desktopLanguage() {
        // A variable that is not set reads as empty, which means that Slovak is expected.
        const QString expected = qEnvironmentVariable("TARVELO_EXPECT_LANGUAGE");
        const TTranslations translations(DesktopLanguages(), Folder);
        QCOMPARE(translations.Language(), expected);
        TGameDir dir;
        TForms forms;
        CompareTexts(Shown(), expected.isEmpty() ? Slovak : English);
    }

    // Every window in each language: its texts, each fitting its control,
    // and the default names clear of the points beside them.
    void windowsInEachLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Slovak") << "";
        QTest::newRow("English") << "en";
    }
    void windowsInEachLanguage() {
        QFETCH(QString, language);
        const TTranslations translations(language.isEmpty() ? QStringList() : QStringList{language},
                                         Folder);
        // Makes sure the catalogue was found; otherwise every comparison below would fail for a
        // reason that has nothing to do with the windows.
        QCOMPARE(translations.Language(), language);
        TGameDir dir;
        TForms forms;
        Form2->show();
        Form3->show();
        CompareTexts(Shown(), language.isEmpty() ? Slovak : English);
        // The help's windows, and the settings dialog with the computer's
        // levels, which it shows when the computer plays.
        Form1->MenuItem7->trigger();
        // Both help windows are opened before the check, which reads them through Form4 and Form5.
        Form1->MenuItem8->trigger();
        QStringList overflowing;
        // Adds to the list outside it, so it can run again once the computer has changed the
        // texts.
        const auto check = [&overflowing] {
            // The casts give the differing form classes one type, which a braced list in a
            // range-based for needs.
            for (QWidget* window :
                 {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2),
                  static_cast<QWidget*>(Form3), static_cast<QWidget*>(Form1->Form4.get()),
                  static_cast<QWidget*>(Form1->Form5.get())})
                overflowing << Overflowing(window);
        };
        check();
        QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join('\n')));
        // Player 1's name ends before its points, player 2's before the
        // panel's end; both within their panels.
        QVERIFY(Form1->Label3->geometry().right() < Form1->Label1->x());
        // right() is the last pixel inside a label, so touching is allowed: a name at x 10 and 50
        // wide has its right at 59 and may stand before points at 60.
        QVERIFY(Form1->Label4->geometry().right() < Form1->Label2->x());
        // The settings dialog's names are the main window's.
        QCOMPARE(Form2->Edit1->text(), Form1->Label3->text());
        // These names come through the dialog's own fields, so a default translated in one window
        // alone would show here.
        QCOMPARE(Form2->Edit2->text(), Form1->Label4->text());
        // The pictures with words are the language's: the board's
        // background beside the board (its points' heading) and the history
        // window's (its columns' headings).
        const QString suffix = language.isEmpty() ? "" : "-" + language;
        const QRect legend(0, 0, 180, 479);
        // Both sides are brought to one pixel format first, as images of different formats compare
        // as unequal even when they look the same.
        QCOMPARE(Form1->Image1->Canvas().Image().copy(legend).convertToFormat(QImage::Format_RGB32),
                 LoadPicture("pozadie" + suffix + ".png")
                     .copy(legend)
                     .convertToFormat(QImage::Format_RGB32));
        // The history is drawn into Form3's picture here, so the picture is read after this call.
        // The strip compared is its top 29 rows.
        HRA1->HISTORIA();
        QCOMPARE(Form3->Image1->Canvas()
                     .Image()
                     .copy(0, 0, 245, 29)
                     .convertToFormat(QImage::Format_RGB32),
                 LoadPicture("zapasy" + suffix + ".png")
                     .copy(0, 0, 245, 29)
                     .convertToFormat(QImage::Format_RGB32));
        // The pause picture says how to go on in the language.
        const QImage pause(QStringLiteral(TARVELO_ASSETS_DIR "/%1")
                               .arg(language.isEmpty() ? "pauza.bmp" : "pauza-en.bmp"));
        QCOMPARE(Form1->Image6->Canvas().Image().convertToFormat(QImage::Format_RGB32),
                 pause.convertToFormat(QImage::Format_RGB32));
        // The computer's name and its level stay clear of its points too.
        {
            const TComputer computer(*Form1, TLevel::Strong);
            // The name is put into the label by hand, so that the widths are measured with the
            // text a game against the computer shows.
            SetCaption(Form1->Label4, TComputer::Name());
            QCOMPARE(Form1->Label7->text(),
                     QString(language.isEmpty() ? "úroveň: silný" : "level: strong"));
            QVERIFY(Form1->Label4->geometry().right() < Form1->Label2->x());
            // Runs again because the computer's level texts are now on show, in the main window
            // and in the settings.
            check();
            QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join('\n')));
        }
        // The statistics window, over the match of the window's game.
        {
            TMatchKeeper keeper(*Form1, MatchStoreFileName, [] { return -1; });
            // The game is recorded before the statistics are opened, so that they have a match to
            // show.
            keeper.RecordCurrentGame();
            Form1->MenuItem11->trigger();
            const TForm6* statistics = keeper.Statistics();
            QVERIFY(statistics);
            QCOMPARE(statistics->windowTitle(),
                     QString(language.isEmpty() ? "Štatistiky" : "Statistics"));
            // Tabs count from 0, so this is the third. The text is compared with its &, which
            // checks the mnemonic's letter as well.
            QCOMPARE(statistics->PageControl1->tabText(2),
                     QString(language.isEmpty() ? "&Proti počítaču" : "Against the &computer"));
            overflowing << Overflowing(keeper.Statistics());
            QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join('\n')));
            keeper.Close();
        }
        // The computer's name in the language too.
        QCOMPARE(TComputer::Name(), QString(language.isEmpty() ? "Počítač" : "Computer"));
        Form2->hide();
        Form3->hide();
    }

    // Pictures of every window, menu and box in each language, at the
    // screen's scale, in language-screenshots/ beside the test, to be
    // looked at.
    void screenshots_data() { windowsInEachLanguage_data(); }
    // Nothing is compared with stored pictures: the test fails when a window does not appear or a
    // picture cannot be saved.
    void screenshots() {
        QFETCH(QString, language);
        const TTranslations translations(language.isEmpty() ? QStringList() : QStringList{language},
                                         Folder);
        TGameDir dir;
        // One name in each language, written before the windows exist, so that the history's
        // picture shows a file of mixed languages.
        dir.Write("Historiazapasov.txt", QString::fromUtf8("Hráč1 320:20 Player2\r\n").toUtf8());
        TForms forms;
        const QDir out(QCoreApplication::applicationDirPath() + "/language-screenshots");
        QVERIFY(out.mkpath("."));
        // Language and scale go into each name, so runs at different scales keep their pictures
        // side by side: "sk-scale1-main.png", "en-scale2-main.png".
        const QString prefix = QStringLiteral("%1-scale%2-")
                                   .arg(language.isEmpty() ? QStringLiteral("sk") : language)
                                   .arg(Form1->devicePixelRatio());
        const auto save = [&](QWidget* widget, const QString& name) {
            QVERIFY(widget->grab().save(out.filePath(prefix + name + ".png")));
        };
        save(Form1, "main");
        // popup() returns at once, unlike exec(), so the test can go on and photograph the open
        // menu.
        Form1->MenuItem1->popup(Form1->mapToGlobal(QPoint(0, Form1->menuBar()->height())));
        QVERIFY(QTest::qWaitForWindowExposed(Form1->MenuItem1));
        save(Form1->MenuItem1, "menu");
        Form1->MenuItem1->close();
        // Taken after the menu was opened and closed: opening it pauses the game, and the pause
        // picture stays.
        save(Form1, "paused");
        HRA1->NASTAVENIA();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        save(Form2, "settings");
        HRA1->HISTORIA();
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
        save(Form3, "history");
        Form1->MenuItem6->popup(Form1->mapToGlobal(QPoint(40, Form1->menuBar()->height())));
        QVERIFY(QTest::qWaitForWindowExposed(Form1->MenuItem6));
        save(Form1->MenuItem6, "help-menu");
        Form1->MenuItem6->close();
        Form1->MenuItem7->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(Form1->Form4.get()));
        save(Form1->Form4.get(), "rules");
        Form1->MenuItem8->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(Form1->Form5.get()));
        save(Form1->Form5.get(), "about");
        {
            // The statistics of a match: Hráč1 scores one run of three.
            TMatchKeeper keeper(*Form1, MatchStoreFileName, [] { return -1; });
            keeper.RecordCurrentGame();
            // Column 2 holds 1, 1 over a 0. The stone of type 1 dropped there lands on top of them
            // and completes the vertical run of three.
            THraTestAccess::SetBoard(*HRA1, ParseBoard("...../...../..1../..1../12034"));
            THraTestAccess::SetStoneType(*HRA1, 1);
            THraTestAccess::SetPlayerOneOnMove(*HRA1, true);
            // Recorded a second time because the board, the stone and the player were just set
            // directly; the keeper meets this position before the move is played.
            keeper.RecordCurrentGame();
            // Slot 7 stands over column 2, where the two 1s wait.
            HRA1->AimAt(7);
            Form1->Image1Click();
            TickUntilMoveEnds();
            Form1->MenuItem11->trigger();
            QVERIFY(QTest::qWaitForWindowExposed(keeper.Statistics()));
            save(keeper.Statistics(), "statistics");
            keeper.Close();
        }
        // The winner's message and an error's box, photographed as they
        // open.
        QStringList boxes;
        // An open message box holds up the code that opened it but still runs events, so a timer
        // can find the box, photograph it and close it.
        QTimer grabber;
        grabber.setInterval(10);
        connect(&grabber, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // The name follows from how many boxes came before: the text is added after
                // saving, so the first is "winner" and the next "error".
                save(box, boxes.isEmpty() ? "winner" : "error");
                boxes << box->text();
                // Closing the box lets the code that opened it go on; without this the test would
                // hang.
                box->accept();
            }
        });
        grabber.start();
        // 320 to 20 is a lead of 300, enough to win, so the turn change below ends the match.
        THraTestAccess::SetPoints(*HRA1, 320, 20);
        HRA1->NOVYTAH();
        // The winner's message opens once the history holds the match.
        QTRY_COMPARE(boxes.size(), 1);
        // With the headings' picture gone for both languages, opening the history fails in either
        // run.
        dir.Remove("zapasy.png");
        dir.Remove("zapasy-en.png");
        Application->Guard([] { HRA1->HISTORIA(); });
        // No waiting is needed here: Guard returns after its box has been closed, and by then the
        // grabber has counted it.
        QCOMPARE(boxes.size(), 2);
    }

    // A match ended in English and one in Slovak are recorded alike, each
    // with its players' names as they stood; the winner's message speaks
    // the game's language; a typed name is kept as typed.
    void historyAcrossLanguages() {
        // One folder serves all the blocks below, so the matches of both languages gather in the
        // same history file.
        TGameDir dir;
        // Ends a match at the given points and returns the winner's message. The points go to the
        // game and to the labels, so that both agree.
        const auto endMatch = [](int points1, int points2) {
            THraTestAccess::SetPoints(*HRA1, points1, points2);
            SetCaption(Form1->Label1, QString::number(points1));
            SetCaption(Form1->Label2, QString::number(points2));
            // In place before the turn change, as the box opens from the event loop and would
            // otherwise wait for someone to press OK.
            TModalCatcher box;
            HRA1->NOVYTAH();
            // The lambda returns a text, so QVERIFY cannot be used in it. A missing box is
            // returned as a text of its own, which then fails the caller's comparison.
            if (!QTest::qWaitFor([&box] { return box.Count() > 0; }))
                return QString("<no box>");
            return box.Text();
        };
        {
            const TTranslations english(QStringList{"en"}, Folder);
            TForms forms;
            QCOMPARE(endMatch(320, 20),
                     QString("Player1 wins!\nFinal score: Player1 320 : 20 Player2"));
            // The name is typed as a player would, through the settings dialog, whose button
            // carries it to the main window.
            Form2->Edit2->setText(QString::fromUtf8("Ján Kráľ"));
            Form2->Button1Click();
            QCOMPARE(Form1->Label4->text(), QString::fromUtf8("Ján Kráľ"));
            QCOMPARE(endMatch(0, 300),
                     QString::fromUtf8("Ján Kráľ wins!\nFinal score: Player1 0 : 300 Ján Kráľ"));
        }
        // The newest match stands first. The space in the typed name is written as an underscore,
        // since spaces part the names from the points; the escapes are the UTF-8 bytes of its
        // accented letters.
        const QByteArray english = "Player1 0:300 J\xc3\xa1n_Kr\xc3\xa1\xc4\xbe\r\n"
                                   "Player1 320:20 Player2\r\n";
        QCOMPARE(dir.Read("Historiazapasov.txt"), english);
        {
            // The English catalogue went with the block above, so these windows are Slovak and
            // start with the Slovak default names.
            TForms forms;
            QCOMPARE(endMatch(10, 400),
                     QString::fromUtf8("Vyhral Hráč2 !!!\nKonečné skóre: Hráč1 10 : 400 Hráč2"));
        }
        // The Slovak line goes on top, and the English lines below it must be the same bytes as
        // before: names are not translated afterwards.
        const QByteArray both = QString::fromUtf8("Hráč1 10:400 Hráč2\r\n").toUtf8() + english;
        QCOMPARE(dir.Read("Historiazapasov.txt"), both);
        // Shown by either language's window, the file stays as it is.
        for (const QString& language : {QString("en"), QString()}) {
            const TTranslations translations(
                language.isEmpty() ? QStringList() : QStringList{language}, Folder);
            TForms forms;
            HRA1->HISTORIA();
            QCOMPARE(dir.Read("Historiazapasov.txt"), both);
        }
    }
};

// The test class, with its Q_OBJECT, is defined in this source file, so the code moc makes for it
// has to be included here at the end.
TARVELO_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
