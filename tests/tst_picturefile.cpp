// Run-length encoded BMP files: a file whose runs do not reach every row its
// header declares, or whose header gives another size for them than they
// take, is refused as an invalid picture (the usual error box) rather than
// drawn with black where the runs fall short.

#include "historyfiles.h"
#include "toolkit/picturefile.h"
#include "toolkit/sysutils.h"
#include "visibleskip.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdint>

namespace {

// Writes the lowest byte first, as BMP headers store numbers, whatever the machine's own byte
// order: 1078 in 4 bytes becomes 36 04 00 00. `size` must be at most 4, since a shift by 32 bits
// or more is undefined for this type.
void PutLittle(QByteArray& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A BMP file of `width` x `height` pixels, 8 or 4 bits a pixel, whose
// encoded pixels are `runs`; `imageSize` is what its header says they take
// (-1: their true size).
QByteArray RleBmp(int width, int height, int bits, const QByteArray& runs, int imageSize = -1) {
    const int colours = bits == 8 ? 256 : 16;
    // The pixels start after the file header, the info header and 4 bytes a palette colour: 1078
    // for 8 bits, 118 for 4.
    const int offset = 14 + 40 + 4 * colours;
    QByteArray bytes = "BM";
    // The true length of the file, even when `imageSize` misstates the runs.
    PutLittle(bytes, static_cast<std::uint32_t>(offset + runs.size()), 4);
    PutLittle(bytes, 0, 4);
    PutLittle(bytes, static_cast<std::uint32_t>(offset), 4);
    PutLittle(bytes, 40, 4);
    PutLittle(bytes, static_cast<std::uint32_t>(width), 4);
    PutLittle(bytes, static_cast<std::uint32_t>(height), 4);
    PutLittle(bytes, 1, 2);
    PutLittle(bytes, static_cast<std::uint32_t>(bits), 2);
    // The compression must match the depth: 1 is RLE8, 2 is RLE4.
    PutLittle(bytes, bits == 8 ? 1 : 2, 4);
    PutLittle(bytes, static_cast<std::uint32_t>(imageSize < 0 ? runs.size() : imageSize), 4);
    PutLittle(bytes, 2835, 4);
    PutLittle(bytes, 2835, 4);
    PutLittle(bytes, static_cast<std::uint32_t>(colours), 4);
    PutLittle(bytes, 0, 4);
    for (int i = 0; i < colours; ++i)
        PutLittle(bytes, 0x00ffffffu - static_cast<std::uint32_t>(i) * 0x010101u, 4);
    return bytes + runs;
}

// A count above 0 repeats the value; a count of 0 makes the second byte an escape: 0 ends the row,
// 1 the picture, 2 is a delta, and 3 or more starts that many literal pixels.
QByteArray Run(int count, int value) {
    return QByteArray(1, static_cast<char>(count)) + static_cast<char>(value);
}

const QByteArray EndOfLine = Run(0, 0);
const QByteArray EndOfPicture = Run(0, 1);

// Four rows of four pixels: each row one run, then its end.
QByteArray FourRows(int rows = 4) {
    QByteArray runs;
    // The last row gets no end of its own, as the end of the picture closes it; four rows take 16
    // bytes.
    for (int row = 0; row < rows; ++row)
        runs += Run(4, row + 1) + (row + 1 < rows ? EndOfLine : QByteArray());
    return runs + EndOfPicture;
}

} // namespace

class TestPictureFile : public QObject {
    Q_OBJECT

private slots:
    void runLengthEncodedBmp_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("valid");

        QTest::newRow("8 bits, every row") << RleBmp(4, 4, 8, FourRows()) << true;
        QTest::newRow("8 bits, every row ended, then the end")
            << RleBmp(4, 4, 8, FourRows().replace(EndOfPicture, EndOfLine + EndOfPicture)) << true;
        // Four literal bytes are an even number, so no padding byte follows them.
        QTest::newRow("8 bits, a row in absolute mode")
            << RleBmp(4, 2, 8,
                      Run(4, 1) + EndOfLine + Run(0, 4) + QByteArray("\x01\x02\x03\x04", 4) +
                          EndOfPicture)
            << true;
        // The delta moves 0 right and 1 row on, from the second row to the third; the explicit
        // length keeps the zero byte in the array.
        QTest::newRow("8 bits, a delta over a row")
            << RleBmp(4, 3, 8,
                      Run(4, 1) + EndOfLine + Run(0, 2) + QByteArray("\x00\x01", 2) + Run(4, 2) +
                          EndOfPicture)
            << true;
        QTest::newRow("4 bits, every row") << RleBmp(4, 4, 4, FourRows()) << true;
        QTest::newRow("the header declares more rows than the runs reach")
            << RleBmp(4, 8, 8, FourRows()) << false;
        // The second row's run becomes nine pixels in a row of four.
        QTest::newRow("the header declares a wider picture than the runs")
            << RleBmp(4, 4, 8, FourRows().replace(Run(4, 2), Run(9, 2))) << false;
        QTest::newRow("the header's image size is larger than the runs")
            << RleBmp(4, 4, 8, FourRows() + QByteArray(64, '\0'), FourRows().size() + 64) << false;
        // Six bytes cover the first row, its end and the second row's run, so the end of the
        // picture lies outside the declared size.
        QTest::newRow("the header's image size is smaller than the runs")
            << RleBmp(4, 4, 8, FourRows(), 6) << false;
        QTest::newRow("no end of the picture") << RleBmp(4, 4, 8, FourRows().chopped(2)) << false;
        QTest::newRow("an absolute run past the end of the file")
            << RleBmp(4, 1, 8, Run(0, 4) + QByteArray("\x01\x02", 2)) << false;
        // Five rows on from the first is beyond a picture of two.
        QTest::newRow("a delta past the last row")
            << RleBmp(4, 2, 8, Run(4, 1) + Run(0, 2) + QByteArray("\x00\x05", 2) + EndOfPicture)
            << false;
    }
    void runLengthEncodedBmp() {
        QFETCH(QByteArray, file);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        const QString path = dir.filePath("kamene.bmp");
        QVERIFY(Put(path, file));
        QString text;
        QImage image;
        // Only the refusal is caught: another exception escapes and fails the test. A read that
        // throws nothing leaves `text` empty, which the check for invalid files rejects.
        try {
            image = ReadPictureFile(path);
        } catch (const EInvalidGraphic& e) {
            text = QString::fromUtf8(e.what());
        }
        if (valid) {
            QCOMPARE(text, QString());
            QVERIFY(!image.isNull());
        } else {
            QVERIFY2(text.startsWith("Invalid graphic in file \"" + path + "\""), qPrintable(text));
        }
    }
};

TARVELO_GUILESS_TEST_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
