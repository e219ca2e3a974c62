// The seven stones must tell apart at a glance on every screen and for every
// player: each pair differs by its outline and by its brightness, also in
// greyscale and as players with the three kinds of colour blindness see them.

#include <QImage>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int TileWidth = 50;
constexpr int TileHeight = 59;
constexpr int Types = 7;

// Linear-light RGB, 0..1.
struct TLinear {
    double R, G, B;
};

double ToLinear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int ToSrgb(double linear) {
    // The matrices in Seen have negative factors, so a mix can leave 0..1. Pure red under Protan
    // gives a blue of -0.003882, which unclamped would come out as -13 and wrap to 243 in qRgb.
    const double c = std::clamp(linear, 0.0, 1.0);
    const double s = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(s * 255));
}

enum class TVision { Normal, Protanopia, Deuteranopia, Tritanopia };

// Dichromat simulation by the matrices of Machado, Oliveira and Fernandes
// (2009) at full severity, applied in linear light.
QRgb Seen(QRgb pixel, TVision vision) {
    static constexpr double Protan[9] = {0.152286, 1.052583,  -0.204868, 0.114503, 0.786281,
                                         0.099216, -0.003882, -0.048116, 1.051998};
    static constexpr double Deutan[9] = {0.367322, 0.860646,  -0.227968, 0.280085, 0.672501,
                                         0.047413, -0.011820, 0.042940,  0.968881};
    static constexpr double Tritan[9] = {1.255528, -0.076749, -0.178779, -0.078411, 0.930809,
                                         0.147602, 0.004733,  0.691367,  0.303900};
    // Each enumerator either returns or sets m. A new one needs its own case, or m would still be
    // null when it is read below.
    const double* m = nullptr;
    switch (vision) {
    case TVision::Normal:
        return pixel;
    case TVision::Protanopia:
        m = Protan;
        break;
    case TVision::Deuteranopia:
        m = Deutan;
        break;
    case TVision::Tritanopia:
        m = Tritan;
        break;
    }
    // The factors are read row by row, one row for each output channel. Each row sums to 1 within
    // rounding, so greys stay as they are: the first row of Protan gives 0.152286 + 1.052583 -
    // 0.204868 = 1.000001.
    const TLinear c{ToLinear(qRed(pixel)), ToLinear(qGreen(pixel)), ToLinear(qBlue(pixel))};
    return qRgb(ToSrgb(m[0] * c.R + m[1] * c.G + m[2] * c.B),
                ToSrgb(m[3] * c.R + m[4] * c.G + m[5] * c.B),
                ToSrgb(m[6] * c.R + m[7] * c.G + m[8] * c.B));
}

// The strip holds the tiles side by side from x = 0, so type 3 is cut at x = 150. The common
// format keeps later pixel reads independent of how the picture was stored.
QImage Tile(const QImage& strip, int type) {
    return strip.copy(TileWidth * type, 0, TileWidth, TileHeight)
        .convertToFormat(QImage::Format_RGB32);
}

// Mean difference of brightness over the whole tile, 0..255.
double GreyDifference(const QImage& a, const QImage& b, TVision vision) {
    // Pixels that are equal in both tiles add nothing but still count in the divisor. A difference
    // of 40 over half the tile gives 20, which just passes the test's limit.
    double sum = 0;
    for (int y = 0; y < TileHeight; ++y)
        for (int x = 0; x < TileWidth; ++x)
            sum +=
                std::abs(qGray(Seen(a.pixel(x, y), vision)) - qGray(Seen(b.pixel(x, y), vision)));
    return sum / (TileWidth * TileHeight);
}

// The stone's silhouette: where the tile stands out from the empty cell.
std::array<bool, TileWidth * TileHeight> Silhouette(const QImage& tile, const QImage& empty) {
    std::array<bool, TileWidth * TileHeight> mask{};
    for (int y = 0; y < TileHeight; ++y)
        for (int x = 0; x < TileWidth; ++x) {
            const QRgb t = tile.pixel(x, y);
            const QRgb e = empty.pixel(x, y);
            // The largest of the three channel differences is taken, so a stone that matches the
            // ground in two channels still stands out by the third. A difference of 48 counts as
            // ground, 49 as stone.
            const int difference =
                std::max({std::abs(qRed(t) - qRed(e)), std::abs(qGreen(t) - qGreen(e)),
                          std::abs(qBlue(t) - qBlue(e))});
            mask[y * TileWidth + x] = difference > 48;
        }
    return mask;
}

// Intersection over union of two silhouettes, 0..1.
double Overlap(const std::array<bool, TileWidth * TileHeight>& a,
               const std::array<bool, TileWidth * TileHeight>& b) {
    int both = 0;
    int either = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        both += a[k] && b[k];
        either += a[k] || b[k];
    }
    // Two empty silhouettes count as fully overlapping. This avoids 0 / 0 and makes a pair of
    // stones that nobody could see fail the outline check.
    return either == 0 ? 1.0 : static_cast<double>(both) / either;
}

} // namespace

class TestStones : public QObject {
    Q_OBJECT

private slots:
    void everyPairDiffersByOutlineAndBrightness_data() {
        QTest::addColumn<int>("vision");
        // Normal leaves the colours alone, because GreyDifference turns them to grey itself.
        QTest::newRow("greyscale") << static_cast<int>(TVision::Normal);
        QTest::newRow("protanopia") << static_cast<int>(TVision::Protanopia);
        QTest::newRow("deuteranopia") << static_cast<int>(TVision::Deuteranopia);
        QTest::newRow("tritanopia") << static_cast<int>(TVision::Tritanopia);
    }

    void everyPairDiffersByOutlineAndBrightness() {
        QFETCH(int, vision);
        const QImage strip(TARVELO_ASSETS_DIR "/kamene.bmp");
        const QImage background(TARVELO_ASSETS_DIR "/pozadie.png");
        QVERIFY(!strip.isNull() && !background.isNull());
        // An empty cell of the board shows the ground every tile starts from.
        const QImage empty =
            background.copy(193, 66, TileWidth, TileHeight).convertToFormat(QImage::Format_RGB32);
        std::array<QImage, Types> tiles;
        std::array<std::array<bool, TileWidth * TileHeight>, Types> silhouettes;
        for (int k = 0; k < Types; ++k) {
            tiles[k] = Tile(strip, k);
            silhouettes[k] = Silhouette(tiles[k], empty);
        }
        // Failures are gathered and reported together at the end, so one run names every bad pair
        // among the 21 instead of stopping at the first.
        QStringList problems;
        for (int a = 0; a < Types; ++a)
            for (int b = a + 1; b < Types; ++b) {
                const double grey =
                    GreyDifference(tiles[a], tiles[b], static_cast<TVision>(vision));
                // The silhouettes come from the tiles as stored, so this value is the same in each
                // vision row; only the brightness depends on the row.
                const double overlap = Overlap(silhouettes[a], silhouettes[b]);
                qInfo("stones %d and %d: brightness differs by %.1f/255, outlines overlap %.0f%%",
                      a, b, grey, 100 * overlap);
                if (grey < 20)
                    problems << QString("stones %1 and %2 differ by only %3/255 in brightness")
                                    .arg(a)
                                    .arg(b)
                                    .arg(grey, 0, 'f', 1);
                if (overlap > 0.75)
                    problems << QString("the outlines of stones %1 and %2 overlap in %3%")
                                    .arg(a)
                                    .arg(b)
                                    .arg(100 * overlap, 0, 'f', 0);
            }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    }
};

QTEST_APPLESS_MAIN(TestStones)
#include "tst_stones.moc"
