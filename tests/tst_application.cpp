#include "testsupport.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <stdexcept>

#include "toolkit/sysutils.h"

namespace {
// An object whose event handler raises an error, as a failing handler of an
// event override does.
class TFailing : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw std::runtime_error(Text);
        return QObject::event(event);
    }
    const char* Text = "";
};

void ThrowLater(TFailing& failing, int milliseconds, const char* text) {
    QTimer::singleShot(milliseconds, &failing, [&failing, text] {
        failing.Text = text;
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    });
}
} // namespace

// The one error box that reports what a handler raised, and how the program
// ends.
class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void okGoesOnWithTheProgram() {
        TModalCatcher answer(QMessageBox::Ok);
        bool later = false;
        TFailing failing;
        ThrowLater(failing, 0, "Disk write error");
        QTimer::singleShot(50, [&] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(answer.Texts, QStringList{"Disk write error"});
        QVERIFY(!Application->Terminated());
    }

    void handlerErrorsStopAtTheHandler() {
        TModalCatcher answer(QMessageBox::Ok);
        QTimer emitter;
        bool after = false;
        QObject context;
        connect(&emitter, &QTimer::timeout, &context, [&] {
            Application->Guard([] { throw EInOutError(2, "File not found"); });
            after = true;
        });
        emitter.setSingleShot(true);
        emitter.start(0);
        QTRY_VERIFY(after);
        QCOMPARE(answer.Texts, QStringList{"File not found"});
    }

    // An error raised while a box is open waits for it to close; none is
    // lost, and they come in the order raised.
    void oneBoxAtATime() {
        TModalCatcher answer(QMessageBox::Ok);
        answer.Holding = true;
        TFailing first;
        TFailing second;
        TFailing third;
        ThrowLater(first, 0, "first");
        // Raised while the first box is open, from events of its loop; the
        // box is answered only after that.
        ThrowLater(second, 100, "second");
        ThrowLater(third, 150, "third");
        QTimer::singleShot(300, answer.Context(), [&] { answer.Holding = false; });
        QTRY_COMPARE(answer.Texts.size(), 3);
        QCOMPARE(answer.Texts, QStringList({"first", "second", "third"}));
        QCOMPARE(answer.MostOpen, 1);
    }

    // A message asked for while an error box is open is shown after it; the
    // call does not wait.
    void messageWaitsForTheOpenBox() {
        TModalCatcher answer(QMessageBox::Ok);
        answer.Holding = true;
        TFailing failing;
        ThrowLater(failing, 0, "Disk write error");
        bool returned = false;
        QTimer::singleShot(100, [&] {
            ShowMessage(nullptr, "Vyhral Ann !!!");
            returned = true;
        });
        // Still inside the error box's loop.
        bool returnedWhileOpen = false;
        QStringList shownWhileOpen{"<not checked>"};
        QTimer::singleShot(200, answer.Context(), [&] {
            returnedWhileOpen = returned;
            shownWhileOpen = answer.Texts;
            answer.Holding = false;
        });
        QTRY_COMPARE(answer.Texts.size(), 2);
        QVERIFY(returnedWhileOpen);
        QCOMPARE(shownWhileOpen, QStringList());
        QCOMPARE(answer.Texts, QStringList({"Disk write error", "Vyhral Ann !!!"}));
        QCOMPARE(answer.MostOpen, 1);
    }

    // Both boxes show their text as it is, markup included.
    void boxesShowPlainText() {
        TModalCatcher answer(QMessageBox::Ok);
        const QString text = "Vyhral <u>Jo</u> &lt;3 !!!";
        QTimer::singleShot(0, [&] { ShowMessage(nullptr, text); });
        TFailing failing;
        ThrowLater(failing, 50, "<b>x</b> &amp;");
        QTRY_COMPARE(answer.Texts.size(), 2);
        QCOMPARE(answer.Texts, QStringList({text, "<b>x</b> &amp;"}));
        QCOMPARE(answer.Formats, QList<Qt::TextFormat>({Qt::PlainText, Qt::PlainText}));
    }

    // The two ways the program ends leave the application ending; each runs
    // in a process of its own (see CMakeLists.txt).
    void closingTheMainFormEndsTheProgram() {
        QWidget* main = nullptr;
        QWidget* other = nullptr;
        Application->CreateForm(main);
        Application->CreateForm(other);
        main->show();
        other->show();
        QEventLoop loop;
        QTimer::singleShot(0, main, [main] { main->close(); });
        QTimer::singleShot(5000, &loop, [&] { loop.exit(99); });
        QCOMPARE(loop.exec(), 0);
        QVERIFY(other->isVisible());
        other->close();
    }

    // What waits for the first frame runs once the main form has been shown
    // and exposed, once only, and an error in it gets the error box. In a
    // process of its own, as Run() makes the first form the main form.
    void afterFirstFrameRunsOnceTheWindowIsExposed() {
        QWidget* main = nullptr;
        Application->CreateForm(main);
        main->resize(200, 100);
        int runs = 0;
        bool exposed = false;
        TModalCatcher answer(QMessageBox::Ok);
        Application->AfterFirstFrame([&] {
            ++runs;
            exposed = main->windowHandle() && main->windowHandle()->isExposed();
            // Past the fallback's second, which must not run it again.
            QTimer::singleShot(1500, main, [] { QCoreApplication::exit(0); });
        });
        Application->AfterFirstFrame([] { throw EFOpenError("Unable to open file \"x\""); });
        QTimer::singleShot(10'000, main, [] { QCoreApplication::exit(99); });
        QCOMPARE(Application->Run(), 0);
        QCOMPARE(runs, 1);
        QVERIFY(exposed);
        QCOMPARE(answer.Texts, QStringList{"Unable to open file \"x\""});
    }

    void cancelEndsTheProgramThroughTheLoop() {
        TModalCatcher answer(QMessageBox::Cancel);
        QEventLoop loop;
        TFailing failing;
        ThrowLater(failing, 0, "Access denied");
        QTimer::singleShot(5000, &loop, [&] { loop.exit(99); });
        QCOMPARE(loop.exec(), 1);
        QVERIFY(Application->Terminated());
        QCOMPARE(answer.Texts, QStringList{"Access denied"});
    }
};

TARVELO_TEST_MAIN(TestApplication)
#include "tst_application.moc"
