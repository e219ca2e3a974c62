/*
 * Turns the argument list into a TParsedOptions and picks the opponent for the start. ParseOptions
 * rewrites a bare --computer, lets QCommandLineParser read the list, then answers errors, help,
 * version, the file and the level in that order. Whatever ends the program sets ExitStatus and
 * returns at once, so the caller must test it before using Options, which may be half filled.
 * StartingOpponent runs later, once the caller knows whether a match is resumed.
 */
#include "app/options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {
void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
} // namespace

TParsedOptions ParseOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "TOptions", "Tarvelo: hra s kameňmi pre dvoch hráčov pri jednej obrazovke."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption computer(
        "computer",
        QCoreApplication::translate("TOptions",
                                    "Počítač hrá za hráča 2 na úrovni easy (ľahký), normal "
                                    "(stredný), strong (silný) alebo master (majster); "
                                    "samotné --computer je normal."),
        "easy|normal|strong|master");
    parser.addOption(computer);
    parser.addPositionalArgument(
        QCoreApplication::translate("TOptions", "SÚBOR"),
        QCoreApplication::translate("TOptions", "Zápas zo súboru .tarvelo, ktorý sa prehrá."),
        QCoreApplication::translate("TOptions", "[SÚBOR]"));

    // The parser knows no option whose value may be left out: plain
    // --computer is the normal level.
    // A level after it stays an error rather than a file of that name.
    QStringList expanded = arguments;
    QString levelAfterComputer;
    // Index 0 is the program's name. After "--" everything is a file name, so "-- --computer"
    // stays as typed.
    for (qsizetype i = 1; i < expanded.size(); ++i) {
        if (expanded[i] == "--")
            break;
        if (expanded[i] == "--computer") {
            expanded[i] = "--computer=normal";
            const QStringList levels{"easy", "normal", "strong", "master"};
            // "--computer strong" becomes "--computer=normal strong". The word is only noted here,
            // so that parser errors, --help and --version are answered first.
            if (i + 1 < expanded.size() && levels.contains(expanded[i + 1]))
                levelAfterComputer = expanded[i + 1];
        }
    }

    TParsedOptions parsed;
    const auto fail = [&](const QString& what) {
        // One arg call fills all three places, so a "%2" typed by the player inside `what` is not
        // replaced.
        Print(stderr,
              QString("%1: %2\n\n%3")
                  .arg(QCoreApplication::applicationName().toLower(), what, parser.helpText()));
        parsed.ExitStatus = 2;
        return parsed;
    };
    // parse() returns false on an error, where process() would end the program itself.
    if (!parser.parse(expanded))
        return fail(parser.errorText());
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText());
        parsed.ExitStatus = 0;
        return parsed;
    }
    if (parser.isSet(version)) {
        Print(stdout, QString("%1 %2\n").arg(QCoreApplication::applicationName(),
                                             QCoreApplication::applicationVersion()));
        parsed.ExitStatus = 0;
        return parsed;
    }
    const QStringList files = parser.positionalArguments();
    const auto unknown = [&](const QString& argument) {
        return fail(QCoreApplication::translate("TOptions", "Neznámy argument: %1").arg(argument));
    };
    if (!levelAfterComputer.isEmpty())
        return unknown(levelAfterComputer);
    if (files.size() > 1)
        return unknown(files[1]);
    if (!files.isEmpty()) {
        if (files[0].isEmpty())
            return unknown(files[0]);
        const QByteArray start = qgetenv("TARVELO_START_DIRECTORY");
        // An absolute argument ignores this folder; an unset and an empty variable both mean the
        // current one.
        const QDir from = start.isEmpty() ? QDir::current() : QDir(QFile::decodeName(start));
        parsed.Options.MatchFile = QFile::encodeName(from.absoluteFilePath(files[0])).toStdString();
    }
    if (parser.isSet(computer)) {
        const QStringList values = parser.values(computer);
        // The last --computer wins: easy, then strong, gives strong.
        const QString& level = values.last();
        if (level == "easy")
            parsed.Options.Computer = TLevel::Easy;
        else if (level == "normal")
            parsed.Options.Computer = TLevel::Normal;
        else if (level == "strong")
            parsed.Options.Computer = TLevel::Strong;
        else if (level == "master")
            parsed.Options.Computer = TLevel::Master;
        else
            return fail(
                QCoreApplication::translate(
                    "TOptions", "Neznáma úroveň počítača: %1 (easy, normal, strong alebo master)")
                    .arg(level));
    }
    return parsed;
}

std::optional<TLevel> StartingOpponent(std::optional<TLevel> asked, bool& resumed, int resumedLevel,
                                       int remembered) {
    // The cast needs the range check: -1 or a number above Master yields no level.
    const auto known = [](int level) -> std::optional<TLevel> {
        if (level >= 0 && level <= static_cast<int>(TLevel::Master))
            return static_cast<TLevel>(level);
        return std::nullopt;
    };
    // This must come first. With Strong asked and resumedLevel -1, `resumed` is cleared, the next
    // test is skipped and Strong is returned; the caller then drops the match.
    if (resumed && asked && resumedLevel < 0)
        resumed = false;
    if (resumed && known(resumedLevel))
        return known(resumedLevel);
    // A match still resumed here has no known level, so `remembered` must not give it an opponent
    // from another match.
    if (resumed || asked)
        return asked;
    return known(remembered);
}
