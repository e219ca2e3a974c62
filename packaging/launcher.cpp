// Starts Tarvelo in the player's data folder. The folder keeps the match
// history across rebuilds and reinstalls, and links to the game's pictures,
// which the game reads from its working directory.
//
// A start with the folder already prepared only compares a few files and
// becomes the game. Only a first start, or one after the pictures moved,
// makes the folder, the empty history and the links. When the folder cannot
// be prepared, the player is told why in a window, not only on stderr.
//
// It uses the C library alone and no exceptions, so that it loads nothing
// but the C library and costs a fraction of a millisecond.
#include "launcherpaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* Pictures[] = {TARVELO_LAUNCHER_PICTURES};

// A path of bounded length; a longer one than the system allows ends the
// launcher with a message.
struct TPath {
    char Text[PATH_MAX];
};

char Here[PATH_MAX];
char Notice[PATH_MAX];
char Data[PATH_MAX];

[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char* format, ...) {
    char message[3 * PATH_MAX];
    std::strcpy(message, "Tarvelo cannot start: ");
    const std::size_t lead = std::strlen(message);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message + lead, sizeof message - lead, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "tarvelo: %s\n", message);
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (((x11 && *x11) || (wayland && *wayland)) && ::access(Notice, X_OK) == 0) {
        const pid_t child = ::fork();
        if (child == 0) {
            char* const argv[] = {Notice, message, nullptr};
            ::execv(Notice, argv);
            ::_exit(127);
        }
        int status = 0;
        while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    std::exit(1);
}

// Ends with the reason that the data folder cannot be prepared: what could
// not be done to which path, and the system's word for why.
[[noreturn]] void Unprepared(const char* action, const char* path, int error) {
    Fail("it cannot prepare its data folder\n%s\n\n%s %s: %s", Data, action, path,
         std::strerror(error));
}

TPath Join(const char* folder, const char* name) {
    TPath path;
    if (std::snprintf(path.Text, sizeof path.Text, "%s/%s", folder, name) >=
        static_cast<int>(sizeof path.Text))
        Fail("the path %s/%s is too long.", folder, name);
    return path;
}

// The folder of the launcher's own file, links resolved.
void FindHere() {
    const ssize_t length = ::readlink("/proc/self/exe", Here, sizeof Here - 1);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof Here - 1))
        Fail("it cannot find its own folder.");
    Here[length] = '\0';
    *std::strrchr(Here, '/') = '\0';
}

void FindData() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    int length = 0;
    if (xdg && xdg[0] == '/')
        length = std::snprintf(Data, sizeof Data, "%s/tarvelo", xdg);
    else if (home && *home)
        length = std::snprintf(Data, sizeof Data, "%s/.local/share/tarvelo", home);
    else
        Fail("neither XDG_DATA_HOME nor HOME names a folder for its data.");
    if (length >= static_cast<int>(sizeof Data))
        Fail("the path of its data folder is too long.");
}

// Whether only the player, or the system, can change a folder's entries:
// owned by the player or by root, and writable by no one else unless sticky
// (where each can remove only their own entries). As OpenSSH asks of ~/.ssh.
// Returns null, or why the folder is not safe.
const char* Unsafe(const struct stat& status) {
    if (!S_ISDIR(status.st_mode))
        return "it is not a folder";
    if (status.st_uid != ::getuid() && status.st_uid != 0)
        return "it belongs to another user, who could put links to your files in it";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0)
        return "others may write in it and could put links to your files in it";
    return nullptr;
}

[[noreturn]] void Untrusted(const char* path, const char* why) {
    Fail("its data folder is not safe to write in\n%s\n\n%s: %s.", Data, path, why);
}

