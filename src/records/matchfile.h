// A match in a file of its own, to keep or to give to another player: the
// text format of docs/match-file.md.
#pragma once

#include "records/matchstore.h"
#include "toolkit/sysutils.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The first line's words before the version, and the version written.
inline constexpr const char* MatchFileMagic = "Tarvelo match";
inline constexpr int MatchFileVersion = 1;
// The name a match file ends with.
inline constexpr const char* MatchFileSuffix = ".tarvelo";

// What is wrong with a match file.
enum class TMatchFileProblem {
    CannotOpen,   // missing, not readable, or failing to read
    NotAFile,     // a folder, a device, a FIFO, ...
    TooLarge,     // more than MaxMatchFileBytes
    NotAMatch,    // no match file at all
    NewerVersion, // written by a newer version of the game
    Damaged,      // a line that does not read, or a value past its bounds
    Truncated,    // ends before its last line
    CannotSave,   // the match is not one a file can hold
};

// The one error of reading a match file: a line for the player, naming the
// file, what is wrong and where.
class EMatchFileError : public Exception {
public:
    EMatchFileError(TMatchFileProblem problem, int line, const char* source,
                    std::vector<std::string> arguments)
        : Exception("TMatchFile", source, std::move(arguments)), Problem(problem), Line(line) {}
    TMatchFileProblem Problem;
    int Line; // 1 for the first line; 0 where no line is to blame
};

// The most a match file may hold, and the longest line: a move with a random
// state and runs of the longest the database keeps, escaped.
inline constexpr std::size_t MaxMatchFileBytes = 16 * 1024 * 1024;
inline constexpr std::size_t MaxMatchFileLineBytes =
    4 * TMatchStore::MaxRandomStateBytes + TMatchStore::MaxRunsBytes + 256;

// The file's text for a match. What the file does not carry (its id, the
// history's line, digest and recorded flag) is left out; an unfinished
// match's end and totals are written as none. Throws EMatchFileError
// (CannotSave) for a match that the reader would not take back: a value past
// its bounds, or more than MaxMatchFileBytes.
std::string WriteMatchFile(const TStoredMatch& match);

// The match of a file's text; `name` names the file in the messages. Checks
// every line's form and every value's bounds, not the moves against the
// rules. The match read has id 0, no history line and is not recorded.
TStoredMatch ReadMatchText(std::string_view text, const std::string& name);

// Opens a regular file only (a FIFO or a device is refused without waiting
// on it), reads at most MaxMatchFileBytes of it and reads the match from it.
TStoredMatch ReadMatchFile(const std::string& path);
