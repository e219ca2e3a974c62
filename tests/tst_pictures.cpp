#include "childprocess.h"
#include "testsupport.h"

#include "toolkit/picturefile.h"
#include "toolkit/picturesahead.h"
#include "toolkit/sysutils.h"
#include "toolkit/tpicture.h"

#include <QBuffer>
#include <QFile>

#include <cstdint>
#include <cstring>
#include <future>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// AddressSanitizer's own allocator keeps freed memory in quarantine and
// grows the peak by its shadow memory, so peak figures there are not the
// program's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool PeakMemoryIsTheProgramsOwn = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool PeakMemoryIsTheProgramsOwn = false;
#else
constexpr bool PeakMemoryIsTheProgramsOwn = true;
#endif
#else
constexpr bool PeakMemoryIsTheProgramsOwn = true;
#endif

namespace {

// The exception's type and text LoadPicture throws, or "loaded".
QString LoadResult(const QString& name) {
    try {
        LoadPicture(name);
    } catch (const EFOpenError& e) {
        return QString("open error: ") + e.what();
    } catch (const EInvalidGraphic& e) {
        return QString("invalid: ") + e.what();
    }
    return "loaded";
}

// The same for the header alone, as a picture whose own file is not decoded
// reads it.
QString HeaderResult(const QString& name) {
    try {
        ReadPictureHeader(name);
    } catch (const EFOpenError& e) {
        return QString("open error: ") + e.what();
    } catch (const EInvalidGraphic& e) {
        return QString("invalid: ") + e.what();
    }
    return "loaded";
}

// The exception's type and text of a kept picture's Get, or "loaded".
QString KeptResult(TKeptPictures& kept, const QString& name) {
    try {
        kept.Get(name);
    } catch (const EFOpenError& e) {
        return QString("open error: ") + e.what();
    } catch (const EInvalidGraphic& e) {
        return QString("invalid: ") + e.what();
    }
    return "loaded";
}

QByteArray Encoded(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG of one grey level that declares width x height pixels: a few
// kilobytes that decode to width * height * 4 bytes.
QByteArray FlatPng(int width, int height) {
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return bytes;
}

void Put32(QByteArray& bytes, int at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// A run-length encoded 8-bit BMP that declares width x height pixels and
// holds nothing but the end-of-picture mark.
QByteArray EncodedBmp(int width, int height) {
    QByteArray bytes(54 + 1024 + 2, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    Put32(bytes, 10, 54 + 1024);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, static_cast<std::uint32_t>(width));
    Put32(bytes, 22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 8;
    Put32(bytes, 30, 1);
    Put32(bytes, 34, 2);
    bytes[bytes.size() - 1] = 1;
    return bytes;
}

// The peak resident memory since the last ResetPeakMemory, in KiB.
long PeakMemory() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool ResetPeakMemory() {
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// Pictures come only from regular files, opened without waiting, and only
// when decoded completely.
class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void partOfAPictureIsAnError_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("part");
        for (const char* name : {"kamene.bmp", "pozadie.png", "zapasy.png"}) {
            for (double part : {0.1, 0.5, 0.9}) {
                const QByteArray row = QByteArray(name) + ", " + QByteArray::number(part);
                QTest::newRow(row.constData()) << name << part;
            }
        }
        QTest::newRow("kamene.bmp, last byte missing") << "kamene.bmp" << -1.0;
    }
    void partOfAPictureIsAnError() {
        QFETCH(QString, name);
        QFETCH(double, part);
        TGameDir dir;
        QCOMPARE(LoadResult(name), QString("loaded"));
        const QByteArray whole = dir.Read(name);
        dir.Write(name, whole.left(part < 0 ? whole.size() - 1 : qsizetype(whole.size() * part)));
        const QString result = LoadResult(name);
        QVERIFY2(result.startsWith("invalid: ") && result.contains("\"" + name + "\""),
                 qPrintable(result));
    }

    // A picture is read only up to twice the size the game draws it at (its
    // high-resolution versions at as many times that); a larger one is
    // refused from its header, before anything is decoded, so a small file
    // that declares a huge picture costs no memory.
    void oversizedPicturesAreRefusedUnread_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("declared");
        QTest::newRow("PNG of 5000x5000") << "pozadie.png" << FlatPng(5000, 5000) << "5000x5000";
        QTest::newRow("its @2x version") << "pozadie@2x.png" << FlatPng(5000, 5000) << "5000x5000";
        QTest::newRow("a little too wide") << "zapasy.png" << FlatPng(491, 269) << "491x269";
        QTest::newRow("a little too high @3x")
            << "sipkamodry@3x.png" << FlatPng(174, 175) << "174x175";
        QTest::newRow("run-length BMP of 7000x5600")
            << "kamene.bmp" << EncodedBmp(7000, 5600) << "7000x5600";
        QTest::newRow("any other file, past the largest picture")
            << "other.png" << FlatPng(3841, 100) << "3841x100";
    }
    void oversizedPicturesAreRefusedUnread() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, declared);
        TGameDir dir;
        dir.Write(name, bytes);
        const int status = RunInChild([&] {
            if (!ResetPeakMemory())
                return ChildOtherException;
            const long before = PeakMemory();
            const QString result = LoadResult(name);
            const long grown = PeakMemory() - before;
            if (!result.startsWith("invalid: ") || !result.contains("\"" + name + "\"") ||
                !result.contains(declared))
                return 1;
            // Its header alone is refused alike.
            if (HeaderResult(name) != result)
                return 3;
            // A few MiB of decoder state, never the picture's pixels.
            return grown < 4 * 1024 || !PeakMemoryIsTheProgramsOwn ? 0 : 2;
        });
        QCOMPARE(status, 0);
    }

