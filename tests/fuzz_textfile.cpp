// Feeds arbitrary input through the history file cycle: keep at most nine old
// lines, write a new result in front of them, read the file back. The first
// bytes of the input choose what the history is (a file, a link to one, a
// hard-linked file, a FIFO, a device, a folder, nothing, a file with a stray
// file under an older version's temporary name beside it), how its content is
// stretched, and which call of the C library fails with which error; the rest
// is the content.

#include "faultinjection.h"
#include "toolkit/sysutils.h"
#include "toolkit/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const NewLine = "A 1:2 B";
// With the new line in front, a full history file therefore holds ten lines.
constexpr std::size_t KeptLines = 9;

// KindCount is the modulus that maps the first input byte to a kind, so a new kind goes before it.
enum TKind { Regular, Symlink, HardLink, Fifo, Device, Missing, Directory, Stray, KindCount };

// Splits at CR LF, LF or CR as far as the reader reads; nothing follows a
// terminator at the very end; long lines are cut as the reader cuts them.
std::vector<std::string> ReferenceLines(std::string bytes) {
    // Cut before splitting, so a line that crosses the read limit ends at the limit.
    if (bytes.size() > TTextFile::MaxReadBytes)
        bytes.resize(TTextFile::MaxReadBytes);
    std::vector<std::string> lines;
    const auto add = [&](std::size_t start, std::size_t end) {
        std::string line = bytes.substr(start, end - start);
        if (line.size() > TTextFile::MaxLineLength) {
            line.resize(TTextFile::MaxLineLength);
            // An incomplete UTF-8 sequence at the cut goes with the rest.
            for (std::size_t back = 1; back <= 4; ++back) {
                // Walks back over continuation bytes to the lead byte and compares the length it
                // announces with the bytes present. A cut that leaves E2 82 finds E2 at back = 2
                // with length 3, so both bytes go; C3 A9 has length 2 at back = 2 and stays.
                const auto byte = static_cast<unsigned char>(line[line.size() - back]);
                if ((byte & 0xC0) == 0x80)
                    continue;
                const std::size_t length = byte >= 0xF0   ? 4
                                           : byte >= 0xE0 ? 3
                                           : byte >= 0xC0 ? 2
                                                          : 1;
                if (length > back)
                    line.resize(line.size() - back);
                break;
            }
        }
        lines.push_back(line);
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        add(start, i);
        // CR LF counts as one terminator: "a\r\n\nb" gives "a", an empty line and "b".
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Only a rest without a terminator is added here, so "a\n" is one line and empty input is
    // none.
    if (start < bytes.size())
        add(start, bytes.size());
    return lines;
}

// Empty until HistoryPath has made the working folder.
std::string Folder;

// Every entry of the folder but its lock file and the state folder.
std::vector<std::string> Listing() {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(Folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != ".tarvelo.lock" && name != "state")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void Clear() {
    for (const std::string& name : Listing()) {
        const std::string path = Folder + "/" + name;
        if (::unlink(path.c_str()) != 0)
            ::rmdir(path.c_str());
    }
}

void RemoveFolder() {
    if (Folder.empty())
        return;
    Clear();
    const std::string state = Folder + "/state/tarvelo";
    if (DIR* dir = ::opendir(state.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            ::unlink((state + "/" + entry->d_name).c_str());
        ::closedir(dir);
    }
    ::rmdir(state.c_str());
    ::rmdir((Folder + "/state").c_str());
    ::unlink((Folder + "/.tarvelo.lock").c_str());
    ::rmdir(Folder.c_str());
}

// libFuzzer saves the input that led here.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_textfile: %s\n", what);
        // abort runs no atexit handlers, so the folder has to be removed here.
        RemoveFolder();
        std::abort();
    }
}

const std::string& HistoryPath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_textfile.XXXXXX";
        Check(::mkdtemp(pattern.data()) != nullptr, "cannot make a working folder");
        Folder = pattern;
        // Journals and locks that cannot be kept beside the history go to a
        // state folder of the run's own, not into the home.
        ::setenv("XDG_STATE_HOME", (Folder + "/state").c_str(), 1);
        std::atexit(RemoveFolder);
        return Folder + "/history.txt";
    }();
    return path;
}

void PutBytes(const std::string& path, const std::string& bytes, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0, "cannot create the input file");
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // write may take fewer bytes than asked, so the rest is offered again.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        Check(n > 0, "cannot write the input file");
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // A size beyond the bytes written extends the file with NUL bytes.
    Check(::ftruncate(fd, size) == 0, "cannot size the input file");
    Check(::close(fd) == 0, "cannot close the input file");
}

std::string GetBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return "<none>";
    std::string bytes;
    char chunk[65536];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
    // The loop ends with 0 at the end of the file and -1 on an error, and only the former returns
    // the content.
    return n == 0 ? bytes : "<unreadable>";
}

