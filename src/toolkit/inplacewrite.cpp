#include "toolkit/inplacewrite.h"

#include "toolkit/statefolder.h"
#include "toolkit/sysutils.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace FileIo;

namespace {

// A journal: this header with the old size in decimal and a newline, the
// old bytes, and their FNV-1a hash as 16 hex digits and a newline. A journal
// that does not hold all of that is incomplete: its rewrite had not begun.
constexpr char Magic[] = "tarvelo journal ";
constexpr std::size_t TrailerSize = 17;
constexpr std::size_t ChunkSize = 64 * 1024;

std::uint64_t Hash(std::uint64_t hash, const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}
constexpr std::uint64_t HashStart = 0xcbf29ce484222325ULL;

std::string Trailer(std::uint64_t hash) {
    char text[TrailerSize + 1];
    std::snprintf(text, sizeof text, "%016" PRIx64 "\n", hash);
    return std::string(text, TrailerSize);
}

// Makes a change of the folder's entries durable. Returns what failed, with
// errno telling why, or nothing.
std::string SyncFolderOf(const std::string& path) {
    const int dir = Open(DirName(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return errno == EACCES || errno == EPERM
                   ? std::string()
                   : "opening the folder of " + Quoted(path) + " to sync it";
    const bool synced = Retry([&] { return ::fsync(dir); }) == 0 || errno == EINVAL;
    const int err = errno;
    ::close(dir);
    errno = err;
    return synced ? std::string() : "syncing the folder of " + Quoted(path);
}

// Removes the journal for good. Returns what failed, with errno telling
// why, or nothing.
std::string RemoveJournal(const std::string& journal) {
    // Once more where the first attempt failed: a journal left behind would
    // put the old content back at the next opening.
    for (int attempt = 0; attempt < 2; ++attempt)
        if (Retry([&] { return ::unlink(journal.c_str()); }) == 0 || errno == ENOENT)
            return SyncFolderOf(journal);
    return "removing the journal " + Quoted(journal);
}

// Saves the first `size` bytes of `fd` in a new journal, synced with its
// folder entry. Returns its descriptor with the header's length, or -1 where
// no journal can be made (none is left then).
int SaveJournal(int fd, std::uint64_t size, const std::string& journal, std::uint64_t& header) {
    const int out =
        Open(journal, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (out < 0)
        return -1;
    const std::string head = Magic + std::to_string(size) + "\n";
    header = head.size();
    bool ok = WriteAll(out, head.data(), head.size()) == 0;
    std::vector<char> chunk(ChunkSize);
    std::uint64_t hash = HashStart;
    for (std::uint64_t at = 0; ok && at < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size - at, ChunkSize));
        const ssize_t n = ReadAt(fd, chunk.data(), want, static_cast<off_t>(at));
        ok = n == static_cast<ssize_t>(want) && WriteAll(out, chunk.data(), want) == 0;
        hash = Hash(hash, chunk.data(), want);
        at += want;
    }
    const std::string tail = Trailer(hash);
    ok = ok && WriteAll(out, tail.data(), tail.size()) == 0 &&
         Retry([&] { return ::fsync(out); }) == 0 && SyncFolderOf(journal).empty();
    if (!ok) {
        ::close(out);
        // Once more where the first attempt failed: an incomplete journal
        // left behind would only be removed at the next opening.
        for (int attempt = 0; attempt < 2; ++attempt)
            if (Retry([&] { return ::unlink(journal.c_str()); }) == 0 || errno == ENOENT)
                break;
        return -1;
    }
    return out;
}

// The old size a journal holds, when it is complete and its bytes are the
// ones it was written with; the header's length in `header`.
bool CompleteJournal(int journal, std::uint64_t& oldSize, std::uint64_t& header) {
    char head[64] = {};
    const ssize_t n = ReadAt(journal, head, sizeof head - 1, 0);
    if (n < 0)
        return false;
    const std::size_t magic = sizeof Magic - 1;
    if (static_cast<std::size_t>(n) <= magic || std::memcmp(head, Magic, magic) != 0)
        return false;
    char* end = nullptr;
    oldSize = std::strtoull(head + magic, &end, 10);
    if (!end || *end != '\n')
        return false;
    header = static_cast<std::uint64_t>(end - head) + 1;
    struct stat st;
    if (Retry([&] { return ::fstat(journal, &st); }) != 0 ||
        static_cast<std::uint64_t>(st.st_size) != header + oldSize + TrailerSize)
        return false;
    std::vector<char> chunk(ChunkSize);
    std::uint64_t hash = HashStart;
    for (std::uint64_t at = 0; at < oldSize;) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(oldSize - at, ChunkSize));
        if (ReadAt(journal, chunk.data(), want, static_cast<off_t>(header + at)) !=
            static_cast<ssize_t>(want))
            return false;
        hash = Hash(hash, chunk.data(), want);
        at += want;
    }
    char tail[TrailerSize];
    return ReadAt(journal, tail, TrailerSize, static_cast<off_t>(header + oldSize)) ==
               static_cast<ssize_t>(TrailerSize) &&
           std::string(tail, TrailerSize) == Trailer(hash);
}

