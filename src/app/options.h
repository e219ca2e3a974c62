// The program's command line: --help, --version and --computer[=LEVEL].
#pragma once

#include "choice/level.h"

#include <QStringList>

#include <optional>

struct TOptions {
    // The computer plays player 2 at this level.
    std::optional<TLevel> Computer;
};

struct TParsedOptions {
    TOptions Options;
    // Set when the program ends at once: 0 after --help or --version, which
    // print to stdout; 2 after an unknown option, a level that is none of the
    // four or any other argument, which print what is wrong and the usage
    // to stderr.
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
