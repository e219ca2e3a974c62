// A line-oriented text file read and written whole lines at a time, as a Pascal text file.
#pragma once

#include "toolkit/atomicreplace.h"
#include "toolkit/fileio.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct stat;
class TFolderLock;

// A line-oriented text file bound to one path, used the way a Pascal text
// file variable is: Reset or Rewrite opens it, ReadLn/WriteLn move whole
// lines, Close ends the session. Failures throw EInOutError with the
// runtime's error code:
//   2 File not found, 3 Path not found, 4 Too many open files,
//   5 Access denied, 100 Disk read error, 101 Disk write error,
//   103 File not open, 104 File not open for input,
//   105 File not open for output.
//
// Only regular files are read or written. Anything else (a folder, a FIFO, a
// device, a socket) fails at once with 5, without waiting for a writer or a
// reader, and with a text that says so.
//
// Reading is bounded whatever the file holds: a line is cut after
// MaxLineLength bytes (the rest of it up to its terminator is skipped), and
// no more than MaxReadBytes of a file are read in one opening; whatever lies
// beyond is treated as not there.
//
// Rewrite keeps the old content until the new one is complete. Where it can
// without changing what the file is (its owner, group, permissions and hard
// links), the new content goes to a temporary file beside the target, made
// afresh under a name no one can guess (TReplacement), which replaces the
// target once complete and on disk. Where it cannot (a read-only folder, a
// file of another owner, a hard-linked file, a temporary name too long, no
// room for a second copy), the file is rewritten in place, kept safe by a
// rollback journal beside it or in the player's state folder, every write
// checked, and on a failure the old bytes are put back. So Rewrite refuses
// nothing that a plain truncate-and-write would have done. No file that the
// write did not make is ever removed.
//
// A writer holds the lock of the file's folder (TFolderLock) from Rewrite to
// Close, and a journal is put back only under it, once the file has passed
// the checks of a file to be written.
class TTextFile {
public:
    static constexpr std::size_t MaxLineLength = 4096;
    static constexpr std::uint64_t MaxReadBytes = 1 << 20;
    // The bounds of copying lines whole (SkipLn, CopyLn): a line the player's
    // file can plausibly hold, and the part of a file that is read for it.
    static constexpr std::uint64_t MaxCopyLineLength = 16 << 20;
    static constexpr std::uint64_t MaxCopyBytes = 64 << 20;

    // Where a line lies in the file: its bytes without the terminator.
    struct TLine {
        std::uint64_t Offset = 0;
        std::uint64_t Length = 0;
        // The line is longer than MaxCopyLineLength; the rest is not in it.
        bool Cut = false;
    };

    explicit TTextFile(std::string path);
    // Closes a reader; a writer that was not closed is abandoned, leaving the
    // target as it was.
    ~TTextFile();

    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;
    TTextFile(TTextFile&& other) noexcept;
    TTextFile& operator=(TTextFile&& other) noexcept;

    // Opens an existing file for reading; never creates one. An open file is
    // closed first, as by Close. No more than `readLimit` bytes of it are
    // read (MaxReadBytes, or MaxCopyBytes for copying lines). A rollback
    // journal of the player's that an interrupted in-place rewrite left
    // (beside the file or in the state folder) is put back first, under the
    // folder's lock, into a file that passed the checks.
    void Reset(std::uint64_t readLimit = MaxReadBytes);
    // True when no further line can be read. A terminator at the very end of
    // the file does not start another, empty line.
    bool Eof();
    // The next line without its terminator (CR LF, a lone LF or a lone CR),
    // bytes unchanged; a line longer than MaxLineLength is cut there, and
    // where that would split a UTF-8 sequence, before it. Returns an empty
    // string at the end of the file.
    std::string ReadLn();
    // Passes over the next line as ReadLn would read it, but up to
    // MaxCopyLineLength bytes, keeping none of it in memory: where it lies,
    // for CopyLn.
    TLine SkipLn();
    // Whether the end of the file was not reached because the read limit
    // was.
    bool CutShort() const { return LimitReached; }

    // Opens for writing with the content replaced on Close, taking the
    // folder's lock until then. A file that exists must itself be writable. A symbolic link keeps
    // pointing at its target, which receives the new content. A missing file is created on Close
    // with the permissions a new file gets. An open file is closed first, as by Close.
    void Rewrite();
    // Appends the line and CR LF; the content is written by Close.
    void WriteLn(std::string_view line);
    // Appends the bytes of a line that `reader`, open for reading until this
    // writer is closed, passed over, and CR LF. Close copies them through a
    // small buffer, so a long line costs no memory.
    void CopyLn(const TTextFile& reader, const TLine& line);

    // Ends reading, or commits what was written. If the new content cannot
    // be stored completely, the target keeps its old content. A failure to
    // sync the folder after the replace is still reported (ENotDurable, 101),
    // though the complete new content is then in place; one to sync the file
    // after an in-place rewrite puts the old content back from the journal.
    // The file is no longer open afterwards either way, and the lock is let
    // go.
    void Close();

    bool IsOpen() const { return Mode != TMode::Closed; }
    const std::string& Path() const { return FilePath; }

private:
    enum class TMode { Closed, Input, Output };

    bool FillBuffer();
    bool HaveByte();
    void RequireInput() const;
    void RequireOutput() const;
    void CommitInPlace();
    // Puts back a journal into the file at `target`, which must still be
    // the file whose status `checked` is.
    static void PutBackJournal(const std::string& target, const struct stat& checked);
    // Removes a target the in-place rewrite created, then releases.
    void AbandonOutput() noexcept;
    void TakeFrom(TTextFile& other) noexcept;
    void Release() noexcept;
    [[noreturn]] void FailOutput(int code, const std::string& operation, int err);

    std::string FilePath;
    TMode Mode = TMode::Closed;
    // Input: the file read. Output: the target as opened by Rewrite, -1 for
    // a target that does not exist yet.
    int Fd = -1;
    // Input: bytes read ahead, with Pos the first unread one.
    std::string Buffer;
    // Output: the whole new content, its copied lines as ranges.
    FileIo::TContent Content;
    // Input: the bytes of the file read at most, and whether there was more.
    std::uint64_t ReadLimit = MaxReadBytes;
    bool LimitReached = false;
    std::size_t Pos = 0;
    std::uint64_t BytesRead = 0;
    bool AtEnd = false;
    // The last line ended at a CR; an LF right after it belongs to that line.
    bool SkipLf = false;
    // Output: the resolved file being replaced, and its replacement while
    // the replace is still possible.
    std::string TargetPath;
    TReplacement Replacement;
    // Output: the target was opened for reading too, so that the bytes an
    // in-place rewrite overwrites can be saved and put back.
    bool CanRestore = false;
    // Output: the target was created by the in-place rewrite of a new file.
    bool CreatedTarget = false;
    // Output: the lock of the file's folder, held from Rewrite to Close.
    std::unique_ptr<TFolderLock> Lock;
};
