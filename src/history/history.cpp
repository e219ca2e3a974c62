#include "history/history.h"

#include "toolkit/fileio.h"
#include "toolkit/folderlock.h"
#include "toolkit/sysutils.h"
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
    // The earlier lines are copied byte for byte from the old file, which
    // stays open until the new content is in place, so that no line of
    // the player's is cut to what the history window shows.
    TTextFile F(fileName);
    // A missing history stops the write here, before anything is made.
    F.Reset(TTextFile::MaxCopyBytes);
    // Another instance ending a match at the same time writes before or
    // after this one, never between its reading and its writing; the file
    // is opened again under the lock, as the other may have replaced it.
    const TFolderLock lock(FileIo::DirName(fileName));
    F.Reset(TTextFile::MaxCopyBytes);
    std::vector<TTextFile::TLine> kept;
    bool cut = false;
    while (!F.Eof() && kept.size() + 1 < std::size_t{HistoryKept}) {
        kept.push_back(F.SkipLn());
        cut = cut || kept.back().Cut;
    }
    cut = cut || (kept.size() + 1 < std::size_t{HistoryKept} && F.CutShort());
    TTextFile W(fileName);
    W.Rewrite();
    W.WriteLn(line);
    for (const TTextFile::TLine& old : kept)
        W.CopyLn(F, old);
    W.Close();
    F.Close();
    if (cut)
        throw EKeptInPart("The history \"" + fileName +
                          "\" is written, but an earlier line longer than " +
                          std::to_string(TTextFile::MaxCopyLineLength >> 20) +
                          " MiB, or what lies past its first " +
                          std::to_string(TTextFile::MaxCopyBytes >> 20) + " MiB, is not kept");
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
    QString first = takeField();
    QString second = takeField();
    return {first, second, rest};
}
