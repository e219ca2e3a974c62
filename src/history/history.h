// The match history: a finished match's line, the ten lines kept, a line's three columns.
#pragma once

#include <QString>

#include <array>
#include <string>

// The history file, in the working directory; it must exist for matches to
// be recorded.
inline constexpr const char* HistoryFileName = "Historiazapasov.txt";
// The file keeps the last ten matches, and the history window shows them.
constexpr int HistoryKept = 10;

// The name with every space replaced by '_', for the space-separated line.
std::string VYMAZMEDZ(const std::string& NICK);

// The line of a finished match: the first player's name, a space, the two
// point counts joined by ':', a space, the second player's name; spaces in
// the names become '_'.
std::string HistoryLine(const std::string& name1, const std::string& points1,
                        const std::string& points2, const std::string& name2);

// Puts the line at the top of the history file `fileName`, keeping at most
// the file's first nine earlier lines below it. The file is read first and
// must exist; every failure throws EInOutError, and a failure before the
// write leaves the file as it was. The reading and the writing hold the lock
// of the file's folder (TFolderLock), so that two instances ending matches
// at once both keep their lines.
void AddToHistory(const std::string& fileName, const std::string& line);

// A history line split into the window's three columns: the text before
// the first space, the text between the first and the second space, and
// all after the second. Where a space is missing, the columns before it
// stay empty and the rest goes to the last column.
std::array<QString, 3> HistoryColumns(const QString& line);