// Puts the journal's old bytes back into `fd`; false where that failed.
bool Restore(int fd, int journal, std::uint64_t header, std::uint64_t oldSize) {
    return CopyRange(journal, header, fd, 0, oldSize).Error == 0 &&
           Retry([&] { return ::ftruncate(fd, static_cast<off_t>(oldSize)); }) == 0 &&
           Retry([&] { return ::fsync(fd); }) == 0;
}

// Whether a descriptor is open on the same file as `st` describes.
bool SameFile(int fd, const struct stat& st) {
    struct stat other;
    return Retry([&] { return ::fstat(fd, &other); }) == 0 && other.st_dev == st.st_dev &&
           other.st_ino == st.st_ino;
}

} // namespace

std::string JournalPathOf(const std::string& path) {
    const std::string dir = DirName(path);
    return (dir == "/" ? "" : dir) + "/." + BaseName(path) + ".journal";
}

std::string StateJournalName(const struct stat& st) {
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + "-" +
           std::to_string(static_cast<unsigned long long>(st.st_ino)) + ".journal";
}

bool RewriteInPlace(int fd, const std::string& path, const TContent& content, bool canRestore) {
    struct stat st;
    if (Retry([&] { return ::fstat(fd, &st); }) != 0) {
        const int err = errno;
        Fail(DiskWriteError, "reading the status of " + Quoted(path), err);
    }
    const auto oldSize = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t newSize = SizeOf(content);
    // The descriptor through which the content copies ranges of this very
    // file, if it does: those bytes are being written over.
    int self = -1;
    for (const TPiece& piece : content)
        if (piece.Source >= 0 && self < 0 && (piece.Source == fd || SameFile(piece.Source, st)))
            self = piece.Source;

    std::uint64_t header = 0;
    std::string journalPath = JournalPathOf(path);
    int journal = canRestore ? SaveJournal(fd, oldSize, journalPath, header) : -1;
    if (canRestore && journal < 0) {
        // Nothing can be written beside the file, or the journal's name is
        // someone else's: the player's own folder keeps it instead.
        const std::string state = StateFolder(true);
        if (!state.empty()) {
            journalPath = state + "/" + StateJournalName(st);
            journal = SaveJournal(fd, oldSize, journalPath, header);
        }
    }
    if (journal >= 0) {
        // The content's ranges of the file itself are read from the journal:
        // the file's own bytes are being written over.
        TWriteFailure failure = WriteContent(fd, content, 0, {self, journal, header});
        const char* operation = failure.Reading ? "copying the kept lines into " : "writing ";
        if (!failure.Error && newSize < oldSize &&
            Retry([&] { return ::ftruncate(fd, static_cast<off_t>(newSize)); }) != 0) {
            failure = {errno, false};
            operation = "cutting the old end off ";
        }
        if (failure.Error) {
            // A journal that cannot be put back now is left for the next
            // opening of the file, which does.
            if (Restore(fd, journal, header, oldSize))
                RemoveJournal(journalPath);
            ::close(journal);
            Fail(DiskWriteError, operation + Quoted(path), failure.Error);
        }
        if (Retry([&] { return ::fsync(fd); }) != 0) {
            // The new content may not be on disk, the old one is, in the
            // journal: it goes back, and the journal only once that is
            // synced. Where even that fails, the journal stays for the next
            // opening.
            const int err = errno;
            const bool restored = Restore(fd, journal, header, oldSize);
            ::close(journal);
            if (restored && RemoveJournal(journalPath).empty())
                Fail(DiskWriteError, "syncing " + Quoted(path) + ", whose old content is back",
                     err);
            Fail(DiskWriteError,
                 "syncing " + Quoted(path) +
                     "; the new content may not have reached the disk, and the journal " +
                     Quoted(journalPath) + " puts the old one back at the next opening",
                 err);
        }
        ::close(journal);
        // Only once the new content is on disk may the old one go.
        const std::string failed = RemoveJournal(journalPath);
        if (!failed.empty())
            FailDurability(failed, errno);
        return true;
    }

    // No journal: the ranges of the file itself, and the old bytes the new
    // content covers, are held in memory.
    TContent own;
    for (const TPiece& piece : content) {
        if (piece.Source < 0 || piece.Source != self) {
            own.push_back(piece);
            continue;
        }
        TPiece bytes;
        bytes.Bytes.resize(static_cast<std::size_t>(piece.Length));
        if (ReadAt(self, bytes.Bytes.data(), bytes.Bytes.size(),
                   static_cast<off_t>(piece.Offset)) != static_cast<ssize_t>(piece.Length)) {
            const int err = errno;
            Fail(DiskReadError, "reading the kept lines of " + Quoted(path), err);
        }
        own.push_back(std::move(bytes));
    }
    // A file that may be written but not read is rewritten without that
    // safety, as a plain rewrite would.
    std::string saved;
    if (canRestore) {
        saved.resize(static_cast<std::size_t>(std::min<std::uint64_t>(oldSize, newSize)));
        const ssize_t n = ReadAt(fd, saved.data(), saved.size(), 0);
        if (n < 0) {
            const int err = errno;
            Fail(DiskReadError, "reading the old content of " + Quoted(path), err);
        }
        saved.resize(static_cast<std::size_t>(n));
    }

    const char* operation = "writing ";
    TWriteFailure failure = WriteContent(fd, own, 0);
    if (!failure.Error && newSize < oldSize &&
        Retry([&] { return ::ftruncate(fd, static_cast<off_t>(newSize)); }) != 0) {
        failure = {errno, false};
        operation = "cutting the old end off ";
    }
    if (failure.Error) {
        if (canRestore) {
            // Best effort: the call that failed may fail again.
            WriteAll(fd, saved.data(), saved.size(), 0);
            if (newSize > oldSize)
                Retry([&] { return ::ftruncate(fd, static_cast<off_t>(oldSize)); });
            Retry([&] { return ::fsync(fd); });
        }
        Fail(DiskWriteError, operation + Quoted(path), failure.Error);
    }
    // The new content is complete; the end of the old one is gone, so a
    // failure from here on is reported but not undone.
    return Retry([&] { return ::fsync(fd); }) == 0;
}

