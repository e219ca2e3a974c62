/*
 * Picks the game's state folder from the environment, has PathWalk check it and, on request, make
 * it, and turns a failed walk into a text for the caller. The environment is read again at each
 * call, so nothing is remembered between calls.
 */
#include "toolkit/statefolder.h"

#include "toolkit/fileio.h"
#include "toolkit/pathwalk.h"

#include <cstdlib>
#include <cstring>

#include <unistd.h>

using namespace FileIo;

namespace {

// Each text follows a quoted path, hence the leading space or colon. CannotLook and CannotMake
// need no case here: StateFolder words them itself, with the system's error.
const char* ProblemText(PathWalk::TProblem problem) {
    switch (problem) {
    case PathWalk::NotAFolder:
        return " is not a folder";
    case PathWalk::OtherOwner:
        return " belongs to another user";
    case PathWalk::OthersWrite:
        return " may be written by others";
    case PathWalk::ForeignLink:
        return " is a link of another user";
    case PathWalk::TooLong:
        return ": the path is too long";
    default:
        return "";
    }
}

} // namespace

std::string StateFolderPath() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_STATE_HOME is ignored, as the desktop's other programs ignore it.
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/tarvelo";
    // With XDG_STATE_HOME "state" and HOME "/home/p", the result is
    // "/home/p/.local/state/tarvelo".
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/tarvelo";
    return {};
}

std::string StateFolder(bool make, std::string* why) {
    const std::string path = StateFolderPath();
    if (path.empty()) {
        if (why)
            *why = "neither XDG_STATE_HOME nor HOME names a folder for the game's state";
        return {};
    }
    PathWalk::TOptions options;
    options.Player = ::geteuid();
    options.Make = make;
    options.LinkAtEndAllowed = true;
    options.StickyAtEnd = false;
    const PathWalk::TResult walk = PathWalk::Walk(path.c_str(), options);
    if (walk.Problem == PathWalk::None) {
        ::close(walk.Fd);
        // `why` is left untouched on success, so a caller must judge by the returned path, not by
        // the text.
        return path;
    }
    if (why) {
        const std::string where = Quoted(walk.Where);
        if (walk.Problem == PathWalk::CannotLook)
            *why = "looking up " + where + " (" + std::strerror(walk.Error) + ")";
        else if (walk.Problem == PathWalk::CannotMake)
            *why = "making the folder " + where + " (" + std::strerror(walk.Error) + ")";
        else
            *why = where + ProblemText(walk.Problem);
    }
    return {};
}
