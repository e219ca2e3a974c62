#include "toolkit/textfile.h"

#include "toolkit/fileio.h"
#include "toolkit/folderlock.h"
#include "toolkit/inplacewrite.h"
#include "toolkit/sysutils.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace FileIo;

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
// As the kernel's own limit on symbolic links followed in one lookup.
constexpr int MaxLinkHops = 40;

// Drops an incomplete UTF-8 sequence from the end of a line that was cut.
void TrimPartialSequence(std::string& line) {
    // Walks back over at most four bytes to the last lead byte. In a line ending in E2 82, E2 is
    // found at back = 2 and announces 3 bytes, so both are erased; a complete E2 82 AC stays.
    const std::size_t size = line.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(4, size); ++back) {
        const auto byte = static_cast<unsigned char>(line[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back)
            line.erase(size - back);
        return;
    }
}

// Follows symbolic links in the last component until it names something that
// is not a link, or nothing at all; the result is the entry to replace.
std::string ResolveLinks(std::string path) {
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (Retry([&] { return ::lstat(path.c_str(), &st); }) != 0) {
            // Not knowing whether it is a link, replacing it could turn a
            // link into a file.
            if (errno == ENOENT)
                return path;
            const int err = errno;
            Fail(OpenErrorCode(err, TOpenFor::Writing), "looking up " + Quoted(path), err);
        }
        if (!S_ISLNK(st.st_mode))
            return path;
        // Forty links may be followed; a loop, or a 41st link, ends here.
        if (hops == MaxLinkHops)
            Fail(PathNotFound, "following the links of " + Quoted(path), ELOOP);
        // The size from lstat is only a first guess, since the link can change in between. A
        // result that fills the buffer may have been cut short, so the buffer doubles until some
        // room is left over.
        std::vector<char> link(static_cast<std::size_t>(st.st_size) + 256);
        ssize_t n;
        while ((n = Retry([&] { return ::readlink(path.c_str(), link.data(), link.size()); })) >=
                   0 &&
               static_cast<std::size_t>(n) == link.size())
            link.resize(link.size() * 2);
        if (n < 0) {
            const int err = errno;
            Fail(OpenErrorCode(err, TOpenFor::Writing), "reading the link " + Quoted(path), err);
        }
        std::string target(link.data(), static_cast<std::size_t>(n));
        // A relative target counts from the link's own folder: /a/b pointing to c/d leads to
        // /a/c/d.
        path = !target.empty() && target.front() == '/' ? target : DirName(path) + "/" + target;
    }
}

