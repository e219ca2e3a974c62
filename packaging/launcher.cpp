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

// Marks a text for the translation catalogues; the notice shows it in the
// player's language.
#define QT_TRANSLATE_NOOP(scope, x) x

// What every reason follows, %1 being the reason.
constexpr const char* Lead = QT_TRANSLATE_NOOP("Launcher", "Tarvelo sa nedá spustiť: %1");

// The reasons that the data folder (%1) cannot be prepared: what could not
// be done to which path (%2), and the system's word for why (%3).
constexpr const char* CannotLookAtFolder =
    QT_TRANSLATE_NOOP("Launcher", "nedá sa pripraviť jeho priečinok s údajmi\n%1\n\n"
                                  "Nedá sa pozrieť do priečinka %2: %3");
constexpr const char* CannotMakeFolder =
    QT_TRANSLATE_NOOP("Launcher", "nedá sa pripraviť jeho priečinok s údajmi\n%1\n\n"
                                  "Nedá sa vytvoriť priečinok %2: %3");
constexpr const char* CannotMakeHistory =
    QT_TRANSLATE_NOOP("Launcher", "nedá sa pripraviť jeho priečinok s údajmi\n%1\n\n"
                                  "Nedá sa vytvoriť súbor s históriou %2: %3");
constexpr const char* CannotFindPictures =
    QT_TRANSLATE_NOOP("Launcher", "nedá sa pripraviť jeho priečinok s údajmi\n%1\n\n"
                                  "Obrázky hry sa nedajú nájsť v %2: %3");
constexpr const char* CannotRemoveOld =
    QT_TRANSLATE_NOOP("Launcher", "nedá sa pripraviť jeho priečinok s údajmi\n%1\n\n"
                                  "Nedá sa odstrániť starý súbor %2: %3");
constexpr const char* CannotLinkPicture =
    QT_TRANSLATE_NOOP("Launcher", "nedá sa pripraviť jeho priečinok s údajmi\n%1\n\n"
                                  "Nedá sa prepojiť obrázok %2: %3");
constexpr const char* CannotEnterFolder =
    QT_TRANSLATE_NOOP("Launcher", "nedá sa pripraviť jeho priečinok s údajmi\n%1\n\n"
                                  "Nedá sa vstúpiť do priečinka %2: %3");

// The reasons that the data folder (%1) is not safe: which folder (%2) is
// not, and why.
constexpr const char* NotAFolder =
    QT_TRANSLATE_NOOP("Launcher", "jeho priečinok s údajmi nie je bezpečný na zápis\n%1\n\n"
                                  "%2: nie je to priečinok.");
constexpr const char* OtherOwner = QT_TRANSLATE_NOOP(
    "Launcher", "jeho priečinok s údajmi nie je bezpečný na zápis\n%1\n\n"
                "%2: patrí inému používateľovi, ktorý by doň mohol vložiť odkazy na vaše súbory.");
constexpr const char* OthersWrite = QT_TRANSLATE_NOOP(
    "Launcher", "jeho priečinok s údajmi nie je bezpečný na zápis\n%1\n\n"
                "%2: môžu doň zapisovať aj iní a mohli by doň vložiť odkazy na vaše súbory.");
constexpr const char* LinkElsewhere = QT_TRANSLATE_NOOP(
    "Launcher", "jeho priečinok s údajmi nie je bezpečný na zápis\n%1\n\n"
                "%2: je to odkaz na iný priečinok, ktorého súbory by hra menila.");

// The text with its arguments in place of %1 to %9, each once; cut to the
// size of the buffer.
void Fill(char* out, std::size_t size, const char* text, const char* const* arguments,
          std::size_t count) {
    std::size_t at = 0;
    const auto put = [&](char c) {
        if (at + 1 < size)
            out[at++] = c;
    };
    for (const char* c = text; *c; ++c) {
        const std::size_t index = static_cast<std::size_t>(c[1] - '1');
        if (c[0] == '%' && c[1] >= '1' && c[1] <= '9' && index < count) {
            for (const char* a = arguments[index]; *a; ++a)
                put(*a);
            ++c;
        } else {
            put(*c);
        }
    }
    out[at] = '\0';
}