    void picturesUpToTheLeewayAreRead_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("twice the background") << "pozadie.png" << QSize(1280, 958);
        QTest::newRow("smaller than drawn") << "zapasy.png" << QSize(10, 10);
        QTest::newRow("@3x at its leeway") << "sipkamodry@3x.png" << QSize(174, 174);
    }
    void picturesUpToTheLeewayAreRead() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        TGameDir dir;
        dir.Write(name, FlatPng(size.width(), size.height()));
        QCOMPARE(LoadResult(name), QString("loaded"));
        QCOMPARE(LoadPicture(name).size(), size);
    }

    void onlyRegularFiles_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"FIFO", "link to /dev/zero", "folder"})
            QTest::newRow(kind) << kind;
    }
    void onlyRegularFiles() {
        QFETCH(QString, kind);
        TGameDir dir;
        dir.Remove("kamene.bmp");
        const std::string path = QFile::encodeName(dir.File("kamene.bmp")).toStdString();
        if (kind == "FIFO")
            QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
        else if (kind == "folder")
            QCOMPARE(::mkdir(path.c_str(), 0755), 0);
        else
            QCOMPARE(::symlink("/dev/zero", path.c_str()), 0);
        // A child that would block is ended by the alarm.
        const int status = RunInChild([] {
            ::alarm(10);
            const QString result = LoadResult("kamene.bmp");
            return result.startsWith("open error: ") && result.contains("\"kamene.bmp\"") &&
                           result.contains("not an ordinary file") &&
                           HeaderResult("kamene.bmp") == result
                       ? 0
                       : ChildOtherException;
        });
        QCOMPARE(status, 0);
    }

    // A header gives the size the pixels have, and calls a picture opaque
    // only where its pixels are: a drawing over it must not hide what shows
    // through it.
    void headerTellsSizeAndOpacity_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        for (const char* name : {"pozadie.png", "kamene.bmp", "sipkamodry.png", "zapasy@2x.png"})
            QTest::newRow(name) << name << QByteArray();
        QImage alpha(20, 10, QImage::Format_ARGB32);
        alpha.fill(qRgba(10, 20, 30, 128));
        QTest::newRow("with alpha") << "zapasy.png" << Encoded(alpha);
        QImage palette(20, 10, QImage::Format_Indexed8);
        palette.setColorTable({qRgba(0, 0, 0, 0), qRgb(200, 10, 10)});
        palette.fill(1);
        QTest::newRow("palette with a clear colour") << "zapasy.png" << Encoded(palette);
        QTest::newRow("grey") << "zapasy.png" << FlatPng(20, 10);
        QImage greyAlpha(20, 10, QImage::Format_ARGB32);
        greyAlpha.fill(qRgba(90, 90, 90, 10));
        QTest::newRow("grey with alpha")
            << "zapasy.png" << Encoded(greyAlpha.convertToFormat(QImage::Format_ARGB32));
    }
    void headerTellsSizeAndOpacity() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        TGameDir dir;
        if (!bytes.isEmpty())
            dir.Write(name, bytes);
        const QImage pixels = LoadPicture(name);
        const TPictureHeader header = ReadPictureHeader(name);
        QCOMPARE(header.Size, pixels.size());
        if (header.Opaque)
            QVERIFY(!pixels.hasAlphaChannel());
        // The game's own pictures are all opaque, and known to be.
        if (bytes.isEmpty())
            QVERIFY(header.Opaque);
    }

    // A missing file, or one that is no picture, fails at its header alike.
    void headerErrorsAreTheLoadsErrors_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("no picture") << QByteArray("not a picture");
        QTest::newRow("empty picture") << QByteArray("\x89PNG\r\n\x1a\n", 8);
    }
    void headerErrorsAreTheLoadsErrors() {
        QFETCH(QByteArray, bytes);
        TGameDir dir;
        dir.Remove("zapasy.png");
        if (!bytes.isEmpty())
            dir.Write("zapasy.png", bytes);
        const QString result = LoadResult("zapasy.png");
        QVERIFY(result != "loaded");
        QCOMPARE(HeaderResult("zapasy.png").section(':', 0, 0), result.section(':', 0, 0));
        QVERIFY2(HeaderResult("zapasy.png").contains("\"zapasy.png\""),
                 qPrintable(HeaderResult("zapasy.png")));
    }

    // A kept picture (the arrows) is decoded once; it is read again only when
    // its file has changed, and then as the file is, with its errors.
    void keptPicturesAreReadAgainOnlyWhenChanged() {
        TGameDir dir;
        const QByteArray blue = dir.Read("sipkamodry.png");
        const QImage bluePixels = LoadPicture("sipkamodry.png");
        const QImage redPixels = LoadPicture("sipkacerveny.png");
        TKeptPictures kept;
        const QImage first = kept.Get("sipkamodry.png").Image();
        QCOMPARE(first, bluePixels);
        // Unchanged: the very pixels decoded the first time.
        for (int n = 0; n < 3; ++n)
            QCOMPARE(kept.Get("sipkamodry.png").Image().constBits(), first.constBits());
        QCOMPARE(kept.Get("sipkacerveny.png").Image(), redPixels);
        QCOMPARE(kept.Get("sipkamodry.png").Image().constBits(), first.constBits());
        // Another file put in its place.
        dir.Write("new.png", dir.Read("sipkacerveny.png"));
        QCOMPARE(::rename("new.png", "sipkamodry.png"), 0);
        QCOMPARE(kept.Get("sipkamodry.png").Image(), redPixels);
        // The same file written over in place (with bytes of another size:
        // a file's times may not tell two writes within a few milliseconds
        // apart).
        {
            QFile file("sipkamodry.png");
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            QCOMPARE(file.write(blue), blue.size());
        }
        QCOMPARE(kept.Get("sipkamodry.png").Image(), bluePixels);
        // Gone: the error of a missing file, each time it is asked for.
        dir.Remove("sipkamodry.png");
        for (int n = 0; n < 2; ++n)
            QCOMPARE(KeptResult(kept, "sipkamodry.png"),
                     QString("open error: Unable to open file \"sipkamodry.png\""));
        // Back, and cut short: the error of a broken file.
        dir.Write("sipkamodry.png", blue.left(blue.size() / 2));
        QVERIFY(KeptResult(kept, "sipkamodry.png").startsWith("invalid: "));
        dir.Write("sipkamodry.png", blue);
        QCOMPARE(kept.Get("sipkamodry.png").Image(), bluePixels);
    }

    // An arrow whose file changes during a match shows as the file is from
    // the next turn change on; until then the one already shown stays.
    void arrowFileChangedDuringAMatch() {
        TGameDir dir;
        TForms forms;
        QVERIFY(HRA1);
        const QImage red = LoadPicture("sipkacerveny.png");
        const QImage blue = LoadPicture("sipkamodry.png");
        const auto shown = [] {
            return Form1->Image5->Canvas().Image().convertToFormat(QImage::Format_RGB32);
        };
        // The on-move panel stands on player 1's side when it is theirs.
        const auto oneOnMove = [] { return Form1->Image3->x() == 8; };
        const auto onMove = [&] { return oneOnMove() ? red : blue; };
        QCOMPARE(shown(), onMove());
        HRA1->NOVYTAH();
        QCOMPARE(shown(), onMove());
        // Player 2's arrow becomes a green one.
        QImage green(blue.size(), QImage::Format_RGB32);
        green.fill(qRgb(0, 160, 0));
        dir.Write("sipkamodry.png", Encoded(green));
        for (int turn = 0; turn < 4; ++turn) {
            HRA1->NOVYTAH();
            QCOMPARE(shown(), oneOnMove() ? red : green);
        }
    }

    // Pictures read ahead are the files' own, and every one of them is taken
    // by the first game object, whichever player has the first turn: a file
    // the creation no longer reads would be left over. The second player's
    // arrow, which only a first turn of player 2 draws, is not read ahead.
    void creationTakesThePicturesReadAhead() {
        TGameDir dir;
        std::vector<QImage> loaded;
        std::vector<QString> names;
        for (const char* name : CreationPictures) {
            names.emplace_back(name);
            loaded.push_back(LoadPicture(name));
        }
        {
            TPicturesAhead ahead(names);
            for (std::size_t i = 0; i < names.size(); ++i)
                QCOMPARE(LoadPicture(names[i]), loaded[i]);
            QVERIFY(ahead.Untaken().empty());
        }
        std::set<bool> firstTurns;
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            TPicturesAhead ahead(names);
            TForms forms(seed, false);
            QVERIFY(HRA1);
            const std::vector<QString> left = ahead.Untaken();
            QVERIFY2(left.empty(), qPrintable(QStringList(left.begin(), left.end()).join(", ")));
            // Who moves next tells who had the first turn.
            firstTurns.insert(THraTestAccess::PlayerOneOnMove(*HRA1));
        }
        QCOMPARE(firstTurns.size(), std::size_t{2});
    }

    // A picture read only if the promise says so comes after the others and
    // is the file's own either way; a promise broken counts as no. Until it
    // is kept, the files before it are not held up.
    void readIfFollowsItsPromise_data() {
        QTest::addColumn<QString>("promise");
        QTest::newRow("wanted") << "yes";
        QTest::newRow("not wanted") << "no";
        QTest::newRow("broken") << "broken";
    }
    void readIfFollowsItsPromise() {
        QFETCH(QString, promise);
        TGameDir dir;
        const QImage background = LoadPicture("pozadie.png");
        const QImage other = LoadPicture("zapasy.png");
        {
            TPicturesAhead ahead({"pozadie.png"});
            std::optional<std::promise<bool>> wanted(std::in_place);
            ahead.ReadIf("zapasy.png", wanted->get_future());
            QCOMPARE(LoadPicture("pozadie.png"), background);
            if (promise == "broken")
                wanted.reset();
            else
                wanted->set_value(promise == "yes");
            ahead.Wait();
            QCOMPARE(ahead.Untaken(), std::vector<QString>{"zapasy.png"});
            QCOMPARE(LoadPicture("zapasy.png"), other);
            QVERIFY(ahead.Untaken().empty());
        }
        // Kept while the picture is being waited for.
        {
            TPicturesAhead ahead({});
            std::promise<bool> wanted;
            ahead.ReadIf("zapasy.png", wanted.get_future());
            std::jthread keeper([&wanted] { wanted.set_value(true); });
            QCOMPARE(LoadPicture("zapasy.png"), other);
        }
    }

    // A picture compiled into the program is taken from the read-ahead as
    // the file's own.
    void compiledInPictureIsReadAhead() {
        TGameDir dir;
        const QString name = ":/ikona-16.png";
        QVERIFY(QFile::exists(name));
        const QImage own = ReadPictureFile(name);
        TPicturesAhead ahead({name});
        ahead.Wait();
        QCOMPARE(LoadPicture(name), own);
        QVERIFY(ahead.Untaken().empty());
    }

    // A file that changed, went or came after it was read ahead is loaded
    // as it is at the load, with that load's errors.
    void readAheadGivesWayToTheFileAsItIs_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replaced by another picture") << "replace"
                                                     << "zapasy";
        QTest::newRow("rewritten in place") << "rewrite"
                                            << "zapasy";
        QTest::newRow("removed") << "remove"
                                 << "open error";
        QTest::newRow("cut short") << "cut"
                                   << "invalid";
        QTest::newRow("missing when read, there at the load") << "appear"
                                                              << "pozadie";
        QTest::newRow("unchanged") << "none"
                                   << "pozadie";
    }
    void readAheadGivesWayToTheFileAsItIs() {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        TGameDir dir;
        const QByteArray background = dir.Read("pozadie.png");
        const QByteArray other = dir.Read("zapasy.png");
        const QImage backgroundPicture = LoadPicture("pozadie.png");
        const QImage otherPicture = LoadPicture("zapasy.png");
        if (change == "appear")
            dir.Remove("pozadie.png");
        TPicturesAhead ahead({"pozadie.png"});
        ahead.Wait();
        if (change == "replace") {
            dir.Write("new.png", other);
            QCOMPARE(::rename("new.png", "pozadie.png"), 0);
        } else if (change == "rewrite") {
            QFile file("pozadie.png");
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            QCOMPARE(file.write(other), other.size());
        } else if (change == "remove") {
            dir.Remove("pozadie.png");
        } else if (change == "cut") {
            dir.Write("pozadie.png", background.left(background.size() / 2));
        } else if (change == "appear") {
            dir.Write("pozadie.png", background);
        }
        QImage picture;
        QString result;
        try {
            picture = LoadPicture("pozadie.png");
            result = picture == backgroundPicture ? "pozadie"
                     : picture == otherPicture    ? "zapasy"
                                                  : "other pixels";
        } catch (const EFOpenError& e) {
            result = "open error";
            QCOMPARE(QString(e.what()), QString("Unable to open file \"pozadie.png\""));
        } catch (const EInvalidGraphic& e) {
            result = "invalid";
            QVERIFY2(QString(e.what()).contains("\"pozadie.png\""), e.what());
        }
        QCOMPARE(result, expected);
        QVERIFY(ahead.Untaken().empty());
    }

    // Half a stone strip makes no game, as a missing one does; the window
    // still opens.
    void halfAStoneStripFailsCreation_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("half the file") << "half";
        QTest::newRow("FIFO") << "FIFO";
    }
    void halfAStoneStripFailsCreation() {
        QFETCH(QString, kind);
        TGameDir dir;
        const QByteArray stones = dir.Read("kamene.bmp");
        if (kind == "half") {
            dir.Write("kamene.bmp", stones.left(stones.size() / 2));
        } else {
            dir.Remove("kamene.bmp");
            QCOMPARE(::mkfifo("kamene.bmp", 0644), 0);
        }
        TModalCatcher boxes;
        TForms forms;
        QCOMPARE(boxes.Count(), 1);
        QVERIFY2(boxes.Text().contains("kamene.bmp"), qPrintable(boxes.Text()));
        QVERIFY(!HRA1);
        QVERIFY(Form1->isVisible());
    }
};

TARVELO_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
