/*
 * Gives tests a scratch game folder, the program's windows with time under control, answers to
 * message boxes, and pointer and picture helpers. A TGameDir comes before a TForms, because the
 * forms look for their pictures in the current directory. TForms fills the globals Form1, Form2
 * and Form3, which the free functions below use, so those need a live TForms. Pictures come from
 * two places: ShownWindow grabs the screen, CanvasPixel reads a control's own canvas.
 */
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "toolkit/picturesahead.h"

TGameDir::TGameDir(bool withHistory) : Previous(QDir::currentPath()) {
    const QStringList pictures = {"pozadie.png",      "hracnarade.png", "hraccakajuci.png",
                                  "sipkacerveny.png", "sipkamodry.png", "kamene.bmp",
                                  "zapasy.png",       "pozadie-en.png", "zapasy-en.png"};
    QStringList files;
    for (const QString& picture : pictures) {
        // With the high-resolution variants the game reads at scale 2 and 3.
        const QString stem = picture.left(picture.lastIndexOf('.'));
        files << picture << stem + "@2x.png" << stem + "@3x.png";
    }
    for (const QString& file : files)
        if (!QFile::copy(QString(TARVELO_ASSETS_DIR) + "/" + file, Dir.filePath(file)))
            qFatal("cannot copy %s", qPrintable(file));
    if (withHistory)
        Write("Historiazapasov.txt", {});
    QDir::setCurrent(Dir.path());
}

// The body runs before the members are destroyed, so the process has left the folder by the time
// Dir removes it.
TGameDir::~TGameDir() {
    QDir::setCurrent(Previous);
}

void TGameDir::Remove(const QString& name) const {
    QFile::remove(File(name));
}

// A file that cannot be opened reads as empty, just like one with no bytes.
QByteArray TGameDir::Read(const QString& name) const {
    // The history's lines are written off the game thread: those on their
    // way are in the file first.
    if (Form1)
        Form1->HistoryWriter().Wait();
    QFile file(File(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TGameDir::Write(const QString& name, const QByteArray& bytes) const {
    QFile file(File(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

TForms::TForms(std::uint32_t seed, bool show) : Seed(seed) {
    auto* form1 = new TForm1;
    Form1 = form1;
    // Both hooks are set before FormCreate runs. Seed is read at each call, so a test that changes
    // it later changes the next tick count.
    Form1->Platform.TickCount = [this] { return Seed; };
    Form1->Platform.Sleep = [this](int milliseconds, const std::function<void()>& meanwhile) {
        meanwhile();
        if (OnPause)
            OnPause(milliseconds);
        Pauses.Milliseconds.push_back(milliseconds);
        // Grabbed after `meanwhile` and OnPause, so whatever they repaint is in the logged
        // picture. Milliseconds and Screens grow together and share their indexes.
        Pauses.Screens.push_back(ShownWindow());
    };
    Application->Guard([] { Form1->FormCreate(); });
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form1->Windows = {Form2, Form3, Form3->Image1};
    if (show) {
        Form1->show();
        if (!QTest::qWaitForWindowExposed(Form1))
            qWarning("main window not exposed");
    }
}

// The hooks in Form1 capture this object; Form1 is deleted here, while OnPause and Pauses still
// exist.
TForms::~TForms() {
    delete Form3;
    delete Form2;
    delete Form1;
}

TModalCatcher::TModalCatcher(QMessageBox::StandardButton answer) : Answer(answer) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    // A modal box blocks its caller but runs an event loop, and the timer fires inside it.
    QObject::connect(timer, &QTimer::timeout, timer, [this] {
        int open = 0;
        QMessageBox* box = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMessageBox*>(widget);
                candidate && candidate->isVisible()) {
                ++open;
                // The mark stays on the box, so one that OnBox keeps open is not noted again at
                // the next tick. With several new boxes, one is handled per tick.
                if (!candidate->property("tarveloNoted").toBool())
                    box = candidate;
            }
        // Counted before the Holding test, so held boxes count too.
        MostOpen = std::max(MostOpen, open);
        if (!box || Holding)
            return;
        box->setProperty("tarveloNoted", true);
        Texts << box->text();
        Formats << box->textFormat();
        if (OnBox && !OnBox(box))
            return;
        if (QAbstractButton* button = box->button(Answer))
            button->click();
        else
            box->accept();
    });
    timer->start();
    Watcher.reset(timer);
}

TModalCatcher::~TModalCatcher() = default;

QImage ShownWindow() {
    // What the window's backing store holds: what the last repaint put on
    // the screen, not what the controls would draw now.
    const QPoint origin = InWindow(QPoint(0, 0));
    const QPixmap shown = Form1->windowHandle()->screen()->grabWindow(
        Form1->winId(), origin.x(), origin.y(), Form1->Image1->width(), Form1->Image1->height());
    return shown.toImage().convertToFormat(QImage::Format_RGB32);
}

QColor CanvasPixel(const TImage* image, int x, int y) {
    return QColor(image->Canvas().Image().pixel(x, y));
}

QPoint InWindow(QPoint p) {
    return Form1->Image1->mapTo(Form1, p);
}

void MoveTo(QPoint p) {
    // A move to where the pointer already is reports nothing, and every
    // test's window stands at the same place: come from over the menu bar,
    // where no move reaches the board.
    QTest::mouseMove(Form1->windowHandle(), InWindow(QPoint(p.x(), -1)));
    QTest::mouseMove(Form1->windowHandle(), InWindow(p));
}

void ClickAt(QPoint p) {
    QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, InWindow(p));
}

// Calls the timer's handler directly, without waiting for real time. The limit of 10 keeps a move
// that does not end from hanging the test.
int TickUntilMoveEnds() {
    int ticks = 0;
    while (Form1->Timer1->Enabled() && ticks < 10) {
        Form1->Timer1Timer();
        ++ticks;
    }
    return ticks;
}

bool WaitUntilShownOver(int timeout) {
    return QTest::qWaitFor([] { return Form1 && !Form1->Label6->isHidden(); }, timeout);
}

QString Canonical(const QString& text) {
    return BoardText(ParseBoard(text.toStdString()));
}

// QImage equality covers size and format as well as pixels, hence the conversion; one differing
// pixel gives '?'.
QChar TileShown(const QImage& picture) {
    const QImage shown = picture.convertToFormat(QImage::Format_RGB32);
    for (int type = 0; type < 7; ++type)
        if (shown == THraTestAccess::Tile(*HRA1, type))
            return QChar('0' + type);
    return '?';
}

// Cell (i, j) lands at index 6 * i + j, the slash taking one place per row: row 1, column 2 is
// character 8.
QString DrawnBoard(const QImage& screen) {
    const QImage shot = screen.convertToFormat(QImage::Format_RGB32);
    const QImage background = LoadPicture("pozadie.png").convertToFormat(QImage::Format_RGB32);
    QString text;
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            text += '/';
        for (int j = 0; j < 5; ++j) {
            const QRect cell(BoardLeft + CellWidth * j, BoardTop + CellHeight * i, CellWidth,
                             CellHeight);
            const QImage drawn = shot.copy(cell);
            text += drawn == background.copy(cell) ? QChar('.') : TileShown(drawn);
        }
    }
    return text;
}
