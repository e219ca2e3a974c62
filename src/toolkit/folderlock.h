// One writer of a folder's files at a time, across the game's processes and threads.
#pragma once

#include <string>

// The lock file of a folder: ".tarvelo.lock" in it. It stays once made.
inline constexpr const char* FolderLockName = ".tarvelo.lock";

// Holds the exclusive lock of a folder for as long as it lives: a flock on
// the folder's lock file, a regular file of the player's, opened without
// following a link. Where the folder cannot hold one of the player's (a
// read-only folder that has none yet, a name another user occupies), the
// lock file is "<device>-<inode>.lock" in the state folder (StateFolder),
// which every process of the player turns to alike.
//
// Every write of the history and every replay of a journal holds it, and so
// may a caller around other work of its own. A thread that holds the lock of
// a folder may take it again (the inner one then adds nothing); another
// thread of the process waits for it as another process does. Waiting ends
// after LockWaitSeconds with EInOutError, as it does where no lock file can
// be had at all.
class TFolderLock {
public:
    static constexpr int LockWaitSeconds = 30;

    explicit TFolderLock(const std::string& folder);
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    // The lock file held.
    const std::string& LockPath() const;

    struct THeld;

private:
    THeld* Held = nullptr;
};
