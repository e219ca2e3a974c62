// Starts Tarvelo in the player's data folder. The folder keeps the match
// history across rebuilds and reinstalls, and links to the game's pictures,
// which the game reads from its working directory.
//
// A start with the folder already prepared only compares a few files and
// becomes the game. Only a first start, or one after the pictures moved,
// makes the folder, the empty history and the links. When the folder cannot
// be prepared, the player is told why in a window, not only on stderr.
//
// The data folder's path is walked from the root one component at a time,
// every folder and every link on it checked, and the game then runs in the
// folder that was checked, from its descriptor: a link changed after the
// check changes nothing.
//
// It uses the C library alone and no exceptions, so that it loads nothing
// but the C library and costs a fraction of a millisecond.
#include "launcherpaths.h"

#include "../src/toolkit/pathwalk.h"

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
constexpr const char* ForeignLink = QT_TRANSLATE_NOOP(
    "Launcher", "jeho priečinok s údajmi nie je bezpečný na zápis\n%1\n\n"
                "%2: je to odkaz iného používateľa, ktorý ho môže kedykoľvek presmerovať inam.");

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

[[noreturn]] void Untrusted(const char* path, const char* why) {
    Fail(why, Data, path);
}

// Opens the data folder, making it and the folders above it that are
// missing, each 0700 whatever the umask. The path is walked from the root,
// one component at a time, before anything is made in it: every folder on
// it must be the player's or root's and writable by no one else unless
// sticky (as OpenSSH asks of ~/.ssh), every link on it the player's or
// root's, and the data folder itself no link at all. Otherwise another user
// could make the game write into the player's files, or run it in theirs.
int OpenData() {
    PathWalk::TOptions options;
    options.Player = ::getuid();
    options.Make = true;
    const PathWalk::TResult walk = PathWalk::Walk(Data, options);
    switch (walk.Problem) {
    case PathWalk::None:
        return walk.Fd;
    case PathWalk::CannotLook:
        Unprepared(CannotLookAtFolder, walk.Where, walk.Error);
    case PathWalk::CannotMake:
        Unprepared(CannotMakeFolder, walk.Where, walk.Error);
    case PathWalk::NotAFolder:
        // A file above the data folder stands where a folder has to be made;
        // the data folder itself a file is no folder to trust.
        if (std::strcmp(walk.Where, Data) != 0)
            Unprepared(CannotMakeFolder, walk.Where, ENOTDIR);
        Untrusted(walk.Where, NotAFolder);
    case PathWalk::OtherOwner:
        Untrusted(walk.Where, OtherOwner);
    case PathWalk::OthersWrite:
        Untrusted(walk.Where, OthersWrite);
    case PathWalk::ForeignLink:
        Untrusted(walk.Where, ForeignLink);
    case PathWalk::LinkAtEnd:
        Untrusted(walk.Where, LinkElsewhere);
    case PathWalk::TooLong:
        break;
    }
    Fail(QT_TRANSLATE_NOOP("Launcher", "cesta k jeho priečinku s údajmi je príliš dlhá."));
}

// The game records matches only into an existing history file; an empty one
// is made the first time, and one that is there is never touched.
// Names in the data folder are relative: the launcher works in it by then.
void MakeHistory() {
    constexpr const char* Name = "Historiazapasov.txt";
    struct stat status {};
    if (::lstat(Name, &status) == 0)
        return;
    const int file = ::open(Name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Another start preparing the folder at the same moment may have made
    // it since.
    if (file < 0 && errno == EEXIST)
        return;
    if (file < 0)
        Unprepared(CannotMakeHistory, Join(Data, Name).Text, errno);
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
        // The entry in the data folder, the working directory by now, and
        // its whole path for the texts.
        const char* entry = picture;
        const TPath shown = Join(Data, picture);
        const TPath source = Join(pictures.Text, picture);
        if (SameFile(entry, source.Text))
            continue;
        if (!installed[0] && !::realpath(pictures.Text, installed))
            Unprepared(CannotFindPictures, pictures.Text, errno);
        const TPath target = Join(installed, picture);
        struct stat status {};
        if (::lstat(entry, &status) == 0 && !MadeHere(entry, picture))
            Fail(QT_TRANSLATE_NOOP("Launcher",
                                   "jeho priečinok s údajmi obsahuje váš súbor tam, kde hra "
                                   "uchováva svoj obrázok\n%1\n\n"
                                   "Presuňte ho inam a spustite hru znova."),
                 shown.Text);
        if (::unlink(entry) != 0 && errno != ENOENT)
            Unprepared(CannotRemoveOld, shown.Text, errno);
        // Another start preparing the folder at the same moment may have
        // linked it since.
        if (::symlink(target.Text, entry) != 0 &&
            !(errno == EEXIST && SameFile(entry, source.Text)))
            Unprepared(CannotLinkPicture, shown.Text, errno);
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
    // A match file named by a relative path is the one where the player
    // started the game, not in the data folder: the game takes it from
    // there. Where that folder cannot be named, none is given.
    char start[PATH_MAX];
    if (::getcwd(start, sizeof start))
        ::setenv("TARVELO_START_DIRECTORY", start, 1);
    else
        ::unsetenv("TARVELO_START_DIRECTORY");
    // From here on the launcher, and then the game, work in the folder that
    // was checked.
    const int data = OpenData();
    if (::fchdir(data) != 0)
        Unprepared(CannotEnterFolder, Data, errno);
    ::close(data);
    MakeHistory();
    LinkPictures();
    argv[0] = const_cast<char*>(game.Text);
    ::execv(game.Text, argv);
    Fail(QT_TRANSLATE_NOOP("Launcher", "jeho program %1 sa nedá spustiť: %2"), game.Text,
         std::strerror(errno));
}
