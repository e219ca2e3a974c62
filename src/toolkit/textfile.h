#pragma once

#include <string>
#include <string_view>

// A line-oriented text file bound to one path, used the way a Pascal text
// file variable is: Reset or Rewrite opens it, ReadLn/WriteLn move whole
// lines, Close ends the session. Failures throw EInOutError with the
// runtime's error code:
//   2 File not found, 3 Path not found, 4 Too many open files,
//   5 Access denied, 100 Disk read error, 101 Disk write error,
//   103 File not open, 104 File not open for input,
//   105 File not open for output.
//
// Rewrite never touches the file in place. The new content goes to a
// temporary file beside the target and replaces it only once it is complete
// and on disk, so a full disk, a file-size limit, a crash or a failed Close
// leaves the old content exactly as it was.
class TTextFile {
public:
    explicit TTextFile(std::string path);
    // Closes a reader; a writer that was not closed is abandoned, leaving the
    // target as it was.
    ~TTextFile();

    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;
    TTextFile(TTextFile&& other) noexcept;
    TTextFile& operator=(TTextFile&& other) noexcept;

    // Opens an existing file for reading; never creates one. An open file is
    // closed first, as by Close.
    void Reset();
    // True when no further line can be read. A terminator at the very end of
    // the file does not start another, empty line.
    bool Eof();
    // The next line without its terminator (CR LF, a lone LF or a lone CR),
    // bytes unchanged. Returns an empty string at the end of the file.
    std::string ReadLn();

    // Opens for writing with the content replaced on Close. A file that
    // exists must itself be writable; its permission bits, and where
    // possible its owner, carry over. A symbolic link keeps pointing at its
    // target, which receives the new content. A missing file is created on
    // Close. An open file is closed first, as by Close.
    void Rewrite();
    // Appends the line and CR LF. After a failed write the new content is
    // discarded and the file is no longer open.
    void WriteLn(std::string_view line);

    // Ends reading, or commits what was written: the content is flushed,
    // synced and renamed over the target, then the folder is synced. If
    // anything fails up to the rename, the target keeps its old content and
    // the temporary file is removed. A failed folder sync is still reported
    // (101), though the complete new content is then already in place. The
    // file is no longer open afterwards either way.
    void Close();

    bool IsOpen() const { return Mode != TMode::Closed; }
    const std::string& Path() const { return FilePath; }

private:
    enum class TMode { Closed, Input, Output };

    bool FillBuffer();
    bool HaveByte();
    void RequireInput() const;
    void RequireOutput() const;
    void FlushOutput();
    void Abandon() noexcept;
    void Release() noexcept;
    [[noreturn]] void FailOutput(int code);

    std::string FilePath;
    TMode Mode = TMode::Closed;
    int Fd = -1;
    // Input: bytes read ahead, with Pos the first unread one.
    // Output: bytes written by WriteLn and not yet passed to the kernel.
    std::string Buffer;
    std::size_t Pos = 0;
    bool AtEnd = false;
    // The last line ended at a CR; an LF right after it belongs to that line.
    bool SkipLf = false;
    // Output: the resolved file being replaced and the temporary beside it.
    std::string TargetPath;
    std::string TempPath;
};
