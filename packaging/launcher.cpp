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

// A picture is in place when the folder's entry is the installed file
// itself: a link to it, or the file when the data folder is the installed
// one. Missing or stale ones are linked anew, as ln -sf would.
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
    MakeData();
    MakeHistory();
    LinkPictures();
    if (::chdir(Data) != 0)
        Unprepared("Cannot enter the folder", Data, errno);
    argv[0] = const_cast<char*>(game.Text);
    ::execv(game.Text, argv);
    Fail("its program %s cannot be started: %s", game.Text, std::strerror(errno));
}
