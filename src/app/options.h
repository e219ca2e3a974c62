// The program's command line: --help, --version, --computer[=LEVEL] and a
// match file to open.
#pragma once

#include "choice/level.h"

#include <QStringList>

#include <optional>
#include <string>

struct TOptions {
    // The computer plays player 2 at this level.
    std::optional<TLevel> Computer;
    // The match file named after the options, as an absolute path in the
    // file system's encoding. A relative one is taken from the folder the
    // player started the game in: TARVELO_START_DIRECTORY where the
    // launcher, which starts the game in its data folder, gives it.
    std::optional<std::string> MatchFile;
};

struct TParsedOptions {
    TOptions Options;
    // Set when the program ends at once: 0 after --help or --version, which
    // print to stdout; 2 after an unknown option, a level that is none of the
    // four, a second file or an empty one, which print what is wrong and
    // the usage to stderr.
    std::optional<int> ExitStatus;
};

// The arguments with the program's name first, after Qt has taken its own.
TParsedOptions ParseOptions(const QStringList& arguments);

// The opponent the game starts with: a match resumed keeps its own; without
// one, the computer asked for on the command line (`asked`), else the
// opponent of the most recent match (`remembered`, a TLevel or -1). Asked
// for the computer, the game resumes no match between players: `resumed`
// is then cleared. Levels the game does not know are a player.
std::optional<TLevel> StartingOpponent(std::optional<TLevel> asked, bool& resumed, int resumedLevel,
                                       int remembered);
