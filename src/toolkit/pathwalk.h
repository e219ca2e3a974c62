// Opening a folder by walking its path one component at a time, each folder and link checked.
#pragma once

// Used by the launcher too, which loads nothing but the C library: this
// header uses nothing else, and no exceptions.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

namespace PathWalk {

// Why a folder's path cannot be trusted, or could not be walked.
enum TProblem {
    None,
    // Looking at a component failed (Error tells why).
    CannotLook,
    // A missing folder could not be made (Error tells why).
    CannotMake,
    NotAFolder,
    // A folder belongs to someone who is neither the player nor root.
    OtherOwner,
    // Others may write in a folder that is not sticky (or, for the folder
    // itself where that is asked, at all).
    OthersWrite,
    // A symbolic link belongs to someone who is neither the player nor root,
    // who could point it anywhere at any moment.
    ForeignLink,
    // The folder itself is a link, where that is refused.
    LinkAtEnd,
    // The path, or a link's target spliced into it, is too long.
    TooLong,
};

struct TResult {
    // The folder, opened O_PATH | O_DIRECTORY, when Problem is None; the
    // caller closes it.
    int Fd = -1;
    TProblem Problem = None;
    int Error = 0;
    // The component the problem is about, as far as the walk had come.
    char Where[PATH_MAX] = "";
};

// Whether a folder's entries can be changed by the player and root alone,
// as OpenSSH asks of ~/.ssh: it belongs to one of them, and no one else may
// write in it unless it is sticky (where each can remove only their own
// entries) and `sticky` allows that.
inline TProblem Unsafe(const struct stat& status, uid_t player, bool sticky) {
    if (!S_ISDIR(status.st_mode))
        return NotAFolder;
    if (status.st_uid != player && status.st_uid != 0)
        return OtherOwner;
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (!sticky || (status.st_mode & S_ISVTX) == 0))
        return OthersWrite;
    return None;
}

struct TOptions {
    uid_t Player = 0;
    // Missing folders are made, 0700 whatever the umask.
    bool Make = false;
    // The folder itself may be a link (of the player's or root's).
    bool LinkAtEndAllowed = false;
    // The folder itself may be writable by others where it is sticky.
    bool StickyAtEnd = true;
};

namespace Detail {

inline bool Append(char* text, const char* name) {
    const std::size_t length = std::strlen(text);
    const std::size_t more = std::strlen(name);
    if (length + 1 + more >= PATH_MAX)
        return false;
    text[length] = '/';
    std::memcpy(text + length + 1, name, more + 1);
    return true;
}

// Makes the call again for as long as a signal interrupts it.
template <class TCall> auto Again(TCall call) {
    decltype(call()) result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

inline int OpenRoot() {
    return Again([] { return ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC); });
}

inline TResult Fail(TResult& result, TProblem problem, int error = 0) {
    if (result.Fd >= 0)
        ::close(result.Fd);
    result.Fd = -1;
    result.Problem = problem;
    result.Error = error;
    return result;
}

} // namespace Detail

