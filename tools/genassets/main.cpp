// genassets: draws every picture of the game.
//
//   genassets <outdir>              writes the pictures into <outdir>
//   genassets --preview <file.png>  writes a composited main window for review

#include "pictures.h"

#include <png.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <functional>

namespace {

// Writes the rows of `rows` (Format_RGB888 or Format_RGBA8888) through
// `png`; false when libpng reports an error.
bool writeRows(png_structp png, png_infop info, FILE* file, const QImage& rows) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    const bool alpha = rows.format() == QImage::Format_RGBA8888;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width()),
                 static_cast<png_uint_32>(rows.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(png, rows.constScanLine(y));
    png_write_end(png, nullptr);
    return true;
}

// Writes a PNG whose every row is stored with the "up" filter at the
// highest compression. Qt's writer lets libpng pick a filter per row, mostly
// Paeth, which is the slowest to undo; the game decodes these pictures at
// start-up, and this way they are about as small and much quicker to read.
bool savePng(const QImage& image, const QString& path) {
    const QImage rows = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888
                                                                      : QImage::Format_RGB888);
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = info != nullptr && writeRows(png, info, file, rows);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

bool save(const QImage& image, const QString& path, const char* format) {
    const bool written =
        qstrcmp(format, "PNG") == 0 ? savePng(image, path) : image.save(path, format);
    if (!written) {
        QTextStream(stderr) << "genassets: cannot write " << path << "\n";
        return false;
    }
    return true;
}

int writeAll(const QDir& out) {
    const QImage background = pictures::background();
    const QString problem = pictures::flatGroundProblem(background);
    if (!problem.isEmpty()) {
        QTextStream(stderr) << "genassets: " << problem << "\n";
        return 1;
    }
    // Each picture at 1x under the name the game loads, and at the higher
    // resolutions as "<stem>@2x.png" and "<stem>@3x.png" beside it.
    struct Output {
        const char* stem;
        const char* suffix;
        const char* format;
        std::function<QImage(int scale)> draw;
    };
    const std::array<Output, 11> outputs = {{
        {"pozadie", "png", "PNG",
         [&](int scale) { return scale == 1 ? background : pictures::background(scale); }},
        {"hracnarade", "png", "PNG", pictures::onMovePanel},
        {"hraccakajuci", "png", "PNG", pictures::waitingPanel},
        {"sipkacerveny", "png", "PNG", pictures::redArrow},
        {"sipkamodry", "png", "PNG", pictures::blueArrow},
        {"kamene", "bmp", "BMP", pictures::stoneStrip},
        {"zapasy", "png", "PNG", [](int scale) { return pictures::history(scale); }},
        // The English game's pictures with words, in the Slovak ones' place.
        {"pozadie-en", "png", "PNG", [](int scale) { return pictures::background(scale, true); }},
        {"zapasy-en", "png", "PNG", [](int scale) { return pictures::history(scale, true); }},
        {"pauza", "bmp", "BMP", [](int scale) { return pictures::pause(scale); }},
        // The English game's pause picture, in the Slovak one's place.
        {"pauza-en", "bmp", "BMP", [](int scale) { return pictures::pause(scale, true); }},
    }};
    bool ok = true;
    for (const Output& o : outputs) {
        const QString stem = QString::fromLatin1(o.stem);
        ok = save(o.draw(1), out.filePath(stem + "." + o.suffix), o.format) && ok;
        for (const int scale : {2, 3}) {
            ok = save(o.draw(scale),
                      out.filePath(QStringLiteral("%1@%2x.png").arg(stem).arg(scale)), "PNG") &&
                 ok;
        }
    }
    ok = save(pictures::icon(64), out.filePath(QStringLiteral("ikona.png")), "PNG") && ok;
    for (const int size : {16, 32, 48, 128, 256}) {
        ok = save(pictures::icon(size), out.filePath(QStringLiteral("ikona-%1.png").arg(size)),
                  "PNG") &&
             ok;
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();

    if (args.size() == 3 && args[1] == QStringLiteral("--preview")) {
        return save(pictures::preview(), args[2], "PNG") ? 0 : 1;
    }
    if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) {
        QTextStream(stderr) << "usage: genassets <outdir>\n"
                            << "       genassets --preview <file.png>\n";
        return 2;
    }
    QDir out(args[1]);
    if (!out.exists() && !QDir().mkpath(args[1])) {
        QTextStream(stderr) << "genassets: cannot create " << args[1] << "\n";
        return 1;
    }
    return writeAll(out);
}
