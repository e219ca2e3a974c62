// Rewriting a file in place, over its old content, kept safe by a rollback journal beside it.
#pragma once

#include "toolkit/fileio.h"

#include <string>

// The journal of `path`: ".<name>.journal" beside it.
std::string JournalPathOf(const std::string& path);

// Writes the content over the file open as `fd` (its path `path`) from its
// start and cuts off what is left of the old content once the new one is
// complete. Where `canRestore` (`fd` is open for reading too and the file
// held content before), the old bytes are first saved and synced in the
// journal beside the file, the new content is written, synced, and only then
// is the journal removed; a kill at any point leaves the journal for the next
// opening to put the old content back (ReplayJournal). Where no journal can
// be made, the old bytes the new content covers are kept in memory instead,
// which a failure writes back but a kill between the write and the cut does
// not. On a failure EInOutError is thrown, its text naming the operation.
// Returns whether the new content was synced (errno tells why not); the
// descriptor stays open.
bool RewriteInPlace(int fd, const std::string& path, const FileIo::TContent& content,
                    bool canRestore);

// Puts back the old content of `path` from a complete journal beside it and
// removes the journal; an incomplete one, written by a rewrite that never
// touched the file, is only removed. Nothing to do without a journal. A
// failure throws EInOutError and leaves the journal for the next opening.
void ReplayJournal(const std::string& path);
