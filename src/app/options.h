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
