// Replacing a file by a temporary file beside it, complete and synced before the rename.
#pragma once

#include "toolkit/fileio.h"

#include <string>

struct stat;

// One replace of a file: a temporary file beside it, made with the old
// file's owner, group and permissions, then filled, synced and renamed over
// it. The temporary file has no name until it is complete (O_TMPFILE) where
// the file system allows that; then, or from the start elsewhere, it is
// ".<name>.<12 random hex digits>.tmp", made afresh with O_EXCL, so that no
// one can have a file ready under its name. It is removed unless it was
// renamed; no other file is ever removed.
class TReplacement {
public:
    TReplacement() = default;
    ~TReplacement() { Reset(); }
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;
    TReplacement(TReplacement&& other) noexcept;
    TReplacement& operator=(TReplacement&& other) noexcept;

    // Makes the temporary file for replacing `target`, whose status is `old`
    // (none for a file that does not exist yet). Leaves none where the
    // replace would change what the file is (its hard links, an owner or
    // group that cannot be given, its permissions), or where the temporary
    // name would be too long. For a new file, throws EInOutError where the
    // temporary file cannot be made for another reason than its name, as
    // the file itself could not be made either.
    void Prepare(const std::string& target, const struct stat* old);
    // A temporary file is ready to be filled.
    bool Ready() const { return Fd >= 0; }
    // Writes the content into the temporary file, syncs it and renames it
    // over the target. Returns false where the replace turned out impossible
    // with the target untouched and `canFallBack`; otherwise a failure
    // throws EInOutError. The temporary file is gone either way.
    bool Commit(const FileIo::TContent& content, bool canFallBack);
    // Removes the temporary file unless renamed; forgets the paths.
    void Reset() noexcept;

private:
    void Drop() noexcept;
    // Gives the unnamed temporary file a fresh name; 0 or the errno.
    int Name();
    // The temporary file as the texts name it.
    std::string TempText() const;

    std::string Target;
    std::string Temp;
    int Fd = -1;
    // The temporary file has no name yet (O_TMPFILE).
    bool Unnamed = false;
    // The temporary file is ours to remove: made here and not yet renamed.
    bool Made = false;
};

// Makes a rename in the folder `dir` durable. A folder that cannot be opened
// (no read permission) or synced by design (no support) is left alone;
// another failure throws ENotDurable naming the folder and `target`, which
// holds its new content by then.
void SyncFolder(const std::string& dir, const std::string& target);