// Whether only the player (or the system) can change the folder's entries:
// it belongs to the player or to root, and no one else may write to it. In
// any other folder someone else can plant a link there, or swap one file for
// another, so the game follows no link in it.
bool FolderIsPlayers(const std::string& dir) {
    struct stat st;
    if (Retry([&] { return ::stat(dir.c_str(), &st); }) != 0) {
        const int err = errno;
        Fail(err == ENOENT || err == ENOTDIR ? PathNotFound : DiskReadError,
             "reading the status of the folder " + Quoted(dir), err);
    }
    // A folder of the player's with mode 0755 passes; 0775, or a shared 1777, does not.
    return (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

[[noreturn]] void FailPlanted(const std::string& path, const char* what) {
    throw EInOutError(AccessDenied, "Access denied: " + Quoted(path) + what +
                                        ", in a folder that others can change");
}

} // namespace

TTextFile::TTextFile(std::string path) : FilePath(std::move(path)) {}

TTextFile::~TTextFile() {
    // Collected lines that Close has not put in the file are discarded, not written.
    Release();
}

TTextFile::TTextFile(TTextFile&& other) noexcept {
    TakeFrom(other);
}

TTextFile& TTextFile::operator=(TTextFile&& other) noexcept {
    // Moving an object to itself would release the very state that is to be kept.
    if (this != &other) {
        Release();
        TakeFrom(other);
    }
    return *this;
}

void TTextFile::TakeFrom(TTextFile& other) noexcept {
    FilePath = std::move(other.FilePath);
    Mode = std::exchange(other.Mode, TMode::Closed);
    Fd = std::exchange(other.Fd, -1);
    Buffer = std::exchange(other.Buffer, {});
    Content = std::exchange(other.Content, {});
    ReadLimit = std::exchange(other.ReadLimit, MaxReadBytes);
    LimitReached = std::exchange(other.LimitReached, false);
    Pos = std::exchange(other.Pos, 0);
    BytesRead = std::exchange(other.BytesRead, 0);
    AtEnd = std::exchange(other.AtEnd, false);
    SkipLf = std::exchange(other.SkipLf, false);
    TargetPath = std::exchange(other.TargetPath, {});
    Replacement = std::move(other.Replacement);
    CanRestore = std::exchange(other.CanRestore, false);
    CreatedTarget = std::exchange(other.CreatedTarget, false);
    Lock = std::move(other.Lock);
}

void TTextFile::Reset(std::uint64_t readLimit) {
    if (IsOpen())
        Close();
    const std::string dir = DirName(FilePath);
    const bool trusted = FolderIsPlayers(dir);
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int fd =
        Open(FilePath, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (trusted ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        const int err = errno;
        if (NotAFile(err))
            FailNotRegular(FilePath);
        if (err == ELOOP && !trusted)
            FailPlanted(FilePath, " is a link");
        struct stat folder;
        if (err == ENOENT && Retry([&] { return ::stat(dir.c_str(), &folder); }) != 0)
            Fail(PathNotFound, "opening " + Quoted(FilePath) + " for reading", err);
        // A missing file's text is the runtime's own, as it stands.
        if (err == ENOENT)
            Fail(FileNotFound);
        Fail(OpenErrorCode(err, TOpenFor::Reading), "opening " + Quoted(FilePath) + " for reading",
             err);
    }
    struct stat st;
    if (Retry([&] { return ::fstat(fd, &st); }) != 0) {
        const int err = errno;
        ::close(fd);
        Fail(DiskReadError, "reading the status of " + Quoted(FilePath), err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        FailNotRegular(FilePath);
    }
    if (!trusted && st.st_nlink != 1) {
        ::close(fd);
        FailPlanted(FilePath, " has other names");
    }
    // A journal that an interrupted in-place rewrite left is put back only
    // now that the file has passed the checks of a file to be written, and
    // under the folder's lock, so that another instance's live journal is
    // never taken for a crash's.
    try {
        const std::string target = trusted ? ResolveLinks(FilePath) : FilePath;
        if (JournalPending(fd, target)) {
            TFolderLock lock(dir);
            PutBackJournal(target, st);
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    Fd = fd;
    Mode = TMode::Input;
    Buffer.clear();
    ReadLimit = readLimit;
    LimitReached = false;
    Pos = 0;
    BytesRead = 0;
    AtEnd = false;
    SkipLf = false;
}

void TTextFile::PutBackJournal(const std::string& target, const struct stat& checked) {
    const int fd = Open(target, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        Fail(OpenErrorCode(err, TOpenFor::Writing),
             "opening " + Quoted(target) + " to put its old content back", err);
    }
    struct stat st;
    if (Retry([&] { return ::fstat(fd, &st); }) != 0) {
        const int err = errno;
        ::close(fd);
        Fail(DiskReadError, "reading the status of " + Quoted(target), err);
    }
    if (st.st_dev != checked.st_dev || st.st_ino != checked.st_ino) {
        ::close(fd);
        Fail(AccessDenied, "putting the old content of " + Quoted(target) +
                               " back: the file changed while it was opened");
    }
    try {
        ReplayJournal(fd, target);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

void TTextFile::RequireInput() const {
    if (Mode == TMode::Closed)
        Fail(FileNotOpen);
    if (Mode != TMode::Input)
        Fail(FileNotOpenForInput);
}

void TTextFile::RequireOutput() const {
    if (Mode == TMode::Closed)
        Fail(FileNotOpen);
    if (Mode != TMode::Output)
        Fail(FileNotOpenForOutput);
}

// Overwrites the buffer, so its bytes must all be used up first. False means the end of the file
// or the read limit.
bool TTextFile::FillBuffer() {
    Buffer.clear();
    Pos = 0;
    if (AtEnd || BytesRead >= ReadLimit) {
        // Tells a file that ends at the limit from one that goes on: with a limit of 100, a size
        // of 100 leaves LimitReached false and 101 sets it. A failed fstat counts as going on.
        if (!AtEnd) {
            struct stat st;
            LimitReached = Retry([&] { return ::fstat(Fd, &st); }) != 0 ||
                           static_cast<std::uint64_t>(st.st_size) > BytesRead;
        }
        AtEnd = true;
        return false;
    }
    // With 10 bytes left to the limit, only 10 are asked for, so BytesRead cannot pass ReadLimit
    // and the subtraction cannot wrap.
    Buffer.resize(
        static_cast<std::size_t>(std::min<std::uint64_t>(ChunkSize, ReadLimit - BytesRead)));
    const ssize_t n = Retry([&] { return ::read(Fd, Buffer.data(), Buffer.size()); });
    if (n < 0) {
        const int err = errno;
        Buffer.clear();
        Fail(DiskReadError, "reading " + Quoted(FilePath), err);
    }
    Buffer.resize(static_cast<std::size_t>(n));
    BytesRead += static_cast<std::uint64_t>(n);
    AtEnd = n == 0;
    return n > 0;
}

// Whether an unread byte is at Pos, reading ahead as needed.
bool TTextFile::HaveByte() {
    for (;;) {
        if (Pos == Buffer.size() && !FillBuffer())
            return false;
        // The LF of a CR LF pair is dropped at the next look, because the pair may be split
        // between two chunks. After the one line of "a\r\n", Eof is therefore true and no empty
        // line follows.
        if (SkipLf) {
            SkipLf = false;
            if (Buffer[Pos] == '\n') {
                ++Pos;
                continue;
            }
        }
        return true;
    }
}

bool TTextFile::Eof() {
    RequireInput();
    return !HaveByte();
}

std::string TTextFile::ReadLn() {
    RequireInput();
    std::string line;
    bool cut = false;
    while (HaveByte()) {
        std::size_t end = Pos;
        while (end < Buffer.size() && Buffer[end] != '\n' && Buffer[end] != '\r')
            ++end;
        // Text beyond MaxLineLength is passed over but not kept, so the next call still starts at
        // the next line.
        const std::size_t take = std::min(end - Pos, MaxLineLength - line.size());
        cut = cut || take < end - Pos;
        line.append(Buffer, Pos, take);
        if (end < Buffer.size()) {
            Pos = end + 1;
            SkipLf = Buffer[end] == '\r';
            break;
        }
        // No line end in this chunk: the line goes on in the next one.
        Pos = end;
    }
    // Only a line shortened by the limit is trimmed; other lines keep their bytes as the file has
    // them.
    if (cut)
        TrimPartialSequence(line);
    return line;
}

// Finds where a line lies in the file without keeping its text, so that CopyLn can refer to it by
// offset and length.
TTextFile::TLine TTextFile::SkipLn() {
    RequireInput();
    TLine line;
    if (!HaveByte())
        return line;
    // The file offset of Pos: with 100 bytes read and Pos at 20 in a buffer of 60, it is 100 - (60
    // - 20) = 60. HaveByte has run first, so an LF left from the line before is not counted.
    line.Offset = BytesRead - (Buffer.size() - Pos);
    while (HaveByte()) {
        std::size_t end = Pos;
        while (end < Buffer.size() && Buffer[end] != '\n' && Buffer[end] != '\r')
            ++end;
        const std::uint64_t length = end - Pos;
        const std::uint64_t take = std::min(length, MaxCopyLineLength - line.Length);
        // Length stops growing at MaxCopyLineLength and Cut records that bytes were left out; the
        // scan still goes on to the line end.
        line.Cut = line.Cut || take < length;
        line.Length += take;
        if (end < Buffer.size()) {
            Pos = end + 1;
            SkipLf = Buffer[end] == '\r';
            break;
        }
        Pos = end;
    }
    return line;
}

void TTextFile::Rewrite() {
    if (IsOpen())
        Close();

    const std::string dir = DirName(FilePath);
    const bool trusted = FolderIsPlayers(dir);
    const std::string target = trusted ? ResolveLinks(FilePath) : FilePath;
    const std::string base = BaseName(target);
    if (base.empty() || base == "." || base == "..")
        Fail(target.empty() ? FileNotFound : AccessDenied);
    // One writer at a time, from the journal's replay to the end of Close.
    auto lock = std::make_unique<TFolderLock>(dir);

    // The file itself must be writable, as for a plain rewrite. Opened for
    // reading too where allowed, so that an in-place rewrite can put the old
    // bytes back; without O_NONBLOCK a FIFO would wait for a reader.
    const int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (trusted ? 0 : O_NOFOLLOW);
    int fd = Open(target, O_RDWR | flags);
    const bool readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = Open(target, O_WRONLY | flags);
    struct stat old {};
    if (fd < 0) {
        const int err = errno;
        if (NotAFile(err))
            FailNotRegular(FilePath);
        if (err == ELOOP && !trusted)
            FailPlanted(FilePath, " is a link");
        if (err != ENOENT)
            Fail(OpenErrorCode(err, TOpenFor::Writing),
                 "opening " + Quoted(target) + " for writing", err);
    } else if (Retry([&] { return ::fstat(fd, &old); }) != 0) {
        const int err = errno;
        ::close(fd);
        Fail(DiskWriteError, "reading the status of " + Quoted(target), err);
    } else if (!S_ISREG(old.st_mode)) {
        ::close(fd);
        FailNotRegular(FilePath);
    } else if (!trusted && old.st_nlink != 1) {
        // Rewritten in place, it would change the file under its other names.
        ::close(fd);
        FailPlanted(FilePath, " has other names");
    }

    Fd = fd;
    Mode = TMode::Output;
    Content.clear();
    TargetPath = target;
    CanRestore = readable;
    Lock = std::move(lock);
    try {
        if (fd >= 0) {
            // What an interrupted rewrite left comes back before anything
            // else is done to the file.
            ReplayJournal(fd, target);
            if (Retry([&] { return ::fstat(fd, &old); }) != 0) {
                const int err = errno;
                Fail(DiskWriteError, "reading the status of " + Quoted(target), err);
            }
        }
        Replacement.Prepare(target, fd >= 0 ? &old : nullptr);
    } catch (...) {
        Release();
        throw;
    }
}

void TTextFile::WriteLn(std::string_view line) {
    RequireOutput();
    // Consecutive lines gather in one text piece. A piece with a Source of 0 or more stands for a
    // range of another file, so text after it starts a new piece.
    if (Content.empty() || Content.back().Source >= 0)
        Content.emplace_back();
    Content.back().Bytes.append(line);
    Content.back().Bytes.append("\r\n");
}

// Notes only the reader's descriptor and the range, not the bytes, so the reader must stay open
// until this file's Close has written them.
void TTextFile::CopyLn(const TTextFile& reader, const TLine& line) {
    RequireOutput();
    reader.RequireInput();
    if (line.Length > 0) {
        TPiece piece;
        piece.Source = reader.Fd;
        piece.Offset = line.Offset;
        piece.Length = line.Length;
        Content.push_back(std::move(piece));
    }
    // Adds the line end; for an empty line this is all there is to write.
    WriteLn({});
}

void TTextFile::Close() {
    if (Mode == TMode::Closed)
        Fail(FileNotOpen);
    if (Mode == TMode::Input) {
        Release();
        return;
    }
    if (Replacement.Ready()) {
        bool replaced = false;
        try {
            replaced = Replacement.Commit(Content, Fd >= 0);
        } catch (...) {
            Release();
            throw;
        }
        if (replaced) {
            const std::string target = TargetPath;
            // Nothing was written through the old file's descriptor. The
            // lock goes once the rename is synced.
            std::unique_ptr<TFolderLock> lock = std::move(Lock);
            Release();
            // A failure is reported even though the new content is already
            // in place.
            SyncFolder(DirName(target), target);
            return;
        }
    }
    CommitInPlace();
}

void TTextFile::CommitInPlace() {
    if (Fd < 0) {
        // A new file whose temporary name could not be made.
        Fd = Open(TargetPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (Fd < 0) {
            const int err = errno;
            FailOutput(OpenErrorCode(err, TOpenFor::Creating), "creating " + Quoted(TargetPath),
                       err);
        }
        CreatedTarget = true;
    }
    bool synced = false;
    try {
        synced = RewriteInPlace(Fd, TargetPath, Content, CanRestore && !CreatedTarget);
    } catch (...) {
        AbandonOutput();
        throw;
    }
    int err = synced ? 0 : errno;
    const bool closed = CloseFd(std::exchange(Fd, -1));
    if (!closed && err == 0)
        err = errno;
    CreatedTarget = false;
    const std::string target = TargetPath;
    Release();
    if (!synced || !closed)
        FailDurability((synced ? "closing " : "syncing ") + Quoted(target), err);
}

void TTextFile::AbandonOutput() noexcept {
    // A target that existed before is not removed here.
    if (CreatedTarget)
        Retry([&] { return ::unlink(TargetPath.c_str()); });
    Release();
}

// Takes the error as a value because the cleanup makes system calls of its own, which can change
// errno.
void TTextFile::FailOutput(int code, const std::string& operation, int err) {
    AbandonOutput();
    Fail(code, operation, err);
}

void TTextFile::Release() noexcept {
    Replacement.Reset();
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
    Mode = TMode::Closed;
    Buffer.clear();
    Buffer.shrink_to_fit();
    Content.clear();
    Content.shrink_to_fit();
    ReadLimit = MaxReadBytes;
    LimitReached = false;
    Pos = 0;
    BytesRead = 0;
    AtEnd = false;
    SkipLf = false;
    TargetPath.clear();
    CanRestore = false;
    CreatedTarget = false;
    Lock.reset();
}
