// The player's own folder for what the game keeps beside its data folder, walked and made private.
#pragma once

#include <string>

// $XDG_STATE_HOME/tarvelo (by default ~/.local/state/tarvelo): where a
// rollback journal goes that cannot be written beside its file, and a lock
// that cannot be taken in its folder. Its path is walked link by link from
// the root: every folder on it must be the player's or root's and writable
// by no one else unless sticky, every link on it the player's or root's, and
// the folder itself writable by the player alone. With `make`, the folders
// missing are made 0700 whatever the umask. Returns its path, or an empty
// one with `why` (where given) saying why there is none to use.
std::string StateFolder(bool make, std::string* why = nullptr);

// Where StateFolder would be, from the environment alone: nothing is looked
// at or made. Empty where the environment names none.
std::string StateFolderPath();
