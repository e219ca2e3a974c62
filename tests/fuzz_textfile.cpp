// Feeds arbitrary bytes through the history file cycle: keep at most nine old
// lines, write a new result in front of them, read the file back.

#include "toolkit/sysutils.h"
#include "toolkit/textfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char* const NewLine = "A 1:2 B";
constexpr std::size_t KeptLines = 9;

// Splits at CR LF, LF or CR; nothing follows a terminator at the very end.
std::vector<std::string> ReferenceLines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != '\r' && data[i] != '\n')
            continue;
        lines.emplace_back(reinterpret_cast<const char*>(data) + start, i - start);
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.emplace_back(reinterpret_cast<const char*>(data) + start, size - start);
    return lines;
}

std::string Folder;

void RemoveFolder() {
    if (Folder.empty())
        return;
    ::unlink((Folder + "/history.txt").c_str());
    ::rmdir(Folder.c_str());
}

// libFuzzer saves the input that led here.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_textfile: %s\n", what);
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
        std::atexit(RemoveFolder);
        return Folder + "/history.txt";
    }();
    return path;
}

void PutBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0, "cannot create the input file");
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        Check(n > 0, "cannot write the input file");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    Check(::close(fd) == 0, "cannot close the input file");
}

std::string GetBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Check(fd >= 0, "cannot open the output file");
    std::string bytes;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<std::size_t>(n));
    Check(n == 0, "cannot read the output file");
    ::close(fd);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = HistoryPath();
    PutBytes(path, data, size);
    const std::vector<std::string> expected = ReferenceLines(data, size);

    try {
        std::vector<std::string> kept;
        TTextFile history(path);
        history.Reset();
        while (kept.size() < KeptLines && !history.Eof())
            kept.push_back(history.ReadLn());
        history.Close();

        Check(kept.size() == std::min(expected.size(), KeptLines), "wrong number of lines read");
        for (std::size_t i = 0; i < kept.size(); ++i)
            Check(kept[i] == expected[i], "a line read differs from the input");

        history.Rewrite();
        history.WriteLn(NewLine);
        for (const std::string& line : kept)
            history.WriteLn(line);
        history.Close();

        std::string written = std::string(NewLine) + "\r\n";
        for (const std::string& line : kept)
            written += line + "\r\n";
        Check(GetBytes(path) == written, "the file does not hold the lines written");

        std::vector<std::string> reread;
        history.Reset();
        while (!history.Eof())
            reread.push_back(history.ReadLn());
        history.Close();
        Check(reread.size() <= KeptLines + 1, "more than ten lines");
        Check(reread.size() == kept.size() + 1, "lines lost or added");
        Check(reread.front() == NewLine, "the new line is not first");
        for (std::size_t i = 0; i < kept.size(); ++i)
            Check(reread[i + 1] == expected[i], "a kept line changed");
    } catch (const EInOutError& e) {
        std::fprintf(stderr, "fuzz_textfile: error %d %s\n", e.ErrorCode, e.what());
        std::abort();
    }
    return 0;
}
