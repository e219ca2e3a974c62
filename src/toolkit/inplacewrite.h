// Rewriting a file in place, over its old content, with the old bytes put back on a failure.
#pragma once

#include <string>
#include <string_view>

// Writes the content over the file open as `fd` from its start and cuts off
// what is left of the old content once the new is complete. On a failure the
// old bytes are written back when `canRestore` (`fd` is open for reading too
// and the file held content before), and EInOutError is thrown; its text
// names the operation on `path`. Returns whether the new content was synced
// (errno tells why not); the descriptor stays open.
bool RewriteInPlace(int fd, const std::string& path, std::string_view content, bool canRestore);