// Opens the folder `path` (absolute) from the root down, one component at a
// time, never following a link unchecked: every folder on the way must be
// the player's or root's and writable by no one else unless sticky, and a
// link is followed only where it belongs to the player or root (its target
// is walked the same way). The descriptor returned is the folder that was
// checked, so a link changed afterwards changes nothing for its holder.
inline TResult Walk(const char* path, const TOptions& options) {
    TResult result;
    // What is left to walk, links' targets spliced in front of it.
    char rest[PATH_MAX];
    // The path as walked so far, for the texts.
    char walked[PATH_MAX] = "";
    if (path[0] != '/' || std::strlen(path) >= sizeof rest)
        return Detail::Fail(result, TooLong);
    std::strcpy(rest, path);
    result.Fd = Detail::OpenRoot();
    std::strcpy(result.Where, "/");
    struct stat root {};
    if (result.Fd < 0 || Detail::Again([&] { return ::fstat(result.Fd, &root); }) != 0)
        return Detail::Fail(result, CannotLook, errno);
    if (const TProblem problem = Unsafe(root, options.Player, true))
        return Detail::Fail(result, problem);
    int hops = 0;
    std::size_t at = 0;
    for (;;) {
        while (rest[at] == '/')
            ++at;
        if (rest[at] == '\0')
            break;
        std::size_t end = at;
        while (rest[end] != '/' && rest[end] != '\0')
            ++end;
        char name[NAME_MAX + 1];
        if (end - at > NAME_MAX)
            return Detail::Fail(result, CannotLook, ENAMETOOLONG);
        std::memcpy(name, rest + at, end - at);
        name[end - at] = '\0';
        at = end;
        std::size_t next = at;
        while (rest[next] == '/')
            ++next;
        const bool last = rest[next] == '\0';
        if (std::strcmp(name, ".") == 0)
            continue;

        std::strcpy(result.Where, walked);
        if (!Detail::Append(result.Where, name))
            return Detail::Fail(result, TooLong);
        struct stat status {};
        while (::fstatat(result.Fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != ENOENT || !options.Make || std::strcmp(name, "..") == 0)
                return Detail::Fail(result, CannotLook, errno);
            // Made private whatever the umask. The folder it is made in is
            // known to be changed by no one else, so the name is still the
            // folder just made when its mode is set.
            if (Detail::Again([&] { return ::mkdirat(result.Fd, name, 0700); }) == 0) {
                if (Detail::Again([&] { return ::fchmodat(result.Fd, name, 0700, 0); }) != 0)
                    return Detail::Fail(result, CannotMake, errno);
            } else if (errno != EEXIST) {
                return Detail::Fail(result, CannotMake, errno);
            }
        }
        if (S_ISLNK(status.st_mode)) {
            if (last && !options.LinkAtEndAllowed)
                return Detail::Fail(result, LinkAtEnd);
            if (status.st_uid != options.Player && status.st_uid != 0)
                return Detail::Fail(result, ForeignLink);
            if (++hops > 40)
                return Detail::Fail(result, CannotLook, ELOOP);
            char target[PATH_MAX];
            const ssize_t length = Detail::Again(
                [&] { return ::readlinkat(result.Fd, name, target, sizeof target - 1); });
            if (length <= 0)
                return Detail::Fail(result, CannotLook, length == 0 ? ENOENT : errno);
            target[length] = '\0';
            // The target in front of what is left.
            const std::size_t left = std::strlen(rest + at);
            if (static_cast<std::size_t>(length) + left >= sizeof rest)
                return Detail::Fail(result, TooLong);
            std::memmove(rest + length, rest + at, left + 1);
            std::memcpy(rest, target, static_cast<std::size_t>(length));
            at = 0;
            if (target[0] == '/') {
                ::close(result.Fd);
                result.Fd = Detail::OpenRoot();
                walked[0] = '\0';
                std::strcpy(result.Where, "/");
                if (result.Fd < 0)
                    return Detail::Fail(result, CannotLook, errno);
            }
            continue;
        }
        const int folder = Detail::Again([&] {
            return ::openat(result.Fd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        });
        if (folder < 0)
            return Detail::Fail(result, errno == ENOTDIR ? NotAFolder : CannotLook, errno);
        ::close(result.Fd);
        result.Fd = folder;
        if (Detail::Again([&] { return ::fstat(folder, &status); }) != 0)
            return Detail::Fail(result, CannotLook, errno);
        if (const TProblem problem = Unsafe(status, options.Player, !last || options.StickyAtEnd))
            return Detail::Fail(result, problem);
        if (std::strcmp(name, "..") == 0) {
            if (char* slash = std::strrchr(walked, '/'))
                *slash = '\0';
        } else {
            std::strcpy(walked, result.Where);
        }
    }
    std::strcpy(result.Where, walked[0] ? walked : "/");
    return result;
}

} // namespace PathWalk
