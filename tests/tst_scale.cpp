// The game on screens of a higher device-pixel ratio: every picture shows at
// the screen's resolution, drawn by the generator at that resolution, while
// positions, aiming and clicks stay in the window's own pixels. Runs at the
// ratio its environment sets (QT_SCALE_FACTOR, or the screens of an
// offscreen configuration for the move between screens).

#include "testsupport.h"

#include "toolkit/picturesahead.h"

#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {

qreal Ratio() {
    return Form1->Image1->devicePixelRatioF();
}

// The generator's drawing of a picture at `scale`: its own file at 1, the
// "@2x" and "@3x" files above.
QImage Drawn(const QString& name, int scale) {
    const QString file =
        scale == 1 ? name : name.left(name.lastIndexOf('.')) + QString("@%1x.png").arg(scale);
    QImage image(QString(TARVELO_ASSETS_DIR) + "/" + file);
    if (image.isNull())
        qFatal("cannot read %s", qPrintable(file));
    // Compared as plain pixels, whatever ratio the file's name gives it.
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_RGB32);
}

// Where a picture at (x, y) of size w x h lands in device pixels at `ratio`:
// corners rounded to the nearest device pixel.
QRect DeviceArea(QRect logical, qreal ratio) {
    const QPoint from(qRound(logical.left() * ratio), qRound(logical.top() * ratio));
    const QPoint to(qRound((logical.left() + logical.width()) * ratio),
                    qRound((logical.top() + logical.height()) * ratio));
    return QRect(from, to - QPoint(1, 1));
}

// What a control shows at `ratio` when it holds `picture` (a file name, or a
// part of a file) at `at`: at whole ratios the generator's drawing at that
// ratio, pixel for pixel; at fractional ones the next larger drawing drawn
// down smoothly to the device pixels the picture covers.
struct TExpected {
    QImage Image;
    qreal Ratio;

    TExpected(QSize logical, qreal ratio) : Ratio(ratio) {
        Image =
            QImage(DeviceArea(QRect(QPoint(0, 0), logical), ratio).size(), QImage::Format_RGB32);
        Image.fill(Qt::white);
    }

    void Put(const QString& name, QPoint at, QRect part = {}) {
        const int scale = std::min(3, static_cast<int>(std::ceil(Ratio - 1e-6)));
        QImage whole = Drawn(name, scale);
        if (part.isNull())
            part = QRect(QPoint(0, 0), whole.size() / scale);
        QImage pixels = whole.copy(QRect(part.topLeft() * scale, part.size() * scale));
        const QRect target = DeviceArea(QRect(at, part.size()), Ratio);
        if (pixels.size() != target.size())
            pixels = pixels.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                if (Image.rect().contains(target.topLeft() + QPoint(x, y)))
                    Image.setPixel(target.topLeft() + QPoint(x, y), pixels.pixel(x, y));
    }
};

// The control's device pixels, as a plain image to compare.
QImage Shown(QWidget* widget) {
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

QImage BoardAt(qreal ratio) {
    TExpected board(QSize(640, 479), ratio);
    board.Put("pozadie.png", QPoint(0, 0));
    const TBoard cells = THraTestAccess::Board(*HRA1);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (cells[i][j] != EmptyCell)
                board.Put("kamene.bmp",
                          QPoint(BoardLeft + CellWidth * j, BoardTop + CellHeight * i),
                          QRect(CellWidth * cells[i][j], 0, CellWidth, CellHeight));
    return board.Image;
}

// Each control's pixels against the generator's drawing at `ratio`.
void CheckControls(qreal ratio) {
    QCOMPARE(Shown(Form1->Image1), BoardAt(ratio));
    const bool oneOnMove = Form1->Image3->x() == 8;
    for (const auto& [image, name] :
         {std::pair{Form1->Image3, "hracnarade.png"}, std::pair{Form1->Image4, "hraccakajuci.png"},
          std::pair{Form1->Image5, oneOnMove ? "sipkacerveny.png" : "sipkamodry.png"}}) {
        TExpected expected(image->size(), ratio);
        expected.Put(name, QPoint(0, 0));
        QCOMPARE(Shown(image), expected.Image);
    }
    TExpected stone(Form1->Image2->size(), ratio);
    stone.Put("kamene.bmp", QPoint(0, 0),
              QRect(CellWidth * THraTestAccess::StoneType(*HRA1), 0, CellWidth, CellHeight));
    QCOMPARE(Shown(Form1->Image2), stone.Image);
}

// A pointer position of the window in logical pixels, fractions included,
// delivered as the window system delivers it.
void PointerAt(QPointF at, QEvent::Type type = QEvent::MouseMove,
               Qt::MouseButtons buttons = Qt::NoButton) {
    const QPointF local = QPointF(Form1->Image1->mapTo(Form1, QPoint(0, 0))) + at;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // Each event later than the one before, as the window system stamps them.
    static int timestamp = 0;
    timestamp += 500;
    qt_handleMouseEvent(Form1->windowHandle(), local, Form1->windowHandle()->mapToGlobal(local),
                        buttons, button, type, Qt::NoModifier, timestamp);
}

} // namespace

