/*
 * Builds a match's one-line record, puts it at the top of a text file, and splits such a line back
 * into columns. Spaces separate the fields both ways, so names must lose theirs before joining.
 */
#include "history.h"

#include "toolkit/textfile.h"

#include <vector>

std::string VYMAZMEDZ(const std::string& NICK) {
    std::string result = NICK;
    for (char& c : result)
        if (c == ' ')
            c = '_';
    return result;
}

std::string HistoryLine(const std::string& name1, const std::string& points1,
                        const std::string& points2, const std::string& name2) {
    return VYMAZMEDZ(name1) + " " + points1 + ":" + points2 + " " + VYMAZMEDZ(name2);
}

void AddToHistory(const std::string& fileName, const std::string& line) {
    TTextFile F(fileName);
    F.Reset();
    std::vector<std::string> kept;
    // The +1 reserves room for the new line: with HistoryKept at 10, reading stops after nine old
    // ones.
    while (!F.Eof() && kept.size() + 1 < std::size_t{HistoryKept})
        kept.push_back(F.ReadLn());
    F.Close();
    // Rewriting discards the old content, so the kept lines must already be in memory.
    F.Rewrite();
    F.WriteLn(line);
    for (const std::string& old : kept)
        F.WriteLn(old);
    F.Close();
}

std::array<QString, 3> HistoryColumns(const QString& line) {
    // Splits off the text before the first space and everything up to and
    // including that space; without a space, nothing is split off.
    QString rest = line;
    const auto takeField = [&rest] {
        const qsizetype space = rest.indexOf(' ');
        if (space < 0)
            return QString();
        QString field = rest.left(space);
        rest.remove(0, space + 1);
        return field;
    };
    // Each call shortens rest, so call order decides the columns: "A_B 12:7 C" gives "A_B",
    // "12:7", then "C".
    QString first = takeField();
    QString second = takeField();
    return {first, second, rest};
}
