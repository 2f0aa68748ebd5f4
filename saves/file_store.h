// saves/file_store.h — where the game keeps its files, and writing them so that a crash or a full disk
// never loses the previous version.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The game's folder under a base directory: xdgValue/namehere when the XDG variable is set to an absolute
// path (a relative or empty one is ignored, as the base-directory convention asks), else
// home/homeFallback/namehere. False with a one-line message when neither gives an absolute path.
bool gameFolder(const char* xdgValue, const char* home, const char* homeFallback, std::string& folder,
                std::string& message);

// $XDG_DATA_HOME/namehere/saves (default ~/.local/share/namehere/saves), from the process environment;
// without either variable, false and "cannot save: ..." for the menu and stderr.
bool savesFolderFromEnvironment(std::string& folder, std::string& message);

// $XDG_CONFIG_HOME/namehere/settings.ini (default ~/.config/namehere/settings.ini); without either
// variable, false and "cannot keep the settings: ...". The game then runs on the defaults.
bool settingsPathFromEnvironment(std::string& path, std::string& message);

// Creates the folder and any missing parents (mode 0700). True when it exists as a folder afterwards.
bool makeFolders(const std::string& folder, std::string& message);

// Writes the bytes to a temporary file of this write's own (PATH.XXXXXX.tmp, made by mkstemp) in the
// same folder, flushes them to the disk, renames the file over `path` and flushes the folder, so `path`
// holds either its old or its new content, whole, whatever happens, and two games writing one file
// both succeed (the later rename wins). A symbolic link at `path` is written through: the temporary
// file goes beside the file it names, which the rename replaces, and the link stays. While it writes it
// holds a lock (flock) on that folder, waiting up to 5 s for another game's write; under the lock it
// removes the temporary files killed writes left there. On failure the temporary file is removed,
// `path` is as it was, and `message` says why in one line.
bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string& message);

// writeFileAtomically, keeping the file's previous versions: under the same lock, once the new bytes are
// safely in their temporary file, older[n-2] becomes older[n-1] (the last one is dropped), ...,
// `path` becomes older[0], and the new file `path`. The older paths are in path's folder. A failed write
// moves nothing, so no version is lost. A symbolic link at `path` keeps no versions.
bool writeFileKeepingGenerations(const std::string& path, const std::vector<std::string>& older,
                                 const uint8_t* data, size_t size, std::string& message);

// Marks the folder (made if missing) as in use by this game until the process ends: `held` keeps a lock
// on it (-1 when none could be taken). False, with a one-line message for the player, when another
// running game holds it already, that is, shares this game's files. Anything else is true: a folder
// that cannot be made or locked is told by the writes, if at all.
bool claimFolder(const std::string& folder, int& held, std::string& message);

// Both reads open only a regular file, and never wait: a named pipe, a device or a folder in the file's
// place is refused at once ("not a file").
//
// Reads at most maxBytes of a file; false with a message when it cannot be opened or read, or is larger.
// `missing` tells a file that does not exist apart from other failures.
bool readFileBounded(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes, bool& missing,
                     std::string& message);

// Reads the first `count` bytes of a file (fewer when it is shorter) and gives its whole size.
bool readFilePrefix(const std::string& path, size_t count, std::vector<uint8_t>& bytes, uint64_t& fileBytes,
                    bool& missing, std::string& message);