// Refuses a data folder that someone else could change under the game: the
// folder itself must be the player's, not a link to somewhere else, and each
// folder above it, as it resolves, must be the player's or the system's.
// Only what exists is checked; MakeData checks again after making it.
void CheckData() {
    TPath path{};
    std::strcpy(path.Text, Data);
    struct stat status {};
    if (::lstat(Data, &status) == 0) {
        if (S_ISLNK(status.st_mode))
            Untrusted(Data, "it is a link to another folder, whose files the game would change");
        if (const char* why = Unsafe(status))
            Untrusted(Data, why);
    } else if (errno != ENOENT) {
        Unprepared("Cannot look at the folder", Data, errno);
    }
    // The deepest folder above the data folder that exists, links resolved,
    // and every folder above that.
    char* slash = std::strrchr(path.Text, '/');
    for (;;) {
        if (slash == path.Text) {
            std::strcpy(path.Text, "/");
            break;
        }
        *slash = '\0';
        if (::stat(path.Text, &status) == 0)
            break;
        if (errno != ENOENT)
            Unprepared("Cannot look at the folder", path.Text, errno);
        slash = std::strrchr(path.Text, '/');
    }
    char resolved[PATH_MAX];
    if (!::realpath(path.Text, resolved))
        Unprepared("Cannot look at the folder", path.Text, errno);
    for (char* end = resolved + std::strlen(resolved);;) {
        if (::stat(resolved[0] ? resolved : "/", &status) != 0)
            Unprepared("Cannot look at the folder", resolved[0] ? resolved : "/", errno);
        if (const char* why = Unsafe(status))
            Untrusted(resolved[0] ? resolved : "/", why);
        if (end == resolved)
            break;
        end = std::strrchr(resolved, '/');
        *end = '\0';
    }
}

// Makes the data folder and the folders above it that are missing.
void MakeData() {
    struct stat status {};
    if (::stat(Data, &status) == 0 && S_ISDIR(status.st_mode))
        return;
    TPath path{};
    std::strcpy(path.Text, Data);
    for (char* slash = std::strchr(path.Text + 1, '/');; slash = std::strchr(slash + 1, '/')) {
        if (slash)
            *slash = '\0';
        if (::mkdir(path.Text, 0777) != 0 && errno != EEXIST)
            Unprepared("Cannot make the folder", path.Text, errno);
        if (!slash)
            break;
        *slash = '/';
    }
    if (::stat(Data, &status) != 0)
        Unprepared("Cannot make the folder", Data, errno);
    if (!S_ISDIR(status.st_mode))
        Unprepared("Cannot make the folder", Data, ENOTDIR);
    CheckData();
}

// The game records matches only into an existing history file; an empty one
// is made the first time, and one that is there is never touched.
void MakeHistory() {
    const TPath history = Join(Data, "Historiazapasov.txt");
    struct stat status {};
    if (::lstat(history.Text, &status) == 0)
        return;
    const int file = ::open(history.Text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0)
        Unprepared("Cannot make the history file", history.Text, errno);
    ::close(file);
}

bool SameFile(const char* a, const char* b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Whether the entry is a link this launcher made: one to a file of the
// picture's name, perhaps of an install that has moved since.
bool MadeHere(const char* entry, const char* picture) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(entry, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    const char* name = std::strrchr(target, '/');
    return name && std::strcmp(name + 1, picture) == 0;
}

// A picture is in place when the folder's entry is the installed file
// itself: a link to it, or the file when the data folder is the installed
// one. Missing ones, and stale links that this launcher made, are linked
// anew; anything else there is the player's, and is left as it is.
void LinkPictures() {
    const TPath pictures = Join(Here, TARVELO_LAUNCHER_PICTURE_DIR);
    char installed[PATH_MAX] = "";
    for (const char* picture : Pictures) {
        const TPath entry = Join(Data, picture);
        const TPath source = Join(pictures.Text, picture);
        if (SameFile(entry.Text, source.Text))
            continue;
        if (!installed[0] && !::realpath(pictures.Text, installed))
            Unprepared("Cannot find the game's pictures in", pictures.Text, errno);
        const TPath target = Join(installed, picture);
        struct stat status {};
        if (::lstat(entry.Text, &status) == 0 && !MadeHere(entry.Text, picture))
            Fail("its data folder holds a file of yours where the game keeps its picture\n%s\n\n"
                 "Move it elsewhere and start the game again.",
                 entry.Text);
        if (::unlink(entry.Text) != 0 && errno != ENOENT)
            Unprepared("Cannot remove the old", entry.Text, errno);
        if (::symlink(target.Text, entry.Text) != 0)
            Unprepared("Cannot link the picture", entry.Text, errno);
    }
}

} // namespace

int main(int, char** argv) {
    FindHere();
    const TPath game = Join(Here, TARVELO_LAUNCHER_GAME);
    std::strcpy(Notice, Join(Here, TARVELO_LAUNCHER_NOTICE).Text);
    if (::access(game.Text, X_OK) != 0)
        Fail("its program %s is missing.", game.Text);
    FindData();
    CheckData();
    MakeData();
    MakeHistory();
    LinkPictures();
    if (::chdir(Data) != 0)
        Unprepared("Cannot enter the folder", Data, errno);
    argv[0] = const_cast<char*>(game.Text);
    ::execv(game.Text, argv);
    Fail("its program %s cannot be started: %s", game.Text, std::strerror(errno));
}
