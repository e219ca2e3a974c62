// genassets: draws every picture of the game.
//
//   genassets <outdir>              writes the pictures into <outdir>
//   genassets --preview <file.png>  writes a composited main window for review

#include "pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include <array>
#include <functional>

namespace {

bool save(const QImage& image, const QString& path, const char* format) {
    if (!image.save(path, format)) {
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
    const std::array<Output, 8> outputs = {{
        {"pozadie", "png", "PNG",
         [&](int scale) { return scale == 1 ? background : pictures::background(scale); }},
        {"hracnarade", "png", "PNG", pictures::onMovePanel},
        {"hraccakajuci", "png", "PNG", pictures::waitingPanel},
        {"sipkacerveny", "png", "PNG", pictures::redArrow},
        {"sipkamodry", "png", "PNG", pictures::blueArrow},
        {"kamene", "bmp", "BMP", pictures::stoneStrip},
        {"zapasy", "png", "PNG", pictures::history},
        {"pauza", "bmp", "BMP", pictures::pause},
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
