#include "visibleskip.h"

#include "toolkit/canvas.h"
#include "toolkit/celldrawing.h"

#include <QPainter>
#include <QRegion>
#include <QTest>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

constexpr QSize CanvasSize(100, 70);
constexpr int Columns = 3;
constexpr int Rows = 2;

QRect CellRect(int k) {
    return {10 + 20 * (k % Columns), 15 + 25 * (k / Columns), 20, 25};
}

// An opaque picture of the canvas's size, with a pattern, so that a part
// drawn from the wrong place shows.
QImage Ground(int shade) {
    QImage image(CanvasSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(3 * x, 3 * y, shade));
    return image;
}

QImage Solid(QColor colour) {
    QImage image(20, 25, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Tiles 'a', 'b' and 'c'; '.' is a cell without one.
struct TTiles {
    TPicture A{Solid(Qt::red)};
    TPicture B{Solid(Qt::green)};
    TPicture C{Solid(Qt::blue)};
    const TPicture* Of(QChar c) const {
        return c == 'a' ? &A : c == 'b' ? &B : c == 'c' ? &C : nullptr;
    }
};

// The cells as "abc/.ab": the first row, then the second.
std::vector<TCell> Cells(const TTiles& tiles, const QString& text) {
    const QString compact = QString(text).remove('/');
    std::vector<TCell> cells;
    for (int k = 0; k < Rows * Columns; ++k)
        cells.push_back({CellRect(k), tiles.Of(compact[k])});
    return cells;
}

// The whole picture, drawn without the canvas.
QImage Expected(const QImage& ground, const std::vector<TCell>& cells) {
    QImage picture = ground.copy();
    QPainter painter(&picture);
    for (const TCell& cell : cells)
        if (cell.Tile)
            painter.drawImage(cell.Rect.topLeft(), cell.Tile->Image());
    return picture;
}

} // namespace

// Drawing a background with tiles over cells: only the cells that changed
// since the drawing's own last picture, unless someone else drew on the
// canvas in between or the background is another; the canvas always ends
// showing the whole picture.
class TestCellDrawing : public QObject {
    Q_OBJECT

private slots:
    void secondDrawing_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("foreign"); // someone else draws between the two
        QTest::addColumn<bool>("otherGround");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QList<int>>("redrawn"); // cells reported; -1: the whole canvas
        QTest::newRow("nothing changed")
            << "abc/.ab" << false << false << "abc/.ab" << QList<int>{};
        QTest::newRow("one tile changed")
            << "abc/.ab" << false << false << "abc/cab" << QList<int>{3};
        QTest::newRow("a tile taken away")
            << "abc/.ab" << false << false << "ab./.ab" << QList<int>{2};
        QTest::newRow("two tiles swapped")
            << "abc/.ab" << false << false << "bac/.ab" << QList<int>{0, 1};
        QTest::newRow("someone else drew")
            << "abc/.ab" << true << false << "abc/.ab" << QList<int>{-1};
        QTest::newRow("someone else drew, a tile changed")
            << "abc/.ab" << true << false << "abc/cab" << QList<int>{-1};
        QTest::newRow("another background")
            << "abc/.ab" << false << true << "abc/.ab" << QList<int>{-1};
    }
    void secondDrawing() {
        QFETCH(QString, first);
        QFETCH(bool, foreign);
        QFETCH(bool, otherGround);
        QFETCH(QString, second);
        QFETCH(QList<int>, redrawn);
        QRegion reported;
        TCanvas canvas([&](const QRect& rect) { reported += rect; });
        canvas.EnsureSize(CanvasSize);
        const TTiles tiles;
        const TPicture ground(Ground(40));
        const TPicture another(Ground(200));
        TCellDrawing drawing;

        drawing.Draw(canvas, ground, Cells(tiles, first));
        QCOMPARE(reported, QRegion(QRect(QPoint(0, 0), CanvasSize)));
        QCOMPARE(canvas.Image(), Expected(ground.Image(), Cells(tiles, first)));
        if (foreign) {
            canvas.BrushColor = Qt::black;
            canvas.FillRect(QRect(5, 10, 60, 40));
        }
        reported = QRegion();
        const TPicture& secondGround = otherGround ? another : ground;
        drawing.Draw(canvas, secondGround, Cells(tiles, second));

        QRegion expected;
        for (int k : redrawn)
            expected += k < 0 ? QRect(QPoint(0, 0), CanvasSize) : CellRect(k);
        QCOMPARE(reported, expected);
        QCOMPARE(canvas.Image(), Expected(secondGround.Image(), Cells(tiles, second)));
    }

    // The canvas forgets the drawings that later ones hide: whatever the
    // order of opaque and translucent pictures, parts and fills, what it
    // shows at one pixel per pixel, in any part painted and at another
    // ratio is what a bitmap drawn on all along shows.
    void forgottenDrawingsNeverShow() {
        std::mt19937 random(7);
        const auto below = [&](int n) {
            return std::uniform_int_distribution<int>(0, n - 1)(random);
        };
        TCanvas canvas([](const QRect&) {});
        canvas.EnsureSize(CanvasSize);
        TCanvas atTwo([](const QRect&) {});
        atTwo.EnsureSize(CanvasSize);
        atTwo.DeviceImage(2);
        QImage bitmap(CanvasSize, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        std::size_t most = 0;
        for (int n = 0; n < 600; ++n) {
            const QRect rect(below(110) - 10, below(80) - 10, 1 + below(60), 1 + below(50));
            const QColor colour(below(256), below(256), below(256), below(3) == 0 ? 128 : 255);
            QPainter painter(&bitmap);
            switch (below(3)) {
            case 0: { // a picture, or a part of one
                QImage image(rect.size(), colour.alpha() == 255
                                              ? QImage::Format_RGB32
                                              : QImage::Format_ARGB32_Premultiplied);
                image.fill(colour);
                const TPicture picture(image);
                const QRect part(below(100), below(70), 1 + below(60), 1 + below(50));
                if (below(2) == 0) {
                    canvas.Draw(rect.left(), rect.top(), picture);
                    atTwo.Draw(rect.left(), rect.top(), picture);
                    painter.drawImage(rect.topLeft(), image);
                } else {
                    canvas.DrawPart(rect.left(), rect.top(), picture, part);
                    atTwo.DrawPart(rect.left(), rect.top(), picture, part);
                    painter.setClipRect(part);
                    painter.drawImage(rect.topLeft(), image);
                }
                break;
            }
            case 1:
                canvas.BrushColor = atTwo.BrushColor = colour;
                canvas.FillRect(rect);
                atTwo.FillRect(rect);
                painter.fillRect(rect, colour);
                break;
            case 2: // now and then a cover of the whole
                if (below(20) == 0) {
                    canvas.BrushColor = atTwo.BrushColor = colour.rgb();
                    canvas.FillRect(QRect(QPoint(0, 0), CanvasSize));
                    atTwo.FillRect(QRect(QPoint(0, 0), CanvasSize));
                    painter.fillRect(bitmap.rect(), colour.rgb());
                }
                break;
            }
            painter.end();
            QCOMPARE(canvas.Image(), bitmap);
            most = std::max(most, canvas.Remembered());
            // Now and then a part painted, as a repaint of a few cells
            // paints it: from the last drawing that hides it.
            if (n % 25 == 0) {
                const QRect part(below(100), below(70), 1 + below(40), 1 + below(40));
                QImage painted(CanvasSize, QImage::Format_RGB32);
                painted.fill(Qt::black);
                {
                    QPainter onto(&painted);
                    canvas.Paint(onto, QRegion(part) + CellRect(below(6)), 1);
                }
                const QRect shown = part & bitmap.rect();
                QCOMPARE(painted.copy(shown), bitmap.copy(shown));
            }
        }
        QImage painted(CanvasSize, QImage::Format_RGB32);
        painted.fill(Qt::black);
        {
            QPainter painter(&painted);
            canvas.Paint(painter, QRegion(CellRect(1)) + CellRect(5), 1);
        }
        for (const QRect& cell : {CellRect(1), CellRect(5)})
            QCOMPARE(painted.copy(cell), bitmap.copy(cell));
        // Drawn again at 2 from what it remembers, as drawn there all along.
        QCOMPARE(canvas.DeviceImage(2), atTwo.DeviceImage(2));
        qInfo("at most %zu drawings remembered", most);
    }

    // Drawn over and over one cell at a time, the canvas remembers only what
    // still shows: the background and at most two drawings a cell.
    void manyDrawingsStayShort() {
        TCanvas canvas([](const QRect&) {});
        canvas.EnsureSize(CanvasSize);
        const TTiles tiles;
        const TPicture ground(Ground(40));
        TCellDrawing drawing;
        std::size_t most = 0;
        for (int n = 0; n < 2000; ++n) {
            const QString cells = n % 2 == 0 ? "abc/.ab" : "abc/.aa";
            drawing.Draw(canvas, ground, Cells(tiles, cells));
            most = std::max(most, canvas.Remembered());
            QCOMPARE(canvas.Image(), Expected(ground.Image(), Cells(tiles, cells)));
        }
        QVERIFY2(most <= 1 + 2 * 6, qPrintable(QString::number(most)));
    }
};

TARVELO_GUILESS_TEST_MAIN(TestCellDrawing)
#include "tst_celldrawing.moc"