// lstat looks at the name itself, so a dangling link counts as existing.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ReadKept(const std::string& path) {
    std::vector<std::string> kept;
    TTextFile history(path);
    history.Reset();
    while (kept.size() < KeptLines && !history.Eof())
        kept.push_back(history.ReadLn());
    history.Close();
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return 0;
    const std::string& path = HistoryPath();
    const auto kind = static_cast<TKind>(data[0] % KindCount);
    const int call = data[1] % (FaultInjection::CallCount + 8);
    const int occurrence = data[2] % 12 + 1;
    static const int errors[] = {EIO, ENOSPC, EINTR, EACCES, EDQUOT, EFBIG, EPERM, EROFS};
    const int error = errors[data[3] % 8];
    const int stretch = data[4] % 4;
    std::string bytes(reinterpret_cast<const char*>(data) + 5, size - 5);
    off_t fileSize = static_cast<off_t>(bytes.size());
    if (stretch == 1 && !bytes.empty()) {
        while (bytes.size() < 2 * TTextFile::MaxLineLength + 7)
            bytes += bytes;
        fileSize = static_cast<off_t>(bytes.size());
    } else if (stretch == 2) {
        // A sparse end of NUL bytes past what is read.
        fileSize = static_cast<off_t>(TTextFile::MaxReadBytes + 100);
    }

    Clear();
    const std::string target = kind == Symlink ? Folder + "/target.txt" : path;
    switch (kind) {
    case Fifo:
        Check(::mkfifo(path.c_str(), 0644) == 0, "cannot make the FIFO");
        break;
    case Device:
        Check(::symlink("/dev/zero", path.c_str()) == 0, "cannot make the link");
        break;
    case Directory:
        Check(::mkdir(path.c_str(), 0755) == 0, "cannot make the folder");
        break;
    case Missing:
        break;
    default:
        PutBytes(target, bytes, fileSize);
        if (kind == Symlink)
            Check(::symlink("target.txt", path.c_str()) == 0, "cannot make the link");
        if (kind == HardLink)
            Check(::link(path.c_str(), (Folder + "/link").c_str()) == 0, "cannot link");
        if (kind == Stray)
            PutBytes(Folder + "/.history.txt.tmp", "half", 4);
    }
    const bool file = kind != Fifo && kind != Device && kind != Directory && kind != Missing;
    const std::string old = file ? GetBytes(target) : std::string();
    std::string all = bytes;
    all.resize(static_cast<std::size_t>(fileSize), '\0');
    const std::vector<std::string> expected = ReferenceLines(all);
    std::string written = std::string(NewLine) + "\r\n";
    for (std::size_t i = 0; i < std::min(expected.size(), KeptLines); ++i)
        written += expected[i] + "\r\n";

    const std::vector<std::string> before = Listing();
    int code = 0;
    std::vector<std::string> kept;
    FaultInjection::Arm(call < FaultInjection::CallCount ? call : -1, occurrence, error);
    try {
        kept = ReadKept(path);
        TTextFile history(path);
        history.Rewrite();
        history.WriteLn(NewLine);
        for (const std::string& line : kept)
            history.WriteLn(line);
        history.Close();
    } catch (const EInOutError& e) {
        code = e.ErrorCode;
    }
    FaultInjection::Disarm();
    const bool injected = FaultInjection::Fired();

    if (!file) {
        Check(code != 0, "a history that is not a file was written");
        if (!injected)
            Check(code == (kind == Missing ? 2 : 5),
                  "wrong error for a history that is not a file");
        Check(kind == Missing ? !Exists(path) : Exists(path), "the history was replaced");
        Check(Listing() == before, "a file was left or removed");
        return 0;
    }

    const std::string now = GetBytes(target);
    Check(now == old || now == written, "the file is neither the old nor the new content");
    Check(now != old || old == written || code != 0, "nothing written, yet no error");
    if (!injected || error == EINTR)
        Check(code == 0, "the cycle failed without a cause");
    if (code == 0) {
        Check(kept.size() == std::min(expected.size(), KeptLines), "wrong number of lines read");
        for (std::size_t i = 0; i < kept.size(); ++i)
            Check(kept[i] == expected[i], "a line read differs from the input");
        Check(now == written, "the file does not hold the lines written");
        const std::vector<std::string> reread = ReadKept(path);
        Check(reread.size() == std::min(kept.size() + 1, KeptLines), "lines lost or added");
        Check(reread.front() == NewLine, "the new line is not first");
    }
    // Nothing is left and nothing taken away: the stray is not the write's.
    Check(Listing() == before, "a file was left or removed");
    if (kind == Stray)
        Check(GetBytes(Folder + "/.history.txt.tmp") == "half", "the stray file changed");
    if (kind == Symlink) {
        struct stat st;
        Check(::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode), "the link is gone");
    }
    if (kind == HardLink) {
        struct stat st;
        Check(::stat(path.c_str(), &st) == 0 && st.st_nlink == 2, "the hard link is broken");
        Check(GetBytes(Folder + "/link") == now, "the hard link differs");
    }
    return 0;
}
