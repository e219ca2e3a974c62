#include "toolkit/inplacewrite.h"

#include "toolkit/fileio.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace FileIo;

bool RewriteInPlace(int fd, const std::string& path, std::string_view content, bool canRestore) {
    struct stat st;
    if (Retry([&] { return ::fstat(fd, &st); }) != 0) {
        const int err = errno;
        Fail(DiskWriteError, "reading the status of " + Quoted(path), err);
    }
    const auto oldSize = static_cast<std::uint64_t>(st.st_size);
    const std::size_t newSize = content.size();

    // Only the bytes the new content covers are saved; the rest of the old
    // content is cut off only once the new content is complete. A file that
    // may be written but not read is rewritten without that safety, as a
    // plain rewrite would.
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
    int err = WriteAll(fd, content.data(), newSize, 0);
    if (err == 0 && newSize < oldSize &&
        Retry([&] { return ::ftruncate(fd, static_cast<off_t>(newSize)); }) != 0) {
        err = errno;
        operation = "cutting the old end off ";
    }
    if (err != 0) {
        if (canRestore) {
            // Best effort: the call that failed may fail again.
            WriteAll(fd, saved.data(), saved.size(), 0);
            if (newSize > oldSize)
                Retry([&] { return ::ftruncate(fd, static_cast<off_t>(oldSize)); });
            Retry([&] { return ::fsync(fd); });
        }
        Fail(DiskWriteError, operation + Quoted(path), err);
    }
    // The new content is complete; the end of the old one is gone, so a
    // failure from here on is reported but not undone.
    return Retry([&] { return ::fsync(fd); }) == 0;
}
