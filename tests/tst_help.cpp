#include "rules/windowcolours.h"
#include "testsupport.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocument>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>

namespace {
QString Caption(const QAction* action) {
    if (action->isSeparator())
        return "--";
    QString caption = action->text().remove('&');
    if (!action->shortcut().isEmpty())
        caption += " [" + action->shortcut().toString() + "]";
    return caption;
}

QStringList Captions(const QList<QAction*>& actions) {
    QStringList captions;
    for (const QAction* action : actions)
        captions << Caption(action);
    return captions;
}

// The window active, as a player's is, so that its shortcuts are taken.
void Activate() {
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

bool Paused() {
    return !Form1->Image6->isHidden() && !Form1->Timer2->Enabled();
}

void StartGameWithLimit(int seconds) {
    Form1->Timer2->Tag = seconds;
    Form1->Novahra();
}
} // namespace

// The menus with their mnemonics and shortcuts, the rules window and the
// about box.
class TestHelp : public QObject {
    Q_OBJECT

private slots:
    void menus() {
        TGameDir dir;
        TForms forms;
        const QList<QAction*> top = Form1->MainMenu1->actions();
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0]->menu(), Form1->MenuItem1);
        QCOMPARE(top[1]->menu(), Form1->MenuItem6);
        QCOMPARE(Form1->MenuItem1->title(), QString("&Hra"));
        QCOMPARE(Form1->MenuItem6->title(), QString("P&omoc"));
        QCOMPARE(Captions(Form1->MenuItem1->actions()),
                 (QStringList{"Pokračovať", "Nová hra [Ctrl+N]", "Vrátiť ťah [Ctrl+Z]",
                              "História zápasov", "Štatistiky", "Nastavenia",
                              "Otvoriť zápas... [Ctrl+O]", "Uložiť zápas... [Ctrl+S]", "--",
                              "Koniec [Ctrl+Q]"}));
        QCOMPARE(Captions(Form1->MenuItem6->actions()),
                 (QStringList{"Pravidlá hry [F1]", "O hre"}));
        // Each item of a menu has its own mnemonic, and none is P, whose
        // release after choosing would pause again.
        for (const QMenu* menu : {Form1->MenuItem1, Form1->MenuItem6}) {
            QSet<QChar> mnemonics;
            for (const QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                const qsizetype at = action->text().indexOf('&');
                QVERIFY2(at >= 0, qPrintable(action->text()));
                const QChar mnemonic = action->text().at(at + 1).toLower();
                QVERIFY2(!mnemonics.contains(mnemonic) && mnemonic != 'p',
                         qPrintable(action->text()));
                mnemonics << mnemonic;
            }
        }
    }

    // The bar in the board's colours: a dark ground over a brass line, brass
    // captions, each title padded, the title under the pointer lit over the
    // whole height of the bar; its menus keep the application's style.
    void menuBarLook() {
        TGameDir dir;
        TForms forms;
        QMenuBar* bar = Form1->MainMenu1;
        const QRect game = bar->actionGeometry(Form1->MenuItem1->menuAction());
        const QRect help = bar->actionGeometry(Form1->MenuItem6->menuAction());
        const QFontMetrics metrics = bar->fontMetrics();
        // The bar measures a caption without its mnemonic's ampersand.
        const int caption = metrics.horizontalAdvance("&Hra") - metrics.horizontalAdvance('&');
        QCOMPARE(game.size(), QSize(caption + 20, metrics.height() + 4));
        QCOMPARE(bar->height(), game.height());
        const qreal ratio = bar->devicePixelRatioF();
        const auto look = [&] {
            return bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto at = [&](const QImage& image, int x, int y) {
            return image.pixel(QPoint(x, y) * ratio) & 0xFFFFFF;
        };
        const int bottom = bar->height() - 1;
        const QImage plain = look();
        for (const int x : {2, game.left() + 2, bar->width() - 3}) {
            QCOMPARE(at(plain, x, 2), GroundDarkRgb);
            QCOMPARE(at(plain, x, bottom), BrassShadowRgb);
        }
        int brass = 0;
        for (int y = 0; y < game.height(); ++y)
            for (int x = game.left(); x <= game.right(); ++x)
                brass += at(plain, x, y) == BrassLightRgb;
        QVERIFY(brass > 5);
        QTest::mouseMove(Form1->windowHandle(), bar->mapTo(Form1, game.center()));
        QTRY_COMPARE(bar->activeAction(), Form1->MenuItem1->menuAction());
        const QImage lit = look();
        for (const int y : {0, bottom}) {
            QCOMPARE(at(lit, game.left() + 1, y), GroundLightRgb);
            QCOMPARE(at(lit, game.right() - 1, y), GroundLightRgb);
            QCOMPARE(at(lit, help.left() + 1, y), at(plain, help.left() + 1, y));
        }
        QCOMPARE(Form1->MenuItem1->style(), QApplication::style());
    }

    // Alt+H and Alt+O open the menus, and opening either pauses; closing
    // it without a choice leaves the game paused.
    void openingAMenuPauses_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Alt+H") << int(Qt::Key_H) << "MenuItem1";
        QTest::newRow("Alt+O") << int(Qt::Key_O) << "MenuItem6";
    }
    void openingAMenuPauses() {
        QFETCH(int, key);
        QFETCH(QString, menu);
        TGameDir dir;
        TForms forms;
        StartGameWithLimit(5);
        Activate();
        QVERIFY(!Paused());
        QTest::keyClick(Form1, Qt::Key(key), Qt::AltModifier);
        QMenu* opened = Form1->findChild<QMenu*>(menu);
        QTRY_VERIFY(opened->isVisible());
        QVERIFY(Paused());
        QTest::keyClick(opened, Qt::Key_Escape);
        QTRY_VERIFY(!opened->isVisible());
        QVERIFY(Paused());
    }

    void shortcuts() {
        TGameDir dir;
        TForms forms;
        StartGameWithLimit(5);
        Activate();
        // F1: the rules, and the move clock stops while they are read.
        QTest::keyClick(Form1, Qt::Key_F1);
        QVERIFY(Form1->Form4 && Form1->Form4->isVisible());
        QVERIFY(Paused());
        QCOMPARE(Form1->Form4->windowTitle(), QString("Pravidlá hry"));
        Form1->Form4->Button1->click();
        QVERIFY(!Form1->Form4->isVisible());
        // Ctrl+N: a new game with the configured limit, not paused.
        Activate();
        QSignalSpy replaced(Form1, &TForm1::GameReplaced);
        Form1->Timer2->Tag = 2;
        QTest::keyClick(Form1, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(HRA1->TAHLIMIT, 5);
        QVERIFY(!Paused());
        // Ctrl+Q: the window closes, which ends the program.
        QTest::keyClick(Form1, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!Form1->isVisible());
    }

    void rulesWindow() {
        TGameDir dir;
        TForms forms;
        Form1->MenuItem7->trigger();
        TForm4* rules = Form1->Form4.get();
        QVERIFY(rules && rules->isVisible());
        QVERIFY(Paused());
        // As wide as ever; as high as ever where the screen has room, else
        // as high as the screen, the text scrolling within it.
        QCOMPARE(rules->minimumWidth(), rules->maximumWidth());
        const int room = rules->screen()->availableGeometry().height() -
                         (rules->frameGeometry().height() - rules->height());
        QCOMPARE(rules->height(), std::clamp(room, rules->minimumHeight(), 560));
        QCOMPARE(rules->Button1->geometry(), QRect(464, rules->height() - 36, 88, 28));
        QCOMPARE(rules->Memo1->geometry(), QRect(8, 8, 544, rules->height() - 52));
        const QString text = rules->Memo1->toPlainText();
        for (const char* part :
             {"Mierenie", "Vsunutie", "Rady", "Reťaz", "Čas na ťah", "Prestávka", "Cieľ hry",
              "Koniec zápasu", "Klávesy", "+80 ×2", "plnou doskou", "orámovaný panel", "šípka",
              "Kameň vpravo dole", "Pätnásť vstupov", "--computer=easy", "Hrať proti počítaču"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // The seven stones as the game draws them, each with the points of
        // its runs of three, four and five.
        QTextDocument* document = rules->Memo1->document();
        const qreal ratio = rules->devicePixelRatioF();
        for (int type = 0; type < 7; ++type) {
            const QImage shown =
                document
                    ->resource(QTextDocument::ImageResource, QUrl(QString("kamen:%1").arg(type)))
                    .value<QImage>();
            QCOMPARE(shown.devicePixelRatio(), ratio);
            QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(CellWidth, CellHeight));
            if (ratio == 1)
                QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                         THraTestAccess::Tile(*HRA1, type).convertToFormat(QImage::Format_RGB32));
            QVERIFY(rules->Memo1->toHtml().contains(QString("kamen:%1").arg(type)));
        }
        QStringList table;
        for (const int n : {3, 4, 5}) {
            QStringList row;
            for (int type = 0; type < 7; ++type)
                row << QString::number(RunPoints(n, type, 1));
            table << row.join(' ');
        }
        QString flat = text;
        flat.replace(QRegularExpression("\\s+"), " ");
        for (const QString& row : table)
            QVERIFY2(flat.contains(row), qPrintable(row));
        // Each picture named, for those who read the table as text.
        QVERIFY(flat.contains(QString::fromUtf8(
            "guľa trojuholník štvorec kosoštvorec päťuholník šesťuholník hviezda")));
        // The entry slots: a full board of the game's stones in its middle.
        const QImage entries =
            document->resource(QTextDocument::ImageResource, QUrl("vstupy:")).value<QImage>();
        QCOMPARE(entries.devicePixelRatio(), ratio);
        QCOMPARE(entries.deviceIndependentSize().toSize(), QSize(180, 176));
        QVERIFY(rules->Memo1->toHtml().contains("vstupy:"));
        if (ratio == 1) {
            const QImage first = entries.copy(30, 32, 24, 28).convertToFormat(QImage::Format_RGB32);
            const QImage tile = THraTestAccess::Tile(*HRA1, 0)
                                    .scaled(24, 28, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
            QCOMPARE(first.size(), tile.size());
            QVERIFY(first.pixel(12, 14) == tile.pixel(12, 14));
        }
        // Made once; opening it again shows the same window.
        rules->close();
        Form1->MenuItem7->trigger();
        QCOMPARE(Form1->Form4.get(), rules);
        QVERIFY(rules->isVisible());
    }

    // Scrolled by the wheel, the text on the screen is what the text draws
    // at that place, line for line.
    void rulesScrollRedrawsCleanly() {
        TGameDir dir;
        TForms forms;
        Form1->MenuItem7->trigger();
        TForm4* rules = Form1->Form4.get();
        QVERIFY(QTest::qWaitForWindowExposed(rules));
        QWidget* viewport = rules->Memo1->viewport();
        const qreal ratio = rules->devicePixelRatioF();
        for (int step = 0; step < 8; ++step) {
            const QPoint at = viewport->rect().center();
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(),
                              QPoint(0, step < 5 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
            QCoreApplication::processEvents();
            QTest::qWait(20);
            // What the window's store holds against a fresh drawing.
            const QPoint origin = viewport->mapTo(rules, QPoint(0, 0));
            const QImage shown = rules->screen()
                                     ->grabWindow(rules->winId(), origin.x(), origin.y(),
                                                  viewport->width(), viewport->height())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            const QImage drawn = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.size(), (viewport->size() * ratio));
            QVERIFY2(shown == drawn, qPrintable(QString("after wheel step %1").arg(step)));
        }
        QVERIFY(rules->Memo1->verticalScrollBar()->value() > 0);
    }

    void aboutBox() {
        TGameDir dir;
        TForms forms;
        Form1->MenuItem8->trigger();
        TForm5* about = Form1->Form5.get();
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->windowTitle(), QString("O hre"));
        QCOMPARE(about->Label1->text(), QString("Tarvelo"));
        QCOMPARE(about->Label2->text(), QString("Verzia " TARVELO_VERSION));
        // The licence, whole in its label.
        QVERIFY(about->Label3->text().contains("GNU General Public License, verzie 3"));
        QVERIFY(about->Label3->text().contains("LICENSE"));
        QVERIFY(about->Label3->heightForWidth(about->Label3->width()) <= about->Label3->height());
        QVERIFY2(about->Label4->text().contains(dir.File("Historiazapasov.txt")),
                 qPrintable(about->Label4->text()));
        // The icon from the picture of its size on the screen, not scaled up
        // from a smaller one.
        const qreal ratio = about->devicePixelRatioF();
        QImage icon = about->Label5->pixmap().toImage();
        QCOMPARE(icon.size(), QSize(64, 64) * ratio);
        icon.setDevicePixelRatio(1);
        if (ratio == 1 || ratio == 2)
            QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32),
                     QImage(ratio == 1 ? ":/ikona.png" : ":/ikona-128.png")
                         .convertToFormat(QImage::Format_ARGB32));
        about->Button1->click();
        QVERIFY(!about->isVisible());
    }
};

TARVELO_TEST_MAIN(TestHelp)
#include "tst_help.moc"
