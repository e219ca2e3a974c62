// Rewriting a file in place, over its old content, kept safe by a rollback journal beside it.
#pragma once

#include "toolkit/fileio.h"

#include <string>

struct stat;

// The journal of `path` beside it: ".<name>.journal".
std::string JournalPathOf(const std::string& path);
// The name of the journal, in the state folder (StateFolder), of the file
// whose status is `st`: "<device>-<inode>.journal".
std::string StateJournalName(const struct stat& st);

// Writes the content over the file open as `fd` (its path `path`) from its
// start and cuts off what is left of the old content once the new one is
// complete. Where `canRestore` (`fd` is open for reading too and the file
// held content before), the old bytes are first saved and synced in a
// journal, the new content is written, synced, and only then is the journal
// removed; a kill at any point leaves the journal for the next opening to put
// the old content back (ReplayJournal). The journal goes beside the file, or
// where it cannot be made there (a read-only folder, a full disk, its name
// taken) into the state folder. Only where it can be made in neither place
// are the old bytes the new content covers kept in memory instead, which a
// failure writes back but a kill between the write and the cut does not.
// Where syncing the new content fails, the old content is put back from the
// journal, which is removed only once the file is synced. On a failure
// EInOutError is thrown, its text naming the operation and the file.
// Returns whether the new content was synced (errno tells why not); the
// descriptor stays open. The caller holds the folder's lock (TFolderLock).
bool RewriteInPlace(int fd, const std::string& path, const FileIo::TContent& content,
                    bool canRestore);

// Whether a journal of the file open as `fd` (its path `path`) may be there,
// beside it or in the state folder, by looking at their names alone.
bool JournalPending(int fd, const std::string& path);

// Puts back the old content of the file open for writing as `fd` (its path
// `path`) from a complete journal of the player's beside it or in the state
// folder, and removes the journal; an incomplete one, written by a rewrite
// that never touched the file, is only removed. Nothing to do without a
// journal. The caller holds the folder's lock and has checked the file as
// the one to be written (its kind, links and names). A failure throws
// EInOutError and leaves the journal for the next opening.
void ReplayJournal(int fd, const std::string& path);