class TestScale : public QObject {
    Q_OBJECT

private slots:
    // The board, the waiting stone, the panels and the arrow at the ratio
    // of the screen, after the first drawing and after a turn change.
    void picturesAtTheScreensResolution() {
        TGameDir dir;
        TForms forms;
        qInfo("device-pixel ratio %g", Ratio());
        CheckControls(Ratio());
        HRA1->NOVYTAH();
        CheckControls(Ratio());
        // The canvas itself keeps the pictures' own pixels.
        QCOMPARE(Form1->Image1->Canvas().Image().convertToFormat(QImage::Format_RGB32), BoardAt(1));
    }

    // The pause picture and the history window's picture are shown at the
    // screen's resolution too.
    void pauseAndHistoryPictures() {
        TGameDir dir;
        dir.Write("Historiazapasov.txt", "Anna 320:10 Boris\r\n");
        TForms forms;
        Form1->MenuItem1Click();
        QVERIFY(Form1->Image6->isVisible());
        const qreal ratio = Ratio();
        const int scale = std::min(3, static_cast<int>(std::ceil(ratio - 1e-6)));
        QImage pause = Drawn("pauza.bmp", scale);
        const QSize device = DeviceArea(QRect(0, 0, 640, 480), ratio).size();
        if (pause.size() != device)
            pause = pause.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage shown = Shown(Form1->Image6);
        QCOMPARE(shown, pause.copy(QRect(QPoint(0, 0), shown.size())));

        HRA1->HISTORIA();
        const QImage history = Shown(Form3->Image1);
        TExpected picture(QSize(245, 269), ratio);
        picture.Put("zapasy.png", QPoint(0, 0));
        // Outside the first row's texts the window shows the picture.
        const QRect below = DeviceArea(QRect(0, 53, 245, 269 - 53), ratio);
        QCOMPARE(history.copy(below), picture.Image.copy(below));
        QVERIFY(history != picture.Image);
    }

    // A canvas whose ratio changes draws again what it holds: the same as a
    // canvas that had that ratio all along.
    void redrawnAtANewRatioAsIfDrawnThere() {
        TGameDir dir;
        const TPicture background("pozadie.png");
        const TPicture strip("kamene.bmp");
        const auto draw = [&](TCanvas& canvas) {
            canvas.FillRect(QRect(0, 0, 640, 479));
            canvas.Draw(0, 0, background);
            canvas.Draw(193, 66, strip.Copy(QRect(100, 0, 50, 59)));
            canvas.BrushColor = QColor(252, 213, 180);
            canvas.TextOut(15, 29, "Anna");
            canvas.Draw(243, 125, strip.Copy(QRect(300, 0, 50, 59)));
        };
        for (const qreal ratio : {1.5, 2.0, 3.0}) {
            TCanvas late([](const QRect&) {});
            late.EnsureSize(QSize(640, 479));
            draw(late);
            TCanvas early([](const QRect&) {});
            early.EnsureSize(QSize(640, 479));
            early.DeviceImage(ratio);
            draw(early);
            QCOMPARE(late.DeviceImage(ratio), early.DeviceImage(ratio));
            // And back at 1 the drawings themselves, painted where asked.
            QImage painted(640, 479, QImage::Format_RGB32);
            painted.fill(Qt::black);
            {
                QPainter painter(&painted);
                late.Paint(painter, QRegion(0, 0, 640, 479), 1);
            }
            QCOMPARE(painted, late.Image());
        }
    }