// Ends the launcher with the reason, a catalogue text whose %1, %2, ... are
// the arguments: on the error output in the texts' own language and, on a
// desktop, in the notice's window in the player's.
template <class... TArguments>
[[noreturn]] void Fail(const char* reason, const TArguments*... given) {
    const char* arguments[] = {given..., nullptr};
    constexpr std::size_t count = sizeof...(given);
    char filled[3 * PATH_MAX];
    Fill(filled, sizeof filled, reason, arguments, count);
    char message[4 * PATH_MAX];
    const char* lead[] = {filled};
    Fill(message, sizeof message, Lead, lead, 1);
    std::fprintf(stderr, "tarvelo: %s\n", message);
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (((x11 && *x11) || (wayland && *wayland)) && ::access(Notice, X_OK) == 0) {
        const pid_t child = ::fork();
        if (child == 0) {
            char* argv[count + 3] = {Notice, const_cast<char*>(reason)};
            for (std::size_t i = 0; i < count; ++i)
                argv[i + 2] = const_cast<char*>(arguments[i]);
            argv[count + 2] = nullptr;
            ::execv(Notice, argv);
            ::_exit(127);
        }
        int status = 0;
        while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    std::exit(1);
}

// Ends with the reason that the data folder cannot be prepared.
[[noreturn]] void Unprepared(const char* reason, const char* path, int error) {
    Fail(reason, Data, path, std::strerror(error));
}

TPath Join(const char* folder, const char* name) {
    TPath path;
    if (std::snprintf(path.Text, sizeof path.Text, "%s/%s", folder, name) >=
        static_cast<int>(sizeof path.Text))
        Fail(QT_TRANSLATE_NOOP("Launcher", "cesta %1/%2 je príliš dlhá."), folder, name);
    return path;
}

// The folder of the launcher's own file, links resolved.
void FindHere() {
    const ssize_t length = ::readlink("/proc/self/exe", Here, sizeof Here - 1);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof Here - 1))
        Fail(QT_TRANSLATE_NOOP("Launcher", "nenachádza svoj vlastný priečinok."));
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
        Fail(QT_TRANSLATE_NOOP("Launcher",
                               "ani XDG_DATA_HOME, ani HOME neurčuje priečinok pre jeho údaje."));
    if (length >= static_cast<int>(sizeof Data))
        Fail(QT_TRANSLATE_NOOP("Launcher", "cesta k jeho priečinku s údajmi je príliš dlhá."));
}

// Whether only the player, or the system, can change a folder's entries:
// owned by the player or by root, and writable by no one else unless sticky
// (where each can remove only their own entries). As OpenSSH asks of ~/.ssh.
// Returns null, or why the folder is not safe (one of the reasons above).
const char* Unsafe(const struct stat& status) {
    if (!S_ISDIR(status.st_mode))
        return NotAFolder;
    if (status.st_uid != ::getuid() && status.st_uid != 0)
        return OtherOwner;
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0)
        return OthersWrite;
    return nullptr;
}

[[noreturn]] void Untrusted(const char* path, const char* why) {
    Fail(why, Data, path);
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
            Untrusted(Data, LinkElsewhere);
        if (const char* why = Unsafe(status))
            Untrusted(Data, why);
    } else if (errno != ENOENT) {
        Unprepared(CannotLookAtFolder, Data, errno);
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
            Unprepared(CannotLookAtFolder, path.Text, errno);
        slash = std::strrchr(path.Text, '/');
    }
    char resolved[PATH_MAX];
    if (!::realpath(path.Text, resolved))
        Unprepared(CannotLookAtFolder, path.Text, errno);
    for (char* end = resolved + std::strlen(resolved);;) {
        if (::stat(resolved[0] ? resolved : "/", &status) != 0)
            Unprepared(CannotLookAtFolder, resolved[0] ? resolved : "/", errno);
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
            Unprepared(CannotMakeFolder, path.Text, errno);
        if (!slash)
            break;
        *slash = '/';
    }
    if (::stat(Data, &status) != 0)
        Unprepared(CannotMakeFolder, Data, errno);
    if (!S_ISDIR(status.st_mode))
        Unprepared(CannotMakeFolder, Data, ENOTDIR);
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
        Unprepared(CannotMakeHistory, history.Text, errno);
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
            Unprepared(CannotFindPictures, pictures.Text, errno);
        const TPath target = Join(installed, picture);
        struct stat status {};
        if (::lstat(entry.Text, &status) == 0 && !MadeHere(entry.Text, picture))
            Fail(QT_TRANSLATE_NOOP("Launcher",
                                   "jeho priečinok s údajmi obsahuje váš súbor tam, kde hra "
                                   "uchováva svoj obrázok\n%1\n\n"
                                   "Presuňte ho inam a spustite hru znova."),
                 entry.Text);
        if (::unlink(entry.Text) != 0 && errno != ENOENT)
            Unprepared(CannotRemoveOld, entry.Text, errno);
        if (::symlink(target.Text, entry.Text) != 0)
            Unprepared(CannotLinkPicture, entry.Text, errno);
    }
}

} // namespace

int main(int, char** argv) {
    FindHere();
    const TPath game = Join(Here, TARVELO_LAUNCHER_GAME);
    std::strcpy(Notice, Join(Here, TARVELO_LAUNCHER_NOTICE).Text);
    if (::access(game.Text, X_OK) != 0)
        Fail(QT_TRANSLATE_NOOP("Launcher", "chýba jeho program %1."), game.Text);
    FindData();
    CheckData();
    MakeData();
    MakeHistory();
    LinkPictures();
    if (::chdir(Data) != 0)
        Unprepared(CannotEnterFolder, Data, errno);
    argv[0] = const_cast<char*>(game.Text);
    ::execv(game.Text, argv);
    Fail(QT_TRANSLATE_NOOP("Launcher", "jeho program %1 sa nedá spustiť: %2"), game.Text,
         std::strerror(errno));
}