namespace {

// Puts back the journal at `journalPath` into `fd`, as ReplayJournal does.
void ReplayOne(int fd, const std::string& path, const std::string& journalPath) {
    const int journal = Open(journalPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (journal < 0) {
        const int err = errno;
        // No journal can be there: none was made, its name is too long, or
        // what is there is a link, which is no journal of this file's.
        if (err == ENOENT || err == ENOTDIR || err == EACCES || err == ENAMETOOLONG || err == ELOOP)
            return;
        Fail(OpenErrorCode(err, TOpenFor::Reading),
             "opening the journal " + Quoted(journalPath) + " for reading", err);
    }
    std::uint64_t oldSize = 0;
    std::uint64_t header = 0;
    struct stat st;
    const bool regular = Retry([&] { return ::fstat(journal, &st); }) == 0 && S_ISREG(st.st_mode);
    // Only a journal of the player's own, under this name alone, is put
    // back: in a folder others may write in, one of theirs would put their
    // text into the player's file.
    if (regular && (st.st_uid != ::geteuid() || st.st_nlink != 1)) {
        ::close(journal);
        return;
    }
    if (!regular || !CompleteJournal(journal, oldSize, header)) {
        ::close(journal);
        const std::string failed = regular ? RemoveJournal(journalPath) : std::string();
        if (!failed.empty())
            Fail(DiskWriteError, failed + ", an incomplete journal", errno);
        return;
    }
    const bool restored = Restore(fd, journal, header, oldSize);
    const int err = errno;
    ::close(journal);
    if (!restored)
        Fail(DiskWriteError,
             "putting the old content of " + Quoted(path) + " back from its journal " +
                 Quoted(journalPath),
             err);
    const std::string failed = RemoveJournal(journalPath);
    if (!failed.empty())
        Fail(DiskWriteError, failed + ", the old content of " + Quoted(path) + " being back",
             errno);
}

// Whether something is at the path, a link included.
bool Exists(const std::string& path) {
    struct stat st;
    return Retry([&] { return ::lstat(path.c_str(), &st); }) == 0;
}

// The journal of the open file in the state folder, from the environment
// alone; empty where there is no place for one.
std::string StateJournalOf(int fd, const std::string& path) {
    const std::string state = StateFolderPath();
    if (state.empty())
        return {};
    struct stat st;
    if (Retry([&] { return ::fstat(fd, &st); }) != 0) {
        const int err = errno;
        Fail(DiskReadError, "reading the status of " + Quoted(path), err);
    }
    return state + "/" + StateJournalName(st);
}

} // namespace

bool JournalPending(int fd, const std::string& path) {
    if (Exists(JournalPathOf(path)))
        return true;
    const std::string state = StateJournalOf(fd, path);
    return !state.empty() && Exists(state);
}

void ReplayJournal(int fd, const std::string& path) {
    ReplayOne(fd, path, JournalPathOf(path));
    const std::string state = StateJournalOf(fd, path);
    // A journal in a state folder that others could change is not the
    // player's to trust.
    if (!state.empty() && Exists(state) && !StateFolder(false).empty())
        ReplayOne(fd, path, state);
}