    // At any ratio a paint shows, pixel for pixel, what the canvas drawn at
    // that ratio as a bitmap shows, texts included: in the whole canvas, in
    // the parts that drawings changed painted over what the last paint left,
    // and in any part cut through pictures and texts.
    void paintedAtARatioAsDrawnThere() {
        TGameDir dir;
        const TPicture background("pozadie.png");
        const TPicture strip("kamene.bmp");
        std::uint32_t state = 11;
        const auto below = [&state](int n) {
            state = state * 1103515245u + 12345u;
            return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(n));
        };
        const auto plain = [](QImage image) {
            image.setDevicePixelRatio(1);
            return image.convertToFormat(QImage::Format_RGB32);
        };
        for (const qreal ratio : {1.5, 2.0, 3.0}) {
            QRegion changed;
            TCanvas canvas([&changed](const QRect& rect) { changed += rect; });
            canvas.EnsureSize(QSize(640, 479));
            canvas.Draw(0, 0, background);
            QImage shown(TPicture::DeviceRect(QRect(0, 0, 640, 479), ratio).size(),
                         QImage::Format_RGB32);
            shown.setDevicePixelRatio(ratio);
            shown.fill(Qt::black);
            const auto paint = [&](QImage& onto, const QRegion& region) {
                QPainter painter(&onto);
                canvas.Paint(painter, region, ratio);
            };
            paint(shown, QRegion(0, 0, 640, 479));
            QCOMPARE(plain(shown), plain(canvas.DeviceImage(ratio)));
            for (int step = 0; step < 60; ++step) {
                changed = QRegion();
                const QPoint at(below(620) - 10, below(460) - 10);
                switch (below(4)) {
                case 0:
                    canvas.Draw(at.x(), at.y(), strip.Copy(QRect(50 * below(7), 0, 50, 59)));
                    break;
                case 1: // the background again over a cell, as a move's step draws it
                    canvas.DrawPart(0, 0, background,
                                    QRect(at, QSize(1 + below(60), 1 + below(60))));
                    break;
                case 2:
                    canvas.BrushColor = QColor(below(256), below(256), below(256));
                    canvas.FillRect(QRect(at, QSize(1 + below(40), 1 + below(40))));
                    break;
                case 3:
                    canvas.BrushColor = QColor(252, 213, 180);
                    canvas.FontColor = below(2) == 0 ? Qt::black : Qt::red;
                    canvas.TextOut(at.x(), at.y(), below(2) == 0 ? "Anna 320:10" : "Hráč1");
                    break;
                }
                // What changed, with the device pixels its edges round to.
                QRegion wider;
                for (const QRect& rect : changed)
                    wider += rect.adjusted(-1, -1, 1, 1);
                paint(shown, wider);
                QCOMPARE(plain(shown), plain(canvas.DeviceImage(ratio)));
                // Any part, cutting through what it holds.
                const QRect part(below(600), below(440), 1 + below(200), 1 + below(100));
                QImage alone(shown.size(), QImage::Format_RGB32);
                alone.setDevicePixelRatio(ratio);
                alone.fill(Qt::black);
                paint(alone, QRegion(part));
                const QRect inside = TPicture::DeviceRect(part, ratio).adjusted(1, 1, -1, -1) &
                                     QRect(QPoint(), alone.size());
                if (!inside.isEmpty())
                    QCOMPARE(plain(alone).copy(inside),
                             plain(canvas.DeviceImage(ratio)).copy(inside));
            }
        }
    }

    // The board drawn again and again, a few cells changing each time, is
    // the generator's drawing at every ratio: the canvas's memory of
    // drawings for another ratio never gives way to an enlarged snapshot.
    void manyBoardsStillSharpAtANewRatio() {
        TGameDir dir;
        TForms forms;
        TCanvas& canvas = Form1->Image1->Canvas();
        TBoard board = THraTestAccess::Board(*HRA1);
        std::uint32_t state = 7;
        const auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return static_cast<int>((state >> 16) % 8);
        };
        for (int step = 1; step <= 300; ++step) {
            for (int k = 0; k < 3; ++k) {
                const int cell = (next() * 8 + next()) % 25;
                board[cell / 5][cell % 5] = next();
            }
            THraTestAccess::SetBoard(*HRA1, board);
            HRA1->VYKRESLIPOLE();
            QVERIFY(canvas.Remembered() < TCanvas::MaxRemembered);
            if (step % 100 == 0)
                QCOMPARE(canvas.Image().convertToFormat(QImage::Format_RGB32), BoardAt(1));
        }
        for (const qreal ratio : {3.0, 2.0, 1.5})
            QCOMPARE(canvas.DeviceImage(ratio).convertToFormat(QImage::Format_RGB32),
                     BoardAt(ratio));
        canvas.DeviceImage(Ratio());
    }

    // A high-resolution picture that is missing or broken is reported, and
    // the 1x picture stands in for it, drawn smoothly enlarged; the game
    // goes on.
    void missingOrBrokenHighResolutionPictures() {
        const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        if (ratio <= 1)
            TARVELO_SKIP("a screen of ratio 1 reads no high-resolution picture");
        TGameDir dir;
        for (const char* missing : {"pozadie@2x.png", "pozadie@3x.png"})
            dir.Remove(missing);
        for (const char* broken : {"kamene@2x.png", "kamene@3x.png"})
            dir.Write(broken, "not a picture");
        // Each of them once: at 3 first the 3x file, then the 2x one.
        for (int scale = 2; scale <= std::min(3.0, std::ceil(ratio)); ++scale) {
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QString("pozadie@%1x.png.*enlarged").arg(scale)));
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QString("kamene@%1x.png.*enlarged").arg(scale)));
        }
        TForms forms;
        QVERIFY(HRA1);
        const auto enlarged = [ratio](const QImage& picture, QRect logical) {
            return picture.scaled(DeviceArea(logical, ratio).size(), Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation);
        };
        QImage expected = enlarged(Drawn("pozadie.png", 1), QRect(0, 0, 640, 479));
        const QImage strip = Drawn("kamene.bmp", 1);
        const TBoard cells = THraTestAccess::Board(*HRA1);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                const QRect cell(BoardLeft + CellWidth * j, BoardTop + CellHeight * i, CellWidth,
                                 CellHeight);
                const QImage tile =
                    enlarged(strip.copy(CellWidth * cells[i][j], 0, CellWidth, CellHeight), cell);
                const QPoint at = DeviceArea(cell, ratio).topLeft();
                for (int y = 0; y < tile.height(); ++y)
                    for (int x = 0; x < tile.width(); ++x)
                        expected.setPixel(at + QPoint(x, y), tile.pixel(x, y));
            }
        QCOMPARE(Shown(Form1->Image1), expected);
    }

    // Above ratio 1 a picture decodes only the file drawn at the screen's
    // ratio; of its own file only the header is read. So pixels of its own
    // file that do not decode stop no game, and show nowhere at that ratio;
    // a drawing at 1 decodes them then, and where they fail shows the larger
    // picture drawn down. A missing file still makes no game.
    void onlyTheScreensPicturesDecoded() {
        const int scale = TPicture::ScreenScale();
        if (scale == 1)
            TARVELO_SKIP("at ratio 1 a picture's own file is the one drawn");
        {
            TGameDir dir;
            const QByteArray background = dir.Read("pozadie.png");
            dir.Write("pozadie.png", background.left(background.size() / 3));
            TModalCatcher boxes;
            TForms forms;
            QCOMPARE(boxes.Count(), 0);
            QVERIFY(HRA1);
            CheckControls(Ratio());
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression("pozadie\\.png.*the larger picture is drawn down"));
            const QImage flat =
                TPicture("pozadie.png").Image().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(flat, Drawn("pozadie.png", scale)
                               .scaled(640, 479, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        {
            TGameDir dir;
            dir.Remove("kamene.bmp");
            TModalCatcher boxes;
            TForms forms;
            QCOMPARE(boxes.Count(), 1);
            QVERIFY2(boxes.Text().contains("kamene.bmp"), qPrintable(boxes.Text()));
            QVERIFY(!HRA1);
        }
    }

    // The first game's pictures read ahead for the screen's ratio, the
    // files the program reads ahead at its start, are each taken by the
    // creation, whichever player has the first turn.
    void creationTakesTheScreensPicturesReadAhead() {
        TGameDir dir;
        std::vector<QString> names;
        for (const char* name : CreationPictures)
            names.push_back(TPicture::FileDecodedAt(name, TPicture::ScreenScale()));
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            TPicturesAhead ahead(names);
            TForms forms(seed, false);
            QVERIFY(HRA1);
            const std::vector<QString> left = ahead.Untaken();
            QVERIFY2(left.empty(), qPrintable(QStringList(left.begin(), left.end()).join(", ")));
        }
    }

    // The band edges and strip edges of the aiming table, with the pointer
    // on either physical pixel of each edge pixel: at scale 2 the second one
    // lies half a pixel on, and still in the same pixel of the window.
    void aimingAtPhysicalEdgePixels_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("slot");
        const struct {
            int X, Y, Slot;
        } edges[] = {{159, 305, 0},  {159, 304, 1},  {160, 305, -1}, {481, 68, 10},  {481, 67, -1},
                     {480, 200, -1}, {193, 0, 5},    {243, 470, 5},  {244, 470, 6},  {443, 200, 9},
                     {192, 200, -1}, {444, 200, -1}, {100, 127, 4},  {100, 128, 3},  {100, 186, 3},
                     {100, 187, 2},  {100, 245, 2},  {100, 246, 1},  {600, 127, 10}, {600, 128, 11},
                     {600, 186, 11}, {600, 187, 12}, {600, 245, 12}, {600, 246, 13}};
        for (const auto& edge : edges)
            QTest::addRow("(%d,%d)", edge.X, edge.Y) << edge.X << edge.Y << edge.Slot;
    }

    void aimingAtPhysicalEdgePixels() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, slot);
        TGameDir dir;
        TForms forms;
        const qreal ratio = Ratio();
        // The last physical pixel that still belongs to logical pixel (x, y).
        const qreal last = (std::ceil(ratio) - 1) / ratio;
        for (const QPointF at : {QPointF(x, y), QPointF(x + last, y + last)}) {
            // Start from a slot that none of the edge points aims at.
            HRA1->NASTAVKAMEN(7);
            // From over the menu bar, where no move reaches the board.
            PointerAt(QPointF(at.x(), -1));
            PointerAt(at);
            const int expected = slot < 0 ? 7 : slot;
            QVERIFY2(THraTestAccess::StoneSlot(*HRA1) == expected,
                     qPrintable(QString("pointer at (%1, %2): slot %3, expected %4")
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(THraTestAccess::StoneSlot(*HRA1))
                                    .arg(expected)));
        }
    }

    // A click on the last physical column and row of the waiting stone
    // still lands on it.
    void clickOnTheLastPhysicalPixels() {
        TGameDir dir;
        TForms forms;
        const qreal ratio = Ratio();
        const qreal last = (std::ceil(ratio) - 1) / ratio;
        const QPointF corner = QPointF(Form1->Image2->pos()) + QPointF(49 + last, 58 + last);
        PointerAt(QPointF(corner.x(), -1));
        PointerAt(corner);
        PointerAt(corner, QEvent::MouseButtonPress, Qt::LeftButton);
        PointerAt(corner, QEvent::MouseButtonRelease, Qt::NoButton);
        QVERIFY(HRA1->KLIK);
        QVERIFY(Form1->Timer1->Enabled());
    }

    // A window moved to a screen of another ratio draws at that ratio, and
    // back on the first screen shows the 1x pictures byte for byte.
    void movedToAnotherScreen() {
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (screens.size() < 2)
            TARVELO_SKIP("needs two screens of different ratios (the offscreen configuration)");
        TGameDir dir;
        TForms forms;
        QScreen* first = Form1->screen();
        QScreen* other = screens.first() == first ? screens.last() : screens.first();
        QVERIFY(first->devicePixelRatio() != other->devicePixelRatio());
        CheckControls(Ratio());
        for (QScreen* screen : {other, first}) {
            Form1->windowHandle()->setScreen(screen);
            QTRY_COMPARE(Ratio(), screen->devicePixelRatio());
            CheckControls(Ratio());
            // Drawings made there land at that ratio too.
            HRA1->NOVYTAH();
            CheckControls(Ratio());
        }
    }
};

TARVELO_TEST_MAIN(TestScale)
#include "tst_scale.moc"
